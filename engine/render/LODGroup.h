#pragma once
// Level of detail: picks one level of renderers by how tall the object looks through the main camera
// (its size over the height of the view at its distance) and hides the renderers of the other levels.

#include "engine/core/Object.h"
#include "engine/render/Renderer.h"

#include <vector>

namespace pitlane::engine {

class Camera;

struct LOD {
    // The level is used while the object's relative screen height is at least this (0..1).
    float screenRelativeTransitionHeight = 0;
    std::vector<Ref<Renderer>> renderers;
};

class LODGroup : public Component {
  public:
    const char* TypeName() const override { return "LODGroup"; }
    void Describe(nlohmann::ordered_json& out) const override;
    void LateUpdate() override;
    void OnDisable() override;

    // Levels from the most detailed, with falling transition heights (out-of-order heights are kept
    // as given, with a log line: the first level that fits wins).
    void SetLODs(std::vector<LOD> lods);
    const std::vector<LOD>& GetLODs() const { return _lods; }
    int lodCount() const { return static_cast<int>(_lods.size()); }

    float size = 1;                 // local size of the object, before its largest scale axis
    Vector3 localReferencePoint{0}; // where the distance to the camera is measured from

    // Pins a level (clamped to the levels there are); a negative index returns to choosing by distance.
    void ForceLOD(int index) { _forced = index < 0 ? -1 : index; }
    int forcedLOD() const { return _forced; }

    // How tall the object looks through the camera, as a fraction of the view height (may exceed 1).
    float RelativeHeight(const Camera& camera) const;
    // The level shown now: forced, or by the main camera (level 0 with no camera); -1 when the object
    // is smaller than the last level's height (culled) or there are no levels.
    int currentLOD() const;
    // Shows the renderers of the current level and hides the others (done each LateUpdate).
    void Apply();

  private:
    std::vector<LOD> _lods;
    int _forced = -1;
};

} // namespace pitlane::engine
