/*
 * Turns race state into camera motion, on-screen text and effects. Callers store targets,
 * strengths and flags through small setters, and the per-frame methods ease or apply them. The
 * chase camera computes its shake in Update and applies it in LateUpdate, where the opponent
 * marker also reads the car and camera positions. The start lights and the end dialog run from
 * animation events, which their Awake methods register on an Animator of the same object. Scene
 * references are tested before use, so a partly wired scene skips the missing pieces.
 */
#include "game/race/RacePresentation.h"

#include "engine/math/Noise.h"
#include "engine/platform/Random.h"
#include "game/core/Localizer.h"
#include "game/core/SoundManager.h"
#include "game/race/RaceController.h"
#include "game/race/RaceData.h"
#include "game/race/Racer.h"

#include <cmath>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace pitlane::race {

using engine::InverseLerp;
using engine::Lerp;

engine::ProcessStatic<engine::Ref<ChaseCam>> ChaseCam::_instance{};

namespace {
// Each axis walks through the noise field from its own offset, which gives it a separate smooth
// curve; equal offsets would make the axes move together. Noise of 0.5 means no displacement, and
// with amp 0.1 a noise of 0.75 gives 0.05.
engine::Vector3 Shake(const engine::Vector3& offsets, float freq, float amp, float now) {
    engine::Vector3 v;
    for (int k = 0; k < 3; ++k)
        v[k] = Lerp(-amp, amp, engine::PerlinNoise(offsets[k], offsets[k] + now * freq));
    return v;
}
} // namespace

// ---- chase camera ----

ChaseCam* ChaseCam::Instance() {
    // The scene search covers a call made before Awake has registered the camera. The result is
    // still null when the search finds nothing, so callers must check it.
    if (!_instance->Get()) {
        if (auto* found = engine::GameObject::FindObjectOfType<ChaseCam>())
            _instance = engine::Ref<ChaseCam>(found);
    }
    return _instance->Get();
}

void ChaseCam::Describe(nlohmann::ordered_json& out) const {
    out["curFov"] = curFov;
    out["fieldOfView"] = cam ? cam->fieldOfView : 0.0f;
    out["lowFreqStrength"] = lowFreqStrength;
    out["highFreqStrength"] = highFreqStrength;
}

void ChaseCam::Awake() {
    if (!_instance->Get()) _instance = engine::Ref<ChaseCam>(this);
}

void ChaseCam::OnDestroy() {
    // The slot is cleared only by the camera it holds; otherwise destroying a second camera would
    // drop the reference to the one in use.
    if (_instance->Get() == this) _instance->Reset();
}

void ChaseCam::Start() {
    motionBlurShutterAngle = 0;
    // The low layer draws its three offsets before the high layer. Swapping the loops would give
    // each layer the numbers the other gets now.
    engine::RandomStream& random = RaceStream("race.cosmetic");
    for (int k = 0; k < 3; ++k)
        lowFreqOffsets[k] = random.Range(0.0f, 100.0f);
    for (int k = 0; k < 3; ++k)
        highFreqOffsets[k] = random.Range(0.0f, 100.0f);
    postProcessing = false;
    if (cam) cam->fieldOfView = Lerp(lowFov, highFov, curFov);
}

void ChaseCam::Update() {
    const float now = engine::Time::time();
    const float dt = engine::Time::deltaTime();
    lowFreqVector = Shake(lowFreqOffsets, lowFreqFreq, lowFreqAmp, now);
    highFreqVector = Shake(highFreqOffsets, highFreqFreq, highFreqAmp, now);
    if (curFov != targetFov) {
        // Covers a share of the remaining gap, 4% for a frame of 0.02 s, so the change is quick at
        // first and then settles. Both values are normalised: with the default limits, curFov 0.5
        // becomes 67 + 13 * 0.5 = 73.5.
        curFov = Lerp(curFov, targetFov, 2 * dt);
        if (cam) cam->fieldOfView = Lerp(lowFov, highFov, curFov);
        motionBlurShutterAngle = Lerp(0, 360, blurCurve.Evaluate(curFov));
    }
}

