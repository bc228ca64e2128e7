/*
 * Keeps an edited string and its focus state, and mirrors the string into the text and placeholder
 * widgets. Typed text gathers in one process-wide queue; the focused field drains it in Update and
 * passes the joined result through SetText, which repairs, limits, shows and reports it.
 */
#include "engine/ui/InputField.h"

#include "engine/core/Input.h"
#include "engine/core/Runtime.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

#include <nlohmann/json.hpp>

namespace pitlane::engine {

namespace {
// A function-local static exists from its first use, even if that comes during static
// initialisation.
std::string& TypedQueue() {
    static std::string queue;
    return queue;
}
[[maybe_unused]] const bool g_resetRegistered = RegisterProcessReset([] { TypedQueue().clear(); });
} // namespace

void InputField::QueueTypedText(std::string_view utf8) {
    TypedQueue() += SanitizeUtf8(utf8);
}

void InputField::Describe(nlohmann::ordered_json& out) const {
    Selectable::Describe(out);
    out["text"] = _text;
    out["focused"] = _focused;
}

void InputField::OnEnable() {
    ShowText();
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    DeactivateInputField();
}

std::string InputField::Limit(std::string_view text) const {
    std::string clean = SanitizeUtf8(text);
    // Cut after the repair, so the limit counts whole code points: limit 3 turns "abcd" into
    // "abc".
    if (_characterLimit > 0) clean = Utf8Prefix(clean, static_cast<size_t>(_characterLimit));
    return clean;
}

void InputField::SetTextWithoutNotify(std::string_view text) {
    _text = Limit(text);
    ShowText();
}

void InputField::SetText(std::string_view text) {
    std::string next = Limit(text);
    // Update calls this every focused frame; the early return keeps onValueChanged to real
    // changes.
    if (next == _text) return;
    _text = std::move(next);
    ShowText();
    onValueChanged.Invoke(_text);
}

void InputField::SetTextAndEndEdit(std::string_view text) {
    SetText(text);
    // Cleared directly, so onEndEdit fires once below, even if the field had no focus.
    _focused = false;
    onEndEdit.Invoke(_text);
}

void InputField::SetCharacterLimit(int limit) {
    _characterLimit = limit < 0 ? 0 : limit;
    SetText(_text);
}

void InputField::SetTextComponent(Text* text) {
    _textComponent = text;
    ShowText();
}

void InputField::SetPlaceholder(Graphic* placeholder) {
    _placeholder = placeholder;
    ShowText();
}

void InputField::ShowText() {
    if (Text* t = _textComponent.Get()) t->SetText(_text);
    if (Graphic* p = _placeholder.Get()) p->SetEnabled(_text.empty());
}

void InputField::ActivateInputField() {
    if (!IsInteractable() || _focused) return;
    _focused = true;
    // Text typed before the field had focus was meant for nobody.
    TypedQueue().clear();
}

void InputField::DeactivateInputField() {
    if (!_focused) return;
    // Cleared before listeners run, so one that deactivates the field again causes no second
    // onEndEdit.
    _focused = false;
    onEndEdit.Invoke(_text);
}

void InputField::OnSelect() {
    ActivateInputField();
}

void InputField::OnDeselect() {
    DeactivateInputField();
}

void InputField::Update() {
    if (!_focused) return;
    std::string typed;
    typed.swap(TypedQueue());
    std::string next = _text + typed;
    // Applied after this frame's typing: "ab" plus typed "c" and backspace leaves "ab".
    if (Input::GetKeyDown(KeyCode::BACKSPACE)) Utf8PopBack(next);
    SetText(next);
    if (Input::GetKeyDown(KeyCode::RETURN)) {
        // Ends the edit before deselecting, so a resulting OnDeselect finds _focused false and
        // does nothing.
        DeactivateInputField();
        if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject())
            es->SetSelectedGameObject(nullptr);
    }
}

} // namespace pitlane::engine
