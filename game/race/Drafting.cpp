/*
 * Draws the strength of drafting on road markers and in the jetstream. UpdateVisual turns a
 * strength into a state from 0 to 5, swaps the chevrons and sets a target opacity, which Update
 * then fades towards. The markers share class-wide ids: Activate claims the active one, and a
 * marker that no longer holds it fades and switches itself off. A boost is a shared flag picked up
 * by the last active marker in its own Update, so it flashes on the marker just left.
 */
#include "game/race/Drafting.h"

#include "engine/platform/Haptics.h"
#include "game/core/SoundManager.h"
#include "game/race/RaceController.h"

#include <nlohmann/json.hpp>

namespace pitlane::race {

using engine::Lerp;

// -1 stands for no marker. Awake counts up before it assigns, so real ids start at 1 and can't
// match it.
engine::ProcessStatic<int> DraftingUI::_activeInstanceId{-1};
engine::ProcessStatic<int> DraftingUI::_lastActiveInstanceId{-1};
engine::ProcessStatic<bool> DraftingUI::_boostActive{false};
engine::ProcessStatic<int> DraftingUI::_nextInstanceId{0};

namespace {
// Entries are chevron indexes, not on/off flags: state 3 shows chevron 2 in the first row, 1 in
// the second and 0 in the third. States 0 and 1 look alike here and differ by opacity.
constexpr std::array<std::array<int, DraftingUI::ROWS>, 6> LIT = {{
    {0, 0, 0}, // 0
    {0, 0, 0}, // 1
    {1, 0, 0}, // 2
    {2, 1, 0}, // 3
    {2, 2, 1}, // 4
    {2, 2, 2}, // 5
}};
} // namespace

int DraftingUI::LitChevron(int forState, int row) {
    if (forState < 0 || forState > 5 || row < 0 || row >= ROWS) return 0;
    return LIT[static_cast<size_t>(forState)][static_cast<size_t>(row)];
}

int DraftingUI::StateFor(float value) {
    // A strength of 0.54 is 0.6 of the range and gives state 3. A strength of 0.05 rounds to 0 but
    // is raised to 1, so a faint draft still counts.
    const int n = engine::RoundToInt(Lerp(0, 5, engine::InverseLerp(0, 0.9f, value)));
    return n == 0 && value != 0 ? 1 : n;
}

void DraftingUI::Describe(nlohmann::ordered_json& out) const {
    out["state"] = state;
    out["alpha"] = alpha;
    out["active"] = IsActive();
}

void DraftingUI::Awake() {
    instanceId = ++*_nextInstanceId;
    for (const auto* rows : {&firstSprites, &secondSprites, &thirdSprites})
        for (const engine::Ref<engine::SpriteRenderer>& sprite : *rows) {
            // The three rows become one flat list whose indexes _full and _clear share; an empty
            // reference still gets a colour so the lists stay aligned.
            _spriteRenderers.push_back(sprite);
            const engine::Color full = sprite ? sprite->color() : engine::Color::White();
            _full.push_back(full);
            // Keeps the sprite's own hue, so the fade changes opacity only.
            _clear.push_back(full.WithAlpha(0));
        }
    Colour();
    // The boost flash plays on the first animator below the marker (its own one plays the pulses).
    for (engine::Animator* anim : GetComponentsInChildren<engine::Animator>(true))
        if (anim->gameObject() != gameObject()) {
            _animator = anim;
            break;
        }
}

bool DraftingUI::IsActive() const {
    return *_activeInstanceId == instanceId && gameObject()->activeSelf();
}

void DraftingUI::Colour() {
    for (size_t i = 0; i < _spriteRenderers.size(); ++i)
        if (_spriteRenderers[i]) _spriteRenderers[i]->SetColor(Lerp(_clear[i], _full[i], alpha));
}

void DraftingUI::UpdateVisual(float value) {
    // Once the race has ended the marker goes at once, without a fade.
    if (RaceController* controller = RaceController::Instance(); controller && controller->RaceEnded()) {
        gameObject()->SetActive(false);
        return;
    }
    const int n = engine::RoundToInt(Lerp(0, 5, engine::InverseLerp(0, 0.9f, value)));
    newState = StateFor(value);
    targetAlpha = n != 0 || value != 0 ? 1.0f : 0.0f;
    // Placed after targetAlpha is set, so an unchanged state still steers the fade but doesn't
    // replay the pulse or sound. The initial state of -1 makes the first call lay out the
    // chevrons.
    if (newState == state) return;
    const std::vector<engine::Ref<engine::SpriteRenderer>>* rows[ROWS] = {&firstSprites, &secondSprites,
                                                                          &thirdSprites};
    for (int r = 0; r < ROWS; ++r)
        for (size_t c = 0; c < rows[r]->size(); ++c)
            if ((*rows[r])[c])
                (*rows[r])[c]->gameObject()->SetActive(static_cast<int>(c) == LitChevron(newState, r));
    const int previous = state;
    state = newState;
    // States 3 to 5 map to indexes 0 to 2: entering state 4, from above or below, plays "Pulse2"
    // and the second arrow sound.
    if (state >= 3 && state != previous) {
        static const char* const PULSES[] = {"Pulse1", "Pulse2", "Pulse3"};
        static const game::GameSound SOUNDS[] = {game::GameSound::DraftBoostArrow1,
                                                 game::GameSound::DraftBoostArrow2,
                                                 game::GameSound::DraftBoostArrow3};
        if (draftingUIAnim) draftingUIAnim->SetTrigger(PULSES[state - 3]);
        game::SoundManager::PlaySound2D(SOUNDS[state - 3], 1);
        if (auto* haptics = engine::Runtime::Current().GetService<engine::Haptics>()) haptics->Light();
    }
}

void DraftingUI::Activate() {
    // Activating the same marker again must not record it as its own predecessor.
    if (*_activeInstanceId != instanceId) {
        _lastActiveInstanceId = *_activeInstanceId;
        _activeInstanceId = instanceId;
    }
    gameObject()->SetActive(true);
}

void DraftingUI::DeactivateAll() {
    // The check keeps the last id when this is called twice in a row; a later boost needs it.
    if (*_activeInstanceId != -1) _lastActiveInstanceId = *_activeInstanceId;
    _activeInstanceId = -1;
}

void DraftingUI::BoostActiveDraftingUI() {
    _boostActive = true;
}

void DraftingUI::Boost() {
    if (_animator) _animator->SetTrigger("Boost");
    _boosting = true;
}

void DraftingUI::Update() {
    if (*_boostActive && *_lastActiveInstanceId == instanceId) {
        // Cleared by the marker that takes it, so one request gives one flash.
        _boostActive = false;
        Boost();
    }
    // A marker that is boosting holds its opacity target until DoneBoosting, so the flash isn't
    // faded away.
    if (*_activeInstanceId != instanceId && !_boosting) {
        targetAlpha = 0;
        if (alpha == 0) {
            gameObject()->SetActive(false);
            return;
        }
    }
    if (alpha != targetAlpha) {
        const float rate = targetAlpha < alpha ? FADE_OUT_RATE : FADE_IN_RATE;
        // Covers a share of the remaining gap each frame: fading out from 1 with a 0.02 second
        // frame gives 0.76.
        alpha = Lerp(alpha, targetAlpha, rate * engine::Time::deltaTime());
        // The easing only nears its target, so it snaps when close. The exact test for 0 above
        // depends on this to switch the marker off.
        if (std::abs(alpha - targetAlpha) < 0.002f) alpha = targetAlpha;
        Colour();
    }
}

void DraftingUiShim::Awake() {
    if (auto* ui = GetComponentInParent<DraftingUI>(true)) draftingUI = ui;
    if (auto* anim = GetComponent<engine::Animator>())
        anim->RegisterEvent(
            "DoneBoosting", [this](const engine::AnimationEventArgs&) { DoneBoosting(); }, this);
}

void DraftingUiShim::DoneBoosting() {
    if (draftingUI) draftingUI->DoneBoosting();
}

// ---- jetstream ----

void DraftBoostEffect::Describe(nlohmann::ordered_json& out) const {
    out["strength"] = strength;
}

void DraftBoostEffect::Cache() {
    // The children are collected once, inactive ones included; those added later are not picked
    // up.
    if (_cached) return;
    _cached = true;
    for (auto* t : GetComponentsInChildren<engine::TrailRenderer>(true))
        _trails.emplace_back(t);
    for (auto* m : GetComponentsInChildren<engine::MeshRenderer>(true))
        _meshes.emplace_back(m);
    for (auto* p : GetComponentsInChildren<engine::ParticleSystem>(true))
        _particles.emplace_back(p);
}

void DraftBoostEffect::Start() {
    SetStrength(0);
}

void DraftBoostEffect::SetStrength(float s) {
    Cache();
    strength = s;
    // At strength 0.5 the meshes are half opaque and, with fullTrailTime at 2, the trails last 1
    // second.
    for (const auto& mesh : _meshes)
        if (mesh) mesh->SetColor(mesh->color().WithAlpha(engine::Clamp01(s)));
    for (const auto& trail : _trails)
        if (trail) trail->time = Lerp(0, fullTrailTime, s);
}

void DraftBoostEffect::DoBoostEffect() {
    // A boost may come before Start has filled the lists.
    Cache();
    for (const auto& ps : _particles) {
        if (!ps) continue;
        ps->Play(true);
        game::SoundManager::PlaySound2D(game::GameSound::DraftBoostStart, 0.6f);
    }
}

} // namespace pitlane::race
