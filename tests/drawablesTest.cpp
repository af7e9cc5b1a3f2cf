#include <gtest/gtest.h>

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "drawableInspector.h"
#include "engine.h"
#include "group.h"
#include "image.h"
#include "imageInspector.h"
#include "rectangle.h"
#include "renderCopies.h"
#include "sdlHandles.h"
#include "testSupport.h"
#include "text.h"
#include "textInspector.h"
#include "window.h"

namespace {

struct HitCase {
    double x;
    double y;
    bool hit;
};

void PrintTo(const HitCase& c, std::ostream* os) {
    *os << "(" << c.x << ", " << c.y << ") " << (c.hit ? "hit" : "miss");
}

class RectangleHit : public ::testing::TestWithParam<HitCase> {};

}  // namespace

TEST_P(RectangleHit, EdgesBelongToTheRectangle) {
    Rectangle r(10, 10, Color(0, 0, 0, 255));
    r.setPosition(Vec2(5, 5));
    EXPECT_EQ(r.isAt(GetParam().x, GetParam().y), GetParam().hit);
}

INSTANTIATE_TEST_SUITE_P(Table, RectangleHit,
                         ::testing::Values(HitCase{15, 15, true}, HitCase{5, 5, true}, HitCase{10, 10, true},
                                           HitCase{15.01, 15, false}, HitCase{4.99, 5, false},
                                           HitCase{10, 15.5, false}),
                         [](const ::testing::TestParamInfo<HitCase>& info) {
                             return "at_" + testsupport::paramName(info.param.x) + "_" +
                                    testsupport::paramName(info.param.y);
                         });

TEST(Drawables, HiddenOrDisabledRefuseEveryPoint) {
    Rectangle r(10, 10, Color(0, 0, 0, 255));
    r.setVisible(false);
    EXPECT_FALSE(r.isAt(5, 5));
    r.setVisible(true);
    r.setEnabled(false);
    EXPECT_FALSE(r.isAt(5, 5));
}

TEST(Drawables, HeadlessTextFailsAtEveryRendering) {
    testsupport::CaptureStdout capture;
    Text t("Ahoj", 1.0, Color(255, 255, 255, 255), 0);
    t.setText("Nazdar");
    t.setColor(Color(0, 0, 0, 255));
    EXPECT_EQ(t.getWidth(), 0);
    EXPECT_EQ(t.getText(), "Nazdar");
    Rectangle silent(4, 4, Color(1, 1, 1, 1));
    EXPECT_FALSE(DrawableInspector(silent).hasTexture());
    EXPECT_EQ(capture.take(), "Error while creating text.\nError while creating text.\nError while creating text.\n");
}

TEST(Drawables, RectangleSettersRebuildEvenWithTheSameValue) {
    // A rectangle that cannot be built reports every attempt, so each rebuild shows.
    testsupport::CaptureStdout capture;
    Rectangle r(-1, 5, Color(1, 2, 3, 4));
    r.setColor(Color(1, 2, 3, 4));
    r.setWidth(-1);
    r.setHeight(5);
    std::string expected;
    for (int built = 0; built < 4; ++built) {
        expected += "Error while creating rectangle.\n";
    }
    EXPECT_EQ(capture.take(), expected);
}

TEST(Drawables, NegativeRectangleReportsItsFailure) {
    testsupport::CaptureStdout capture;
    Rectangle r(-1, 5, Color(1, 1, 1, 1));
    EXPECT_EQ(capture.take(), "Error while creating rectangle.\n");
    EXPECT_EQ(r.getWidth(), -1);
}

class DrawablesInWindow : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine.opened()); }
    void TearDown() override { Engine::getRoot()->removeChildren(false); }

    testsupport::HeadlessEngine engine;
};

TEST_F(DrawablesInWindow, PointSizesFollowTheWindowHeight) {
    EXPECT_EQ(TextInspector::pointSize(1.0), 17);
    EXPECT_EQ(TextInspector::pointSize(0.85), 14);
    EXPECT_EQ(TextInspector::pointSize(1.2), 20);
    EXPECT_EQ(TextInspector::pointSize(1.5), 25);
    EXPECT_EQ(TextInspector::pointSize(5.0), 85);
}

