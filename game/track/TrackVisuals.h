#pragma once
// Small scene components of the earning track's scenery: a texture scroller (moving road markings and
// water), a render-order setter and a billboard marker.

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/render/Renderer.h"

#include <string>

namespace pitlane::garage {

// At creation, every active renderer on its object and its active descendants takes this render order on
// its own material copy.
class SetRenderQueue : public engine::Component {
  public:
    static constexpr const char* RENDER_QUEUE_PROPERTY = "renderQueue";
    const char* TypeName() const override { return "SetRenderQueue"; }
    int queue = 2000;
    void Awake() override;
};

// After each frame the texture offset moves by the rate times the frame time; the renderer's material
// takes it while the renderer is enabled.
class ScrollingUVs : public engine::Component {
  public:
    const char* TypeName() const override { return "ScrollingUVs"; }
    // Renderers here carry one material; any other index is left alone.
    int materialIndex = 0;
    engine::Vector2 uvAnimationRate{1, 0};
    // Empty: the main texture; else a named vector property of the material (offset in x and y).
    std::string textureName;
    engine::Ref<engine::Renderer> r;
    engine::Vector2 uvOffset{0, 0};

    void Start() override;
    void LateUpdate() override;
};

// Marks an object that always faces the camera; the renderer reads the marker.
class BillboardObject : public engine::Component {
  public:
    const char* TypeName() const override { return "BillboardObject"; }
};

} // namespace pitlane::garage
