/*
 * Times the advert-race offer and runs its popup from slide-in to dismissal. Update polls the
 * device clock and raises the class-wide isTrigger once the cooldown has run; Close lowers it and
 * stores the moment the next cooldown counts from. Open pauses the board's input and Close resumes
 * it, so each Open needs a Close. Both race buttons lead to Close, and _shown tells delayed steps
 * whether the popup is still wanted.
 */
#include "game/race/AdRacePopup.h"

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/store/PrefsStore.h"
#include "game/core/GameClock.h"
#include "game/core/JsonHelper.h"
#include "game/core/StoredKeys.h"
#include "game/core/UITween.h"
#include "game/core/Util.h"
#include "game/garage/MergeArea.h"
#include "game/menus/Submenus.h"
#include "game/race/RaceEvent.h"

namespace pitlane::race {

using namespace pitlane::engine;
namespace keys = game::keys;

ProcessStatic<bool> AdRacePopup::isTrigger(false);
ProcessStatic<bool> AdRacePopup::isStart(false);

namespace {
PrefsStore* RawStore() {
    return Runtime::HasCurrent() ? Runtime::Current().GetService<PrefsStore>() : nullptr;
}
} // namespace

DateTime AdRacePopup::ReadLastTime(const std::string& stored, DateTime now) {
    // With nothing stored, the full cooldown has to pass before the first timed offer.
    if (stored.empty()) return now;
    if (auto time = game::JsonHelper::Deserialize<DateTime>(stored)) return *time;
    // An unreadable time counts as now: the cooldown starts over instead of locking the offer.
    LogSink::Warning("ad_race_count_down is not a date-time; the advert-race cooldown starts now");
    return now;
}

// Drops fractions of a second and wraps at the hour: 3725 seconds gives 62 minutes, shown as 2, so
// the text is "2:05".
std::string AdRacePopup::ConvertTimeSpanToText(TimeSpan ts) {
    const long long totalSeconds = ts.Ticks() / TimeSpan::TICKS_PER_SECOND;
    const long long minutes = totalSeconds / 60 % 60;
    const long long seconds = totalSeconds % 60;
    return std::to_string(minutes) + ":" + (seconds < 10 ? "0" : "") + std::to_string(seconds);
}

void AdRacePopup::Awake() {
    PrefsStore* store = RawStore();
    const std::string stored = store ? store->GetString(std::string(keys::AD_RACE_COUNT_DOWN), "") : "";
    lastTime = ReadLastTime(stored, game::GameClock::DeviceNow());
    if (Button* button = normalRaceBtn.Get()) button->gameObject()->SetActive(false);
    if (Button* button = startRaceBtn.Get()) button->onClick.AddListener(this, [this] { StartAdRace(); });
    if (Button* button = normalRaceBtn.Get())
        button->onClick.AddListener(this, [this] { StartNormalRace(); });
}

void AdRacePopup::Update() {
    timer += Time::deltaTime();
    // Checks about once a second, and not at all while an offer is already due.
    if (timer > CHECK_PERIOD && !*isTrigger) {
        timer = 0;
        if (game::GameClock::DeviceNow().SecondsSince(lastTime) > COOLDOWN_SECONDS) *isTrigger = true;
    }
}

void AdRacePopup::Init(const std::string& car, double coinAmount, const std::string& gemText,
                       const std::string& info) {
    if (Text* t = carInfo.Get()) t->SetText(info);
    if (Text* t = coin.Get()) t->SetText(game::Util::FormattedCurrency(coinAmount, true));
    if (Text* t = gem.Get()) t->SetText(gemText);
    if (Image* image = carImg.Get()) image->SetSprite(car);
}

void AdRacePopup::Open() {
    if (Button* button = startRaceBtn.Get()) game::UITween::Snake(button->gameObject());
    if (auto* rect = dynamic_cast<RectTransform*>(transform())) {
        // Placed off screen first, so the slide starts from the same spot at each opening.
        rect->SetAnchoredPosition(Vector2(OFF_SCREEN_X, 0));
        // The tween can outlast the popup, so its callback goes through a Ref and checks it.
        Ref<AdRacePopup> self(this);
        // The button's delay starts when the slide ends, so it appears about 1 + 1.7 = 2.7 seconds
        // after Open.
        game::UITween::UIMove(rect, Vector2(0, 0), SLIDE_SECONDS, [self] {
            if (AdRacePopup* popup = self.Get())
                if (popup->gameObject()->activeInHierarchy())
                    popup->StartRoutine(popup->ShowNormalButtonLater());
        });
    }
    _shown = true;
    garage::MergeArea::PauseInput();
}

Routine AdRacePopup::ShowNormalButtonLater() {
    co_await Wait::Seconds(NORMAL_BUTTON_DELAY);
    // The popup may have been closed during the wait; the button then stays hidden.
    if (_shown)
        if (Button* button = normalRaceBtn.Get()) button->gameObject()->SetActive(true);
}

void AdRacePopup::StartAdRace() {
    game::Util::Log("开启广告赛");
    const float now = Time::time();
    // _pressed marks that clickTimer holds a real press, so its initial 0 can't block a first
    // press early in the session. A refused press doesn't restart the spacing.
    if (_pressed && now - clickTimer < START_PRESS_SPACING) return;
    _pressed = true;
    clickTimer = now;
    if (menus::Submenus* submenus = menus::Submenus::Instance()) submenus->StartRaceHandle(1);
    Close();
}

void AdRacePopup::StartNormalRace() {
    menus::Submenus* submenus = menus::Submenus::Instance();
    RaceEvent* slot = submenus ? submenus->normalRace.Get() : nullptr;
    // Closing first resumes the board and restarts the cooldown before the race's own press
    // handling runs.
    Close();
    if (slot) slot->PressedRace();
}

void AdRacePopup::Close() {
    garage::MergeArea::ResumeInput();
    // Kept in memory for Update and stored below as JSON, the form ReadLastTime parses, so the
    // cooldown carries over a restart.
    lastTime = game::GameClock::DeviceNow();
    *isTrigger = false;
    _shown = false;
    if (PrefsStore* store = RawStore())
        store->SetString(std::string(keys::AD_RACE_COUNT_DOWN), nlohmann::json(lastTime).dump());
    if (auto* rect = dynamic_cast<RectTransform*>(transform())) {
        Ref<AdRacePopup> self(this);
        // The ordinary-race button is hidden only after the slide-out, so it doesn't vanish in
        // view.
        game::UITween::UIMove(rect, Vector2(OFF_SCREEN_X, 0), SLIDE_SECONDS, [self] {
            if (AdRacePopup* popup = self.Get())
                if (Button* button = popup->normalRaceBtn.Get()) button->gameObject()->SetActive(false);
        });
    }
}

void AdRacePopup::Describe(nlohmann::ordered_json& out) const {
    out["isTrigger"] = *isTrigger;
    out["shown"] = _shown;
    out["lastTime"] = lastTime.ToStoredText();
}

} // namespace pitlane::race
