/*
 * Writes a light's kind, colour and intensity to a dump, adding the range for point and spot
 * lights and the angle for spots alone.
 */
#include "engine/render/Light.h"

#include "engine/render/JsonValues.h"

#include <nlohmann/json.hpp>

namespace pitlane::engine {

void Light::Describe(nlohmann::ordered_json& out) const {
    out["lightType"] = type == Type::DIRECTIONAL ? "directional" : type == Type::POINT ? "point" : "spot";
    out["color"] = json::Of(color);
    out["intensity"] = json::Rounded(intensity);
    if (type != Type::DIRECTIONAL) out["range"] = json::Rounded(range);
    if (type == Type::SPOT) out["spotAngle"] = json::Rounded(spotAngle);
}

} // namespace pitlane::engine