void ChaseCam::LateUpdate() {
    // A strength of 0 removes its layer from the sum. The result replaces the local position, so
    // an offset placed on this transform by other means is lost.
    if (shakeTarget)
        shakeTarget->SetLocalPosition((lowFreqVector * lowFreqStrength + highFreqVector * highFreqStrength) *
                                      shakeScale);
}

// ---- heads-up display ----

std::string RaceHud::TimerText(float t) {
    // The negated test catches NaN as well as negative times, and converting NaN to int below
    // would be undefined.
    if (!(t >= 0)) t = 0;
    const int m = static_cast<int>(std::floor(t / 60));
    const int s = static_cast<int>(std::floor(t - 60.0f * static_cast<float>(m)));
    // The fraction is cut, not rounded, and then padded to two digits: 125.68 s gives 2 minutes, 5
    // seconds and 6 tenths, shown as 02'05"06.
    const int tenth =
        static_cast<int>(std::floor((t - 60.0f * static_cast<float>(m) - static_cast<float>(s)) * 10));
    return fmt::format("{:02d}'{:02d}\"{:02d}", m, s, tenth);
}

void RaceHud::Describe(nlohmann::ordered_json& out) const {
    out["racing"] = racing;
    out["raceTime"] = raceTime;
    out["targetAlpha"] = targetAlpha;
}

void RaceHud::Start() {
    if (canvasGroup) canvasGroup->SetAlpha(0);
    targetAlpha = 0;
    UpdateTimer();
}

void RaceHud::UpdateTimer() {
    const float t = raceTime;
    minutes = static_cast<int>(std::floor(t / 60));
    seconds = static_cast<int>(std::floor(t - 60.0f * static_cast<float>(minutes)));
    tenths = static_cast<int>(
        std::floor((t - 60.0f * static_cast<float>(minutes) - static_cast<float>(seconds)) * 10));
    if (timeText) timeText->SetText(TimerText(t));
}

void RaceHud::SetSpeedoAndTach(float tach, float speed) {
    // Calls outside racing are ignored, so the last speed and rev amount stay on display after
    // EndRace.
    if (!racing) return;
    if (speedoText) speedoText->SetText(fmt::format("{:.0f}", speed));
    tachFillAmount = tach;
}

void RaceHud::Update() {
    const float dt = engine::Time::deltaTime();
    if (canvasGroup && canvasGroup->alpha() != targetAlpha) {
        float a = Lerp(canvasGroup->alpha(), targetAlpha, 2 * dt);
        // Easing alone would keep creeping towards the target. The snap makes the two values
        // equal, and the test above then skips the work.
        if (std::abs(a - targetAlpha) < 0.002f) a = targetAlpha;
        canvasGroup->SetAlpha(a);
    }
    if (racing) {
        // StartRace and EndRace just switch this counting on and off; neither resets raceTime.
        raceTime += dt;
        UpdateTimer();
    }
    // Makes the rev bar flicker by up to 5% either way: an amount of 0.8 shows between 0.76 and
    // 0.84. The noise goes into the displayed value alone, so it does not build up in
    // tachFillAmount.
    tachFillNoise = Lerp(0.95f, 1.05f, engine::PerlinNoise(0, engine::Time::time() * 15));
    if (tachFill) tachFill->SetFillAmount(tachFillAmount * tachFillNoise);
}

// ---- opponent marker ----

void OpponentMarker::Describe(nlohmann::ordered_json& out) const {
    out["label"] = text ? text->label : std::string();
    out["boss"] = bossSprite && bossSprite->gameObject()->activeSelf();
}

void OpponentMarker::Awake() {
    if (auto* main = engine::Camera::main()) cam = main;
}

void OpponentMarker::SetOpponent(Racer* racer) {
    opponent = racer;
}

void OpponentMarker::SetVisual(const std::string& sprite, const std::string& name) {
    // The general label goes in first and stays unless both a sprite and a name are given.
    if (game::Localizer::Instance() && text) text->label = game::Localizer::String("qz_222");
    if (!sprite.empty() && !name.empty()) {
        if (text) text->label = name;
        if (bossSprite) {
            bossSprite->sprite = sprite;
            bossSprite->gameObject()->SetActive(true);
        }
    }
}

