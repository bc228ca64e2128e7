/*
 * Drives the guidance overlay: a character panel with its speech bubble and button, a
 * free-standing bubble, and a pointing hand. The public calls mostly set animator flags, show
 * flags and target points, and Update turns these into motion frame by frame. The hand's state
 * lies in pointerTargetPoint, where zero means no target, and in the two endpoints, which differ
 * only while a swipe runs. The mascot and boss panels exclude each other, and a boss can also
 * appear as a friend in the mascot's panel. Panel, bubble and button come in that order, each
 * waiting for the one before.
 */
#include "game/guidance/CharacterOverlayController.h"

#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/platform/Random.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameSound.h"
#include "game/core/Localizer.h"
#include "game/core/SoundManager.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace pitlane::guidance {

using engine::Vector3;

namespace {

// An all-zero target stands for "no target", so a real target must not be exactly the origin.
bool IsZero(const Vector3& v) {
    return v.x == 0 && v.y == 0 && v.z == 0;
}

// A range test, which relies on the boss values being consecutive in the enum.
bool IsBoss(E_CHARACTER c) {
    return c >= E_CHARACTER::BOSS_1 && c <= E_CHARACTER::BOSS_6;
}

// Moves a uniform scale towards a target by at most maxDelta.
void ScaleTowards(engine::Transform* t, float target, float maxDelta) {
    if (!t) return;
    // The y scale is read because x may be negative on a mirrored transform; the sign of x is put
    // back when writing.
    const float now = t->localScale().y;
    const float next = engine::MoveTowards(now, target, maxDelta);
    if (next != now) t->SetLocalScale(Vector3(t->localScale().x < 0 ? -next : next, next, next));
}

} // namespace

const char* CharacterName(E_CHARACTER character) {
    static constexpr const char* names[] = {"MASCOT", "BOSS_1", "BOSS_2", "BOSS_3",
                                            "BOSS_4", "BOSS_5", "BOSS_6"};
    const int i = static_cast<int>(character);
    // The bound 7 is the length of the table and must change with it; the order of the names must
    // follow the enum.
    return i >= 0 && i < 7 ? names[i] : "?";
}

// ---- SpeechBubble ----

void SpeechBubble::Awake() {
    text = engine::Ref<engine::Text>(GetComponentInChildren<engine::Text>(true));
    if (engine::Text* t = text.Get()) {
        fullColor = t->color();
        // The empty colour differs from the full one in alpha alone, so the fade does not shift
        // the hue.
        emptyColor = fullColor;
        emptyColor.a = 0;
    }
}

void SpeechBubble::SetText(const std::string& msg) {
    engine::Text* t = text.Get();
    if (!t) return;
    // New words start out transparent and fade in through Update. Repeating the same message
    // leaves a running or finished fade as it is, so callers may set it again without a flicker.
    if (msg != t->text()) t->SetColor(emptyColor);
    t->SetText(msg);
}

void SpeechBubble::Update() {
    engine::Text* t = text.Get();
    if (!t || t->color() == fullColor) return;
    // Each frame covers a part of what is left: with 0.05 s frames and a full alpha of 1, alpha
    // goes 0, 0.1, 0.19.
    engine::Color c = engine::Color::Lerp(t->color(), fullColor, engine::Time::deltaTime() * 2);
    // The lerp only nears its end; close enough is the full colour, so the fade ends.
    if (std::abs(c.a - fullColor.a) < 0.002f) c = fullColor;
    t->SetColor(c);
}

// ---- CharacterOverlayController ----

