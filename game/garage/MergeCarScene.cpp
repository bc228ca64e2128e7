/*
 * Stages the reveal of a newly unlocked car: two cars of the level below at the sides, the new one
 * in the centre, with its name, earnings and speed. The `show` hook leads to Show, which rigs the
 * cars and texts and then switches the stage on; Close and a finished rewarded ad both end in
 * Hide. The rigged cars are pooled and stay on their stands after hiding, until the next reveal
 * returns them. The small components at the end play a merge effect, shrink a marker away and keep
 * track of the live new-car menu.
 */
#include "game/garage/MergeCarScene.h"

#include "engine/core/Time.h"
#include "engine/platform/Log.h"
#include "game/core/GameSound.h"
#include "game/core/Localizer.h"
#include "game/core/ObjectPoolManager.h"
#include "game/core/SoundManager.h"
#include "game/core/UITween.h"
#include "game/core/Util.h"
#include "game/garage/CarScrollStore.h"
#include "game/garage/MergeableObject.h"
#include "game/garage/MergeableObjectFactory.h"
#include "game/guidance/TutorialManager.h"
#include "game/menus/CurrencyUI.h"
#include "game/menus/Submenus.h"
#include "game/race/Racer.h"
#include "game/services/AdController.h"
#include "game/track/Car.h"

#include <cmath>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <string_view>

