/*
 * Gathers facts about a Linux machine and turns them into a DeviceProfile with a usable value in
 * each field. ReadDeviceSources does the system access and keeps the raw texts; BuildDeviceProfile
 * works only on those texts, so it can be run on made-up input. The parsers return nothing when a
 * value is missing or unusable, and BuildDeviceProfile then moves on to the next source or a
 * default. SystemDeviceInfo runs the two steps once, adding the graphics memory setting in
 * between.
 */
#include "engine/platform/DeviceInfo.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <fstream>
#include <sys/utsname.h>
#include <unistd.h>

namespace pitlane::engine {

namespace {

// ReadText stops at this size, 1 MiB, and keeps what it has read so far without reporting the cut.
constexpr size_t MAX_FILE_BYTES = 1 << 20;

// The result is a view into the caller's text and must not outlive it; text of blanks only gives
// an empty view.
std::string_view Trim(std::string_view text) {
    const char* blanks = " \t\r\n\f\v";
    size_t start = text.find_first_not_of(blanks);
    if (start == std::string_view::npos) return {};
    size_t end = text.find_last_not_of(blanks);
    return text.substr(start, end - start + 1);
}

// Calls visit(line) for each line; stops when it returns false.
template <class F> void ForEachLine(std::string_view text, F&& visit) {
    while (!text.empty()) {
        // With no newline left, end is npos and substr takes the rest, so an unterminated last
        // line is still visited.
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!visit(line)) return;
        if (end == std::string_view::npos) return;
        text.remove_prefix(end + 1);
    }
}

// "key : value" as /proc writes it.
bool SplitKeyValue(std::string_view line, std::string_view& key, std::string_view& value) {
    // Splits at the first colon, so the value may contain more of them. The outputs are not
    // touched when there is none.
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    key = Trim(line.substr(0, colon));
    value = Trim(line.substr(colon + 1));
    return true;
}

// Ignores what follows the number, so "2048 kB" gives 2048. from_chars does not skip leading
// blanks, so callers trim first; a number too large for long long gives nothing.
std::optional<long long> LeadingInteger(std::string_view text) {
    long long value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr == text.data()) return std::nullopt;
    return value;
}

std::optional<double> LeadingNumber(std::string_view text) {
    double value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also accepts "inf" and "nan", which must not reach the maximum in ParseMaxCpuMhz.
    if (ec != std::errc() || ptr == text.data() || !std::isfinite(value)) return std::nullopt;
    return value;
}

int ClampToInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

std::optional<std::string> ReadText(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text;
    std::array<char, 4096> buffer{};
    // Reads block by block until nothing comes, because files under /proc usually report a size of
    // 0 and cannot be measured beforehand.
    while (text.size() < MAX_FILE_BYTES) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // The last, short block sets the stream's fail state but still has bytes to append, so the
        // count is tested and not the stream.
        if (in.gcount() <= 0) break;
        text.append(buffer.data(), static_cast<size_t>(in.gcount()));
    }
    // Reaching the end sets only eof and fail; bad means a real read error, and then the partial
    // text is dropped.
    if (in.bad()) return std::nullopt;
    return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) {
                   // Folds ASCII letters only, so the result does not depend on the locale.
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

} // namespace

std::optional<int> ParseMemTotalMb(std::string_view meminfo) {
    std::optional<int> result;
    ForEachLine(meminfo, [&](std::string_view line) {
        std::string_view key, value;
        if (!SplitKeyValue(line, key, value) || key != "MemTotal") return true;
        // Rounds down: 16303428 kB gives 15921 MB. The first MemTotal line ends the search even if
        // its number is unusable.
        if (auto kb = LeadingInteger(value); kb && *kb > 0) result = ClampToInt(*kb / 1024);
        return false;
    });
    // Less than 1024 kB divides to 0, which counts as unknown.
    if (result && *result <= 0) return std::nullopt;
    return result;
}

