/*
 * Checks the path a timed script takes from text to effects in the game. The first two tests feed
 * ParseScript lines and look at the sorted commands, the collected errors and the options header.
 * The third runs Compare, which judges a seen value against an expected one, over a table of
 * cases. The last loads a script into a Host and steps its frames, with a probe component
 * recording the input and pause events that arrive.
 */
#include "app/common/Script.h"

#include "app/common/Host.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

using namespace pitlane;

TEST(ScriptTest, ParsesSortsAndReportsBadLines) {
    auto parsed = app::ParseScript("# comment\n"
                                   "at 2 quit\n"
                                   "at 0.5 tap Garage/HUD/Shop   # trailing comment\n"
                                   "at 1 drag A B\n"
                                   "at x pause\n"
                                   "at 1 wiggle\n"
                                   "at 1 tap\n"
                                   "at 1 swipe sideways\n"
                                   "tap A\n");
    ASSERT_EQ(parsed.commands.size(), 3u);
    EXPECT_EQ(parsed.commands[0].verb, "tap");
    EXPECT_EQ(parsed.commands[0].args, std::vector<std::string>{"Garage/HUD/Shop"});
    EXPECT_EQ(parsed.commands[1].verb, "drag");
    EXPECT_EQ(parsed.commands[2].verb, "quit");
    ASSERT_EQ(parsed.errors.size(), 5u);
    EXPECT_EQ(parsed.errors[0].rfind("line 5:", 0), 0u);
}

TEST(ScriptTest, ExpectLinesAndTheOptionsHeader) {
    auto parsed = app::ParseScript("# options: --seconds 70 --seed 3\n"
                                   "at 1 expect currencies.coins >= 1000\n"
                                   "at 2 expect Garage/Canvas/TrackArea/Earnings == \"0 /秒\"\n"
                                   "at 3 expect Garage/Canvas/Label == two words\n"
                                   "at 4 expect scene\n"
                                   "at 4 expect scene =< Garage\n");
    EXPECT_EQ(parsed.options, (std::vector<std::string>{"--seconds", "70", "--seed", "3"}));
    ASSERT_EQ(parsed.commands.size(), 3u);
    EXPECT_EQ(parsed.commands[0].args, (std::vector<std::string>{"currencies.coins", ">=", "1000"}));
    EXPECT_EQ(parsed.commands[1].args[2], "0 /秒") << "quotes keep the text as it is";
    EXPECT_EQ(parsed.commands[2].args[2], "two words");
    ASSERT_EQ(parsed.errors.size(), 2u);
    EXPECT_EQ(parsed.errors[1].rfind("line 6:", 0), 0u);
}

TEST(ScriptTest, ComparisonsAreNumericWhenBothSidesAreNumbers) {
    struct Case {
        std::string seen;
        bool isNumber;
        double number;
        const char* op;
        const char* expected;
        bool holds;
    };
    const Case cases[] = {
        {"1000.0", true, 1000, "==", "1000", true},  {"1000.0", true, 1000, ">", "999.5", true},
        {"1000.0", true, 1000, "<", "1000", false},  {"1000.0", true, 1000, "<=", "1e3", true},
        {"1000.0", true, 1000, "!=", "1000", false}, {"1000.0", true, 1000, ">=", "1001", false},
        {"Garage", false, 0, "==", "Garage", true},  {"1,000 ", false, 0, "==", "1,000", true},
        {"Garage", false, 0, "!=", "Startup", true}, {"10", false, 0, "==", "10.0", false},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(app::Compare(c.seen, c.isNumber, c.number, c.op, c.expected, why), c.holds)
            << c.seen << " " << c.op << " " << c.expected;
        // A comparison that merely fails leaves the reason empty; it is filled when the operator
        // cannot apply, as with "<" on text below.
        EXPECT_TRUE(why.empty());
    }
    std::string why;
    EXPECT_FALSE(app::Compare("Garage", false, 0, "<", "3", why));
    EXPECT_NE(why.find("needs numbers"), std::string::npos);
}

namespace {
struct PointerProbe : engine::Component {
    int downs = 0, ups = 0;
    engine::Vector3 lastUp{};
    bool paused = false;
    void Update() override {
        if (engine::Input::GetMouseButtonDown(0)) downs++;
        if (engine::Input::GetMouseButtonUp(0)) {
            ups++;
            lastUp = engine::Input::mousePosition();
        }
    }
    void OnApplicationPause(bool p) override { paused = p; }
};
} // namespace

TEST(HostTest, ScriptDrivesRealInputAndApplicationEvents) {
    app::HostOptions options;
    options.memoryStore = true;
    app::Host host(options);
    ASSERT_TRUE(host.LoadScript("at 0.1 tap @100,200\nat 0.5 drag @10,10 @500,900\nat 1 pause\n"));
    auto* probe = engine::GameObject::Create("Probe")->AddComponent<PointerProbe>();
    // These frames must carry the script past its last line at 1 second; at 60 frames a second
    // they cover 1.5 seconds.
    for (int i = 0; i < 90; ++i)
        host.Frame();
    // The tap and the drag each give one press and one release. The drag comes last, so the last
    // release is at its end point, 500,900.
    EXPECT_EQ(probe->downs, 2);
    EXPECT_EQ(probe->ups, 2);
    EXPECT_FLOAT_EQ(probe->lastUp.x, 500);
    EXPECT_FLOAT_EQ(probe->lastUp.y, 900);
    EXPECT_TRUE(probe->paused);
    EXPECT_TRUE(host.ScriptFinished());
}
