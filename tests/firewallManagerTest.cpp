#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine.h"
#include "firewallManager.h"
#include "image.h"
#include "rectangle.h"
#include "sdlHandles.h"
#include "testSupport.h"
#include "text.h"

namespace {

// Stand-in pictures of known, odd sizes, so that the halvings are checked for truncation.
const int BACKGROUND_W = 901;
const int BACKGROUND_H = 561;
const int CLOSE_W = 41;
const int CLOSE_H = 31;
const int ICON_W = 64;
const int ICON_H = 48;
// Where the background lands in the 1280 x 720 window.
const int WINDOW_X = (1280 - BACKGROUND_W) / 2;
const int WINDOW_Y = (720 - BACKGROUND_H) / 2;

void writePng(const std::string& path, int w, int h) {
    SurfacePtr surface(SDL_CreateRGBSurface(0, w, h, 32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF));
    ASSERT_TRUE(surface);
    SDL_FillRect(surface.get(), nullptr, SDL_MapRGBA(surface->format, 40, 80, 120, 255));
    ASSERT_EQ(IMG_SavePNG(surface.get(), path.c_str()), 0) << path;
}

struct Cell {
    Image* icon;
    Text* label;
};

// The parts of a shown window: its fixed parts and its grid.
std::vector<Group*> shownParts(FirewallManager& firewall) {
    std::vector<Group*> parts;
    firewall.iterateChildren([&](Object* o) { parts.push_back(dynamic_cast<Group*>(o)); });
    return parts;
}

std::vector<Cell> grid(FirewallManager& firewall) {
    std::vector<Cell> cells;
    std::vector<Group*> parts = shownParts(firewall);
    if (parts.size() != 2) {
        ADD_FAILURE() << "the window is not shown";
        return cells;
    }
    std::vector<Object*> objects;
    parts[1]->iterateChildren([&](Object* o) { objects.push_back(o); });
    for (std::size_t i = 0; i + 1 < objects.size(); i += 2) {
        cells.push_back({dynamic_cast<Image*>(objects[i]), dynamic_cast<Text*>(objects[i + 1])});
    }
    EXPECT_EQ(objects.size() % 2, 0u);
    return cells;
}

// What one cell shows, kept by value across a rebuild of the grid.
struct CellView {
    std::string picture;
    std::string label;
    std::pair<double, double> iconAt;
    std::pair<double, double> labelAt;
};

std::vector<CellView> view(const std::vector<Cell>& cells) {
    std::vector<CellView> views;
    for (const Cell& c : cells) {
        const Vec2 icon = c.icon->getCombinedPosition();
        const Vec2 label = c.label->getCombinedPosition();
        views.push_back({c.icon->getFilename(), c.label->getText(), {icon.getX(), icon.getY()},
                         {label.getX(), label.getY()}});
    }
    return views;
}

// The absolute middle of a drawable, as a click there would give it.
template <class T>
void clickOn(const T* drawable) {
    Vec2 p = drawable->getCombinedPosition();
    testsupport::pushClick(static_cast<int>(p.getX()) + drawable->getWidth() / 2,
                           static_cast<int>(p.getY()) + drawable->getHeight() / 2);
}

void addGamePorts(FirewallManager& firewall) {
    const std::vector<std::pair<int, std::string>> ports = {{80, "HTTP"}, {22, "SSH"},   {21, "FTP"},
                                                            {25, "SMTP"}, {143, "IMAP"}, {5900, "VNC"},
                                                            {25565, "Minecraft"}};
    for (const auto& p : ports) {
        firewall.addPort(Port(p.first, p.second));
    }
}

class FirewallManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A res/ of our own: the real font beside stand-in pictures.
        std::error_code ec;
        std::filesystem::remove(scratch.file("res"), ec);
        std::filesystem::create_directory(scratch.file("res"), ec);
        std::filesystem::create_symlink(std::string(KORVELIN_SOURCE_DIR) + "/res/font.ttf",
                                        scratch.file("res/font.ttf"), ec);
        ASSERT_FALSE(ec) << ec.message();
        ASSERT_TRUE(engine.opened());
        writePng("res/firewall.png", BACKGROUND_W, BACKGROUND_H);
        writePng("res/close.png", CLOSE_W, CLOSE_H);
        writePng("res/openedPort.png", ICON_W, ICON_H);
        writePng("res/closedPort.png", ICON_W, ICON_H);
        // Entries left by pictures loaded without a renderer would hide our stand-ins.
        Image::freeCache();
        firewall = std::make_unique<FirewallManager>();
        Engine::addObject(firewall.get());
    }

    void TearDown() override {
        if (Engine::getRoot() != nullptr) {
            Engine::getRoot()->removeChild(firewall.get());
        }
        firewall.reset();
    }

    testsupport::ScratchDir scratch;
    testsupport::HeadlessEngine engine;
    std::unique_ptr<FirewallManager> firewall;
};