TEST_F(DrawablesInWindow, EmptyTextMeasuresOneBlank) {
    Text empty("", 1.0, Color(255, 255, 255, 255), 0);
    Text blank(" ", 1.0, Color(255, 255, 255, 255), 0);
    EXPECT_EQ(empty.getText(), "");
    EXPECT_GT(empty.getWidth(), 0);
    EXPECT_EQ(empty.getWidth(), blank.getWidth());
    EXPECT_EQ(empty.getHeight(), blank.getHeight());
    EXPECT_TRUE(DrawableInspector(empty).hasTexture());
}

TEST_F(DrawablesInWindow, WrappedTextStaysWithinItsWidth) {
    Text wrapped("Příliš žluťoučký kůň úpěl ďábelské ódy a ještě jednou znovu", 1.0,
                 Color(255, 255, 255, 255), 150);
    Text line("Příliš", 1.0, Color(255, 255, 255, 255), 0);
    EXPECT_LE(wrapped.getWidth(), 150);
    EXPECT_GT(wrapped.getHeight(), 2 * line.getHeight());
}

TEST_F(DrawablesInWindow, FailedRenderingKeepsTheLastSize) {
    Text t("Okno", 1.0, Color(255, 255, 255, 255), 0);
    const int w = t.getWidth();
    const int h = t.getHeight();
    ASSERT_GT(w, 0);
    // A size below one point has no font to render with.
    testsupport::CaptureStdout capture;
    t.setSize(0.01);
    EXPECT_EQ(capture.take(), "Error while creating text.\n");
    EXPECT_FALSE(DrawableInspector(t).hasTexture());
    EXPECT_EQ(t.getWidth(), w);
    EXPECT_EQ(t.getHeight(), h);
    t.setSize(1.0);  // the font of that size is open already
    EXPECT_TRUE(DrawableInspector(t).hasTexture());
}

// The software renderer has no largest texture; SDL's OpenGL renderer, here on the offscreen
// driver, has one, as the player's accelerated renderer has.
class DrawablesOnAGpuRenderer : public ::testing::Test {
protected:
    void SetUp() override {
        {
            testsupport::LeaksIgnored graphicsLibraries;
            engine.emplace("offscreen", "opengl");
        }
        ASSERT_TRUE(engine->opened());
        ASSERT_EQ(SDL_GetRendererInfo(Window::getRenderer(), &info), 0);
        ASSERT_GT(info.max_texture_width, 0) << info.name << " has no largest texture";
    }
    void TearDown() override {
        testsupport::LeaksIgnored graphicsLibraries;
        engine.reset();
    }

    std::optional<testsupport::HeadlessEngine> engine;
    SDL_RendererInfo info{};
};

TEST_F(DrawablesOnAGpuRenderer, TextWiderThanTheLargestTextureSaysSoAndKeepsItsSize) {
    // One long word, as a word list may hold, measured in the font that the text will use.
    FontPtr font(TTF_OpenFont("res/font.ttf", TextInspector::pointSize(1.0)));
    ASSERT_TRUE(font);
    std::string word(3000, 'a');
    int wordWidth = 0;
    int wordHeight = 0;
    for (;;) {
        ASSERT_EQ(TTF_SizeUTF8(font.get(), word.c_str(), &wordWidth, &wordHeight), 0);
        if (wordWidth > info.max_texture_width) {
            break;
        }
        word += word;
    }
    ASSERT_LE(wordHeight, info.max_texture_height);

    const Color white(255, 255, 255, 255);
    Text shown("Okno", 1.0, white, 0);
    const int w = shown.getWidth();
    const int h = shown.getHeight();
    ASSERT_TRUE(DrawableInspector(shown).hasTexture());
    testsupport::CaptureStdout capture;
    shown.setText(word);
    const bool textureAfterLongWord = DrawableInspector(shown).hasTexture();
    const int widthAfterLongWord = shown.getWidth();
    const int heightAfterLongWord = shown.getHeight();
    Text neverShown(word, 1.0, white, 0);
    shown.setText("Okno");
    EXPECT_EQ(capture.take(), "Error while creating text.\nError while creating text.\n");
    EXPECT_FALSE(textureAfterLongWord);
    EXPECT_EQ(widthAfterLongWord, w);
    EXPECT_EQ(heightAfterLongWord, h);
    EXPECT_FALSE(DrawableInspector(neverShown).hasTexture());
    EXPECT_EQ(neverShown.getWidth(), 0);
    EXPECT_EQ(neverShown.getHeight(), 0);
    EXPECT_TRUE(DrawableInspector(shown).hasTexture());
}

