/*
 * Gives the renderer types their shared material handling, world bounds and dump fields. A
 * renderer starts with a material of its own, may be given a shared one, and copies that on the
 * first call to material(), so edits stay local. Mesh and sprite bounds go through TransformedBox,
 * while a line builds its box from world points. Each Describe in a derived type writes its own
 * fields and then calls the base version, and ordered_json keeps that order in the dump.
 */
#include "engine/render/Renderer.h"

#include "engine/render/JsonValues.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace pitlane::engine {

// An unset property reads as zero, the same as one set to zero; HasProperty tells them apart.
Vector4 Material::GetVector(const std::string& property) const {
    auto it = vectors.find(property);
    return it == vectors.end() ? Vector4(0) : it->second;
}

float Material::GetFloat(const std::string& property) const {
    auto it = floats.find(property);
    return it == floats.end() ? 0.0f : it->second;
}

bool Material::HasProperty(const std::string& property) const {
    return vectors.count(property) > 0 || floats.count(property) > 0;
}

// The centre is scaled before it is rotated, as scale acts along the local axes. The half size is
// made positive because a mirrored object has a negative scale.
Bounds TransformedBox(const Transform& transform, const Vector3& localCenter, const Vector3& localSize) {
    const Vector3 scale = transform.lossyScale();
    const Quaternion rotation = glm::normalize(transform.rotation());
    const Vector3 center = transform.position() + rotation * (localCenter * scale);
    return BoundsOfOrientedBox(center, rotation, glm::abs(localSize * scale) * 0.5f);
}

// ---- Renderer ----

Renderer::Renderer() : _material(std::make_shared<Material>()) {}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    // Must be read before the move below, which leaves the pointer null and would mark a shared
    // material as owned. Null gives the renderer a fresh material of its own.
    _ownMaterial = !material;
    _material = material ? std::move(material) : std::make_shared<Material>();
}

Material& Renderer::material() {
    // Only the first call after a shared material is set makes a copy; later calls return the same
    // one. Since this call can replace the material, code that only reads should not use it.
    if (!_ownMaterial) {
        _material = std::make_shared<Material>(*_material);
        _ownMaterial = true;
    }
    return *_material;
}

// A single point, for types with no extent of their own or nothing to show yet.
Bounds Renderer::bounds() const {
    return Bounds{transform()->position(), Vector3(0)};
}

void Renderer::Describe(nlohmann::ordered_json& out) const {
    out["visible"] = isVisible();
    out["color"] = json::Of(_material->color);
    // Fields at their default are left out, so a missing key means the default value.
    if (sortingOrder != 0) out["sortingOrder"] = sortingOrder;
    if (_material->mainTextureOffset != Vector2(0, 0))
        out["textureOffset"] = json::Of(_material->mainTextureOffset);
    if (!_material->vectors.empty()) {
        nlohmann::ordered_json vectors = nlohmann::ordered_json::object();
        for (const auto& [name, value] : _material->vectors)
            vectors[name] = json::Of(value);
        out["vectors"] = std::move(vectors);
    }
}

// ---- MeshRenderer ----

Bounds MeshRenderer::bounds() const {
    if (points.empty()) return TransformedBox(*transform(), Vector3(0), size);
    // Path shapes: the centre line widened by the ribbon's width and height.
    Bounds local{points.front(), Vector3(0)};
    for (const Vector3& p : points)
        local.Encapsulate(p);
    // The points describe only the centre line, so the ribbon's width is added around it.
    local.Expand(std::fabs(size.x));
    // Takes the larger of the two heights, so a flat path still gets the ribbon's height and a
    // climbing one keeps its own.
    local.size.y = std::max(local.size.y, std::fabs(size.y));
    return TransformedBox(*transform(), local.center, local.size);
}

void MeshRenderer::Describe(nlohmann::ordered_json& out) const {
    out["shape"] = shape;
    out["size"] = json::Of(size);
    if (!label.empty()) out["label"] = label;
    if (!points.empty()) out["points"] = points.size();
    Renderer::Describe(out);
}

// ---- SpriteRenderer ----

Bounds SpriteRenderer::bounds() const {
    // The sprite's box has no depth before rotation.
    return TransformedBox(*transform(), Vector3(0), Vector3(size, 0));
}

void SpriteRenderer::Describe(nlohmann::ordered_json& out) const {
    out["sprite"] = sprite;
    out["size"] = json::Of(size);
    if (flipX) out["flipX"] = true;
    if (flipY) out["flipY"] = true;
    Renderer::Describe(out);
}

// ---- LineRenderer ----

void LineRenderer::SetPositionCount(int count) {
    if (count < 0) count = 0;
    // New points repeat the last one, so growing a line does not draw it back to the origin: two
    // points ending at (3, 0, 0) grown to four add two more there. Shrinking drops points from the
    // end.
    const Vector3 fill = _positions.empty() ? Vector3(0) : _positions.back();
    _positions.resize(static_cast<size_t>(count), fill);
}

void LineRenderer::SetPosition(int index, const Vector3& position) {
    // Setting a point does not extend the line; SetPositionCount has to make room first.
    if (index < 0 || index >= positionCount()) return;
    _positions[static_cast<size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return Vector3(0);
    return _positions[static_cast<size_t>(index)];
}

Vector3 LineRenderer::WorldPosition(int index) const {
    const Vector3 p = GetPosition(index);
    return useWorldSpace ? p : transform()->TransformPoint(p);
}

Bounds LineRenderer::bounds() const {
    // Needed because WorldPosition(0) on an empty line falls back to a zero point, which would
    // place the box away from the object.
    if (_positions.empty()) return Renderer::bounds();
    Bounds box{WorldPosition(0), Vector3(0)};
    for (int i = 1; i < positionCount(); ++i)
        box.Encapsulate(WorldPosition(i));
    // The wider end is used for the whole line, so the box covers a taper in either direction.
    box.Expand(std::max(std::fabs(startWidth), std::fabs(endWidth)));
    return box;
}

void LineRenderer::Describe(nlohmann::ordered_json& out) const {
    out["positions"] = positionCount();
    out["width"] = {json::Rounded(startWidth), json::Rounded(endWidth)};
    if (loop) out["loop"] = true;
    Renderer::Describe(out);
}

} // namespace pitlane::engine
