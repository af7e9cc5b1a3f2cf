#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "binfiles.h"
#include "testSupport.h"

extern char** environ;

namespace {

// Long enough for the sanitizer build to load the game's pictures and fonts.
const int START_TIMEOUT_MS = 30000;
const int END_TIMEOUT_MS = 30000;

const char* const GAME_STARTED = "Game has started.\n";
const char* const GAME_FINISHED = "Game has finished.\n";
const char* const SELF_CHECK_STARTED = "Korvelin testing started...\n";
// An entry's text ends in a line break, as the game's own records do.
const char* const SEED_ENTRY = "an earlier game\n";

// The test's own environment without the named variables, with the given NAME=value entries added.
std::vector<std::string> environmentWith(const std::vector<std::string>& removed,
                                         const std::vector<std::string>& added) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        const bool overridden = std::any_of(added.begin(), added.end(), [&](const std::string& a) {
            return a.compare(0, name.size() + 1, name + "=") == 0;
        });
        if (!overridden && std::find(removed.begin(), removed.end(), name) == removed.end()) {
            env.push_back(text);
        }
    }
    env.insert(env.end(), added.begin(), added.end());
    return env;
}

// The headless game: the dummy video driver, named, with the software renderer.
std::vector<std::string> headless() {
    return environmentWith({}, {"SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software", "SDL_AUDIODRIVER=dummy"});
}

// For runs that leave memory allocated at the end on purpose or in libraries not ours.
std::vector<std::string> withoutLeakCheck(std::vector<std::string> env) {
    for (std::string& entry : env) {
        if (entry.rfind("ASAN_OPTIONS=", 0) == 0) {
            entry += ":detect_leaks=0";
            return env;
        }
    }
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    return env;
}

// The real program, started in the current working directory with its standard output read
// through a pipe. A run still going when the object goes is killed.
class ProgramRun {
public:
    ProgramRun(const std::vector<std::string>& args, const std::vector<std::string>& env) {
        std::vector<std::string> argStrings{KORVELIN_PROGRAM};
        argStrings.insert(argStrings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : argStrings) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        std::vector<std::string> envStrings = env;
        std::vector<char*> envp;
        for (std::string& e : envStrings) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);

        int fds[2];
        if (pipe(fds) != 0) {
            ADD_FAILURE() << "pipe: " << std::strerror(errno);
            return;
        }
        pid = fork();
        if (pid == 0) {
            // Only async-signal-safe calls between fork and exec. The three signals start from
            // their defaults whatever the test runner inherited (nohup ignores the hangup).
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            signal(SIGHUP, SIG_DFL);
            signal(SIGINT, SIG_DFL);
            signal(SIGTERM, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(fds[1]);
        if (pid < 0) {
            ADD_FAILURE() << "fork: " << std::strerror(errno);
            close(fds[0]);
            return;
        }
        outFd = fds[0];
    }

    ~ProgramRun() {
        if (pid > 0 && !ended) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (outFd >= 0) {
            close(outFd);
        }
    }

    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // Reads the output until it holds the whole line; false at its end or after the timeout.
    bool waitForLine(const std::string& line, int timeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!holdsLine(line)) {
            if (!readSome(deadline)) {
                return holdsLine(line);
            }
        }
        return true;
    }

    void send(int sig) {
        if (pid > 0 && !ended) {
            kill(pid, sig);
        }
    }

    // Reads the output to its end and reaps the program; false (and the program killed) when it
    // has not ended before the timeout.
    bool waitForEnd(int timeoutMs) {
        if (pid <= 0) {
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (readSome(deadline)) {
        }
        while (!ended) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
            } else if (std::chrono::steady_clock::now() >= deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ended = true;
                return false;
            } else {
                usleep(10000);
            }
        }
        return true;
    }

    // How the ended program went: "exit N" or "signal N".
    std::string howItEnded() const {
        if (!ended) {
            return "still running";
        }
        if (WIFEXITED(status)) {
            return "exit " + std::to_string(WEXITSTATUS(status));
        }
        return "signal " + std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : -1);
    }

    const std::string& output() const { return out; }