TEST_F(DrawablesInWindow, DrawPositionsRoundHalvesAwayFromZero) {
    auto* right = new Rectangle(4, 4, Color(255, 0, 0, 255));
    auto* left = new Rectangle(12, 4, Color(0, 255, 0, 255));
    right->setPosition(Vec2(10.5, 0));
    left->setPosition(Vec2(-10.5, 10));
    Engine::addObject(right);
    Engine::addObject(left);
    Engine::runFrame();
    EXPECT_EQ(testsupport::readPixel(10, 1), 0x000000FFu);
    EXPECT_EQ(testsupport::readPixel(11, 1), 0xFF0000FFu);
    EXPECT_EQ(testsupport::readPixel(14, 1), 0xFF0000FFu);
    EXPECT_EQ(testsupport::readPixel(15, 1), 0x000000FFu);
    // From column -11: 12 pixels wide ends at column 0.
    EXPECT_EQ(testsupport::readPixel(0, 11), 0x00FF00FFu);
    EXPECT_EQ(testsupport::readPixel(1, 11), 0x000000FFu);
    Engine::getRoot()->removeChildren(true);
}

TEST_F(DrawablesInWindow, InvisibleDrawsNothingDisabledStillDraws) {
    auto* hidden = new Rectangle(5, 5, Color(255, 0, 0, 255));
    auto* disabled = new Rectangle(5, 5, Color(0, 0, 255, 255));
    disabled->setPosition(Vec2(10, 0));
    hidden->setVisible(false);
    disabled->setEnabled(false);
    Engine::addObject(hidden);
    Engine::addObject(disabled);
    Engine::runFrame();
    EXPECT_EQ(testsupport::readPixel(2, 2), 0x000000FFu);
    EXPECT_EQ(testsupport::readPixel(12, 2), 0x0000FFFFu);
    Engine::getRoot()->removeChildren(true);
}

TEST_F(DrawablesInWindow, PicturesAreLoadedOncePerPath) {
    testsupport::ScratchDir dir;
    SDL_Surface* s = SDL_CreateRGBSurface(0, 7, 3, 32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF);
    ASSERT_EQ(IMG_SavePNG(s, "pic.png"), 0);
    SDL_FreeSurface(s);

    testsupport::CaptureStdout capture;
    {
        Image a("pic.png", 0, 0);
        Image b("pic.png", 99, 99);
        EXPECT_EQ(a.getWidth(), 7);
        EXPECT_EQ(b.getHeight(), 3);
        EXPECT_TRUE(DrawableInspector(b).hasTexture());
        Image missing("nothing.png", 0, 0);
        Image again("nothing.png", 0, 0);
        EXPECT_EQ(missing.getWidth(), 0);
        EXPECT_FALSE(DrawableInspector(again).hasTexture());
    }
    EXPECT_EQ(ImageInspector::cacheSize(), 1u);
    Image::freeCache();
    EXPECT_EQ(ImageInspector::cacheSize(), 0u);
    Image reloaded("pic.png", 0, 0);
    EXPECT_EQ(capture.take(),
              "load new texture\n"
              "load new texture\nError while loading nothing.png\n"
              "load new texture\nError while loading nothing.png\n"
              "load new texture\n");
}