void CharacterOverlayController::Awake() {
    Singleton::Awake();
    // A duplicate stops before it sets the specialOfferUp hook, so the first instance keeps
    // answering it.
    if (isDuplicate()) return;
    specialOfferUp.Set(this, [this] { return IsVisible(specialOfferAnimator.Get(), SHOWING_BOOL); });

    if (engine::Animator* pointer = animator_pointer.Get()) {
        // The cast gives null when the pointer is not a UI element; the hand code checks for that
        // each time.
        pointerTransform =
            engine::Ref<engine::RectTransform>(dynamic_cast<engine::RectTransform*>(pointer->transform()));
        pointerImg = engine::Ref<engine::Image>(pointer->GetComponentInChildren<engine::Image>(true));
    }
    parentCanvas = engine::Ref<engine::Canvas>(GetComponentInParent<engine::Canvas>(true));
    pointerHidden = true;
    // The hand starts at scale zero to match pointerHidden, so the first pointing makes it grow
    // instead of appearing at full size.
    if (engine::Image* img = pointerImg.Get()) img->transform()->SetLocalScale(Vector3(0, 0, 0));
    auto bubbleUnder = [](const engine::Ref<engine::Animator>& a) {
        return engine::Ref<SpeechBubble>(a ? a->GetComponentInChildren<SpeechBubble>(true) : nullptr);
    };
    speechBubble_standalone = bubbleUnder(animator_speechBubble);
    speechBubble_mascot = bubbleUnder(animator_mascot);
    speechBubble_boss = bubbleUnder(animator_boss);
    showMascotButton = false;
    if (engine::Transform* b = mascotButton.Get()) b->SetLocalScale(Vector3(0, 0, 0));
    if (engine::Transform* b = bossButton.Get()) b->SetLocalScale(Vector3(0, 0, 0));
    // The standalone bubble is left out because its animator's HIDDEN_BOOL governs it, not
    // FollowPanel.
    for (SpeechBubble* bubble : {speechBubble_mascot.Get(), speechBubble_boss.Get()})
        if (bubble) bubble->transform()->SetLocalScale(Vector3(0, 0, 0));
}

bool CharacterOverlayController::IsVisible(const engine::Animator* animator, const char* parameter) {
    return animator && animator->GetBool(parameter);
}

void CharacterOverlayController::Describe(nlohmann::ordered_json& out) const {
    out["pointing"] = IsPointing();
    out["oneWay"] = oneWay;
    out["target"] = {pointerTargetPoint.x, pointerTargetPoint.y};
    out["mascot"] = IsVisible(animator_mascot.Get(), VISIBLE_BOOL);
    out["boss"] = IsVisible(animator_boss.Get(), VISIBLE_BOOL);
    // This animator's flag has the opposite sense to the panels' VISIBLE_BOOL, hence the negation.
    out["bubble"] = animator_speechBubble && !animator_speechBubble->GetBool(HIDDEN_BOOL);
}

// ---- characters ----

void CharacterOverlayController::PopInCharacter(E_CHARACTER character, const std::string& msg,
                                                bool showButton, bool isFriend) {
    showMascotButton = false;
    showBossButton = false;
    // A boss shown as a friend keeps its own look and name but speaks from the mascot's panel, so
    // from here on it is handled as the mascot.
    if (IsBoss(character) && isFriend) {
        SetFriendVisual(character);
        character = E_CHARACTER::MASCOT;
    } else {
        // Puts the mascot's look back, which an earlier friend may have replaced.
        SetFriendVisual(E_CHARACTER::MASCOT);
    }
    SpeechBubble* bubble = nullptr;
    engine::Animator* mascot = animator_mascot.Get();
    engine::Animator* boss = animator_boss.Get();
    if (IsBoss(character)) {
        SetBossVisual(character);
        // A boss always gets its button; showButton counts for the mascot's panel alone.
        showBossButton = true;
        // The flag must be read before it is set below: the sound belongs to an entrance, not to a
        // new message from a character already there.
        if (!IsVisible(boss, VISIBLE_BOOL)) game::SoundManager::PlaySound2D(game::GameSound::CharacterIn, 1);
        if (boss) boss->SetBool(VISIBLE_BOOL, true);
        if (mascot) mascot->SetBool(VISIBLE_BOOL, false);
        bubble = speechBubble_boss.Get();
    } else {
        showMascotButton = showButton;
        if (!IsVisible(mascot, VISIBLE_BOOL))
            game::SoundManager::PlaySound2D(game::GameSound::CharacterIn, 1);
        if (mascot) mascot->SetBool(VISIBLE_BOOL, true);
        if (boss) boss->SetBool(VISIBLE_BOOL, false);
        bubble = speechBubble_mascot.Get();
    }
    if (bubble) bubble->SetText(msg);
}