void OpponentMarker::LateUpdate() {
    if (!cam || !opponent) return;
    engine::Transform* t = transform();
    const engine::Transform* camera = cam->transform();
    // The marker must be placed before the distance is measured, because the distance is taken
    // from the marker's own position.
    t->SetPosition(opponent->CarPosition() + engine::Vector3(0, 1, 0) * verticalOffset);
    // Uses the camera's view direction, not the line to the camera, so the marker stays parallel
    // to the view plane wherever it is on screen.
    t->SetRotation(engine::LookRotation(camera->forward()));
    const float distance =
        glm::distance(camera->position(), t->position()) / (distanceUnit > 0 ? distanceUnit : 1);
    // The marker grows with distance, which works against perspective shrinking it. With the
    // defaults, a distance of 4.5 lies halfway between 1 and 8 and gives a scale of 0.65.
    const float scale = Lerp(nearScale, farScale, InverseLerp(nearDist, farDist, distance));
    t->SetLocalScale(engine::Vector3(scale, scale, scale));
}

// ---- start lights ----

void StartingUI::Awake() {
    if (auto* anim = GetComponent<engine::Animator>()) {
        anim->RegisterEvent(
            "PlayStars", [this](const engine::AnimationEventArgs& e) { PlayStars(e.intParameter); }, this);
        anim->RegisterEvent(
            "LightsOut", [this](const engine::AnimationEventArgs&) { LightsOut(); }, this);
    }
}

void StartingUI::PlayStars(int efftectType) {
    // The number comes from an animation event and indexes SOUNDS, so it is checked before the
    // cast; a negative value would turn into a huge size_t.
    if (efftectType < 0 || efftectType > 3) return;
    const auto index = static_cast<size_t>(efftectType);
    if (index < starEffects.size() && starEffects[index]) starEffects[index]->Play(true);
    // Lights up to the index are on and the rest off, so the picture does not depend on earlier
    // calls: PlayStars(1) shows lights 0 and 1 and plays Race2.
    for (size_t i = 0; i < lights.size(); ++i)
        if (lights[i]) lights[i]->gameObject()->SetActive(i <= index);
    static const game::GameSound SOUNDS[] = {game::GameSound::Race3, game::GameSound::Race2,
                                             game::GameSound::Race1, game::GameSound::RaceGo};
    game::SoundManager::PlaySound2D(SOUNDS[index], 1);
}

void StartingUI::LightsOut() {
    for (const auto& light : lights)
        if (light) light->gameObject()->SetActive(false);
}

// ---- end dialog relay ----

void EndRace::Awake() {
    if (auto* anim = GetComponent<engine::Animator>()) {
        anim->RegisterEvent(
            "ResetEffects", [this](const engine::AnimationEventArgs&) { ResetEffects(); }, this);
        anim->RegisterEvent(
            "PlayEffects", [this](const engine::AnimationEventArgs&) { PlayEffects(); }, this);
        anim->RegisterEvent(
            "PlayDoubleEffect", [this](const engine::AnimationEventArgs&) { PlayDoubleEffect(); }, this);
        anim->RegisterEvent(
            "DoubleText", [this](const engine::AnimationEventArgs& e) { DoubleText(e.intParameter); }, this);
    }
}

void EndRace::ResetEffects() {
    for (const auto& ps : winParticles)
        if (ps) ps->Stop(true);
}

void EndRace::PlayEffects() {
    for (const auto& ps : winParticles)
        if (ps) ps->Play(true);
}

void EndRace::PlayDoubleEffect() {
    if (doubleParticles) doubleParticles->Play(true);
}

// Passes the event's integer on unchanged; the text itself is the race controller's work.
void EndRace::DoubleText(int rewardNum) {
    if (raceController) raceController->DoubleRewardText(rewardNum);
}

} // namespace pitlane::race