namespace {

// A picture file at "probe" and whether the game shows it: only a PNG whose header names no more
// pixels than the 1280 x 720 window holds is decoded; any other loads nothing, as a missing file.
struct PictureCase {
    const char* name;
    int width;
    int height;
    int (*save)(SDL_Surface* picture, const char* path);
    bool shown;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class PictureAtItsPath : public DrawablesInWindow, public ::testing::WithParamInterface<PictureCase> {};

int savePng(SDL_Surface* picture, const char* path) { return IMG_SavePNG(picture, path); }
// The picture library would decode it too, known by its signature.
int saveBmp(SDL_Surface* picture, const char* path) { return SDL_SaveBMP(picture, path); }

}  // namespace

TEST_P(PictureAtItsPath, OnlyAPngWithinItsPixelsIsShown) {
    const PictureCase& c = GetParam();
    testsupport::ScratchDir dir;
    SurfacePtr picture(SDL_CreateRGBSurface(0, c.width, c.height, 32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF));
    ASSERT_TRUE(picture);
    SDL_FillRect(picture.get(), nullptr, SDL_MapRGBA(picture->format, 10, 20, 30, 255));
    ASSERT_EQ(c.save(picture.get(), "probe"), 0) << SDL_GetError();

    testsupport::CaptureStdout capture;
    {
        Image shown("probe", 0, 0);
        EXPECT_EQ(DrawableInspector(shown).hasTexture(), c.shown);
        EXPECT_EQ(shown.getWidth(), c.shown ? c.width : 0);
        EXPECT_EQ(shown.getHeight(), c.shown ? c.height : 0);
    }
    EXPECT_EQ(capture.take(), c.shown ? "load new texture\n" : "load new texture\nError while loading probe\n");
    EXPECT_EQ(ImageInspector::cacheSize(), c.shown ? 1u : 0u);
    Image::freeCache();
}

INSTANTIATE_TEST_SUITE_P(Table, PictureAtItsPath,
                         ::testing::Values(PictureCase{"AsLargeAsTheWindow", 1280, 720, savePng, true},
                                           PictureCase{"AsLargeAsTheWindowTurned", 720, 1280, savePng, true},
                                           PictureCase{"OneRowMoreThanTheWindow", 1280, 721, savePng, false},
                                           PictureCase{"OneColumnMoreThanTheWindowTurned", 721, 1280, savePng, false},
                                           PictureCase{"AStripOfAsManyPixels", 1280 * 720, 1, savePng, true},
                                           PictureCase{"AStripOfOnePixelMore", 1280 * 720 + 1, 1, savePng, false},
                                           PictureCase{"NoPng", 4, 3, saveBmp, false}),
                         [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

namespace {

struct SetterCase {
    const char* name;
    int width;
    int height;
    std::function<void(Rectangle&)> apply;
    Uint32 expected;  // the pixel at (5, 5) after the next frame
};

void PrintTo(const SetterCase& c, std::ostream* os) { *os << c.name; }

class RectangleSetter : public DrawablesInWindow, public ::testing::WithParamInterface<SetterCase> {};

const Color RED(255, 0, 0, 255);

}  // namespace

// The setters rebuild the texture at once: only the rebuilt texture gives the drawn colour.
TEST_P(RectangleSetter, RebuildsTheTextureAtOnce) {
    const SetterCase& c = GetParam();
    testsupport::CaptureStdout quiet;  // the starts that cannot be built say so
    auto* r = new Rectangle(c.width, c.height, RED);
    Engine::addObject(r);
    c.apply(*r);
    Engine::runFrame();
    EXPECT_EQ(testsupport::readPixel(5, 5), c.expected);
    Engine::getRoot()->removeChildren(true);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RectangleSetter,
    ::testing::Values(SetterCase{"SetColorRepaints", 10, 10, [](Rectangle& r) { r.setColor(Color(0, 0, 255, 255)); },
                                 0x0000FFFFu},
                      SetterCase{"SetWidthBuildsAMissingTexture", -1, 10, [](Rectangle& r) { r.setWidth(10); },
                                 0xFF0000FFu},
                      SetterCase{"SetHeightBuildsAMissingTexture", 10, -1, [](Rectangle& r) { r.setHeight(10); },
                                 0xFF0000FFu}),
    [](const ::testing::TestParamInfo<SetterCase>& info) { return std::string(info.param.name); });

namespace {

struct DrawableKind {
    const char* name;
    std::function<std::unique_ptr<Clickable>()> make;
};

void PrintTo(const DrawableKind& k, std::ostream* os) { *os << k.name; }

class DrawableHit : public DrawablesInWindow, public ::testing::WithParamInterface<DrawableKind> {};

}  // namespace

TEST_P(DrawableHit, HiddenOrDisabledRefuseThePoint) {
    testsupport::CaptureStdout quiet;  // a picture's first load is announced
    std::unique_ptr<Clickable> d = GetParam().make();
    d->setPosition(Vec2(20, 20));
    EXPECT_TRUE(d->isAt(22, 22));
    d->setVisible(false);
    EXPECT_FALSE(d->isAt(22, 22));
    d->setVisible(true);
    d->setEnabled(false);
    EXPECT_FALSE(d->isAt(22, 22));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DrawableHit,
    ::testing::Values(DrawableKind{"Text",
                                   [] { return std::make_unique<Text>("Ahoj", 1.0, Color(255, 255, 255, 255), 0); }},
                      DrawableKind{"Image", [] { return std::make_unique<Image>("res/folder.png", 0, 0); }}),
    [](const ::testing::TestParamInfo<DrawableKind>& info) { return std::string(info.param.name); });

namespace {

// A picture of 4 x 3 pixels, all opaque but its last one, which has the given alpha.
void savePicture(const std::string& path, Uint8 lastAlpha) {
    SurfacePtr s(SDL_CreateRGBSurface(0, 4, 3, 32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF));
    SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, 10, 20, 30, 255));
    SDL_Rect last{3, 2, 1, 1};
    SDL_FillRect(s.get(), &last, SDL_MapRGBA(s->format, 10, 20, 30, lastAlpha));
    ASSERT_EQ(IMG_SavePNG(s.get(), path.c_str()), 0);
}

struct BlendCase {
    const char* name;
    std::function<std::unique_ptr<Drawable>()> make;
    bool blended;
};

void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }

class DrawableBlending : public DrawablesInWindow, public ::testing::WithParamInterface<BlendCase> {};

}  // namespace

