#include "text.h"

#include <climits>
#include <iostream>
#include <map>
#include <utility>

#include "regularFile.h"
#include "sdlHandles.h"
#include "window.h"

namespace {

// Far above any font a game would ship (DejaVu Sans is under 1 MiB); a larger file is no font of
// ours and is refused rather than read.
const std::size_t FONT_LIMIT = 32 * 1024 * 1024;
// SDL's memory streams count their size in an int.
static_assert(FONT_LIMIT <= static_cast<std::size_t>(INT_MAX));
// The size at which loadFont tries the font.
const int PROBE_POINTS = 12;

// The font file's bytes, read once by loadFont, and one open font per point size, from its first
// use to closeFonts: opening the font costs far more than rendering a line with it. Every font
// reads its glyphs from the bytes, so no descriptor stays open. Made by loadFont and deleted by
// closeFonts, so that nothing of it is left for the destructors that run at exit.
struct FontStore {
    std::string bytes;
    std::map<int, FontPtr> sizes;
};
FontStore* store = nullptr;

// A font at that point size over the loaded bytes; null when they are no font.
FontPtr openFont(const std::string& bytes, int points) {
    RWopsPtr stream(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())));
    // The font closes the stream with itself, or at once when it cannot be opened.
    return stream ? FontPtr(TTF_OpenFontRW(stream.release(), 1, points)) : nullptr;
}

// The font at that point size, opened on first use; null without a loaded font, or when it
// cannot be opened at that size (tried again at the next text).
TTF_Font* fontFor(int points) {
    if (points <= 0 || store == nullptr || TTF_WasInit() == 0) {
        return nullptr;
    }
    auto it = store->sizes.find(points);
    if (it != store->sizes.end()) {
        return it->second.get();
    }
    FontPtr font = openFont(store->bytes, points);
    if (!font) {
        return nullptr;
    }
    return store->sizes.emplace(points, std::move(font)).first->second.get();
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

// Blank columns narrower than this are copied with their neighbours: a copy of its own would
// cost more than blending them.
constexpr int JOINED_GAP = 8;

const Uint32* row(const SDL_Surface* surface, int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
}

bool rowInked(const SDL_Surface* surface, int y, int left, int right, Uint32 alpha) {
    const Uint32* pixels = row(surface, y);
    for (int x = left; x <= right; ++x) {
        if ((pixels[x] & alpha) != 0) {
            return true;
        }
    }
    return false;
}

// The inked part from the column `left`, which is inked, up to the last inked one before a gap
// of JOINED_GAP blank columns or more; trimmed to the rows that hold ink.
SDL_Rect inkedPartFrom(const SDL_Surface* surface, const std::vector<bool>& inkedColumns, int left, Uint32 alpha) {
    int right = left;
    for (int x = left + 1; x < surface->w && x - right <= JOINED_GAP; ++x) {
        if (inkedColumns[static_cast<std::size_t>(x)]) {
            right = x;
        }
    }
    int top = 0;
    while (!rowInked(surface, top, left, right, alpha)) {
        ++top;
    }
    int bottom = surface->h - 1;
    while (!rowInked(surface, bottom, left, right, alpha)) {
        --bottom;
    }
    return SDL_Rect{left, top, right - left + 1, bottom - top + 1};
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

void Text::render() {
    if (inkedParts) {
        renderInkedParts(*inkedParts);
    } else {
        Drawable::render();
    }
}

bool Text::loadFont() {
    closeFonts();
    std::optional<std::string> bytes = readRegularFile(FONT_PATH, FONT_LIMIT);
    if (!bytes || !openFont(*bytes, PROBE_POINTS)) {
        return false;
    }
    store = new FontStore{std::move(*bytes), {}};
    return true;
}

void Text::closeFonts() {
    delete store;
    store = nullptr;
}

int Text::pointSize(double size) { return static_cast<int>(size * Window::getHeight() / 42.0); }

std::optional<std::vector<SDL_Rect>> Text::inkedPartsOf(SDL_Surface* surface) {
    const SDL_PixelFormat* format = surface->format;
    if (format->BytesPerPixel != 4 || format->Amask == 0 || SDL_MUSTLOCK(surface)) {
        return std::nullopt;
    }
    // One pass over the pixels finds the columns that hold ink.
    std::vector<Uint32> columns(static_cast<std::size_t>(surface->w), 0);
    for (int y = 0; y < surface->h; ++y) {
        const Uint32* pixels = row(surface, y);
        for (int x = 0; x < surface->w; ++x) {
            columns[static_cast<std::size_t>(x)] |= pixels[x];
        }
    }
    std::vector<bool> inkedColumns(columns.size());
    for (std::size_t x = 0; x < columns.size(); ++x) {
        inkedColumns[x] = (columns[x] & format->Amask) != 0;
    }
    std::vector<SDL_Rect> found;
    for (int x = 0; x < surface->w; ++x) {
        if (inkedColumns[static_cast<std::size_t>(x)]) {
            found.push_back(inkedPartFrom(surface, inkedColumns, x, format->Amask));
            x = found.back().x + found.back().w - 1;
        }
    }
    return found;
}

void Text::refresh() {
    showOwned(nullptr);
    inkedParts.reset();
    SurfacePtr surface = renderLine(text, pointSize(size), color, maxWidth);
    // Fails for a text wider or higher than the renderer's largest texture.
    TexturePtr texture = surface ? textureFromSurface(surface.get()) : nullptr;
    if (!texture) {
        std::cout << "Error while creating text." << std::endl;
        return;
    }
    width = surface->w;
    height = surface->h;
    inkedParts = inkedPartsOf(surface.get());
    showOwned(std::move(texture));
}
