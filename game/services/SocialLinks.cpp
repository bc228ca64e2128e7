/*
 * Loads the social and support addresses and implements the components that use them. SocialPrize
 * opens pages and, after a prize button, waits for the pause or focus callback that marks the
 * player's return. Emailer builds an escaped mail link from its texts and the device data.
 * Notifications turns minute offsets into scheduled reminders. Engine services are looked up at
 * each use, and a missing one makes the action do nothing.
 */
#include "game/services/SocialLinks.h"

#include "engine/core/Runtime.h"
#include "engine/core/Seams.h"
#include "engine/data/JsonReader.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/Log.h"
#include "engine/platform/Notifications.h"
#include "engine/platform/UrlOpener.h"
#include "game/core/GameClock.h"
#include "game/core/GameController.h"
#include "game/core/GamePaths.h"
#include "game/core/Localizer.h"
#include "game/core/SoundManager.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/garage/RaceArea.h"
#include "game/menus/ConfirmationWindow.h"
#include "game/services/TestingManager.h"

#include <array>
#include <cmath>
#include <fmt/format.h>

namespace pitlane::services {

namespace {

engine::ProcessStatic<engine::Ref<SocialPrize>> g_socialPrize;
engine::ProcessStatic<engine::Ref<Emailer>> g_emailer;

// Null without a current runtime, so each caller tests the result before using it.
template <class T> T* Service() {
    return engine::Runtime::HasCurrent() ? engine::Runtime::Current().GetService<T>() : nullptr;
}

// The minutes after which the return reminders fire; the first depends on the content test group.
constexpr std::array<int, 17> LATER_REMINDERS = {720,   1440,  1800,  2520,  2880,  4320,  5760,  10080, 14400,
                                                 20160, 27360, 36000, 43200, 53280, 57600, 72000, 86400};

} // namespace

SocialSettings SocialSettings::Load() {
    SocialSettings s;
    engine::LoadReport report;
    auto root = engine::ReadJsonFile((game::GamePaths::AssetsDir() / "social.json").string(), report);
    if (root) {
        engine::JsonEntry e = engine::RootEntry(*root, report);
        if (e.ExpectObject()) {
            e.OnlyKeys({"facebookPageBase", "idFacebook", "twitter", "youtube", "discord", "reddit", "instagram",
                        "supportMail", "mailSubject", "mailBody"});
            s.facebookPageBase = e.Text("facebookPageBase", std::string()).value_or("");
            s.idFacebook = e.Text("idFacebook", std::string()).value_or("");
            s.urlTwitter = e.Text("twitter", std::string()).value_or("");
            s.urlYoutube = e.Text("youtube", std::string()).value_or("");
            s.urlDiscord = e.Text("discord", std::string()).value_or("");
            s.urlReddit = e.Text("reddit", std::string()).value_or("");
            s.urlInstagram = e.Text("instagram", std::string()).value_or("");
            s.supportMail = e.Text("supportMail", std::string()).value_or("");
            s.mailSubject = e.Text("mailSubject", std::string()).value_or("");
            s.mailBody = e.Text("mailBody", std::string()).value_or("");
        }
    }
    // One problem in the report discards everything, including fields already read, so the caller
    // gets either a complete record or an empty one.
    if (!report.ok()) {
        report.Log();
        return SocialSettings{};
    }
    report.Log();
    return s;
}

// ---- SocialPrize ----

SocialPrize* SocialPrize::Instance() {
    return g_socialPrize->Get();
}

// The latest instance to awake takes over the static reference, unlike Emailer, where the first
// one stays.
void SocialPrize::Awake() {
    *g_socialPrize = engine::Ref<SocialPrize>(this);
}

// Overwrites the scene's page addresses, even with empty ones. The three mail fields are not taken
// over, as this component sends no mail.
void SocialPrize::Use(const SocialSettings& settings) {
    facebookPageBase = settings.facebookPageBase;
    idFacebook = settings.idFacebook;
    urlTwitter = settings.urlTwitter;
    urlYoutube = settings.urlYoutube;
    urlDiscord = settings.urlDiscord;
    urlReddit = settings.urlReddit;
    urlInstagram = settings.urlInstagram;
}

void SocialPrize::Open(const std::string& url) {
    if (url.empty()) return;
    if (auto* opener = Service<engine::UrlOpener>()) opener->Open(url);
}

void SocialPrize::OpenInstagramForPrize() {
    socialThingyId = 1;
    // Set before the page opens, because Returned recognises the trip by this flag alone.
    gotPressed = true;
    Open(urlInstagram);
}

void SocialPrize::OpenYoutubeForPrize() {
    socialThingyId = 2;
    gotPressed = true;
    Open(urlYoutube);
}

void SocialPrize::OpenFacebook() {
    StartRoutine(OpenFacebookSoon());
}

engine::Routine SocialPrize::OpenFacebookSoon() {
    co_await engine::Wait::Seconds(0.01);
    // The base is tested here because Open only rejects an empty whole: with no base, the id alone
    // would pass as an address.
    if (!facebookPageBase.empty()) Open(facebookPageBase + idFacebook);
}

void SocialPrize::OnApplicationPause(bool paused) {
    if (!paused) Returned();
}

void SocialPrize::OnApplicationFocus(bool focused) {
    if (focused) Returned();
}

void SocialPrize::Returned() {
    // Ordinary returns to the game stop here, as do those from the plain Open buttons, which never
    // set the flag.
    if (!gotPressed) return;
    // Cleared first: a return brings both a resume and a focus, and only the first thanks the player.
    gotPressed = false;
    if (menus::ConfirmationWindow* window = menus::ConfirmationWindow::Instance()) window->Open("Prize Unlocked!");
    game::ZeltPlayerPrefs::Save();
    game::SoundManager::PlaySound2D(game::GameSound::Menu_Coin_ChaChing, 1);
    // Both windows are closed, whichever button was pressed, so socialThingyId is not consulted
    // before it goes back to 0.
    if (engine::GameObject* w = instaWindow.Get()) w->SetActive(false);
    if (engine::GameObject* w = youtubeWindow.Get()) w->SetActive(false);
    socialThingyId = 0;
    leftApp = true;
}

// ---- UrlButton ----

void UrlButton::OnPressed() {
    if (url.empty()) return;
    if (auto* opener = Service<engine::UrlOpener>()) opener->Open(url);
}

// ---- Emailer ----

Emailer* Emailer::Instance() {
    return g_emailer->Get();
}

void Emailer::Awake() {
    // A second Emailer leaves the reference alone, so Instance keeps giving the first one while
    // that reference holds.
    if (!g_emailer->Get()) *g_emailer = engine::Ref<Emailer>(this);
}

// Works byte by byte, so a multi-byte character becomes several escapes: "a b&é" in UTF-8 gives
// "a%20b%26%C3%A9", and a line break gives "%0A".
std::string Emailer::Escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        // Plain char may be signed. Without the cast, byte C3 would be formatted as the negative
        // number -3D.
        const auto b = static_cast<unsigned char>(c);
        const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '_' || c == '.' || c == '~';
        if (unreserved)
            out += c;
        else if (c == ' ')
            out += "%20"; // the form escaping writes "+", which mail programs would show as a plus
        else
            out += fmt::format("%{:02X}", b);
    }
    return out;
}