// A rectangle is blended only when its colour may let something beneath show through; texts and
// pictures always are, a picture without a translucent pixel too.
TEST_P(DrawableBlending, OnlyWhatMayShowThroughIsBlended) {
    testsupport::ScratchDir dir;
    savePicture("opaque.png", 255);
    savePicture("translucent.png", 254);
    testsupport::CaptureStdout quiet;  // a picture's first load is announced
    std::unique_ptr<Drawable> d = GetParam().make();
    ASSERT_TRUE(DrawableInspector(*d).hasTexture());
    EXPECT_EQ(DrawableInspector(*d).isBlended(), GetParam().blended);
    Image::freeCache();
}

INSTANTIATE_TEST_SUITE_P(
    Table, DrawableBlending,
    ::testing::Values(
        BlendCase{"OpaqueRectangle", [] { return std::make_unique<Rectangle>(8, 8, Color(1, 2, 3, 255)); }, false},
        BlendCase{"TranslucentRectangle", [] { return std::make_unique<Rectangle>(8, 8, Color(1, 2, 3, 254)); },
                  true},
        BlendCase{"RectangleRecolouredTranslucent",
                  [] {
                      auto r = std::make_unique<Rectangle>(8, 8, Color(1, 2, 3, 255));
                      r->setColor(Color(1, 2, 3, 0));
                      return r;
                  },
                  true},
        BlendCase{"TextInAnOpaqueColour",
                  [] { return std::make_unique<Text>("Ahoj", 1.0, Color(255, 255, 255, 255), 0); }, true},
        BlendCase{"OpaquePicture", [] { return std::make_unique<Image>("opaque.png", 0, 0); }, true},
        BlendCase{"PictureWithOneTranslucentPixel", [] { return std::make_unique<Image>("translucent.png", 0, 0); },
                  true}),
    [](const ::testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.name); });

TEST_F(DrawablesInWindow, TranslucentRectangleLetsWhatLiesBeneathShowThrough) {
    auto* below = new Rectangle(10, 10, Color(0, 0, 255, 255));
    auto* above = new Rectangle(10, 10, Color(255, 0, 0, 128));
    Engine::addObject(below);
    Engine::addObject(above);
    Engine::runFrame();
    const Uint32 pixel = testsupport::readPixel(5, 5);
    const Uint32 red = pixel >> 24;
    const Uint32 blue = (pixel >> 8) & 0xFF;
    EXPECT_GT(red, 100u);
    EXPECT_LT(red, 160u);
    EXPECT_GT(blue, 100u);
    EXPECT_LT(blue, 160u);
    Engine::getRoot()->removeChildren(true);
}

