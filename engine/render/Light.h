#pragma once
// A light as state for the desktop's shading: kind, colour, intensity and reach.

#include "engine/core/GameObject.h"

namespace pitlane::engine {

class Light : public Component {
  public:
    enum class Type { DIRECTIONAL, POINT, SPOT };

    const char* TypeName() const override { return "Light"; }
    void Describe(nlohmann::ordered_json& out) const override;

    Type type = Type::DIRECTIONAL; // directional lights shine along the object's forward
    Color color = Color::White();
    float intensity = 1;
    float range = 10;     // point and spot
    float spotAngle = 30; // degrees, spot
    bool shadows = false;
};

} // namespace pitlane::engine