std::optional<int> ParseMaxCpuMhz(std::string_view cpuinfo) {
    // 0 stands for "none found": negative speeds never replace it, and it is refused below.
    double best = 0;
    ForEachLine(cpuinfo, [&](std::string_view line) {
        std::string_view key, value;
        if (SplitKeyValue(line, key, value) && key == "cpu MHz")
            if (auto mhz = LeadingNumber(value)) best = std::max(best, *mhz);
        return true;
    });
    // Capped before rounding so that llround gets a value it can represent.
    long long rounded = std::llround(std::min(best, static_cast<double>(INT_MAX)));
    if (rounded <= 0) return std::nullopt;
    return ClampToInt(rounded);
}

int CountProcessors(std::string_view cpuinfo) {
    int count = 0;
    ForEachLine(cpuinfo, [&](std::string_view line) {
        std::string_view key, value;
        if (SplitKeyValue(line, key, value) && key == "processor") ++count;
        return true;
    });
    return count;
}

std::optional<int> ParseCpuFreqMhz(std::string_view khzText) {
    auto khz = LeadingInteger(Trim(khzText));
    if (!khz || *khz <= 0) return std::nullopt;
    // Adding 500 rounds to the nearest MHz: 3599999 kHz gives 3600, while 499 kHz gives 0 and is
    // refused.
    long long mhz = (*khz + 500) / 1000;
    if (mhz <= 0) return std::nullopt;
    return ClampToInt(mhz);
}

std::optional<std::string> ParseOsReleaseValue(std::string_view osRelease, std::string_view wanted) {
    std::optional<std::string> result;
    ForEachLine(osRelease, [&](std::string_view line) {
        line = Trim(line);
        if (line.empty() || line.front() == '#') return true;
        size_t eq = line.find('=');
        if (eq == std::string_view::npos || Trim(line.substr(0, eq)) != wanted) return true;
        std::string_view raw = Trim(line.substr(eq + 1));
        std::string value;
        if (!raw.empty() && raw.front() == '"') {
            for (size_t i = 1; i < raw.size() && raw[i] != '"'; ++i) {
                // A backslash makes the next character literal, so an escaped quote does not end
                // the value. Text after the closing quote is ignored.
                if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
                value += raw[i];
            }
        } else if (!raw.empty() && raw.front() == '\'') {
            // Single quotes have no escapes. The length is close - 1 because the value starts
            // after the opening quote; without a closing quote the rest of the line is taken.
            size_t close = raw.find('\'', 1);
            value = std::string(
                raw.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        } else {
            value = std::string(raw);
        }
        result = std::move(value);
        return true; // a later assignment wins, as when the file is sourced
    });
    return result;
}

std::string DeviceModelFrom(const std::optional<std::string>& productName) {
    if (!productName) return DEFAULT_DEVICE_MODEL;
    std::string model;
    // Drops control characters inside the name. The unsigned cast keeps UTF-8 bytes of 0x80 and
    // above, which a signed char would make negative.
    for (char c : Trim(*productName))
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) model += c;
    // Boards without a real name report one of these.
    static constexpr std::array<std::string_view, 7> PLACEHOLDERS = {"To Be Filled By O.E.M.",
                                                                     "To be filled by O.E.M.",
                                                                     "System Product Name",
                                                                     "Default string",
                                                                     "Not Applicable",
                                                                     "None",
                                                                     "O.E.M."};
    // Compares the whole name, so a real model that merely contains "None" is kept.
    for (std::string_view placeholder : PLACEHOLDERS)
        if (EqualsIgnoringCase(model, placeholder)) return DEFAULT_DEVICE_MODEL;
    return model.empty() ? DEFAULT_DEVICE_MODEL : model;
}

int GraphicsMemoryEstimateMb(int systemMemoryMb) {
    // 4096 MB gives 1024; 512 MB gives 128, raised to 256; 16384 MB gives 4096, lowered to 2048.
    return std::clamp(systemMemoryMb / 4, MIN_GRAPHICS_MEMORY_MB, MAX_GRAPHICS_MEMORY_MB);
}