namespace {

struct InkCase {
    const char* name;
    std::vector<SDL_Point> inked;  // pixels of a 30 x 10 surface given alpha 1, the rest 0
    std::vector<SDL_Rect> inkedParts;
};

void PrintTo(const InkCase& c, std::ostream* os) { *os << c.name; }

std::string describe(const std::vector<SDL_Rect>& inkedParts) {
    std::ostringstream out;
    for (const SDL_Rect& r : inkedParts) {
        out << "(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ") ";
    }
    return out.str();
}

class InkedParts : public ::testing::TestWithParam<InkCase> {};

}  // namespace

// Every pixel above alpha 0 lies in an inked part; blank runs of 8 columns or more are left out.
TEST_P(InkedParts, CoverEveryInkedPixelAndLeaveWideGapsOut) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 30, 10, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 0));
    for (const SDL_Point& p : GetParam().inked) {
        SDL_Rect pixel{p.x, p.y, 1, 1};
        SDL_FillRect(s.get(), &pixel, SDL_MapRGBA(s->format, 255, 255, 255, 1));
    }
    const auto inkedParts = TextInspector::inkedPartsOf(s.get());
    ASSERT_TRUE(inkedParts.has_value());
    EXPECT_EQ(describe(*inkedParts), describe(GetParam().inkedParts));
}

INSTANTIATE_TEST_SUITE_P(
    Table, InkedParts,
    ::testing::Values(InkCase{"Blank", {}, {}}, InkCase{"OnePixel", {{5, 3}}, {{5, 3, 1, 1}}},
                      InkCase{"GapOfSevenJoined", {{2, 3}, {10, 5}}, {{2, 3, 9, 3}}},
                      InkCase{"GapOfEightSplits", {{2, 3}, {11, 1}}, {{2, 3, 1, 1}, {11, 1, 1, 1}}},
                      InkCase{"CornersToCorners", {{0, 0}, {29, 9}}, {{0, 0, 1, 1}, {29, 9, 1, 1}}},
                      InkCase{"RunTrimmedToItsRows", {{4, 9}, {6, 2}, {20, 0}, {20, 9}},
                              {{4, 2, 3, 8}, {20, 0, 1, 10}}}),
    [](const ::testing::TestParamInfo<InkCase>& info) { return std::string(info.param.name); });

TEST(InkedPartsFormats, WithoutAnAlphaByteTheWholeSurfaceIsDrawn) {
    SurfacePtr noAlpha(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGB888));
    SurfacePtr threeBytes(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 24, SDL_PIXELFORMAT_RGB24));
    EXPECT_FALSE(TextInspector::inkedPartsOf(noAlpha.get()).has_value());
    EXPECT_FALSE(TextInspector::inkedPartsOf(threeBytes.get()).has_value());
}

namespace {

// The frame's pixels in the rectangle, as the renderer holds them.
std::vector<Uint32> framePixels(const SDL_Rect& area) {
    std::vector<Uint32> pixels(static_cast<std::size_t>(area.w * area.h));
    SDL_RenderReadPixels(Window::getRenderer(), &area, SDL_PIXELFORMAT_RGBA8888, pixels.data(), area.w * 4);
    return pixels;
}

// A line of text with a wide gap in it, drawn over a patterned ground once whole, as any drawable
// is drawn, and once as the text draws itself, by its inked parts; the frame must come out the same.
void expectInkedPartsDrawLikeTheWhole(double x, double y) {
    Text line("Žluťoučký                    kůň (644)", 1.0, Color(250, 200, 100, 255), 0);
    line.setPosition(Vec2(x, y));
    const auto& inkedParts = TextInspector(line).inkedParts();
    ASSERT_TRUE(inkedParts.has_value());
    ASSERT_GE(inkedParts->size(), 2u);
    SDL_Renderer* renderer = Window::getRenderer();
    auto drawOnGround = [&](const std::function<void()>& draw) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (int stripe = 0; stripe < 40; ++stripe) {
            SDL_SetRenderDrawColor(renderer, 30 * (stripe % 7), 90, 255 - 5 * stripe, 255);
            SDL_Rect band{0, 3 * stripe, 1280, 3};
            SDL_RenderFillRect(renderer, &band);
        }
        draw();
        return framePixels(SDL_Rect{0, 0, 640, 120});
    };
    const std::vector<Uint32> whole = drawOnGround([&] { line.Drawable::render(); });
    const std::vector<Uint32> inked = drawOnGround([&] { line.render(); });
    EXPECT_TRUE(whole == inked);
}

}  // namespace

