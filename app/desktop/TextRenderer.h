#pragma once
// Draws UI texts with SDL_ttf: rich-text runs in their own colours, sizes and styles, wrapped to the
// widget's width (between words, or between any two CJK characters), aligned in its rectangle and
// turned and scaled with it. Layouts are cached per text, size and rectangle, rendered pieces as white
// textures tinted when drawn, so a steady frame shapes no text.

#include "app/desktop/FontLocator.h"
#include "app/desktop/Painter.h"
#include "engine/ui/Text.h"

#include <SDL.h>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace pitlane::desktop {

class TextRenderer {
  public:
    explicit TextRenderer(SDL_Renderer* renderer) : _renderer(renderer) {}
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Uses this face; false (texts are then not drawn) when it cannot be opened.
    bool Open(const FontFace& face, std::string& error);
    bool isOpen() const { return !_face.file.empty(); }

    // One text widget; localWidth is its rectangle's own width (before scaling), corners on screen.
    void Draw(Painter& painter, const engine::Text& text, const Corners& corners, float localWidth,
              float alpha);
    // Runs laid out in a rectangle (a zero-width one does not wrap); the core of Draw.
    void DrawRuns(Painter& painter, const std::vector<engine::RichTextRun>& runs, int fontSize,
                  engine::TextAnchor alignment, const Corners& corners, float localWidth, float alpha);
    // One line centred on a point (labels on models), size in reference pixels.
    void DrawLabel(Painter& painter, const std::string& label, const engine::Vector2& centre, int fontSize,
                   const engine::Color& color);
    // Drops textures not used for a while; call once per rendered frame.
    void EndFrame();
    size_t cachedTextures() const { return _textures.size(); }

  private:
    struct Piece {
        std::string text;
        int run;
        bool space;
        bool breakAfter; // an explicit line break follows
    };
    // One rendered piece of a layout, at its place in the widget's frame (output pixels).
    struct Segment {
        int run;
        std::string text;
        int pixels;
        int style;
        float x;
        float y;
    };
    struct Texture {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        long long lastUsed = 0;
    };
    TTF_Font* Font(int pixels, int style);
    std::vector<Segment> Layout(const std::vector<engine::RichTextRun>& runs,
                                const std::vector<std::pair<int, int>>& runFont, engine::TextAnchor alignment,
                                float width, float height);
    Texture* Rendered(const std::string& text, int pixels, int style);
    // Width in pixels of a piece of text, -1 when it cannot be measured.
    int Width(const std::string& text, int pixels, int style);

    SDL_Renderer* _renderer;
    FontFace _face;
    std::map<std::pair<int, int>, TTF_Font*> _fonts;
    std::map<std::tuple<std::string, int, int>, Texture> _textures;
    std::map<std::tuple<std::string, int, int>, int> _widths;
    std::unordered_map<std::string, std::vector<Segment>> _layouts;
    long long _frame = 0;
    bool _warned = false;
};

} // namespace pitlane::desktop