TEST(Port, NewPortsAreClosedAndCopiesKeepEveryField) {
    Port none;
    EXPECT_EQ(none.number, 0);
    EXPECT_EQ(none.name, "");
    EXPECT_FALSE(none.open);

    Port ftp(21, "FTP");
    EXPECT_FALSE(ftp.open);
    ftp.open = true;
    Port copy = ftp;
    none = ftp;
    for (const Port& p : {copy, none}) {
        EXPECT_EQ(p.number, 21);
        EXPECT_EQ(p.name, "FTP");
        EXPECT_TRUE(p.open);
    }
}

TEST_F(FirewallManagerTest, StartsHiddenAndCentredWithItsFixedParts) {
    Vec2 at = firewall->getPosition();
    EXPECT_EQ(at.getX(), 189);
    EXPECT_EQ(at.getY(), 79);
    EXPECT_TRUE(shownParts(*firewall).empty());

    firewall->show();
    EXPECT_EQ(Engine::getInputRoot(), firewall.get());
    std::vector<Group*> parts = shownParts(*firewall);
    ASSERT_EQ(parts.size(), 2u);
    std::vector<Object*> fixed;
    parts[0]->iterateChildren([&](Object* o) { fixed.push_back(o); });
    ASSERT_EQ(fixed.size(), 3u);

    auto background = dynamic_cast<Image*>(fixed[0]);
    auto close = dynamic_cast<Image*>(fixed[1]);
    auto hint = dynamic_cast<Text*>(fixed[2]);
    ASSERT_TRUE(background && close && hint);
    EXPECT_EQ(background->getFilename(), "res/firewall.png");
    EXPECT_EQ(close->getFilename(), "res/close.png");
    EXPECT_EQ(hint->getText(), "Kliknutím na port ho zavřeš nebo otevřeš.");
    EXPECT_EQ(hint->getColor().getA(), 255);
    EXPECT_EQ(hint->getColor().getR(), 0);
    EXPECT_GT(hint->getWidth(), 0);

    EXPECT_EQ(background->getCombinedPosition().getX(), WINDOW_X);
    EXPECT_EQ(background->getCombinedPosition().getY(), WINDOW_Y);
    EXPECT_EQ(close->getPosition().getX(), BACKGROUND_W - CLOSE_W - 30);
    EXPECT_EQ(close->getPosition().getY(), 30);
    EXPECT_EQ(hint->getPosition().getX(), (BACKGROUND_W - hint->getWidth()) / 2);
    EXPECT_EQ(hint->getPosition().getY(), 30);
    Engine::runFrame();
}

struct GridCase {
    int ports;
    int lastIconX;
    int lastIconY;
};

void PrintTo(const GridCase& c, std::ostream* os) {
    *os << c.ports << " ports, the last icon at (" << c.lastIconX << ", " << c.lastIconY << ")";
}

class FirewallGridTest : public FirewallManagerTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(FirewallGridTest, LaysThePortsOutInFiveColumnsByNumber) {
    const GridCase c = GetParam();
    // Added from the highest number down: the grid must still run in ascending order.
    for (int i = c.ports; i >= 1; --i) {
        firewall->addPort(Port(i * 100, "S" + std::to_string(i)));
    }
    firewall->show();
    std::vector<Cell> cells = grid(*firewall);
    ASSERT_EQ(static_cast<int>(cells.size()), c.ports);
    for (int i = 0; i < c.ports; ++i) {
        SCOPED_TRACE("cell " + std::to_string(i));
        const Cell& cell = cells[i];
        ASSERT_TRUE(cell.icon && cell.label);
        const int iconX = 80 + 150 * (i % 5);
        const int iconY = 100 + 100 * (i / 5);
        EXPECT_EQ(cell.icon->getFilename(), "res/closedPort.png");
        EXPECT_EQ(cell.icon->getPosition().getX(), iconX);
        EXPECT_EQ(cell.icon->getPosition().getY(), iconY);
        EXPECT_EQ(cell.icon->getCombinedPosition().getX(), WINDOW_X + iconX);
        EXPECT_EQ(cell.label->getText(), std::to_string((i + 1) * 100) + " (S" + std::to_string(i + 1) + ")");
        EXPECT_EQ(cell.label->getPosition().getX(), iconX - (cell.label->getWidth() - ICON_W) / 2);
        EXPECT_EQ(cell.label->getPosition().getY(), iconY + 32);
        EXPECT_EQ(cell.label->getColor().getR(), 255);
    }
    EXPECT_EQ(cells.back().icon->getPosition().getX(), c.lastIconX);
    EXPECT_EQ(cells.back().icon->getPosition().getY(), c.lastIconY);
    Engine::runFrame();
}