TEST_F(DrawablesInWindow, TextDrawnByItsInkedPartsLooksAsIfDrawnWhole) { expectInkedPartsDrawLikeTheWhole(10.5, 40); }

TEST(DrawablesScaled, TextOnAScalingRendererIsDrawnWhole) {
    testsupport::HeadlessEngine engine(1280, 720, testsupport::HeadlessEngine::FULLSCREEN);
    ASSERT_TRUE(engine.opened());
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    SDL_RenderGetScale(Window::getRenderer(), &scaleX, &scaleY);
    EXPECT_NE(scaleX, 1.0f);
    // Scaled inked part by inked part, this line would come out otherwise.
    expectInkedPartsDrawLikeTheWhole(3, 1);
}

namespace {

struct ShownKind {
    const char* name;
    std::function<Drawable*()> make;
};

void PrintTo(const ShownKind& k, std::ostream* os) { *os << k.name; }

class HiddenDrawable : public DrawablesInWindow, public ::testing::WithParamInterface<ShownKind> {};

// How many pixels of the window's top left 200 x 100 are not black.
int litPixels() {
    int lit = 0;
    for (Uint32 pixel : framePixels(SDL_Rect{0, 0, 200, 100})) {
        lit += pixel != 0x000000FFu ? 1 : 0;
    }
    return lit;
}

}  // namespace

// Judged by what reaches the frame: each kind reaches the screen its own way, a text by its inked
// parts, and each way must leave a hidden drawable out.
TEST_P(HiddenDrawable, DrawsNothingUntilShownAgain) {
    testsupport::CaptureStdout quiet;  // a picture's first load is announced
    Drawable* d = GetParam().make();
    d->setPosition(Vec2(20, 20));
    Engine::addObject(d);
    d->setVisible(false);
    Engine::runFrame();
    EXPECT_EQ(litPixels(), 0);
    d->setVisible(true);
    Engine::runFrame();
    EXPECT_GT(litPixels(), 0);
    Engine::getRoot()->removeChildren(true);
    Image::freeCache();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, HiddenDrawable,
    ::testing::Values(ShownKind{"Rectangle", [] { return new Rectangle(10, 10, Color(255, 0, 0, 255)); }},
                      ShownKind{"Picture", [] { return new Image("res/folder.png", 0, 0); }},
                      ShownKind{"TextByItsInkedParts",
                                [] {
                                    auto* t = new Text("Ahoj", 1.0, Color(255, 255, 255, 255), 0);
                                    EXPECT_TRUE(TextInspector(*t).inkedParts().has_value());
                                    return t;
                                }}),
    [](const ::testing::TestParamInfo<ShownKind>& info) { return std::string(info.param.name); });

