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
    for (int i = 0; i < 90; ++i)
        host.Frame();
    EXPECT_EQ(probe->downs, 2);
    EXPECT_EQ(probe->ups, 2);
    EXPECT_FLOAT_EQ(probe->lastUp.x, 500);
    EXPECT_FLOAT_EQ(probe->lastUp.y, 900);
    EXPECT_TRUE(probe->paused);
    EXPECT_TRUE(host.ScriptFinished());
}
