#pragma once
// A picture (a sprite id from the assets, or none for a plain coloured rectangle), optionally
// filled only in part: a horizontal or vertical bar, or a radial sweep.

#include "engine/ui/Graphic.h"

#include <memory>
#include <string>

namespace pitlane::engine {

struct Material;

enum class ImageType { SIMPLE, SLICED, TILED, FILLED };
// Fill origins: HORIZONTAL 0 left, 1 right; VERTICAL 0 bottom, 1 top; RADIAL_90 0..3 the corners
// bottom-left, top-left, top-right, bottom-right; RADIAL_180 and RADIAL_360 0..3 the edges bottom,
// left, top, right.
enum class FillMethod { HORIZONTAL, VERTICAL, RADIAL_90, RADIAL_180, RADIAL_360 };

class Image : public Graphic {
  public:
    const char* TypeName() const override { return "Image"; }
    // "sprite" (or null), "color", and for a filled image "fillAmount" and "fillMethod".
    void Describe(nlohmann::ordered_json& out) const override;

    // Sprite id; empty means none.
    const std::string& sprite() const { return _sprite; }
    void SetSprite(std::string id) { _sprite = std::move(id); }
    bool hasSprite() const { return !_sprite.empty(); }

    ImageType type() const { return _type; }
    void SetType(ImageType type) { _type = type; }
    FillMethod fillMethod() const { return _fillMethod; }
    void SetFillMethod(FillMethod method) { _fillMethod = method; }
    int fillOrigin() const { return _fillOrigin; }
    void SetFillOrigin(int origin) { _fillOrigin = origin; }
    bool fillClockwise() const { return _fillClockwise; }
    void SetFillClockwise(bool value) { _fillClockwise = value; }
    float fillAmount() const { return _fillAmount; }
    // Clamped to 0..1; a value that is not a number counts as 0.
    void SetFillAmount(float amount);
    bool preserveAspect() const { return _preserveAspect; }
    void SetPreserveAspect(bool value) { _preserveAspect = value; }

    // A material with named parameters that the front end's look for it reads (the focus circle's
    // dimming layer); none for the plain picture or rectangle.
    const std::shared_ptr<Material>& material() const { return _material; }
    void SetMaterial(std::shared_ptr<Material> material) { _material = std::move(material); }

    // Shorthands for the two fills the game uses.
    void MakeHorizontalFill(float amount, int origin = 0);
    void MakeRadialFill(float amount, int origin = 2, bool clockwise = true);

  private:
    std::string _sprite;
    ImageType _type = ImageType::SIMPLE;
    FillMethod _fillMethod = FillMethod::RADIAL_360;
    int _fillOrigin = 0;
    bool _fillClockwise = true;
    float _fillAmount = 1;
    bool _preserveAspect = false;
    std::shared_ptr<Material> _material;
};

const char* FillMethodName(FillMethod method);

} // namespace pitlane::engine