namespace {

struct EdgeCase {
    const char* name;
    int x;
    int y;
    int width;
    int height;
    int lit;  // red pixels in the frame
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class DrawableAtTheEdge : public DrawablesInWindow, public ::testing::WithParamInterface<EdgeCase> {};

}  // namespace

// Judged by the frame's pixels: a drawable shows exactly where it overlaps the window, by as little
// as one pixel row or column or over all of it, and one wholly outside shows nowhere. A copy outside
// the window, clipped by SDL, leaves the same frame: the test below counts the copies.
TEST_P(DrawableAtTheEdge, ShowsExactlyWhereItOverlapsTheWindow) {
    const EdgeCase& c = GetParam();
    auto* r = new Rectangle(c.width, c.height, Color(255, 0, 0, 255));
    r->setPosition(Vec2(c.x, c.y));
    Engine::addObject(r);
    Engine::runFrame();
    const std::vector<Uint32> frame = framePixels(SDL_Rect{0, 0, Window::getWidth(), Window::getHeight()});
    EXPECT_EQ(std::count(frame.begin(), frame.end(), 0xFF0000FFu), c.lit);
    EXPECT_EQ(std::count(frame.begin(), frame.end(), 0x000000FFu), static_cast<long>(frame.size()) - c.lit);
    Engine::getRoot()->removeChildren(true);
}

INSTANTIATE_TEST_SUITE_P(Table, DrawableAtTheEdge,
                         ::testing::Values(EdgeCase{"WhollyLeft", -10, 100, 10, 10, 0},
                                           EdgeCase{"OneColumnAtTheLeft", -9, 100, 10, 10, 10},
                                           EdgeCase{"WhollyRight", 1280, 100, 10, 10, 0},
                                           EdgeCase{"OneColumnAtTheRight", 1279, 100, 10, 10, 10},
                                           EdgeCase{"WhollyAbove", 100, -10, 10, 10, 0},
                                           EdgeCase{"OneRowAtTheTop", 100, -9, 10, 10, 10},
                                           EdgeCase{"WhollyBelow", 100, 720, 10, 10, 0},
                                           EdgeCase{"OneRowAtTheBottom", 100, 719, 10, 10, 10},
                                           EdgeCase{"OnePixelInTheCorner", 1279, 719, 10, 10, 1},
                                           EdgeCase{"PastTheCornerDiagonally", 1280, -10, 10, 10, 0},
                                           EdgeCase{"CoversTheWindow", -10, -10, 1300, 740, 1280 * 720}),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

namespace {

// How many copies reach SDL while the drawable draws itself.
long copiesOf(Drawable& d) {
    const long before = rendercopies::made();
    d.render();
    return rendercopies::made() - before;
}

// A box of width x height placed against the window as the case's box is: it ends where that box
// ends if that starts before the window, and starts where it starts otherwise, so it misses the
// window, or overlaps it by one row or column, just as that box does.
Vec2 placedLike(const EdgeCase& c, int width, int height) {
    return Vec2(c.x < 0 ? c.x + c.width - width : c.x, c.y < 0 ? c.y + c.height - height : c.y);
}

}  // namespace

// Judged by the copies that reach SDL (SDL_RenderCopy), which the pixels above cannot tell from
// SDL's own clipping: while the renderer does not scale, a rectangle or a text whose whole box lies
// outside the window is not copied, and one whose box overlaps it is (a text then by its inked
// parts); on a scaled renderer, whose viewport is reported rounded, each is copied and left to SDL
// to clip.
TEST_P(DrawableAtTheEdge, ReachesSdlOnlyWhereItOverlapsTheWindowUnlessScaled) {
    const EdgeCase& c = GetParam();
    const bool overlaps = c.lit > 0;  // the rectangle shows, and so the text overlaps the window too
    SDL_Renderer* renderer = Window::getRenderer();
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    ASSERT_EQ(scaleX, 1.0f);
    ASSERT_EQ(scaleY, 1.0f);
    Rectangle rectangle(c.width, c.height, Color(255, 0, 0, 255));
    rectangle.setPosition(Vec2(c.x, c.y));
    Text text("Ahoj", 1.0, Color(255, 255, 255, 255), 0);
    ASSERT_TRUE(TextInspector(text).inkedParts().has_value());
    text.setPosition(placedLike(c, text.getWidth(), text.getHeight()));
    EXPECT_EQ(copiesOf(rectangle), overlaps ? 1 : 0);
    EXPECT_EQ(copiesOf(text) > 0, overlaps);

    // Scaled twice over and put back before any check can end the test.
    SDL_RenderSetScale(renderer, 2.0f, 2.0f);
    const long rectangleCopiesScaled = copiesOf(rectangle);
    const long textCopiesScaled = copiesOf(text);
    SDL_RenderSetScale(renderer, scaleX, scaleY);
    EXPECT_EQ(rectangleCopiesScaled, 1);
    EXPECT_GT(textCopiesScaled, 0);
}