private:
    bool holdsLine(const std::string& line) const {
        return out.rfind(line + "\n", 0) == 0 || out.find("\n" + line + "\n") != std::string::npos;
    }

    // Appends what the pipe has; false at the end of the output or at the deadline.
    bool readSome(std::chrono::steady_clock::time_point deadline) {
        if (outFd < 0) {
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd p{outFd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            return true;
        }
        if (ready <= 0) {
            return false;
        }
        char buffer[4096];
        const ssize_t n = read(outFd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) {
            return true;
        }
        if (n <= 0) {
            close(outFd);
            outFd = -1;
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid = -1;
    int outFd = -1;
    bool ended = false;
    int status = 0;
    std::string out;
};

bool exists(const std::string& path) { return std::filesystem::exists(path); }

// Ends a started game with the signal and checks that it went in order: status 0, its last
// line, and one new entry after the earlier one in results.bin.
void expectOrderlyEnd(ProgramRun& run, int sig) {
    ASSERT_TRUE(run.waitForLine("Game has started.", START_TIMEOUT_MS)) << run.output();
    EXPECT_EQ(run.output().rfind(GAME_STARTED, 0), 0u) << "not the game's first line:\n" << run.output();
    run.send(sig);
    ASSERT_TRUE(run.waitForEnd(END_TIMEOUT_MS)) << "the game did not end:\n" << run.output();
    EXPECT_EQ(run.howItEnded(), "exit 0") << run.output();
    const std::string& out = run.output();
    EXPECT_TRUE(out.size() >= std::strlen(GAME_FINISHED) &&
                out.compare(out.size() - std::strlen(GAME_FINISHED), std::string::npos, GAME_FINISHED) == 0)
        << "not the last line:\n" << out;
    const std::string entries = readScore("results.bin");
    EXPECT_EQ(entries.rfind(SEED_ENTRY, 0), 0u) << entries;
    EXPECT_EQ(std::count(entries.begin(), entries.end(), '\n'), 2) << entries;
}

// Each program run in a fresh working directory that links res/ and holds one earlier entry.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(writeScore(SEED_ENTRY, "results.bin")); }

    testsupport::ScratchDir scratch;
};

struct ArgumentCase {
    const char* name;
    std::vector<std::string> args;
    bool selfCheck;
};

void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }

