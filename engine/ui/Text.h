#pragma once
// A UTF-8 label with a colour, a font size and an alignment inside its rectangle. With rich text on
// (the default) colour, bold, italic and size tags shape the runs it is drawn in.

#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"

#include <string>
#include <vector>

namespace pitlane::engine {

enum class TextAnchor {
    UPPER_LEFT,
    UPPER_CENTER,
    UPPER_RIGHT,
    MIDDLE_LEFT,
    MIDDLE_CENTER,
    MIDDLE_RIGHT,
    LOWER_LEFT,
    LOWER_CENTER,
    LOWER_RIGHT
};

class Text : public Graphic {
  public:
    const char* TypeName() const override { return "Text"; }
    // "text" as set (markup included), "color".
    void Describe(nlohmann::ordered_json& out) const override;

    const std::string& text() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    int fontSize() const { return _fontSize; }
    void SetFontSize(int size) { _fontSize = size > 0 ? size : 1; }
    TextAnchor alignment() const { return _alignment; }
    void SetAlignment(TextAnchor a) { _alignment = a; }
    bool supportRichText() const { return _supportRichText; }
    void SetSupportRichText(bool value) { _supportRichText = value; }

    // What the player reads: the text without markup (when rich text is on).
    std::string plainText() const;
    // Runs to draw, each in its own style; the base colour is this text's colour.
    std::vector<RichTextRun> Runs() const;

  private:
    std::string _text;
    int _fontSize = 14;
    TextAnchor _alignment = TextAnchor::UPPER_LEFT;
    bool _supportRichText = true;
};

} // namespace pitlane::engine
