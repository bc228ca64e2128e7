/*
 * Writes scenery settings into renderers: SetRenderQueue once, in Awake, so a later change of
 * queue does nothing here, and ScrollingUVs through its LateUpdate, after a lookup in Start.
 */
#include "game/track/TrackVisuals.h"

#include "engine/core/Time.h"

namespace pitlane::garage {

void SetRenderQueue::Awake() {
    for (engine::Renderer* renderer : GetComponentsInChildren<engine::Renderer>(false))
        if (renderer->isActiveAndEnabled())
            renderer->SetFloat(RENDER_QUEUE_PROPERTY, static_cast<float>(queue));
}

void ScrollingUVs::Start() {
    r = engine::Ref<engine::Renderer>(GetComponent<engine::Renderer>());
}

void ScrollingUVs::LateUpdate() {
    // Advanced before the checks, so a disabled renderer resumes at the running offset.
    uvOffset += uvAnimationRate * engine::Time::deltaTime();
    engine::Renderer* renderer = r.Get();
    if (!renderer || !renderer->enabled() || materialIndex != 0) return;
    if (textureName.empty())
        renderer->SetTextureOffset(uvOffset);
    else
        renderer->SetVector(textureName, engine::Vector4(uvOffset.x, uvOffset.y, 0, 0));
}

} // namespace pitlane::garage
