/*
 * Applies a picture state to whichever button, image and text the object has, and runs the shake
 * of a separate label. ChangeSprite hides that label and Snake shows it again, keeping the tween
 * handle so that the next call can stop the previous shake.
 */
#include "game/core/ImageChangeComponent.h"

#include "engine/platform/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/UITween.h"
#include "game/core/Util.h"

namespace pitlane::game {

std::string_view ImageTypeName(ImageType type) {
    switch (type) {
    case ImageType::Type_1:
        return "Type_1";
    case ImageType::Type_2:
        return "Type_2";
    case ImageType::Type_3:
        return "Type_3";
    }
    return "?";
}

void ImageChangeComponent::ChangeSprite(ImageType type, const std::string& caption) {
    if (engine::Button* button = GetComponent<engine::Button>()) {
        // Type_3 matches neither test, so the button keeps the state it had.
        if (type == ImageType::Type_1) button->SetInteractable(true);
        if (type == ImageType::Type_2) button->SetInteractable(false);
    }

    const ImageItem* item = nullptr;
    for (const auto& candidate : imageItems) {
        // The first item of the type decides: if its sprite is empty, a later duplicate is not
        // tried and the error is logged.
        if (candidate.imageType == type) {
            item = &candidate;
            break;
        }
    }
    engine::Image* image = GetComponent<engine::Image>();
    if (item && !item->sprite.empty()) {
        // A missing image component is passed over silently, unlike a missing sprite.
        if (image) image->SetSprite(item->sprite);
    } else {
        engine::LogSink::Error(Util::Format(
            "The _imageType {0} sprite is null,please add the sprite to the imageItems list！！！",
            ImageTypeName(type)));
    }

    if (!caption.empty()) {
        engine::LogSink::Info("Coin Reward:" + caption);
        if (engine::Text* text = GetComponentInChildren<engine::Text>()) text->SetText(caption);
    }

    if (engine::GameObject* label = shakeTxt.Get()) label->SetActive(false);
}

void ImageChangeComponent::Snake() {
    engine::GameObject* label = shakeTxt.Get();
    if (!label) return;
    label->SetActive(true);
    // One shake at a time: a second endless shake on top of the first would make the label drift.
    if (_shake && _shake->IsActive()) _shake->Kill(false);
    _shake = UITween::DoSnake(label, 1.0f);
}

} // namespace pitlane::game
