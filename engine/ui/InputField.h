#pragma once
// A one-line text entry. A tap selects it and starts editing; typed text comes from the front end
// (QueueTypedText), backspace removes a character, return or a tap elsewhere ends the edit and
// calls onEndEdit with the text.

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace pitlane::engine {

class Graphic;
class Text;

class InputField : public Selectable, public ISelectHandler, public IDeselectHandler {
  public:
    const char* TypeName() const override { return "InputField"; }
    // "interactable", "text", "focused".
    void Describe(nlohmann::ordered_json& out) const override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;

    const std::string& text() const { return _text; }
    // Repairs broken UTF-8 and applies the character limit; calls onValueChanged on a change.
    void SetText(std::string_view text);
    void SetTextWithoutNotify(std::string_view text);
    // Sets the text and ends editing as the player would: onValueChanged (if changed), then onEndEdit.
    void SetTextAndEndEdit(std::string_view text);

    // Code points allowed; 0 means no limit.
    int characterLimit() const { return _characterLimit; }
    void SetCharacterLimit(int limit);
    Text* textComponent() const { return _textComponent.Get(); }
    void SetTextComponent(Text* text);
    // Shown while the text is empty.
    Graphic* placeholder() const { return _placeholder.Get(); }
    void SetPlaceholder(Graphic* placeholder);

    bool isFocused() const { return _focused; }
    void ActivateInputField();
    // Ends editing (onEndEdit) if it was going on.
    void DeactivateInputField();

    void OnSelect() override;
    void OnDeselect() override;

    // Text typed on the keyboard, UTF-8; the focused field takes it on its next update.
    static void QueueTypedText(std::string_view utf8);

  private:
    void ShowText();
    std::string Limit(std::string_view text) const;

    std::string _text;
    int _characterLimit = 0;
    Ref<Text> _textComponent;
    Ref<Graphic> _placeholder;
    bool _focused = false;
};

} // namespace pitlane::engine
