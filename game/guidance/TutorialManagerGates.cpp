// The onboarding's gates: what the board, the track and the buttons take at each step, the HUD buttons
// shown per step, the pop-up gate and the offer clock; and the buttons the table names, found by path.

#include "engine/core/Time.h"
#include "engine/platform/Random.h"
#include "game/core/Util.h"
#include "game/garage/ActionArea.h"
#include "game/garage/CarUpgradePopup.h"
#include "game/garage/MergeArea.h"
#include "game/guidance/TutorialFocus.h"
#include "game/guidance/TutorialManager.h"
#include "game/menus/CurrencyUI.h"
#include "game/menus/OfferManager.h"
#include "game/menus/Submenus.h"
#include "game/menus/XPManager.h"
#include "game/services/AdController.h"

#include <algorithm>
#include <array>

namespace pitlane::guidance {

using Step = E_TUTORIALSTEP;
using game::Util;

namespace {

float Now() {
    return engine::Time::time();
}

// The free steps, at which something may pop up by itself.
constexpr std::array FREE_STEPS{14, 19, 20, 23, 32, 38, 39, 42, 46, 57, 58};

// True only while a submenu is open and it is the VIP one. A missing Submenus instance counts as
// closed.
bool PrizeWheelOpen() {
    const menus::Submenus* submenus = menus::Submenus::Instance();
    return submenus && submenus->SubMenuOpen() && submenus->CurrentSubmenu() == menus::SubmenuType::VIP;
}

} // namespace

bool TutorialManager::MenusOpen() {
    if (menus::Submenus::SubMenuOpen()) return true;
    const menus::CurrencyUI* bar = menus::CurrencyUI::Instance();
    return bar && bar->AnyMenusOpen();
}

// Rebuilds the gates from nothing on each call: everything is opened first, then the current
// step's row closes what it must. Nothing from the previous step can linger, and repeated calls on
// the same step, as the nanny makes, are harmless.
void TutorialManager::LockActivity() {
    _allowDrops = true;
    _interactableButtons.clear();
    garage::MergeArea* board = garage::MergeArea::Instance();
    if (board) board->UnlockInteractions();
    const StepRow* row = Table().Row(+_currentStep);
    if (!row) return; // outside the table everything stays open
    const StepGate& gate = row->gate;
    // A mask of -1 puts no limit on the board. The local copies exist because an open wheel may
    // replace both values below.
    int mask = gate.board;
    bool track = gate.track;
    switch (gate.drops) {
    case StepGate::Drops::ON:
        _allowDrops = true;
        break;
    case StepGate::Drops::OFF:
        _allowDrops = false;
        break;
    case StepGate::Drops::WHILE_WHEEL_OPEN:
        // The wheel is looked at only while this method runs, so opening or closing it changes the
        // gates at the next call, not by itself. With the wheel closed, the row's ordinary board
        // and track values stay in force.
        _allowDrops = PrizeWheelOpen();
        if (_allowDrops) {
            mask = gate.wheelBoard;
            track = gate.wheelTrack;
        }
        break;
    }
    // A purchase step whose shop is not there lets crates bring the cars instead.
    if (!gate.dropsWithoutButton.empty() && !Usable(FindButton(gate.dropsWithoutButton))) _allowDrops = true;
    // Mask -1 with the track allowed needs no lock, since the board was unlocked above. Mask -1
    // with the track refused still locks, for the track's sake.
    if (board && (mask != -1 || !track)) board->LockInteractions(mask, track);
    for (const std::string& name : gate.buttons) {
        engine::Button* button = FindButton(name);
        if (!button) continue;
        // This list is the whitelist for the current step and is refilled on each call, whereas
        // _listenedButtons keeps growing across steps.
        _interactableButtons.emplace_back(button);
        // Without this check each further call would add another listener to the same button, and
        // one press would then advance several times.
        const bool listened = std::any_of(_listenedButtons.begin(), _listenedButtons.end(),
                                          [button](const auto& r) { return r.Get() == button; });
        if (listened) continue;
        _listenedButtons.emplace_back(button);
        // A press straight on the button (no focus layer over it) moves on as one through the circle does.
        engine::Ref<engine::Button> pressed(button);
        // The listener outlives the step that added it, so it asks at press time whether the
        // button is still on the whitelist. A press arriving while _pressingButton is set is
        // ignored here, which keeps it from being counted through this path too.
        button->onClick.AddListener(this, [this, pressed] {
            if (_pressingButton) return;
            const bool whitelisted =
                std::any_of(_interactableButtons.begin(), _interactableButtons.end(),
                            [&pressed](const auto& r) { return r.Get() == pressed.Get(); });
            if (whitelisted) OnPressedInteractableButton();
        });
    }
}

// A negative "from" keeps a button hidden at every step. With from = 5 it is hidden at step 4 and
// shown from step 5 on. Names that resolve to no object are skipped.
void TutorialManager::UpdateUI(E_TUTORIALSTEP step) {
    for (const HudButton& hud : Table().hud)
        if (engine::GameObject* go = FindButtonObject(hud.button))
            go->SetActive(hud.from >= 0 && +step >= hud.from);
}

// The offer wall gets past more than other pop-ups: a running hint, an open submenu or an open
// currency menu does not stop it, and the offline earnings step counts as free for it. A pointing
// hand, a character on screen, the focus layer, an ad and the car upgrade pop-up stop both kinds.
bool TutorialManager::Interruptible(bool offerWall) const {
    if (_suggestingAction && !offerWall) return false;
    if (const CharacterOverlayController* overlay = CharacterOverlayController::Instance();
        overlay && (overlay->IsPointing() || overlay->IsCharacterActive()))
        return false;
    if (FocusShown()) return false;
    const int step = +_currentStep;
    const bool free = std::find(FREE_STEPS.begin(), FREE_STEPS.end(), step) != FREE_STEPS.end() ||
                      (offerWall && _currentStep == Step::___OFFLINE_EARNINGS);
    if (!free) return false;
    if (!offerWall && menus::Submenus::SubMenuOpen()) return false;
    if (!offerWall) {
        const menus::CurrencyUI* bar = menus::CurrencyUI::Instance();
        if (bar && bar->AnyMenusOpen()) return false;
    }
    if (services::AdController::InAd()) return false;
    if (garage::CarUpgradePopup::IsOpen()) return false;
    return true;
}

// Polled against a clock that starts by itself: a negative _nextTryOffer means not started, so the
// first call past the step check only picks a time and returns false.
bool TutorialManager::TryShowOffer() {
    if (+_currentStep < +Step::NEW_4) return false;
    engine::RandomStream& random = engine::StreamFor("offers");
    if (_nextTryOffer < 0) {
        _nextTryOffer = Now() + random.Range(minTryOfferSpacing, maxTryOfferSpacing);
        return false;
    }
    if (Now() < _nextTryOffer) return false;
    // The next time is drawn before the offer is tried, so a failed attempt waits a whole new
    // interval too instead of being repeated on the next call.
    _nextTryOffer = Now() + random.Range(minTryOfferSpacing, maxTryOfferSpacing);
    if (garage::ActionArea::Instance() && tryMakeOffer()) {
        Util::Log("<color=green>Showing offer</color>");
        return true;
    }
    return false;
}

// ---- buttons by name ----

engine::GameObject* TutorialManager::FindButtonObject(const std::string& name) const {
    // The table maps a short name to a scene path, split at the first slash. "Hud/Bar/Buy" gives
    // the root "Hud" and the rest "Bar/Buy"; a path without a slash names the root object itself.
    const auto path = Table().buttons.find(name);
    if (path == Table().buttons.end()) return nullptr;
    const std::string_view full = path->second;
    const size_t slash = full.find('/');
    const std::string_view rootName = full.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view() : full.substr(slash + 1);
    engine::GameObject* found = nullptr;
    // Inactive ones too: the HUD buttons are switched on and off here.
    engine::detail::ForEachObject([&](engine::GameObject* go) {
        // Returning true goes on to the next object, false ends the walk. Only parentless objects
        // are matched by name, and a root of the right name that lacks the child path does not end
        // the search.
        if (go->transform()->parent() || go->name() != rootName) return true;
        if (engine::Transform* t = rest.empty() ? go->transform() : go->transform()->Find(rest)) {
            found = t->gameObject();
            return false;
        }
        return true;
    });
    return found;
}

engine::Button* TutorialManager::FindButton(const std::string& name) const {
    engine::GameObject* go = FindButtonObject(name);
    return go ? go->GetComponent<engine::Button>() : nullptr;
}

bool TutorialManager::MakeOffer() {
    menus::SpecialOfferManager* offers = menus::SpecialOfferManager::Instance();
    return offers && offers->TryShowOffer();
}

bool TutorialManager::FocusShown() {
    const TutorialFocus* focus = TutorialFocus::Instance();
    return focus && focus->IsActive();
}

// Accepts null, so the result of FindButton can be passed straight in. A button under a hidden
// parent counts as unusable even if it is itself switched on.
bool TutorialManager::Usable(const engine::Button* button) {
    return button && button->gameObject()->activeInHierarchy() && button->IsInteractable();
}

// Names without an object, or whose transform is not a RectTransform, are left out. The result can
// be shorter than the input, so don't pair the two by index.
std::vector<engine::RectTransform*> TutorialManager::Rects(const std::vector<std::string>& names) const {
    std::vector<engine::RectTransform*> rects;
    for (const std::string& name : names)
        if (engine::GameObject* go = FindButtonObject(name))
            if (auto* rect = dynamic_cast<engine::RectTransform*>(go->transform())) rects.push_back(rect);
    return rects;
}

// An unknown name yields the zero vector, which looks like any other point; check FindButtonObject
// first where the difference matters.
engine::Vector3 TutorialManager::WorldPointOf(const std::string& name) const {
    engine::GameObject* go = FindButtonObject(name);
    if (!go) return engine::Vector3(0);
    // The button's picture when it has one below it, else the button itself.
    if (auto* image = go->GetComponentInChildren<engine::Image>(true); image && image->gameObject() != go)
        return image->transform()->position();
    return go->transform()->position();
}

// A step is unusable when it needs experience and none has been recorded, or when it is a button
// step and not one of its buttons can be pressed. One usable button is enough to keep it.
bool TutorialManager::StepIsUnusable(const StepRow& row) const {
    if (row.needs == "experience" && !menus::XPManager::gotXP.IsSet()) return true;
    // The empty list has to be caught here, because none_of is true for an empty range and would
    // report the step as unusable.
    if (row.kind != "button" || row.gate.buttons.empty()) return false;
    return std::none_of(row.gate.buttons.begin(), row.gate.buttons.end(),
                        [this](const std::string& name) { return Usable(FindButton(name)); });
}

void TutorialManager::PassOverUnusableStep() {
    const StepRow* row = Table().Row(+_currentStep);
    if (!row || !StepIsUnusable(*row)) return;
    // The row's own press target wins, otherwise the following step is taken: at step 12, press =
    // 20 leads to 20 and press = -1 leads to 13.
    const int next = row->press >= 0 ? row->press : +_currentStep + 1;
    Util::LogFormat("Onboarding step {0} has nothing to press; going on to {1}", +_currentStep, next);
    // No press will happen on this step, so the clean-up the row asks for on a press is done here,
    // before the step changes.
    if (row->pressCleanUp) {
        if (CharacterOverlayController* overlay = CharacterOverlayController::Instance())
            overlay->StopPointing();
        if (TutorialFocus* focus = TutorialFocus::Instance()) focus->Deactivate();
        if (garage::MergeArea* board = garage::MergeArea::Instance()) board->UnlockInteractions();
    }
    // The clamp keeps a skip from the end of the table from running past LAST_STEP.
    SetStep(static_cast<Step>(std::min(next, LAST_STEP)), false);
}

} // namespace pitlane::guidance
