#pragma once
// What the player sees and hears of a race besides the cars: the chase camera (boost-dependent field
// of view, two layers of shake), the heads-up display (timer, speedometer, rev bar), the marker above the
// opponent, the start lights, and the end dialog's animation relay. None of it changes the race.

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Runtime.h"
#include "engine/core/Seams.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Ui.h"

#include <string>
#include <vector>

namespace pitlane::race {

class Racer;
class RaceController;

class ChaseCam : public engine::Component {
  public:
    const char* TypeName() const override { return "ChaseCam"; }
    void Describe(nlohmann::ordered_json& out) const override;

    engine::Ref<engine::Camera> cam;
    float highFreqFreq = 5, lowFreqFreq = 1, highFreqAmp = 0.1f, lowFreqAmp = 0.5f;
    float lowFov = 67, highFov = 80;
    engine::AnimationCurve blurCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    // The camera's motion blur, as a profile would hold it; the race keeps post-processing off.
    float motionBlurShutterAngle = 0;
    bool postProcessing = false;
    // Shake offsets are in the rig's world units: this scales the normalised amplitudes.
    float shakeScale = 1;

    engine::Vector3 lowFreqVector{0, 0, 0}, highFreqVector{0, 0, 0};
    engine::Vector3 lowFreqOffsets{0, 0, 0}, highFreqOffsets{0, 0, 0};
    float lowFreqStrength = 0, highFreqStrength = 0;
    float curFov = -1, targetFov = 0;

    // The camera object itself (a child of the rig) takes the shake as its local position.
    engine::Ref<engine::Transform> shakeTarget;

    static ChaseCam* Instance();
    void SetHighFreqStrength(float s) { highFreqStrength = s; }
    void SetLowFreqStrength(float s) { lowFreqStrength = s; }
    void SetFov(float norm) { targetFov = norm; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

  private:
    static engine::ProcessStatic<engine::Ref<ChaseCam>> _instance;
};

class RaceHud : public engine::Component {
  public:
    const char* TypeName() const override { return "RaceHud"; }
    void Describe(nlohmann::ordered_json& out) const override;

    engine::Ref<engine::CanvasGroup> canvasGroup;
    engine::Ref<engine::Text> speedoText, timeText;
    engine::Ref<engine::Image> tachFill;

    float targetAlpha = 0;
    float raceTime = 0;
    bool racing = false;
    float tachFillAmount = 0;
    float tachFillNoise = 0;
    int minutes = 0, seconds = 0, tenths = 0;

    // "MM'SS\"TT" with the tenths counted as hundredths are not: 83.47 s -> 01'23"04.
    static std::string TimerText(float t);
    void SetSpeedoAndTach(float tach, float speed);
    void StartRace() { racing = true; }
    void EndRace() { racing = false; }
    void Show() { targetAlpha = 1; }
    void Hide() { targetAlpha = 0; }

    void Start() override;
    void Update() override;

  private:
    void UpdateTimer();
};

class OpponentMarker : public engine::Component {
  public:
    const char* TypeName() const override { return "OpponentMarker"; }
    void Describe(nlohmann::ordered_json& out) const override;

    float verticalOffset = 30;
    float nearScale = 0.3f, farScale = 1, nearDist = 1, farDist = 8;
    // The label (a text drawn on the marker) and the boss portrait.
    engine::Ref<engine::MeshRenderer> text;
    engine::Ref<engine::SpriteRenderer> bossSprite;
    engine::Ref<engine::Camera> cam;
    engine::Ref<Racer> opponent;
    // Distances are measured in the rig's world units, divided by this.
    float distanceUnit = 1;

    void SetOpponent(Racer* racer);
    void SetVisual(const std::string& sprite, const std::string& name);

    void Awake() override;
    void LateUpdate() override;
};

class StartingUI : public engine::Component {
  public:
    const char* TypeName() const override { return "StartingUI"; }
    std::vector<engine::Ref<engine::ParticleSystem>> starEffects;
    // The lights: light k shows from PlayStars(k) on.
    std::vector<engine::Ref<engine::Image>> lights;
    int soundType = 0;
    void PlayStars(int efftectType);
    // After the go light: the lights go out.
    void LightsOut();
    void Awake() override;
};

// The end dialog's animation events.
class EndRace : public engine::Component {
  public:
    const char* TypeName() const override { return "EndRace"; }
    std::vector<engine::Ref<engine::ParticleSystem>> winParticles;
    engine::Ref<engine::ParticleSystem> doubleParticles;
    engine::Ref<RaceController> raceController;
    void ResetEffects();
    void PlayEffects();
    void PlayDoubleEffect();
    void DoubleText(int rewardNum);
    void Awake() override;
};

} // namespace pitlane::race
