// The host's state dump stays valid JSON whatever bytes the store holds.

#include "app/common/Host.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace pitlane;

TEST(HostDumpTest, StoredBytesThatAreNotUtf8AreDumpedWithReplacementCharacters) {
    const std::filesystem::path dir = std::filesystem::path(PITLANE_TEST_TMP) / "host-dump";
    std::filesystem::create_directories(dir);
    app::HostOptions options;
    options.memoryStore = true;
    app::Host host(options);
    host.Boot();
    host.Frame();
    // A stray byte in a key, a cut-off sequence and an overlong encoding in values.
    host.store().SetString("player\xffName", "Racer\xc3");
    host.store().SetString("mergeAreaState", "{\"x\":\"\xc0\xaf\"}");
    const std::filesystem::path file = dir / "dump.json";
    ASSERT_TRUE(host.WriteDump(file));

    std::ifstream in(file);
    const auto dump = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(dump.is_discarded()) << "the dump must be strict JSON";
    const auto& prefs = dump["prefs"];
    EXPECT_EQ(prefs["player\xEF\xBF\xBDName"], "Racer\xEF\xBF\xBD");
    EXPECT_EQ(prefs["mergeAreaState"], "{\"x\":\"\xEF\xBF\xBD\xEF\xBF\xBD\"}");
    // The rest of the state is all there.
    EXPECT_TRUE(prefs.contains("numSessions"));
    EXPECT_TRUE(dump["objects"].is_array());
}