INSTANTIATE_TEST_SUITE_P(Counts, FirewallGridTest,
                         ::testing::Values(GridCase{6, 80, 200}, GridCase{11, 80, 300}),
                         [](const ::testing::TestParamInfo<GridCase>& info) {
                             return std::to_string(info.param.ports) + "Ports";
                         });

TEST_F(FirewallManagerTest, ClickingAnIconTogglesItsPortWithEitherButton) {
    addGamePorts(*firewall);
    firewall->show();
    Engine::runFrame();
    // A click rebuilds the grid, so the cells are compared by what they show.
    const std::vector<CellView> before = view(grid(*firewall));
    ASSERT_EQ(before.size(), 7u);

    // Port 22 lies second; a left click opens it, a right click closes it again.
    for (bool right : {false, true}) {
        SCOPED_TRACE(right ? "right button" : "left button");
        Vec2 p = grid(*firewall)[1].icon->getCombinedPosition();
        testsupport::pushClick(static_cast<int>(p.getX()) + 5, static_cast<int>(p.getY()) + 5, right);
        Engine::runFrame();
        const bool nowOpen = !right;
        EXPECT_EQ(firewall->getPort(22).open, nowOpen);
        const std::vector<CellView> after = view(grid(*firewall));
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            SCOPED_TRACE("cell " + std::to_string(i));
            const bool open = i == 1 && nowOpen;
            EXPECT_EQ(after[i].picture, open ? "res/openedPort.png" : "res/closedPort.png");
            EXPECT_EQ(after[i].label, before[i].label);
            EXPECT_EQ(after[i].iconAt, before[i].iconAt);
            EXPECT_EQ(after[i].labelAt, before[i].labelAt);
        }
    }
}

TEST_F(FirewallManagerTest, TwoClicksInOneFrameReachTheRebuiltIcon) {
    addGamePorts(*firewall);
    firewall->show();
    clickOn(grid(*firewall)[0].icon);
    clickOn(grid(*firewall)[0].icon);
    Engine::runFrame();
    // The first click rebuilt the grid from inside the old icon's own callback; the second
    // event of the same frame finds the new icon and closes the port again.
    EXPECT_FALSE(firewall->getPort(21).open);
    EXPECT_EQ(grid(*firewall)[0].icon->getFilename(), "res/closedPort.png");
}

TEST_F(FirewallManagerTest, PickersChooseOnlyAmongPortsInTheAskedState) {
    Engine::seedRandom(7);
    addGamePorts(*firewall);
    const std::set<int> all = {21, 22, 25, 80, 143, 5900, 25565};

    Port none = firewall->getRandomOpenPort();
    EXPECT_EQ(none.number, 0);
    EXPECT_EQ(none.name, "");
    std::set<int> seen;
    for (int i = 0; i < 300; ++i) {
        seen.insert(firewall->getRandomClosedPort().number);
    }
    EXPECT_EQ(seen, all);

    firewall->show();
    clickOn(grid(*firewall)[0].icon);
    Engine::runFrame();
    ASSERT_TRUE(firewall->getPort(21).open);
    seen.clear();
    for (int i = 0; i < 300; ++i) {
        Port open = firewall->getRandomOpenPort();
        EXPECT_EQ(open.number, 21);
        EXPECT_EQ(open.name, "FTP");
        EXPECT_TRUE(open.open);
        seen.insert(firewall->getRandomClosedPort().number);
    }
    std::set<int> closed = all;
    closed.erase(21);
    EXPECT_EQ(seen, closed);

    for (int number : all) {
        Port p = firewall->getPort(number);
        p.open = true;
        firewall->addPort(p);
    }
    EXPECT_EQ(firewall->getRandomClosedPort().number, 0);
}

