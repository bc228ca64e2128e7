#include "engine/platform/DeviceInfo.h"
#include "engine/platform/Notifications.h"
#include "engine/platform/UrlOpener.h"
#include "tests/game/GameFixture.h"
#include "game/menus/ConfirmationWindow.h"
#include "game/services/SocialLinks.h"

namespace pitlane::game::test {
namespace {

using services::Emailer;
using services::SocialPrize;

TEST(EmailerEscapeTest, BlanksArriveAsPercentTwentyNeverPlus) {
    struct Case {
        std::string text;
        std::string escaped;
    };
    // The plus sign is itself escaped as %2B, so it can't be mistaken for a blank in the result.
    // Text outside ASCII is escaped byte by byte in UTF-8: the two Chinese characters take three
    // bytes each and give six escapes.
    for (const Case& c : std::vector<Case>{{"a b", "a%20b"},
                                           {"1+1=2", "1%2B1%3D2"},
                                           {"line\nnext", "line%0Anext"},
                                           {"a&b?c", "a%26b%3Fc"},
                                           {"车库", "%E8%BD%A6%E5%BA%93"},
                                           {"Safe-_.~", "Safe-_.~"},
                                           {"", ""}})
        EXPECT_EQ(Emailer::Escape(c.text), c.escaped) << c.text;
}

class FixedDevice final : public engine::DeviceInfo {
  public:
    const engine::DeviceProfile& profile() const override { return _profile; }
    engine::DeviceProfile _profile = [] {
        engine::DeviceProfile p;
        p.deviceModel = "Test Box";
        p.operatingSystem = "Linux 6";
        return p;
    }();
};

class SocialLinksTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        runtime().SetService<engine::UrlOpener>(&opener);
        runtime().SetService<engine::DeviceInfo>(&device);
        runtime().SetService<engine::Notifications>(&notifications);
    }
    engine::RecordingUrlOpener opener;
    FixedDevice device;
    engine::MemoryNotifications notifications;
};

TEST_F(SocialLinksTest, TheMailEndsWithTheDeviceLinesEvenWithAnEmptyBody) {
    auto* mail = Spawn<Emailer>("Mail", [](Emailer& e) {
        e.supportAddress = "support@pitlane.example";
        e.subject = "Help me";
    });
    EXPECT_EQ(Emailer::Instance(), mail);
    mail->SendEmail();
    // With no body given, the text starts with two line breaks (%0A%0A), then the heading, the
    // model and the operating system, each on its own line.
    EXPECT_EQ(opener.Last(), "mailto:support@pitlane.example?subject=Help%20me&body=%0A%0ADevice%20Info%3A%0A"
                             "Test%20Box%0ALinux%206");
    EXPECT_EQ(opener.Last().find('+'), std::string::npos);
}

TEST_F(SocialLinksTest, APrizeLinkThanksOnceOnReturnAPlainLinkNever) {
    engine::GameObject* windowObj = nullptr;
    runtime().BeginBuild();
    auto* box = engine::GameObject::Create("Confirm");
    windowObj = engine::GameObject::Create("Window", box->transform());
    // The window starts hidden, so finding it active later proves that the prize opened it.
    windowObj->SetActive(false);
    auto* label = engine::GameObject::Create("Text", windowObj->transform())->AddComponent<engine::Text>();
    auto* confirm = box->AddComponent<menus::ConfirmationWindow>();
    confirm->window = engine::Ref<engine::GameObject>(windowObj);
    confirm->text = engine::Ref<engine::Text>(label);
    runtime().EndBuild();

    auto* social = Spawn<SocialPrize>("Social");
    social->Use(services::SocialSettings::Load());
    ASSERT_FALSE(social->urlInstagram.empty());

    social->OpenInstagram();
    // A full leave and return after the plain link; the window must stay shut because no prize is
    // pending.
    runtime().SendApplicationPause(true);
    runtime().SendApplicationPause(false);
    EXPECT_FALSE(windowObj->activeSelf());

    social->OpenInstagramForPrize();
    EXPECT_EQ(social->socialThingyId, 1);
    // One address from the plain link and one from the prize link.
    EXPECT_EQ(opener.urls().size(), 2u);
    // A return can be reported as both an unpause and a gain of focus, so both are sent.
    // Afterwards the id and the pressed flag are reset, which leaves no prize pending for a later
    // return.
    runtime().SendApplicationPause(false);
    runtime().SendApplicationFocus(true);
    EXPECT_TRUE(windowObj->activeSelf());
    EXPECT_EQ(label->text(), "Prize Unlocked!");
    EXPECT_EQ(social->socialThingyId, 0);
    EXPECT_FALSE(social->gotPressed);

    social->OpenFacebook();
    EXPECT_EQ(opener.urls().size(), 2u); // after a moment
    Step(2);
    EXPECT_EQ(opener.Last(), "https://social.pitlane.example/page/pitlane");
}

TEST_F(SocialLinksTest, NothingEarlierIsPendingAfterALaunch) {
    // Scheduled before the component is spawned, so the launch has something to clear.
    notifications.Schedule("old", "t", "b", 123);
    Spawn<services::Notifications>("Notifications");
    Step();
    EXPECT_TRUE(notifications.Pending().empty());
    // Without an earning track the reminder schedule does nothing.
    notifications.Schedule("old", "t", "b", 123);
    services::Notifications::SetUpReturnNotifications();
    // Still the one entry scheduled above: the call neither added a reminder nor cleared what was
    // there.
    EXPECT_EQ(notifications.Pending().size(), 1u);
}

} // namespace
} // namespace pitlane::game::test
