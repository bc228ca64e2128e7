#pragma once
// Switches a button's picture (and whether it can be pressed) between a few named states, and can
// shake a label beside it.

#include "engine/anim/Tween.h"
#include "engine/core/GameObject.h"

#include <string>
#include <string_view>
#include <vector>

namespace pitlane::game {

enum class ImageType {
    Type_1 = 0, // button on
    Type_2 = 1, // button off
    Type_3 = 2, // picture only
};

// "Type_1" and so on; "?" outside the enum.
std::string_view ImageTypeName(ImageType type);

struct ImageItem {
    ImageType imageType = ImageType::Type_1;
    std::string sprite; // sprite id; empty means none
};

class ImageChangeComponent : public engine::Component {
  public:
    const char* TypeName() const override { return "ImageChangeComponent"; }

    // Scene data.
    std::vector<ImageItem> imageItems;
    engine::Ref<engine::GameObject> shakeTxt;

    // Type_1 makes the button pressable, Type_2 not; the image shows the first item of the type (an
    // error line and the old picture when there is none); a non-empty caption goes to the first text
    // below; the shake label hides.
    void ChangeSprite(ImageType type, const std::string& caption);
    // Shows the shake label and shakes it in 1-second cycles.
    void Snake();

  private:
    engine::TweenPtr _shake;
};

} // namespace pitlane::game