void CharacterOverlayController::PopOutCharacter() {
    showMascotButton = false;
    // Taken before the flags are cleared, so that the leaving sound plays only if a panel was up.
    const bool wasVisible =
        IsVisible(animator_mascot.Get(), VISIBLE_BOOL) || IsVisible(animator_boss.Get(), VISIBLE_BOOL);
    if (engine::Animator* a = animator_mascot.Get()) a->SetBool(VISIBLE_BOOL, false);
    // The boss button needs no separate step: with this flag off, Update collapses the boss
    // bubble, and ScaleButton shrinks a button whose bubble is not full.
    if (engine::Animator* a = animator_boss.Get()) a->SetBool(VISIBLE_BOOL, false);
    if (wasVisible) game::SoundManager::PlaySound2D(game::GameSound::CharacterOut, 1);
}

void CharacterOverlayController::SetMascotButtonVisual(bool race) {
    // Swaps the button's face only; whether the button shows at all is up to showMascotButton.
    if (engine::GameObject* go = mascotButton_race.Get()) go->SetActive(race);
    if (engine::GameObject* go = mascotButton_tap.Get()) go->SetActive(!race);
}

void CharacterOverlayController::SetBossButtonVisual(bool race) {
    if (engine::GameObject* go = bossButton_race.Get()) go->SetActive(race);
    if (engine::GameObject* go = bossButton_tap.Get()) go->SetActive(!race);
}

void CharacterOverlayController::SetFriendVisual(E_CHARACTER character) {
    // The enum value is the index, with the mascot at 0. A value past the end of the list hides
    // every visual and leaves the name text unchanged.
    const int c = static_cast<int>(character);
    for (size_t i = 0; i < friendVisuals.size(); ++i)
        if (engine::GameObject* go = friendVisuals[i].Get()) go->SetActive(static_cast<int>(i) == c);
    if (c >= 0 && c < static_cast<int>(friendNames.size()))
        if (engine::Text* t = friendNameText.Get())
            t->SetText(game::Localizer::String(friendNames[static_cast<size_t>(c)]));
}

void CharacterOverlayController::SetBossVisual(E_CHARACTER character) {
    // The boss lists have no entry for the mascot, so they are shifted by one: BOSS_2, value 2,
    // uses index 1.
    const int c = static_cast<int>(character);
    for (size_t i = 0; i < bossVisuals.size(); ++i)
        if (engine::GameObject* go = bossVisuals[i].Get()) go->SetActive(static_cast<int>(i) + 1 == c);
    if (c - 1 >= 0 && c - 1 < static_cast<int>(bossNames.size()))
        if (engine::Text* t = bossNameText.Get())
            t->SetText(game::Localizer::String(bossNames[static_cast<size_t>(c - 1)]));
}

bool CharacterOverlayController::IsCharacterActive() const {
    return IsVisible(animator_boss.Get(), VISIBLE_BOOL) || IsVisible(animator_mascot.Get(), VISIBLE_BOOL);
}

// ---- free-standing bubble ----

void CharacterOverlayController::PopInSpeechBubble(const std::string& msg) {
    // The words are set before the bubble is let in, so it does not come up with the previous
    // message.
    if (SpeechBubble* bubble = speechBubble_standalone.Get()) bubble->SetText(msg);
    if (engine::Animator* a = animator_speechBubble.Get()) a->SetBool(HIDDEN_BOOL, false);
}

void CharacterOverlayController::PopOutSpeechBubble() {
    if (engine::Animator* a = animator_speechBubble.Get()) a->SetBool(HIDDEN_BOOL, true);
}

// ---- pointing hand ----

float CharacterOverlayController::HandDepth() const {
    // Pointing moves the hand in x and y; its own z is kept so that a target's depth does not
    // carry over.
    const engine::RectTransform* hand = pointerTransform.Get();
    return hand ? hand->position().z : 0.0f;
}

void CharacterOverlayController::MoveHandTo(const Vector3& point) {
    if (engine::RectTransform* hand = pointerTransform.Get()) hand->SetPosition(point);
}