TEST_F(FirewallManagerTest, AddPortReplacesThePortOfTheSameNumber) {
    addGamePorts(*firewall);
    Port sftp(21, "SFTP");
    sftp.open = true;
    firewall->addPort(sftp);
    firewall->addPort(Port(80, "WWW"));

    EXPECT_EQ(firewall->getPort(21).name, "SFTP");
    EXPECT_TRUE(firewall->getPort(21).open);
    firewall->show();
    std::vector<Cell> cells = grid(*firewall);
    ASSERT_EQ(cells.size(), 7u);
    EXPECT_EQ(cells[0].label->getText(), "21 (SFTP)");
    EXPECT_EQ(cells[0].icon->getFilename(), "res/openedPort.png");
    EXPECT_EQ(cells[3].label->getText(), "80 (WWW)");
}

TEST_F(FirewallManagerTest, UnknownPortNumberGivesNoPortAndAddsNoCell) {
    addGamePorts(*firewall);
    Port unknown = firewall->getPort(443);
    EXPECT_EQ(unknown.number, 0);
    EXPECT_EQ(unknown.name, "");
    EXPECT_FALSE(unknown.open);
    EXPECT_EQ(firewall->getPort(0).number, 0);
    firewall->show();
    EXPECT_EQ(grid(*firewall).size(), 7u);
    EXPECT_EQ(firewall->getRandomOpenPort().number, 0);
}

TEST_F(FirewallManagerTest, IsModalUntilTheCloseButtonHidesIt) {
    addGamePorts(*firewall);
    int outsideClicks = 0;
    auto outside = new Rectangle(20, 20, Color(255, 0, 0, 255));
    outside->setOnClickFunc([&](int, int, bool) {
        ++outsideClicks;
        return true;
    });
    Engine::addObject(outside);

    firewall->show();
    Engine::runFrame();
    std::vector<Object*> fixed;
    shownParts(*firewall)[0]->iterateChildren([&](Object* o) { fixed.push_back(o); });
    auto close = dynamic_cast<Image*>(fixed[1]);
    auto hint = dynamic_cast<Text*>(fixed[2]);
    const Vec2 iconAt = grid(*firewall)[0].icon->getCombinedPosition();

    // The background, the hint and the rest of the screen take no clicks.
    testsupport::pushClick(WINDOW_X + 5, WINDOW_Y + BACKGROUND_H - 5);
    clickOn(hint);
    testsupport::pushClick(10, 10);
    Engine::runFrame();
    EXPECT_EQ(shownParts(*firewall).size(), 2u);
    EXPECT_EQ(outsideClicks, 0);

    testsupport::CaptureStdout out;
    clickOn(close);
    Engine::runFrame();
    EXPECT_EQ(out.take(), "set input 0\n");
    EXPECT_TRUE(shownParts(*firewall).empty());
    EXPECT_EQ(Engine::getInputRoot(), nullptr);

    testsupport::pushClick(10, 10);
    testsupport::pushClick(static_cast<int>(iconAt.getX()) + 5, static_cast<int>(iconAt.getY()) + 5);
    Engine::runFrame();
    EXPECT_EQ(outsideClicks, 1);
    EXPECT_FALSE(firewall->getPort(21).open);

    Engine::getRoot()->removeChild(outside);
    delete outside;
}

TEST_F(FirewallManagerTest, PortsKeepTheirStateWhileHidden) {
    addGamePorts(*firewall);
    firewall->show();
    clickOn(grid(*firewall)[6].icon);
    Engine::runFrame();
    firewall->hide();
    firewall->addPort(Port(8080, "HTTP-ALT"));
    firewall->show();
    std::vector<Cell> cells = grid(*firewall);
    ASSERT_EQ(cells.size(), 8u);
    EXPECT_EQ(cells[6].label->getText(), "8080 (HTTP-ALT)");
    EXPECT_EQ(cells[7].icon->getFilename(), "res/openedPort.png");
    EXPECT_TRUE(firewall->getPort(25565).open);
}

TEST_F(FirewallManagerTest, DestroyingTheShownWindowReleasesTheInputRoot) {
    addGamePorts(*firewall);
    firewall->show();
    clickOn(grid(*firewall)[0].icon);
    Engine::runFrame();
    Engine::getRoot()->removeChild(firewall.get());
    firewall.reset();
    EXPECT_EQ(Engine::getInputRoot(), nullptr);
    testsupport::pushClick(100, 100);
    Engine::runFrame();
}

}  // namespace
