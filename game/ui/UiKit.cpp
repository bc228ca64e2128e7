/*
 * Builds UI widgets by composing small steps: Widget makes the object, Stretched and Placed set
 * its rectangle, and AddImage and AddLabel put a picture or text on it. Larger helpers reuse
 * these, so a change to Placed also reaches Square and AddBadge. The builders return raw pointers
 * to what they made, and the button table is separate constant data.
 */
#include "game/ui/UiKit.h"

#include "game/core/Localizer.h"

namespace pitlane::game::ui {

using namespace pitlane::engine;

const std::vector<ButtonArt>& GarageButtons() {
    static const std::vector<ButtonArt> buttons{
        {"Race", "button_race", "qz_875"},
        {"Shop", "button_shop", "qz_876"},
        {"Boosts", "button_boosts", "qz_877"},
        {"Missions", "button_missions", "qz_878"},
        {"Profile", "button_profile", "qz_879"},
        {"PrizeWheel", "button_wheel", "qz_880"},
        {"CheckIn", "button_checkin", "qz_881"},
        {"Store", "button_store", "qz_882"},
        {"Leaderboard", "button_leaderboard", "qz_883"},
        {"Offers", "button_offers", "qz_884"},
        {"Camera", sprite::CAMERA, "qz_873"},
    };
    return buttons;
}

const ButtonArt* FindGarageButton(std::string_view name) {
    // Compares by content and case, so "Race" matches and "race" gives null. The pointer stays
    // usable because the table is static.
    for (const ButtonArt& button : GarageButtons())
        if (name == button.name) return &button;
    return nullptr;
}

RectTransform* Widget(const std::string& name, Transform* parent) {
    return static_cast<RectTransform*>(GameObject::CreateWith<RectTransform>(name, parent)->transform());
}

RectTransform* Stretched(const std::string& name, Transform* parent, float margin) {
    RectTransform* rect = Widget(name, parent);
    rect->SetAnchors(Vector2(0, 0), Vector2(1, 1));
    // With a margin of 10 in a 200 by 100 parent, the corners move in to leave 180 by 80.
    rect->SetOffsetMin(Vector2(margin, margin));
    rect->SetOffsetMax(Vector2(-margin, -margin));
    return rect;
}

RectTransform* Placed(const std::string& name, Transform* parent, Vector2 anchor, Vector2 offset,
                      Vector2 size) {
    RectTransform* rect = Widget(name, parent);
    // Both anchors share one point, so the size delta is the full size whatever the parent
    // measures.
    rect->SetAnchors(anchor, anchor);
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(offset);
    return rect;
}

RectTransform* Square(const std::string& name, Transform* parent, Vector2 centre, float size) {
    return Placed(name, parent, Vector2(0, 0), centre, Vector2(size, size));
}

Image* AddImage(RectTransform* rect, const Color& color, bool raycastTarget) {
    auto* image = rect->gameObject()->AddComponent<Image>();
    image->SetColor(color);
    image->SetRaycastTarget(raycastTarget);
    return image;
}

Image* AddSprite(RectTransform* rect, const std::string& sprite, bool raycastTarget) {
    Image* image = AddImage(rect, Color::White(), raycastTarget);
    image->SetSprite(sprite);
    return image;
}

Text* AddLabel(RectTransform* rect, int fontSize, const Color& color) {
    auto* text = rect->gameObject()->AddComponent<Text>();
    text->SetFontSize(fontSize);
    text->SetAlignment(TextAnchor::MIDDLE_CENTER);
    text->SetColor(color);
    text->SetRaycastTarget(false);
    return text;
}

Text* AddCaption(RectTransform* control, const std::string& localisationId, int fontSize, float height) {
    RectTransform* rect = Widget("Caption", control);
    rect->SetAnchors(Vector2(0, 0), Vector2(1, 0));
    rect->SetPivot(Vector2(0.5f, 1));
    // The anchors span the control's width, so 80 is added to it: a control 120 wide gets a
    // caption 200 wide, 40 over on each side.
    rect->SetSizeDelta(Vector2(80, height));
    rect->SetAnchoredPosition(Vector2(0, -2)); // hangs just below the control
    Text* text = AddLabel(rect, fontSize);
    text->SetText(Localizer::String(localisationId));
    return text;
}

GameObject* AddBadge(const std::string& name, Transform* parent, Vector2 anchor, Vector2 offset, Vector2 size,
                     const Color& color, Text*& label) {
    RectTransform* rect = Placed(name, parent, anchor, offset, size);
    // AddSprite would tint white and lose the colour, so the image is made with the colour first.
    AddImage(rect, color)->SetSprite(sprite::BADGE);
    label = AddLabel(Stretched("Label", rect), type::BADGE + 6, palette::TEXT_DARK);
    // The label can be filled while hidden; the caller activates the returned object to show it.
    rect->gameObject()->SetActive(false);
    return rect->gameObject();
}

} // namespace pitlane::game::ui