class ProgramArgument : public ProgramTest, public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(ProgramArgument, OnlyTestingFirstRunsTheSelfCheck) {
    const ArgumentCase& c = GetParam();
    if (c.selfCheck) {
        // The self-check leaves some of its fixtures allocated until the process ends, by design.
        ProgramRun run(c.args, withoutLeakCheck(headless()));
        ASSERT_TRUE(run.waitForEnd(END_TIMEOUT_MS)) << run.output();
        EXPECT_EQ(run.howItEnded(), "exit 0") << run.output();
        EXPECT_EQ(run.output().rfind(SELF_CHECK_STARTED, 0), 0u) << run.output();
        EXPECT_EQ(run.output().find(GAME_STARTED), std::string::npos) << run.output();
        EXPECT_EQ(readScore("results.bin"), SEED_ENTRY);
    } else {
        ProgramRun run(c.args, headless());
        expectOrderlyEnd(run, SIGTERM);
        EXPECT_EQ(run.output().find(SELF_CHECK_STARTED), std::string::npos) << run.output();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ProgramArgument,
                         ::testing::Values(ArgumentCase{"Testing", {"testing"}, true},
                                           ArgumentCase{"TestingWithMore", {"testing", "extra", "args"}, true},
                                           ArgumentCase{"NoArgument", {}, false},
                                           ArgumentCase{"Test", {"test"}, false},
                                           ArgumentCase{"CapitalTesting", {"Testing"}, false},
                                           ArgumentCase{"TestingX", {"testingx"}, false},
                                           ArgumentCase{"TrailingBlank", {"testing "}, false},
                                           ArgumentCase{"TestingSecond", {"play", "testing"}, false}),
                         [](const ::testing::TestParamInfo<ArgumentCase>& info) { return std::string(info.param.name); });

struct SignalCase {
    const char* name;
    int sig;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class ProgramSignal : public ProgramTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(ProgramSignal, EndsTheGameInOrder) {
    ProgramRun run({}, headless());
    expectOrderlyEnd(run, GetParam().sig);
}

INSTANTIATE_TEST_SUITE_P(Table, ProgramSignal,
                         ::testing::Values(SignalCase{"Hangup", SIGHUP}, SignalCase{"Interrupt", SIGINT},
                                           SignalCase{"Terminate", SIGTERM}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

// No display to reach: no X server, and an empty runtime directory holds no Wayland socket.
std::vector<std::string> withoutDisplay(const std::string& runtimeDir, const std::vector<std::string>& added) {
    std::vector<std::string> env = added;
    env.push_back("XDG_RUNTIME_DIR=" + runtimeDir);
    return environmentWith({"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}, env);
}

// Without a display SDL falls back to its offscreen driver, which shows nothing, and the game
// would run unseen until killed; the engine refuses that driver when nobody named it.
TEST_F(ProgramTest, WithoutADisplayEndsAtOnceWritingNothing) {
    std::filesystem::remove("results.bin");
    ProgramRun run({}, withoutDisplay(scratch.path(), {}));
    ASSERT_TRUE(run.waitForEnd(END_TIMEOUT_MS)) << "the game ran without a display:\n" << run.output();
    EXPECT_EQ(run.howItEnded(), "exit 0") << run.output();
    EXPECT_EQ(run.output(),
              "SDL_Init Error: No display available (the offscreen video driver shows no window; name it in "
              "SDL_VIDEODRIVER to use it)\n");
    EXPECT_FALSE(exists("results.bin"));
}

// ---------------------------------------------------------------------------------------------
// Every text needs the font: without one the game could show nothing to click, so the program
// says so in one line and ends, as without a display.

struct FontInPlace {
    const char* name;
    bool (*make)(const char* path);
};

void PrintTo(const FontInPlace& c, std::ostream* os) { *os << c.name; }

class ProgramWithoutItsFont : public ProgramTest, public ::testing::WithParamInterface<FontInPlace> {
protected:
    static constexpr const char* FONT = "res/font.ttf";

    void SetUp() override {
        ProgramTest::SetUp();
        scratch.leaveOutOfRes(FONT);
        ASSERT_TRUE(GetParam().make(FONT)) << "cannot put " << GetParam().name << " at " << FONT;
    }
};

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_P(ProgramWithoutItsFont, SaysSoInOneLineAndEndsAtOnceWritingNothing) {
    const std::string records = bytesOf("results.bin");
    ProgramRun run({}, headless());
    ASSERT_TRUE(run.waitForEnd(END_TIMEOUT_MS)) << "the game ran without its font:\n" << run.output();
    EXPECT_EQ(run.howItEnded(), "exit 0") << run.output();
    EXPECT_EQ(run.output(), "SDL_ttf Error: Couldn't open res/font.ttf\n");
    EXPECT_EQ(bytesOf("results.bin"), records) << "results.bin changed";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProgramWithoutItsFont,
    ::testing::Values(FontInPlace{"Missing", [](const char*) { return true; }},
                      FontInPlace{"Folder", [](const char* path) { return std::filesystem::create_directory(path); }},
                      FontInPlace{"Fifo", [](const char* path) { return mkfifo(path, 0644) == 0; }},
                      FontInPlace{"RegularFileThatIsNoFont",
                                  [](const char* path) { return static_cast<bool>(std::ofstream(path) << "no font"); }}),
    [](const ::testing::TestParamInfo<FontInPlace>& info) { return std::string(info.param.name); });

struct NamedDriverCase {
    const char* name;
    const char* videoDriver;  // the value of SDL_VIDEODRIVER
};

void PrintTo(const NamedDriverCase& c, std::ostream* os) { *os << c.name; }

class ProgramNamedDriver : public ProgramTest, public ::testing::WithParamInterface<NamedDriverCase> {};

// The invisible driver is still there for whoever names it, in any case of letters, also among
// others. The graphics libraries that the offscreen driver loads and unloads again leave
// allocations of their own behind, so these runs go without the leak check.
TEST_P(ProgramNamedDriver, OffscreenDriverNamedStillStartsTheGame) {
    const std::string named = std::string("SDL_VIDEODRIVER=") + GetParam().videoDriver;
    ProgramRun run({}, withoutLeakCheck(withoutDisplay(scratch.path(), {named, "SDL_RENDER_DRIVER=software"})));
    expectOrderlyEnd(run, SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(Table, ProgramNamedDriver,
                         ::testing::Values(NamedDriverCase{"AmongOthers", "x11,offscreen"},
                                           NamedDriverCase{"InCapitals", "OFFSCREEN"},
                                           NamedDriverCase{"InCapitalsAmongOthers", "x11,OFFSCREEN"},
                                           NamedDriverCase{"MixedCaseFirst", "Offscreen,x11"}),
                         [](const ::testing::TestParamInfo<NamedDriverCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
