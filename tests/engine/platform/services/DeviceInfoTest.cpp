/*
 * Checks how facts about the machine are read from system text and put together into a
 * DeviceProfile. The parsers take the text itself and not a path, so tables of good and broken
 * input run the same on every machine. They answer with no value when the text holds nothing
 * usable, and BuildDeviceProfile then turns to the next source or to a default. Only one test
 * reads the real machine, and it checks little more than lower bounds.
 */
#include "engine/platform/DeviceInfo.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace pitlane::engine;

namespace {

// One row of a parser table: a name for the failure message, the input, and the expected result,
// where nullopt means that no usable value was found.
template <class T> struct ParseCase {
    const char* name;
    std::string text;
    std::optional<T> expected;
};

using IntCase = ParseCase<int>;

TEST(DeviceInfoParseTest, MemTotal) {
    // kB are divided by 1024 and cut down, not rounded: 16316412 kB is 15933.99 MB and gives
    // 15933. By the same rule 512 kB would be 0, which counts as no value, like a zero or negative
    // entry. A value too large for an int stops at the greatest int, 2147483647, and does not wrap
    // to a negative size.
    const IntCase cases[] = {
        {"typical", "MemTotal:       16316412 kB\nMemFree:         1234567 kB\n", 15933},
        {"not first", "MemFree: 10 kB\nMemTotal: 2097152 kB\n", 2048},
        {"no unit, no blanks", "MemTotal:4194304", 4096},
        {"windows line ends", "MemTotal:   1048576 kB\r\n", 1024},
        {"missing", "MemFree: 100 kB\nSwapTotal: 0 kB\n", std::nullopt},
        {"garbage value", "MemTotal: lots kB\n", std::nullopt},
        {"zero", "MemTotal: 0 kB\n", std::nullopt},
        {"negative", "MemTotal: -5 kB\n", std::nullopt},
        {"under a megabyte", "MemTotal: 512 kB\n", std::nullopt},
        {"empty", "", std::nullopt},
        {"huge", "MemTotal: 99999999999999 kB\n", 2147483647},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseMemTotalMb(c.text), c.expected) << c.name;
}

TEST(DeviceInfoParseTest, CpuInfo) {
    const std::string x86 = "processor\t: 0\nmodel name\t: Some CPU\ncpu MHz\t\t: 2899.998\n\n"
                            "processor\t: 1\ncpu MHz\t\t: 3400.512\n\n"
                            "processor\t: 2\ncpu MHz\t\t: 800.000\n";
    const std::string arm = "processor\t: 0\nBogoMIPS\t: 48.00\n\nprocessor\t: 1\nBogoMIPS\t: 48.00\n";
    // The fastest core counts, rounded to the nearest MHz: 3400.512 gives 3401 although it is
    // neither first nor last. A line that cannot be read is passed over and does not spoil the
    // good ones.
    const IntCase mhz[] = {
        {"highest of all", x86, 3401},
        {"no MHz lines", arm, std::nullopt},
        {"garbage", "cpu MHz : fast\n", std::nullopt},
        {"zero", "cpu MHz : 0.000\n", std::nullopt},
        {"one bad line among good", "cpu MHz : ???\ncpu MHz : 1200.4\n", 1200},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : mhz)
        EXPECT_EQ(ParseMaxCpuMhz(c.text), c.expected) << c.name;

    // Counts the processor lines. Without one the answer is 0, which BuildDeviceProfile must not
    // pass on; its processorCount is at least 1 in the tests below.
    EXPECT_EQ(CountProcessors(x86), 3);
    EXPECT_EQ(CountProcessors(arm), 2);
    EXPECT_EQ(CountProcessors("model name : x\n"), 0);

    // The input is in kHz and is rounded to MHz, unlike the memory size, which is cut down:
    // 2499600 gives 2500.
    const IntCase freq[] = {
        {"kHz to MHz", "3600000\n", 3600},
        {"rounds", "2499600", 2500},
        {"blanks around", "  1800000 \n", 1800},
        {"garbage", "n/a", std::nullopt},
        {"zero", "0", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : freq)
        EXPECT_EQ(ParseCpuFreqMhz(c.text), c.expected) << c.name;
}

TEST(DeviceInfoParseTest, OsReleaseValues) {
    const std::string file = "# a comment\n"
                             "NAME=\"Debian GNU/Linux\"\n"
                             "VERSION_ID=\"12\"\n"
                             "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                             "ID=debian\n"
                             "QUOTED='single quoted'\n"
                             "ESCAPED=\"say \\\"hi\\\" \\\\ now\"\n"
                             "UNCLOSED=\"half\n"
                             "EMPTY=\n";
    using StringCase = ParseCase<std::string>;
    // Here text holds the key to look up, while the file contents stay the same for each row.
    // EMPTY and VARIANT differ on purpose: a key with nothing after it gives an empty string, a
    // key that is not there gives no value.
    const StringCase cases[] = {
        {"double quoted", "PRETTY_NAME", "Debian GNU/Linux 12 (bookworm)"},
        {"bare", "ID", "debian"},
        {"single quoted", "QUOTED", "single quoted"},
        {"escapes", "ESCAPED", "say \"hi\" \\ now"},
        {"unclosed quote", "UNCLOSED", "half"},
        {"empty value", "EMPTY", ""},
        {"missing", "VARIANT", std::nullopt},
        {"prefix of a key is not the key", "PRETTY", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseOsReleaseValue(file, c.text), c.expected) << c.name;
    EXPECT_EQ(ParseOsReleaseValue("ID=a\nID=b\n", "ID"), "b") << "the later line wins";
}

TEST(DeviceInfoParseTest, DeviceModelFallsBackForMissingOrPlaceholderNames) {
    EXPECT_EQ(DeviceModelFrom(std::string("ThinkPad X1 Carbon Gen 9\n")), "ThinkPad X1 Carbon Gen 9");
    EXPECT_EQ(DeviceModelFrom(std::nullopt), "Desktop");
    EXPECT_EQ(DeviceModelFrom(std::string("  \n")), "Desktop");
    // Firmware often carries filler text where the maker set no name. It says nothing about the
    // device, so it counts as missing, in lower case too.
    EXPECT_EQ(DeviceModelFrom(std::string("To Be Filled By O.E.M.\n")), "Desktop");
    EXPECT_EQ(DeviceModelFrom(std::string("system product name")), "Desktop");
    // Only the bytes 01 and 1b go; the printable [31m stays, but without its escape byte it can no
    // longer colour a terminal.
    EXPECT_EQ(DeviceModelFrom(std::string("Box\x01\x1b[31m")), "Box[31m") << "control characters are dropped";
}

TEST(DeviceInfoParseTest, GraphicsMemoryEstimateIsAQuarterWithinBounds) {
    // 4096 / 4 = 1024 lies within the bounds. 512 / 4 = 128 is raised to the minimum, and 65536 /
    // 4 = 16384 is cut to the maximum.
    EXPECT_EQ(GraphicsMemoryEstimateMb(4096), 1024);
    EXPECT_EQ(GraphicsMemoryEstimateMb(512), MIN_GRAPHICS_MEMORY_MB);
    EXPECT_EQ(GraphicsMemoryEstimateMb(65536), MAX_GRAPHICS_MEMORY_MB);
}

TEST(DeviceInfoTest, BuildsASpecFromAllSources) {
    DeviceSources sources;
    sources.meminfo = "MemTotal: 8388608 kB\n";
    sources.cpuinfo = "processor : 0\ncpu MHz : 1000.0\nprocessor : 1\ncpu MHz : 1100.0\n";
    sources.cpuMaxFreq = "4200000\n";
    sources.productName = "Workstation 5\n";
    sources.osRelease = "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n";
    sources.kernelRelease = "6.1.0-18-amd64";
    // The online count of 8 has to win over the two processor lines in cpuinfo.
    sources.onlineProcessors = 8;

    DeviceProfile profile = BuildDeviceProfile(sources);
    EXPECT_EQ(profile.systemMemorySize, 8192);
    EXPECT_EQ(profile.graphicsMemorySize, 2048);
    EXPECT_EQ(profile.processorFrequency, 4200) << "the rated maximum wins over the momentary speed";
    EXPECT_EQ(profile.processorCount, 8);
    EXPECT_EQ(profile.deviceModel, "Workstation 5");
    EXPECT_EQ(profile.operatingSystem, "Debian GNU/Linux 12 (bookworm), kernel 6.1.0-18-amd64");

    // Each first choice is now unusable, so the second shows: 1100 MHz as the fastest core in
    // cpuinfo, 2 as its number of processor lines, and NAME with VERSION_ID in place of
    // PRETTY_NAME. An empty kernel release also drops the ", kernel" part.
    sources.cpuMaxFreq = "garbage";
    sources.onlineProcessors = 0;
    sources.graphicsMemoryMb = 768;
    sources.osRelease = "NAME=\"Other Linux\"\nVERSION_ID=3.1\n";
    sources.kernelRelease.clear();
    profile = BuildDeviceProfile(sources);
    EXPECT_EQ(profile.processorFrequency, 1100);
    EXPECT_EQ(profile.processorCount, 2);
    EXPECT_EQ(profile.graphicsMemorySize, 768) << "a setting replaces the estimate";
    EXPECT_EQ(profile.operatingSystem, "Other Linux 3.1");
}

TEST(DeviceInfoTest, MissingOrBrokenSourcesGiveDefaults) {
    DeviceSources broken;
    broken.meminfo = "\x7f\x45\x4c\x46 binary junk";
    broken.cpuinfo = "";
    broken.osRelease = "PRETTY_NAME=\n";
    broken.graphicsMemoryMb = -5;
    // Sources that are absent and sources full of junk have to end in the same defaults. The
    // negative graphics setting is ignored, so the estimate is taken from the default memory size,
    // and an empty PRETTY_NAME does not become an empty system name.
    for (const DeviceSources& sources : {DeviceSources{}, broken}) {
        DeviceProfile profile = BuildDeviceProfile(sources);
        EXPECT_EQ(profile.systemMemorySize, DEFAULT_SYSTEM_MEMORY_MB);
        EXPECT_EQ(profile.graphicsMemorySize, GraphicsMemoryEstimateMb(DEFAULT_SYSTEM_MEMORY_MB));
        EXPECT_EQ(profile.processorFrequency, DEFAULT_PROCESSOR_MHZ);
        EXPECT_EQ(profile.processorCount, 1);
        EXPECT_EQ(profile.deviceModel, "Desktop");
        EXPECT_EQ(profile.operatingSystem, "Linux");
    }
}

TEST(DeviceInfoTest, ThisMachineGivesPlausibleValues) {
    // The real values differ between machines, so only limits that hold anywhere are checked.
    SystemDeviceInfo info;
    EXPECT_GT(info.systemMemorySize(), 0);
    EXPECT_GE(info.graphicsMemorySize(), MIN_GRAPHICS_MEMORY_MB);
    EXPECT_GT(info.processorFrequency(), 0);
    EXPECT_GE(info.processorCount(), 1);
    EXPECT_FALSE(info.deviceModel().empty());
    EXPECT_FALSE(info.operatingSystem().empty());

    // The argument replaces the graphics memory estimate, as graphicsMemoryMb does in the sources
    // above.
    SystemDeviceInfo configured(512);
    EXPECT_EQ(configured.graphicsMemorySize(), 512);

    FixedDeviceInfo fixed(DeviceProfile{3072, 512, 1800, 4, "Test Phone", "TestOS 1"});
    EXPECT_EQ(fixed.systemMemorySize(), 3072);
    EXPECT_EQ(fixed.deviceModel(), "Test Phone");
}

} // namespace
