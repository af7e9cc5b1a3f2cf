#include "text.h"

#include <SDL_ttf.h>

#include <iostream>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "window.h"

namespace {

const char* const FONT_PATH = "res/font.ttf";

// One open font per point size for the life of the process: opening the font costs far
// more than rendering a line with it.
std::map<int, FontPtr>& fonts() {
    static std::map<int, FontPtr> cache;
    return cache;
}

// The font at that point size, opened on first use; null when it cannot be opened
// (tried again at the next text).
TTF_Font* fontFor(int points) {
    if (points <= 0 || TTF_WasInit() == 0) {
        return nullptr;
    }
    auto& cache = fonts();
    auto it = cache.find(points);
    if (it != cache.end()) {
        return it->second.get();
    }
    TTF_Font* font = TTF_OpenFont(FONT_PATH, points);
    if (font == nullptr) {
        return nullptr;
    }
    cache.emplace(points, FontPtr(font));
    return font;
}

// The text rendered in the font at that point size, wrapped at maxWidth unless it is 0; an empty
// text as one blank. Null when the font cannot be opened or the rendering fails.
SurfacePtr renderLine(const std::string& text, int points, const Color& color, int maxWidth) {
    TTF_Font* font = fontFor(points);
    if (font == nullptr) {
        return nullptr;
    }
    const std::string shown = text.empty() ? std::string(" ") : text;
    const SDL_Color c{color.getR(), color.getG(), color.getB(), color.getA()};
    if (maxWidth != 0) {
        return SurfacePtr(TTF_RenderUTF8_Blended_Wrapped(font, shown.c_str(), c, static_cast<Uint32>(maxWidth)));
    }
    return SurfacePtr(TTF_RenderUTF8_Blended(font, shown.c_str(), c));
}

}  // namespace

Text::Text(const std::string& text, double size, const Color& color, int maxWidth)
    : Drawable(0, 0), text(text), size(size), color(color), maxWidth(maxWidth) {
    refresh();
}

Text::~Text() = default;

void Text::setText(const std::string& t) {
    text = t;
    refresh();
}

void Text::setSize(double s) {
    size = s;
    refresh();
}

void Text::setColor(const Color& c) {
    color = c;
    refresh();
}

int Text::pointSize(double size) { return static_cast<int>(size * Window::getHeight() / 42.0); }

void Text::closeFonts() { fonts().clear(); }

void Text::refresh() {
    showOwned(nullptr);
    SurfacePtr surface = renderLine(text, pointSize(size), color, maxWidth);
    int renderedWidth = 0;
    int renderedHeight = 0;
    std::optional<std::vector<SDL_Rect>> parts;
    TexturePtr texture;
    if (surface) {
        renderedWidth = surface->w;
        renderedHeight = surface->h;
        // Anti-aliased glyph edges need blending; the blank around and between the words is left out.
        parts = inkedParts(surface.get());
        // Fails for a text wider or higher than the renderer's largest texture.
        texture = textureFromSurface(std::move(surface), false);
    }
    if (!texture) {
        std::cout << "Error while creating text." << std::endl;
        return;
    }
    width = renderedWidth;
    height = renderedHeight;
    showOwned(std::move(texture), std::move(parts));
}