std::string Emailer::MailUrl() const {
    std::string model, system;
    if (auto* device = Service<engine::DeviceInfo>()) {
        model = device->deviceModel();
        system = device->operatingSystem();
    }
    // Subject and body are escaped separately and before joining: an "&" or "?" inside them must
    // not be read as a separator, while the link's own separators must stay bare. The address is
    // inserted as it stands.
    const std::string s = Escape(subject);
    const std::string b = Escape(body + "\n\nDevice Info:\n" + model + "\n" + system);
    return "mailto:" + supportAddress + "?subject=" + s + "&body=" + b;
}

void Emailer::SendEmail() {
    // Tested before the link is built, since MailUrl would still return a non-empty "mailto:" link
    // without a recipient.
    if (supportAddress.empty()) {
        engine::LogSink::Warning("No support mail address is set: the mail form is not opened");
        return;
    }
    if (auto* opener = Service<engine::UrlOpener>()) opener->Open(MailUrl());
}

// ---- Notifications ----

void Notifications::CancelAllNotifications() {
    if (auto* service = Service<engine::Notifications>()) service->CancelAll();
}

void Notifications::SetLocalNotification(const std::string& text, int minutes, bool /*withBadge*/) {
    auto* service = Service<engine::Notifications>();
    if (!service) return;
    // The offset counts from the moment of the call: 45 minutes adds 2700 seconds. The fraction of
    // a second is dropped only when the final time is floored.
    const double fireAt = game::GameClock::DeviceNow().ToUnixSeconds() + minutes * 60.0;
    // The id comes from the minutes alone, here "return-45", so offsets within one schedule must
    // differ.
    service->Schedule(fmt::format("return-{}", minutes), text, text, static_cast<std::int64_t>(std::floor(fireAt)));
}

void Notifications::SetUpReturnNotifications() {
    auto* track = dynamic_cast<garage::RaceArea*>(garage::ActionArea::Instance());
    // Leaves before cancelling, so without an earning track the reminders already scheduled
    // remain.
    if (!track) return;
    CancelAllNotifications();
    const std::string forecast = game::Util::FormattedCurrency(track->GetForecastOfflineEarnings(180), false);
    // The comparison is on formatted text, so an amount that formats as "0" also selects the
    // message without a figure.
    const std::string text =
        forecast != "0" ? game::Localizer::String("qz_224", false, {forecast}) : game::Localizer::String("qz_235");
    // Players with at most five sessions get an extra early reminder with its own 45-minute
    // forecast. It is skipped when the 180-minute forecast reads "0".
    if (game::GameController::numSessions <= 5 && forecast != "0")
        SetLocalNotification(
            game::Localizer::String(
                "qz_224", false, {game::Util::FormattedCurrency(track->GetForecastOfflineEarnings(45), true)}),
            45, false);
    // The first regular reminder comes after 3 hours in the active content group and after 4
    // otherwise. With the 17 later ones that makes 18, or 19 with the early one, and no two share
    // an offset.
    SetLocalNotification(text, TestingManager::IsTestActive(TestingManager::E_TEST::AGGR_CONTENT) ? 180 : 240, false);
    for (int minutes : LATER_REMINDERS) SetLocalNotification(text, minutes, false);
}

void Notifications::Start() {
    // The object has to survive scene changes to keep receiving the pause, focus and quit
    // callbacks.
    engine::DontDestroyOnLoad(gameObject());
    CancelAllNotifications();
}

void Notifications::OnApplicationPause(bool paused) {
    // Coming back sets the flag and leaving clears it. Losing focus and pausing may both arrive
    // for one departure; the second then changes nothing.
    if (!paused)
        needToSetupReturnNotifications = true;
    else if (needToSetupReturnNotifications)
        needToSetupReturnNotifications = false;
}

void Notifications::OnApplicationFocus(bool focused) {
    OnApplicationPause(!focused);
}

void Notifications::OnApplicationQuit() {
    needToSetupReturnNotifications = false;
}

} // namespace pitlane::services
