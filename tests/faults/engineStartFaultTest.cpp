#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <stdlib.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine.h"
#include "startFaults.h"
#include "testSupport.h"

namespace {

// Which of SDL, SDL_ttf and SDL_image are started, as "SDL TTF IMG"; "" when none is.
std::string started() {
    std::string out;
    out += SDL_WasInit(0) != 0 ? "SDL " : "";
    out += TTF_WasInit() != 0 ? "TTF " : "";
    out += IMG_Init(0) != 0 ? "IMG " : "";
    return out.empty() ? out : out.substr(0, out.size() - 1);
}

// Stands for the test's scratch directory in a variable's value.
const char* const SCRATCH = "<scratch>";

// Sets the variables while it lives (an empty value unsets one, SCRATCH names the scratch
// directory) and puts back what was there.
class Environment {
public:
    Environment(const std::vector<std::pair<std::string, std::string>>& values, const std::string& scratch) {
        for (const auto& [name, value] : values) {
            const char* old = getenv(name.c_str());
            saved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
            set(name, value.empty() ? std::nullopt : std::optional<std::string>(value == SCRATCH ? scratch : value));
        }
    }
    ~Environment() {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            set(it->first, it->second);
        }
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    static void set(const std::string& name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

struct WayOut {
    const char* name;
    std::vector<std::pair<std::string, std::string>> environment;
    std::optional<startfaults::Library> fault;
    int width;
    const char* line;  // how the one line printed begins
    const char* leftOutOfRes = nullptr;  // an entry of res/ that the scratch directory lacks
};

void PrintTo(const WayOut& c, std::ostream* os) { *os << c.name; }

// Each case starts the engine headless, as the tests do, unless it changes that.
class EngineStart : public ::testing::TestWithParam<WayOut> {
protected:
    void SetUp() override { ASSERT_EQ(started(), "") << "a library was left started before the test"; }
    void TearDown() override { startfaults::disarm(); }

    testsupport::ScratchDir scratch;
};

}  // namespace

TEST_P(EngineStart, EveryWayOutLeavesSdlAndBothLibrariesShut) {
    const WayOut& c = GetParam();
    Environment headless({{"SDL_VIDEODRIVER", "dummy"}, {"SDL_RENDER_DRIVER", "software"}}, scratch.path());
    Environment changed(c.environment, scratch.path());
    if (c.leftOutOfRes != nullptr) {
        scratch.leaveOutOfRes(c.leftOutOfRes);
    }
    if (c.fault) {
        startfaults::arm(*c.fault);
    }
    testsupport::CaptureStdout capture;
    const bool opened = Engine::initialize("Korvelin", c.width, 720, false, 20, 20);
    const std::string out = capture.take();
    EXPECT_FALSE(opened);
    EXPECT_EQ(out.rfind(c.line, 0), 0u) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_EQ(started(), "");
    Engine::deinitialize();
}

INSTANTIATE_TEST_SUITE_P(
    Table, EngineStart,
    ::testing::Values(
        WayOut{"VideoDriverMissing", {{"SDL_VIDEODRIVER", "nosuchdriver"}}, std::nullopt, 1280, "SDL_Init Error: "},
        // No X server, and an empty runtime directory holds no Wayland socket: SDL falls back to
        // the offscreen driver, which nobody named.
        WayOut{"NoDisplay",
               {{"SDL_VIDEODRIVER", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"XDG_RUNTIME_DIR", SCRATCH}},
               std::nullopt,
               1280,
               "SDL_Init Error: No display available"},
        WayOut{"FontLibraryFails", {}, startfaults::Library::FONTS, 1280, "SDL_ttf Error: "},
        WayOut{"PictureLibraryFails", {}, startfaults::Library::PICTURES, 1280, "SDL_image Error: "},
        WayOut{"FontMissing", {}, std::nullopt, 1280, "SDL_ttf Error: Couldn't open res/font.ttf", "res/font.ttf"},
        WayOut{"WindowTooLarge", {}, std::nullopt, 20000, "SDL_CreateWindow Error: "},
        WayOut{"NoRenderer", {{"SDL_RENDER_DRIVER", "opengl"}}, std::nullopt, 1280, "SDL_CreateRenderer Error: "}),
    [](const ::testing::TestParamInfo<WayOut>& info) { return std::string(info.param.name); });

TEST(EngineStop, DeinitializeShutsSdlAndBothLibraries) {
    testsupport::ScratchDir scratch;
    {
        testsupport::HeadlessEngine engine;
        ASSERT_TRUE(engine.opened());
        EXPECT_EQ(started(), "SDL TTF IMG");
    }
    EXPECT_EQ(started(), "");
}
