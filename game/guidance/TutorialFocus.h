#pragma once
// The onboarding's dimming layer: everything outside a clear circle is darkened, the circle shows what
// the player should look at. It is also the onboarding's tap gate: the layer takes every press (so
// nothing beneath it hears one), and a press inside the circle is handed to the step machine, which
// presses the nearest allowed button.
//
// The circle is drawn by the layer image's material "UI/FocusCircle" from its vector parameter
// "_Parameters": x, y the centre in screen pixels, z the radius, w the softness of the circle's edge
// in pixels (scene data). The parameter is sent only on frames where the drawn values changed.

#include "engine/render/Renderer.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Image.h"
#include "game/core/Singleton.h"

#include <memory>
#include <vector>

namespace pitlane::guidance {

class TutorialFocus : public game::Singleton<TutorialFocus>, public engine::IPointerDownHandler {
  public:
    static constexpr float posRate = 10.0f;
    static constexpr float radRate = 10.0f;
    static constexpr float borderMargin = 10.0f;
    static constexpr const char* MATERIAL_NAME = "UI/FocusCircle";
    static constexpr const char* PARAMETERS = "_Parameters";
    static constexpr const char* DEACTIVATE_LOG = "停用";

    const char* TypeName() const override { return "TutorialFocus"; }
    // "active", "centre", "radius" (drawn) and the targets.
    void Describe(nlohmann::ordered_json& out) const override;
    void Awake() override;
    void Update() override;
    void OnPointerDown(engine::PointerEventData& data) override;

    // ---- found at creation ----
    std::shared_ptr<engine::Material> material;

    // ---- state ----
    engine::Vector2 targetPos{0, 0};
    engine::Vector2 smoothPos{0, 0};
    float targetRadius = 0;
    float smoothRadius = 0;
    engine::Vector4 parameters{0, 0, 0, 0}; // w keeps the softness the scene gave
    bool updateParams = false;

    void Activate();
    // Logs "停用".
    void Deactivate();
    bool IsActive() const;
    void SetPosition(engine::Vector2 point, bool instant);
    void SetRadius(float radius, bool instant);
    // Opens the circle to the whole screen.
    void Clear(bool instant);
    // Shuts the circle (radius 0), at the screen centre when position is set.
    void Close(bool position, bool instant);
    // Shows the layer and fits the circle around the elements' corners (pulled 10 pixels inside the
    // screen), the radius times the multiplier. An element on no canvas is a scene fault: it is
    // reported and the circle stays as it was.
    void FocusUI(const std::vector<engine::RectTransform*>& elements, float radiusMultiplier, bool instant);
    engine::Vector3 ScreenPoint() const { return {targetPos.x, targetPos.y, 0}; }
    static engine::Vector3 GetCenteredPosition(engine::Vector3 point) { return point; }
    // Sends (smoothPos, smoothRadius, w) to the material.
    void UpdateParameters();

    // Whether a screen point lies inside the drawn circle (the edge is outside).
    bool IsInside(engine::Vector2 point) const;

  private:
    static engine::Vector2 ScreenCentre();
    static float ScreenHeight();
};

} // namespace pitlane::guidance
