/*
 * Chooses a level by comparing the object's apparent height with the transition heights, then
 * applies it by switching the LOD visibility of the listed renderers. LateUpdate runs Apply, which
 * asks currentLOD, which in turn uses RelativeHeight unless a level is forced. The choice is
 * worked out afresh on each call, so a dump and the next Apply can differ if the camera moves
 * between them.
 */
#include "engine/render/LODGroup.h"

#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/JsonValues.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace pitlane::engine {

void LODGroup::SetLODs(std::vector<LOD> lods) {
    for (size_t i = 1; i < lods.size(); ++i)
        if (lods[i].screenRelativeTransitionHeight > lods[i - 1].screenRelativeTransitionHeight) {
            LogSink::Warning("LODGroup: transition heights should fall from level to level");
            break;
        }
    _lods = std::move(lods);
}

float LODGroup::RelativeHeight(const Camera& camera) const {
    const Vector3 scale = glm::abs(transform()->lossyScale());
    const float worldSize = std::fabs(size) * std::max({scale.x, scale.y, scale.z});
    // Distance plays no part in an orthographic view; the full view height is twice
    // orthographicSize.
    if (camera.orthographic) return worldSize / (2.0f * std::max(camera.orthographicSize, 1e-5f));
    const float fov = Clamp(camera.fieldOfView, 0.01f, 179.0f);
    const Vector3 reference = transform()->TransformPoint(localReferencePoint);
    const float distance = glm::distance(reference, camera.transform()->position());
    // With a 60 degree field of view at distance 10 the view is 2 * 10 * tan(30) = 11.55 high, so
    // an object of size 2 has a relative height of about 0.17.
    const float viewHeight = 2.0f * distance * std::tan(fov * 0.5f * DEG2RAD);
    // The negated test catches NaN as well as zero. Infinity passes any finite transition height,
    // so level 0 is chosen.
    if (!(viewHeight > 0)) return std::numeric_limits<float>::infinity();
    return worldSize / viewHeight;
}

int LODGroup::currentLOD() const {
    if (_lods.empty()) return -1;
    // The stored index is not cut down, only the result: index 7 with three levels gives 2, and
    // gives 7 once there are enough levels.
    if (_forced >= 0) return std::min(_forced, lodCount() - 1);
    const Camera* camera = Camera::main();
    if (!camera) return 0;
    const float height = RelativeHeight(*camera);
    for (int i = 0; i < lodCount(); ++i)
        if (height >= _lods[static_cast<size_t>(i)].screenRelativeTransitionHeight) return i;
    return -1;
}

void LODGroup::Apply() {
    const int current = currentLOD();
    // A renderer listed in several levels shows when any of them is current.
    for (const LOD& lod : _lods)
        for (const Ref<Renderer>& r : lod.renderers)
            if (r) r->SetLodVisible(false);
    // When culled, every listed renderer stays hidden by the pass above.
    if (current < 0) return;
    for (const Ref<Renderer>& r : _lods[static_cast<size_t>(current)].renderers)
        if (r) r->SetLodVisible(true);
}

void LODGroup::LateUpdate() {
    Apply();
}

void LODGroup::OnDisable() {
    // A disabled group no longer hides anything.
    for (const LOD& lod : _lods)
        for (const Ref<Renderer>& r : lod.renderers)
            if (r) r->SetLodVisible(true);
}

void LODGroup::Describe(nlohmann::ordered_json& out) const {
    out["levels"] = lodCount();
    out["current"] = currentLOD();
    if (_forced >= 0) out["forced"] = _forced;
}

} // namespace pitlane::engine