DeviceProfile BuildDeviceProfile(const DeviceSources& sources) {
    DeviceProfile profile;
    std::optional<int> memory = sources.meminfo ? ParseMemTotalMb(*sources.meminfo) : std::nullopt;
    profile.systemMemorySize = memory.value_or(DEFAULT_SYSTEM_MEMORY_MB);
    // A setting of zero or less counts as unset. The estimate needs systemMemorySize, so that is
    // filled in first.
    profile.graphicsMemorySize = sources.graphicsMemoryMb && *sources.graphicsMemoryMb > 0
                                     ? *sources.graphicsMemoryMb
                                     : GraphicsMemoryEstimateMb(profile.systemMemorySize);

    // The rated maximum is steadier than the momentary speed /proc/cpuinfo shows.
    std::optional<int> mhz = sources.cpuMaxFreq ? ParseCpuFreqMhz(*sources.cpuMaxFreq) : std::nullopt;
    if (!mhz && sources.cpuinfo) mhz = ParseMaxCpuMhz(*sources.cpuinfo);
    profile.processorFrequency = mhz.value_or(DEFAULT_PROCESSOR_MHZ);

    int counted = sources.cpuinfo ? CountProcessors(*sources.cpuinfo) : 0;
    // The system's own count comes first; the fallback is at least 1, so the profile never shows
    // zero processors.
    profile.processorCount = sources.onlineProcessors > 0 ? sources.onlineProcessors : std::max(counted, 1);

    profile.deviceModel = DeviceModelFrom(sources.productName);

    std::string os;
    if (sources.osRelease) {
        // PRETTY_NAME is used alone; only when it is missing or blank are NAME and VERSION_ID
        // joined in its place.
        if (auto pretty = ParseOsReleaseValue(*sources.osRelease, "PRETTY_NAME");
            pretty && !Trim(*pretty).empty()) {
            os = std::string(Trim(*pretty));
        } else if (auto name = ParseOsReleaseValue(*sources.osRelease, "NAME");
                   name && !Trim(*name).empty()) {
            os = std::string(Trim(*name));
            if (auto version = ParseOsReleaseValue(*sources.osRelease, "VERSION_ID");
                version && !version->empty())
                os += " " + *version;
        }
    }
    // The default goes in before the kernel is appended, so an unreadable os-release still gives
    // text like "Linux, kernel 6.1.0".
    if (os.empty()) os = DEFAULT_OPERATING_SYSTEM;
    if (std::string_view kernel = Trim(sources.kernelRelease); !kernel.empty())
        os += ", kernel " + std::string(kernel);
    profile.operatingSystem = std::move(os);
    return profile;
}

DeviceSources ReadDeviceSources() {
    DeviceSources sources;
    sources.meminfo = ReadText("/proc/meminfo");
    sources.cpuinfo = ReadText("/proc/cpuinfo");
    sources.cpuMaxFreq = ReadText("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
    sources.productName = ReadText("/sys/devices/virtual/dmi/id/product_name");
    sources.osRelease = ReadText("/etc/os-release");
    // Tried only when the first file cannot be read; one that is readable but empty stays in use.
    if (!sources.osRelease) sources.osRelease = ReadText("/usr/lib/os-release");
    struct utsname names {};
    if (uname(&names) == 0) sources.kernelRelease = names.release;
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf returns -1 on failure; that becomes 0, which makes BuildDeviceProfile count the
    // cpuinfo entries.
    sources.onlineProcessors = online > 0 && online < INT_MAX ? static_cast<int>(online) : 0;
    return sources;
}

SystemDeviceInfo::SystemDeviceInfo(std::optional<int> graphicsMemoryMb) {
    DeviceSources sources = ReadDeviceSources();
    // Set after reading, since ReadDeviceSources leaves this field empty, and before building,
    // which uses it.
    sources.graphicsMemoryMb = graphicsMemoryMb;
    _profile = BuildDeviceProfile(sources);
}

} // namespace pitlane::engine
