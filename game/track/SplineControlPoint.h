#pragma once
// Marks an object as one of a spline's control points. It carries nothing: the transform is the point.

#include "engine/core/GameObject.h"

namespace pitlane::garage {

class SplineControlPoint : public engine::Component {
  public:
    const char* TypeName() const override { return "SplineControlPoint"; }
};

} // namespace pitlane::garage
