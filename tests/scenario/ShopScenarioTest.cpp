// The car shop on the phone platform through the host, as a player further on meets it: the best car
// made is level 12, so gems buy levels 9 and 10 and the advert card is level 8. The start centres the
// advert card; the buy button plays the stand-in SDK's video, and the car arrives only when it was
// watched to the end (a closed video pays nothing; a random crate took the first space meanwhile), and
// it is the card the video was asked for, though the carousel moved during the video.
// Then a gem card is bought, and a relaunch on the saved settings finds both cars. Input goes through
// a script, as a player's touches.

#include "app/common/Host.h"
#include "engine/store/MemoryPrefsStore.h"
#include "game/garage/CarScrollStore.h"

#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

void RunUntil(app::Host& host, double seconds) {
    while (host.runtime().time().time < seconds - 1e-9)
        host.Frame();
}

constexpr const char* SCRIPT = R"(
at 3 expect Garage/Canvas/Shop/BuyButton/Face/Label == 免费
at 3 tap Garage/Canvas/Shop/BuyButton
at 4 expect StandInVideo/Backdrop/CloseButton != ""
at 4 tap StandInVideo/Backdrop/CloseButton
at 5 expect board.spaces.0.level == -1
at 5 expect Garage/Canvas/Shop/BuyButton/Face/Label == 免费
at 6 tap Garage/Canvas/Shop/BuyButton
at 12 expect board.spaces.0.crateState == BOX_RANDOM
at 12 expect board.spaces.1.level == 8
at 12 expect board.spaces.1.crateState == BOX_PURCHASE
at 12 expect adCarLevel == 8
at 12 expect currencies.coins == 1000
at 13 expect Garage/Canvas/Shop/BuyButton/Face/Label == 6
at 13 tap Garage/Canvas/Shop/BuyButton
at 14 expect board.spaces.2.level == 10
at 14 expect currencies.gems == 14
)";

TEST(ShopScenario, AVideoAndGemsBuyCarsAndTheyAreThereAfterARelaunch) {
    std::vector<engine::PrefsEntry> saved;
    {
        app::HostOptions options;
        options.memoryStore = true;
        options.platform = engine::PlatformMode::PHONE;
        app::Host host(options);
        host.store().SetInt("highestMergeUnlock", 12);
        host.store().SetInt("tutorial_step", 58); // past the onboarding
        host.store().SetString("numGems", "20.00");
        ASSERT_TRUE(host.LoadScript(SCRIPT));
        host.Boot();
        RunUntil(host, 7);
        // During the video the carousel moves on to the level-10 card (as a swipe leaves it): the
        // video still pays the card it was asked for.
        garage::CarScrollStore* shop = garage::CarScrollStore::Instance();
        ASSERT_NE(shop, nullptr);
        shop->scrollRect->SetHorizontalNormalizedPosition(10.0f /
                                                          static_cast<float>(shop->scrollEntries.size() - 1));
        RunUntil(host, 15);
        EXPECT_TRUE(host.ScriptFinished());
        for (const std::string& failure : host.ScriptFailures())
            ADD_FAILURE() << failure;
        // A kill now: only what was committed survives.
        saved = dynamic_cast<engine::MemoryPrefsStore&>(host.store()).CommittedEntries();
    }
    engine::ResetProcessState();
    app::HostOptions options;
    options.memoryStore = true;
    options.platform = engine::PlatformMode::PHONE;
    app::Host host(options);
    for (const engine::PrefsEntry& e : saved)
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, int>)
                    host.store().SetInt(e.key, v);
                else if constexpr (std::is_same_v<V, float>)
                    host.store().SetFloat(e.key, v);
                else
                    host.store().SetString(e.key, v);
            },
            e.value);
    ASSERT_TRUE(host.LoadScript("at 2 expect board.spaces.1.level == 8\n"
                                "at 2 expect board.spaces.2.level == 10\n"
                                "at 2 expect currencies.gems == 14\n"));
    host.Boot();
    RunUntil(host, 3);
    for (const std::string& failure : host.ScriptFailures())
        ADD_FAILURE() << "after the relaunch: " << failure;
}

} // namespace
} // namespace pitlane::game::test
