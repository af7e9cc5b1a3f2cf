#pragma once

#include <optional>
#include <string>
#include <vector>

#include "color.h"
#include "drawable.h"

struct SDL_Rect;
struct SDL_Surface;

// A UTF-8 text in the program's font at size x window height / 42 points, wrapped at
// maxWidth pixels when that is not 0. Every setter renders it again at once; a rendering that
// gives no texture (no font, or wider than the renderer's largest texture) prints one error line.
// Its width and height are those of the last successful rendering (0 before one).
// The font file is read once, by Engine::initialize (loadFont); the font of each point size is
// opened from its bytes by the first text that needs it and stays open until
// Engine::deinitialize, which closes every font (closeFonts).
class Text : public Drawable {
public:
    Text(const std::string& text, double size, const Color& color, int maxWidth);
    ~Text() override;

    void setText(const std::string& t);
    void setSize(double s);
    void setColor(const Color& c);
    std::string getText() const { return text; }
    double getSize() const { return size; }
    Color getColor() const { return color; }
    int getMaxWidth() const { return maxWidth; }

    // Copies the texture's inked parts (the whole texture where they could not be found) as
    // Drawable::render copies the whole.
    void render() override;

    // The one font file of every text.
    static constexpr const char* FONT_PATH = "res/font.ttf";

    // Engine::initialize only: reads FONT_PATH through readRegularFile and keeps its bytes; false,
    // with nothing kept, when it cannot be read, is no regular file, is too large or is no font.
    static bool loadFont();
    // Engine::deinitialize only: closes every font opened so far and frees the font's bytes.
    static void closeFonts();

private:
    // Tests read the point sizes and the inked parts.
    friend class TextInspector;

    void refresh();
    // The point size that a text of this size gets in the current window.
    static int pointSize(double size);
    // The inked parts of a rendered text, the rectangles of the surface that hold every pixel
    // above alpha 0: runs of columns, joined across narrow gaps, each trimmed to its rows. None
    // when the surface's format cannot be read for them.
    static std::optional<std::vector<SDL_Rect>> inkedPartsOf(SDL_Surface* surface);

    std::string text;
    double size;
    Color color;
    int maxWidth;
    // Anti-aliased glyph edges need blending; the blank around the text and every gap of 8 blank
    // columns or more (the padding between a row's columns) is left out of every frame, while
    // narrower gaps, such as word spaces, are copied with their neighbours. None: the whole
    // texture is drawn.
    std::optional<std::vector<SDL_Rect>> inkedParts;
};
