#pragma once
// What the game may ask about the machine: memory, processor, model and operating system. The desktop
// reads it from /proc, /sys and /etc once at start; tests use a fixed one. Every parser takes the file
// text, so odd or missing files give the documented defaults instead of an error.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace pitlane::engine {

struct DeviceProfile {
    int systemMemorySize = 0;   // MB
    int graphicsMemorySize = 0; // MB
    int processorFrequency = 0; // MHz
    int processorCount = 0;
    std::string deviceModel;
    std::string operatingSystem;

    bool operator==(const DeviceProfile&) const = default;
};

// The raw texts a profile is built from; a file that could not be read is empty (nullopt).
struct DeviceSources {
    std::optional<std::string> meminfo;     // /proc/meminfo
    std::optional<std::string> cpuinfo;     // /proc/cpuinfo
    std::optional<std::string> cpuMaxFreq;  // /sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq (kHz)
    std::optional<std::string> productName; // /sys/devices/virtual/dmi/id/product_name
    std::optional<std::string> osRelease;   // /etc/os-release, else /usr/lib/os-release
    std::string kernelRelease;              // uname's release; empty if unknown
    int onlineProcessors = 0;               // from the system; 0 if unknown
    std::optional<int> graphicsMemoryMb;    // a setting that overrides the estimate
};

// Used when nothing better is known.
constexpr int DEFAULT_SYSTEM_MEMORY_MB = 4096;
constexpr int DEFAULT_PROCESSOR_MHZ = 2000;
constexpr const char* DEFAULT_DEVICE_MODEL = "Desktop";
constexpr const char* DEFAULT_OPERATING_SYSTEM = "Linux";
// There is no graphics query without a window: the estimate is a quarter of system memory, kept
// within these bounds (integrated graphics share system memory; discrete cards rarely matter here).
constexpr int MIN_GRAPHICS_MEMORY_MB = 256;
constexpr int MAX_GRAPHICS_MEMORY_MB = 2048;

// MemTotal in MB (the file counts kB); nothing when the line is missing or not a positive number.
std::optional<int> ParseMemTotalMb(std::string_view meminfo);
// The highest "cpu MHz" of all processors, rounded; nothing when no line holds a positive number.
std::optional<int> ParseMaxCpuMhz(std::string_view cpuinfo);
// The number of "processor" entries; 0 when there are none.
int CountProcessors(std::string_view cpuinfo);
// A cpufreq file in kHz, as MHz rounded; nothing unless it holds a positive number.
std::optional<int> ParseCpuFreqMhz(std::string_view khzText);
// The unquoted value of KEY=VALUE in an os-release file (double quotes with backslash escapes,
// single quotes or bare); nothing when the key is missing.
std::optional<std::string> ParseOsReleaseValue(std::string_view osRelease, std::string_view key);
// The trimmed product name, or DEFAULT_DEVICE_MODEL when it is missing, blank or a firmware placeholder.
std::string DeviceModelFrom(const std::optional<std::string>& productName);
// A quarter of system memory within MIN/MAX_GRAPHICS_MEMORY_MB.
int GraphicsMemoryEstimateMb(int systemMemoryMb);

DeviceProfile BuildDeviceProfile(const DeviceSources& sources);
// Reads the sources from this machine; unreadable files are left empty.
DeviceSources ReadDeviceSources();

class DeviceInfo {
  public:
    virtual ~DeviceInfo() = default;
    virtual const DeviceProfile& profile() const = 0;

    int systemMemorySize() const { return profile().systemMemorySize; }
    int graphicsMemorySize() const { return profile().graphicsMemorySize; }
    int processorFrequency() const { return profile().processorFrequency; }
    int processorCount() const { return profile().processorCount; }
    const std::string& deviceModel() const { return profile().deviceModel; }
    const std::string& operatingSystem() const { return profile().operatingSystem; }
};

// This machine, read once at construction.
class SystemDeviceInfo final : public DeviceInfo {
  public:
    // A positive graphicsMemoryMb (a setting) replaces the estimate.
    explicit SystemDeviceInfo(std::optional<int> graphicsMemoryMb = std::nullopt);
    const DeviceProfile& profile() const override { return _profile; }

  private:
    DeviceProfile _profile;
};

// Whatever a test says.
class FixedDeviceInfo final : public DeviceInfo {
  public:
    FixedDeviceInfo() = default;
    explicit FixedDeviceInfo(DeviceProfile profile) : _profile(std::move(profile)) {}
    const DeviceProfile& profile() const override { return _profile; }
    void Set(DeviceProfile profile) { _profile = std::move(profile); }

  private:
    DeviceProfile _profile;
};

} // namespace pitlane::engine