namespace pitlane::garage {

using engine::Vector3;

// One hook serves the whole process. It looks up the reveal on each call, so it stays valid when
// the scene's object goes or is replaced.
engine::Hook<void(int level)>& MergeCarScene::show() {
    // Without a reveal the unlock counts as revealed and closed at once, so the onboarding's new-car
    // steps go on.
    static engine::Hook<void(int)> hook{[](int level) {
        if (MergeCarScene* reveal = Instance())
            reveal->Show(level);
        else
            guidance::TutorialManager::HidMergeCarScene();
    }};
    return hook;
}

void MergeCarScene::Awake() {
    Singleton::Awake();
}

void MergeCarScene::Start() {
    // Goes through the full Hide, so the start also reports a closed reveal to the tutorial and
    // may move the shop.
    Hide();
}

// Without a separate stage the component's own object is shown and hidden.
engine::GameObject* MergeCarScene::StageObject() {
    return stage ? stage.Get() : gameObject();
}

bool MergeCarScene::IsShowing() const {
    const engine::GameObject* go = stage ? stage.Get() : gameObject();
    // Reads the object's own flag, so an inactive parent does not make this false.
    return go && go->activeSelf();
}

void MergeCarScene::Describe(nlohmann::ordered_json& out) const {
    out["open"] = IsShowing();
    // The level and earnings are those of the last rigging and remain after the reveal is hidden.
    out["level"] = _shownLevel;
    out["earningsPerSec"] = earningsPerSec;
    out["name"] = carName ? carName->text() : std::string();
    out["earnings"] = carEarnings ? carEarnings->text() : std::string();
    out["speed"] = carSpeedText ? carSpeedText->text() : std::string();
}

void MergeCarScene::Show(int newLevel) {
    if (menus::Submenus* navigator = submenus.Get()) navigator->OpenNewCarMenu();
    if (engine::GameObject* button = adButton.Get()) game::UITween::Snake(button);
    // Rigged before the stage is switched on, so it comes up with the new cars and texts already
    // in place.
    RigCars(newLevel);
    if (engine::GameObject* go = StageObject()) go->SetActive(true);
    game::SoundManager::PlaySound2D(game::GameSound::NewCarUnlocked, 1);
}

void MergeCarScene::Rig(engine::Transform* stand, int level, float steering, engine::Image* picture) {
    MergeableObjectFactory* factory = MergeableObjectFactory::Instance();
    MergeableObject* made = factory ? factory->Create(level, true, true, false) : nullptr;
    // The picture is set before the test for a car, so a level without a model still shows its
    // sprite. Without a sprite the image is disabled.
    if (picture) {
        picture->SetSprite(factory ? factory->GetSprite(level) : std::string());
        picture->SetEnabled(picture->hasSprite());
    }
    if (!made) return;
    if (stand) {
        // Attached without keeping its world placement, then reset locally, so a pooled car
        // carries over no offset, turn or scale from its last use.
        made->transform()->SetParent(stand, false);
        made->transform()->SetLocalPosition(Vector3(0, 0, 0));
        made->transform()->SetLocalRotation(engine::IdentityQuaternion());
        made->transform()->SetLocalScale(Vector3(1, 1, 1));
    }
    if (auto* car = dynamic_cast<Car*>(made)) car->SetSteeringAngle(steering);
}

void MergeCarScene::RigCars(int newLevel) {
    // The last reveal's cars go back to the pool first.
    for (Car* old : gameObject()->GetComponentsInChildren<Car>(true))
        game::ObjectPoolManager::DestroyPooled(old);
    // A separate stage need not lie below this object, so it gets its own pass; when both are the
    // same object the first pass has done it.
    if (engine::GameObject* go = StageObject(); go != gameObject())
        for (Car* old : go->GetComponentsInChildren<Car>(true))
            game::ObjectPoolManager::DestroyPooled(old);

    _shownLevel = newLevel;
    // The sides show the pair that merged: for level 5, two level 4 cars with their own steering
    // angles and a level 5 car driving straight.
    Rig(parentLeft.Get(), newLevel - 1, LEFT_STEERING, pictureLeft.Get());
    Rig(parentRight.Get(), newLevel - 1, RIGHT_STEERING, pictureRight.Get());
    Rig(parentCenter.Get(), newLevel, 0, pictureCenter.Get());

    // Must follow the rigging, since it reads the car just placed on the centre stand. Without one
    // the name is empty and the earnings come from the level alone.
    const Car* centre = parentCenter ? parentCenter->GetComponentInChildren<Car>(true) : nullptr;
    const std::string name = centre ? game::Localizer::String(centre->DisplayName()) : std::string();
    if (engine::Text* t = carName.Get()) t->SetText(name);
    if (engine::Text* t = NewcarNameText.Get()) t->SetText(name);

    earningsPerSec =
        centre ? centre->EarningsPerSecond() : MergeableObject::EarningsPerSecondOfLevel(newLevel);
    const std::string earnings = game::Localizer::String(
        EARNINGS_TEXT_ID, false, {game::Util::FormattedCurrency(earningsPerSec, true)});
    if (engine::Text* t = carEarnings.Get()) t->SetText(earnings);
    if (engine::Text* t = NewcarEarnings.Get()) {
        // The short form: every "秒" becomes "s".
        const std::string_view second = "秒";
        std::string shortForm;
        std::string_view rest = earnings;
        // Copies the text up to each match, adds "s" and skips the character's whole UTF-8 length,
        // so "5/秒" becomes "5/s". What follows the last match is appended after the loop.
        for (size_t at = rest.find(second); at != std::string_view::npos; at = rest.find(second)) {
            shortForm.append(rest.substr(0, at)).append("s");
            rest.remove_prefix(at + second.size());
        }
        shortForm.append(rest);
        t->SetText(std::move(shortForm));
    }
    engine::LogSink::Info(fmt::format("newLevel:{}", newLevel));
    // Rounded up to a whole number: 12.1 is shown as 13.
    if (engine::Text* t = carSpeedText.Get())
        t->SetText(std::to_string(static_cast<int>(std::ceil(race::Racer::CalaSpeed(newLevel)))) +
                   SPEED_SUFFIX);
}

void MergeCarScene::Hide() {
    guidance::TutorialManager::HidMergeCarScene();
    // Only players whose highest unlock is still low are taken back to the suggested purchase.
    if (MergeableObject::HighestUnlockLevel() <= SNAP_SHOP_UP_TO_LEVEL)
        CarScrollStore::SnapToSuggestedBuy(true);
    if (engine::GameObject* go = StageObject()) go->SetActive(false);
}

void MergeCarScene::Close() {
    if (menus::Submenus* navigator = submenus.Get()) navigator->Dismiss();
    Hide();
}

void MergeCarScene::AD() {
    services::AdController::ShowRewardedAds(this, [this](services::AdController::ShowResult result) {
        // An ad that was not finished leaves the reveal open and gives no gems.
        if (result != services::AdController::ShowResult::Finished) return;
        if (menus::Submenus* navigator = submenus.Get()) navigator->Dismiss();
        Hide();
        menus::CurrencyUI::GiveRewardedGems(AD_REWARD_GEMS, 1, 0.65f, 50, 1.5f, 0, 360, 1, true);
        services::AdController::UserCustomEvent(AD_EVENT);
    });
}

// ---- NewCarMerge ----

void NewCarMerge::Awake() {
    // Without an Animator nothing is registered, and the effect plays only if PlayMergeEffect is
    // called directly.
    if (auto* anim = GetComponent<engine::Animator>())
        anim->RegisterEvent(
            EFFECT_EVENT, [this](const engine::AnimationEventArgs&) { PlayMergeEffect(); }, this);
}

void NewCarMerge::PlayMergeEffect() {
    if (engine::ParticleSystem* effect = mergeEffect.Get()) effect->Play();
}

// ---- Marker ----

void Marker::Update() {
    engine::Transform* t = transform();
    // Tested before shrinking, so the object goes on the update after its scale reached zero.
    if (t->localScale() == Vector3(0, 0, 0)) {
        engine::Destroy(gameObject());
        return;
    }
    t->SetLocalScale(
        engine::MoveTowards(t->localScale(), Vector3(0, 0, 0), SHRINK_RATE * engine::Time::deltaTime()));
}

} // namespace pitlane::garage

namespace pitlane::menus {

namespace {
engine::Ref<NewCarMenu>& NewCarMenuInstance() {
    static engine::Ref<NewCarMenu> instance;
    // A static initialiser runs once, so the reset is registered a single time however often this
    // is called.
    static const bool resetRegistered = engine::RegisterProcessReset([] { instance.Reset(); });
    (void)resetRegistered;
    return instance;
}
} // namespace

void NewCarMenu::Awake() {
    NewCarMenuInstance() = engine::Ref<NewCarMenu>(this);
}

void NewCarMenu::OnDestroy() {
    // Only the registered menu clears the reference. If a second menu woke before the first was
    // destroyed, the second stays registered.
    if (NewCarMenuInstance().Get() == this) NewCarMenuInstance().Reset();
}

NewCarMenu* NewCarMenu::Instance() {
    return NewCarMenuInstance().Get();
}

} // namespace pitlane::menus