void CharacterOverlayController::PointAtWorldPoint(Vector3 point, float rotation, bool flipped) {
    const Vector3 target(point.x, point.y, HandDepth());
    // Coming from no target, the hand jumps to the place; otherwise it would glide in from
    // wherever it was last left. With a target already set, Update lets it follow.
    if (IsZero(pointerTargetPoint)) MoveHandTo(target);
    pointerTargetPoint = target;
    if (engine::RectTransform* hand = pointerTransform.Get()) {
        hand->SetLocalEulerAngles(Vector3(0, 0, rotation));
        hand->SetLocalScale(Vector3(flipped ? -1.0f : 1.0f, 1, 1));
    }
    pointerHidden = false;
    if (engine::Animator* a = animator_pointer.Get()) a->SetBool(POINTING_BOOL, true);
    // Equal endpoints end any swipe, since Update advances one only while they differ.
    endpointA = endpointB = pointerTargetPoint;
    oneWay = false;
}

void CharacterOverlayController::PointAtScreenPoint(Vector3 point, float rotation, bool flipped) {
    // The overlay's canvas lies in the screen plane: its world points are screen points.
    PointAtWorldPoint(point, rotation, flipped);
}

void CharacterOverlayController::PointAtUI(const engine::RectTransform* element, float rotation,
                                           bool flipped) {
    // An element that is null or has no canvas leaves the current pointing untouched.
    if (!element) return;
    // UI space is screen space on every canvas: any canvas converts.
    if (!element->canvas()) return;
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    Vector3 sum(0, 0, 0);
    for (const Vector3& corner : element->WorldCorners()) {
        // Corners are clamped before averaging, so the hand aims at the middle of the visible
        // part. With width 1000 and margin 50, an element from 900 to 1200 gives 900 and 950,
        // hence 925 instead of 1050. The inner max keeps the upper bound from falling below the
        // lower one on a very small screen, which std::clamp does not allow.
        sum.x += std::clamp(corner.x, borderMargin, std::max(borderMargin, w - borderMargin));
        sum.y += std::clamp(corner.y, borderMargin, std::max(borderMargin, h - borderMargin));
    }
    PointAtScreenPoint(Vector3(sum.x / 4, sum.y / 4, 0), rotation, flipped);
}

void CharacterOverlayController::PointBetweenWorldPoints(Vector3 a, Vector3 b, bool onlyNew, bool isOneWay) {
    // With onlyNew a swipe already running goes on undisturbed, so repeated calls do not restart
    // it.
    if (onlyNew && endpointA != endpointB) return;
    const Vector3 target(a.x, a.y, HandDepth());
    if (IsZero(pointerTargetPoint)) MoveHandTo(target);
    pointerTargetPoint = target;
    if (engine::RectTransform* hand = pointerTransform.Get()) {
        // Undoes the rotation and mirroring left by an earlier PointAt call.
        hand->SetLocalEulerAngles(Vector3(0, 0, 0));
        hand->SetLocalScale(Vector3(1, 1, 1));
    }
    pointerHidden = false;
    if (engine::Animator* anim = animator_pointer.Get()) anim->SetBool(POINTING_BOOL, false);
    oneWay = isOneWay;
    endpointA = pointerTargetPoint;
    endpointB = b;
    timeToEndpoint = betweenTime;
}

void CharacterOverlayController::StopPointing() {
    pointerHidden = true;
    // With a zero target Update stops moving the hand, so it shrinks on the spot, and the next
    // pointing starts with a jump.
    pointerTargetPoint = endpointA = endpointB = Vector3(0, 0, 0);
    oneWay = false;
}

// ---- offers ----

std::string CharacterOverlayController::RandomOfferRemark(bool isBoss) {
    engine::RandomStream& random = engine::StreamFor("cosmetic");
    // One draw in four, the 0 of 0 to 3, picks wrennaRemarks. For a boss the test ends early and
    // no number is drawn. An empty wrennaRemarks falls back to the general pool.
    const bool general = isBoss || random.RangeInclusive(0, 3) != 0;
    const std::vector<std::string>& pool = general || wrennaRemarks.empty() ? generalRemarks : wrennaRemarks;
    // Must come before the index is drawn, as an empty pool has no valid index.
    if (pool.empty()) return {};
    return game::Localizer::String(pool[static_cast<size_t>(random.Range(0, static_cast<int>(pool.size())))]);
}

// ---- each frame ----

void CharacterOverlayController::FollowPanel(const engine::Animator* panel, SpeechBubble* bubble, float dt) {
    if (!bubble) return;
    // The bubble grows once the panel has finished coming in. While the panel is flagged visible
    // but not yet in SHOWN_STATE, neither branch runs and the scale stays. When the flag goes off,
    // a step of 1 collapses the bubble in a single frame.
    const bool shown = panel && panel->GetBool(VISIBLE_BOOL) && panel->IsInState(SHOWN_STATE);
    if (shown)
        ScaleTowards(bubble->transform(), 1, dt * BUBBLE_POP_RATE);
    else if (!panel || !panel->GetBool(VISIBLE_BOOL))
        ScaleTowards(bubble->transform(), 0, 1);
}

void CharacterOverlayController::ScaleButton(engine::Transform* button, bool show, const SpeechBubble* bubble,
                                             float dt) {
    if (!button) return;
    const bool bubbleFull = bubble && bubble->transform()->localScale().y >= 1;
    const float target = show && bubbleFull ? 1.0f : 0.0f;
    const float now = button->localScale().y;
    float next = engine::Lerp(now, target, dt * BUTTON_SCALE_RATE);
    // The lerp alone would only near its target, so the last 0.001 is closed here and the writes
    // stop.
    if (std::abs(next - target) < 0.001f) next = target;
    if (next != now) button->SetLocalScale(Vector3(next, next, next));
}

// The order matters: the swipe moves the target before the hand follows it, and the bubbles are
// scaled before the buttons that depend on them.
void CharacterOverlayController::Update() {
    const float dt = engine::Time::deltaTime();

    // 1. The swipe.
    if (endpointA != endpointB) {
        timeToEndpoint -= dt;
        // A one-way leg runs on past zero by oneWayExtraTime, which holds the target at the far
        // end while the hand shrinks.
        const bool legEnded = oneWay ? timeToEndpoint <= -oneWayExtraTime : timeToEndpoint <= 0;
        if (!legEnded) {
            // The movement takes up the last second of the countdown: with 0.25 s left, t is 0.75.
            // Before that second t is clamped to 0, and after zero to 1.
            const float t = std::clamp(1 - timeToEndpoint, 0.0f, 1.0f);
            pointerTargetPoint = endpointA + (endpointB - endpointA) * easeIn.Evaluate(t);
        } else if (oneWay) {
            pointerTargetPoint = endpointA;
            // The hand is put back at once, since following the target would show it travelling
            // backwards.
            MoveHandTo(endpointA);
            // The extra time makes a pause at the start. With betweenTime 1 and extra 0.5, the
            // hand stays shrunk from 1.5 to 1, swipes from 1 to 0, and shrinks again until -0.5.
            timeToEndpoint = betweenTime + oneWayExtraTime;
        } else {
            // A two-way swipe turns round by swapping its ends, so the same code carries the hand
            // back.
            std::swap(endpointA, endpointB);
            pointerTargetPoint = endpointA;
            timeToEndpoint = betweenTime;
        }
    }

    // 2. The hand follows its target.
    if (engine::RectTransform* hand = pointerTransform.Get()) {
        const Vector3 now = hand->position();
        if (now != pointerTargetPoint && !IsZero(pointerTargetPoint))
            hand->SetPosition(engine::Lerp(now, pointerTargetPoint, dt * FOLLOW_RATE));
    }

    // 3. The hand shrinks away while hidden and during the pauses of a one-way swipe.
    if (engine::Image* img = pointerImg.Get()) {
        const bool shrink =
            pointerHidden || (oneWay && (timeToEndpoint <= 0 || timeToEndpoint >= betweenTime));
        ScaleTowards(img->transform(), shrink ? 0.0f : 1.0f, dt * HAND_SCALE_RATE);
    }

    // 4. The panels' bubbles and their tap buttons, which come only once the bubble is full.
    FollowPanel(animator_mascot.Get(), speechBubble_mascot.Get(), dt);
    FollowPanel(animator_boss.Get(), speechBubble_boss.Get(), dt);
    ScaleButton(mascotButton.Get(), showMascotButton, speechBubble_mascot.Get(), dt);
    ScaleButton(bossButton.Get(), showBossButton, speechBubble_boss.Get(), dt);
}

} // namespace pitlane::guidance
