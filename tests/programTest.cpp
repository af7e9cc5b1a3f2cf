#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "binfiles.h"
#include "engine.h"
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

// The strings as execve takes its arguments or its environment, ended by a null pointer; valid
// while the strings are.
std::vector<char*> execArray(std::vector<std::string>& strings) {
    std::vector<char*> array;
    for (std::string& s : strings) {
        array.push_back(s.data());
    }
    array.push_back(nullptr);
    return array;
}

// How the program's process is set up between fork and exec, beyond the defaults.
struct RunOptions {
    // Standard descriptors left closed, as a launcher may leave them; the output is not read when
    // 1 is among them.
    std::vector<int> closedStreams;
    // Resource limits, each (resource, soft, hard).
    struct Limit {
        int resource;
        rlim_t soft;
        rlim_t hard;
    };
    std::vector<Limit> limits;
    // The output pipe holds one page and is full before the program starts; the test then never
    // reads it, as a pager left alone or a terminal paused with Ctrl-S does not.
    bool outputFull = false;
};

// The real program, started in the current working directory with its standard output read
// through a pipe. A run still going when the object goes is killed.
class ProgramRun {
public:
    ProgramRun(const std::vector<std::string>& args, const std::vector<std::string>& env,
               const RunOptions& options = {}) {
        std::vector<std::string> argStrings{KORVELIN_PROGRAM};
        argStrings.insert(argStrings.end(), args.begin(), args.end());
        std::vector<char*> argv = execArray(argStrings);
        std::vector<std::string> envStrings = env;
        std::vector<char*> envp = execArray(envStrings);

        int fds[2];
        if (pipe(fds) != 0) {
            ADD_FAILURE() << "pipe: " << std::strerror(errno);
            return;
        }
        const auto closed = [&options](int fd) {
            return std::find(options.closedStreams.begin(), options.closedStreams.end(), fd) !=
                   options.closedStreams.end();
        };
        const bool outputRead = !closed(STDOUT_FILENO);
        if (options.outputFull && !fillToTheBrim(fds[1])) {
            ADD_FAILURE() << "cannot fill the output pipe: " << std::strerror(errno);
        }
        pid = fork();
        if (pid == 0) {
            // Only async-signal-safe calls between fork and exec. The signals start from their
            // defaults whatever the test runner inherited (nohup ignores the hangup).
            if (outputRead) {
                dup2(fds[1], STDOUT_FILENO);
            }
            close(fds[0]);
            close(fds[1]);
            for (int fd : options.closedStreams) {
                close(fd);
            }
            for (const RunOptions::Limit& limit : options.limits) {
                const rlimit value{limit.soft, limit.hard};
                setrlimit(limit.resource, &value);
            }
            for (int sig : {SIGHUP, SIGINT, SIGTERM, SIGPIPE, SIGXFSZ, SIGXCPU}) {
                signal(sig, SIG_DFL);
            }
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

    // Reads the output until it holds the text anywhere; false at its end or after the timeout.
    bool waitForText(const std::string& text, int timeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (out.find(text) == std::string::npos) {
            if (!readSome(deadline)) {
                return out.find(text) != std::string::npos;
            }
        }
        return true;
    }

    void send(int sig) {
        if (pid > 0 && !ended) {
            kill(pid, sig);
        }
    }

    // Stops reading the output, as `head` does once it has its lines: the program's next write
    // finds a pipe with no reader.
    void closeOutput() {
        if (outFd >= 0) {
            close(outFd);
            outFd = -1;
        }
    }

    // Whether the program is still running, reaping it when it has ended.
    bool running() {
        if (pid > 0 && !ended && waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
        }
        return pid > 0 && !ended;
    }

    pid_t processId() const { return pid; }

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
    // Shrinks the pipe to one page and writes into it until it takes no more.
    static bool fillToTheBrim(int fd) {
        const int flags = fcntl(fd, F_GETFL);
        if (fcntl(fd, F_SETPIPE_SZ, 4096) < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
            return false;
        }
        const std::string filler(4096, '#');
        while (write(fd, filler.data(), filler.size()) > 0) {
        }
        const bool full = errno == EAGAIN;
        // The flag belongs to the pipe's description, which the program shares.
        return fcntl(fd, F_SETFL, flags) == 0 && full;
    }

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

// The file's bytes; empty when it cannot be read.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// results.bin holds the earlier entry and one new entry after it.
void expectNewRecord() {
    const std::string entries = readScore("results.bin");
    EXPECT_EQ(entries.rfind(SEED_ENTRY, 0), 0u) << entries;
    EXPECT_EQ(std::count(entries.begin(), entries.end(), '\n'), 2) << entries;
}

// Waits for the game's first line.
void expectStarted(ProgramRun& run) {
    ASSERT_TRUE(run.waitForLine("Game has started.", START_TIMEOUT_MS)) << run.output();
    EXPECT_EQ(run.output().rfind(GAME_STARTED, 0), 0u) << "not the game's first line:\n" << run.output();
}

// Waits for the end of a game that is ending and checks that it went in order: status 0 and its
// last line.
void expectEndedInOrder(ProgramRun& run) {
    ASSERT_TRUE(run.waitForEnd(END_TIMEOUT_MS)) << "the game did not end:\n" << run.output();
    EXPECT_EQ(run.howItEnded(), "exit 0") << run.output();
    const std::string& out = run.output();
    EXPECT_TRUE(out.size() >= std::strlen(GAME_FINISHED) &&
                out.compare(out.size() - std::strlen(GAME_FINISHED), std::string::npos, GAME_FINISHED) == 0)
        << "not the last line:\n" << out;
}

// Ends a started game with the signal and checks that it went in order: status 0, its last
// line, and one new entry after the earlier one in results.bin.
void expectOrderlyEnd(ProgramRun& run, int sig) {
    expectStarted(run);
    if (::testing::Test::HasFatalFailure()) {
        return;
    }
    run.send(sig);
    expectEndedInOrder(run);
    expectNewRecord();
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
                                           SignalCase{"Terminate", SIGTERM}, SignalCase{"CpuTimeLimit", SIGXCPU}),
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

// ---------------------------------------------------------------------------------------------
// Whatever happens to its display, its standard streams, its output pipe or its process's limits,
// the game ends in order with its record; where it must end at once, it keeps its record all the
// same.

const char* const EXIT_LINE = "Exit during the game: its record is written and the program ends at once";
const char* const EXIT_LINE_NOT_WRITTEN = "Exit during the game: its record could not be written and the program ends at once";
// A lost display ends the game at once; a hang is what this must not give.
const int LOSS_TIMEOUT_MS = 10000;

// The program of that name on PATH; empty when there is none.
std::string onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string candidate = dir + "/" + name;
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return "";
}

// Polls the condition until it holds; false when the timeout passes first.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string procPath(pid_t pid, const std::string& entry) { return "/proc/" + std::to_string(pid) + "/" + entry; }

// Whether the process has a handler of its own for the signal (its "SigCgt" mask).
bool catchesSignal(pid_t pid, int sig) {
    std::ifstream status(procPath(pid, "status"));
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) == 0) {
            return ((std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1u) != 0;
        }
    }
    return false;
}

// What the process's descriptor is open on, as /proc names it; empty when it is closed.
std::string descriptorTarget(pid_t pid, int fd) {
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::read_symlink(procPath(pid, "fd/" + std::to_string(fd)), ec);
    return ec ? "" : target.string();
}

// Whether one of the process's descriptors is a socket, as its connection to the X server is.
bool holdsSocket(pid_t pid) {
    std::error_code ec;
    const std::filesystem::directory_iterator end;
    for (std::filesystem::directory_iterator fd(procPath(pid, "fd"), ec); !ec && fd != end; fd.increment(ec)) {
        if (descriptorTarget(pid, std::stoi(fd->path().filename().string())).rfind("socket:", 0) == 0) {
            return true;
        }
    }
    return false;
}

// Starts a program with the environment and the given descriptor as its descriptor `as` (none
// when as is -1), its standard output and error thrown away; its process id, or -1.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, int fd = -1, int as = -1) {
    std::vector<std::string> argStrings = args;
    std::vector<char*> argv = execArray(argStrings);
    std::vector<std::string> envStrings = env;
    std::vector<char*> envp = execArray(envStrings);
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        if (fd >= 0 && fd != as) {
            dup2(fd, as);
        } else if (fd >= 0) {
            fcntl(fd, F_SETFD, 0);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(null);
    return pid;
}

// Waits for the process to end; its exit status, or -1 when a signal ended it or it was still
// running at the timeout (then it is killed).
int reapWithin(pid_t pid, int timeoutMs) {
    int status = 0;
    if (!waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeoutMs)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A private X server for one test, on a display number that it picks itself and tells through a
// pipe (-displayfd), since ctest runs tests in parallel. Ended with the object.
class PrivateDisplay {
public:
    PrivateDisplay() {
        const std::string server = onPath("Xvfb");
        if (server.empty()) {
            return;
        }
        installed = true;
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            return;
        }
        pid = spawn({server, "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1280x800x24"},
                    environmentWith({}, {}), fds[1], 3);
        close(fds[1]);
        std::string told;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(START_TIMEOUT_MS);
        char ch = 0;
        while (pid > 0 && told.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 100) > 0) {
                if (read(fds[0], &ch, 1) != 1) {
                    break;
                }
                told += ch;
            }
        }
        close(fds[0]);
        if (told.find('\n') != std::string::npos) {
            display = ":" + told.substr(0, told.find('\n'));
        }
    }

    ~PrivateDisplay() { end(SIGTERM); }

    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    bool serverInstalled() const { return installed; }
    // The server's process; -1 once it has ended, or when it did not start.
    pid_t serverPid() const { return pid; }
    // ":N" once the server is up; empty otherwise.
    const std::string& name() const { return display; }

    // The environment of a program shown on this display, with the renderer SDL picks there. The
    // graphics libraries keep allocations of their own to the end, so there is no leak check.
    std::vector<std::string> environment() const {
        return withoutLeakCheck(environmentWith({"SDL_VIDEODRIVER", "SDL_RENDER_DRIVER", "WAYLAND_DISPLAY"},
                                                {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"}));
    }

    // Ends the server with the signal and waits for it. A server killed outright leaves its lock
    // file and its socket behind; they go too while the lock still names it, that is while no
    // other server has taken the display.
    void end(int sig) {
        if (pid <= 0) {
            return;
        }
        kill(pid, sig);
        reapWithin(pid, END_TIMEOUT_MS);
        const std::string number = display.empty() ? "" : display.substr(1);
        const std::string lock = "/tmp/.X" + number + "-lock";
        std::istringstream owner(bytesOf(lock));
        pid_t locked = 0;
        if (!number.empty() && owner >> locked && locked == pid) {
            std::remove(("/tmp/.X11-unix/X" + number).c_str());
            std::remove(lock.c_str());
        }
        pid = -1;
    }

private:
    bool installed = false;
    pid_t pid = -1;
    std::string display;
};

// One of the ways in which the display goes away under a running game.
enum class Loss { SERVER_TERMINATED, SERVER_KILLED, WINDOW_DESTROYED, CONNECTION_KILLED };

struct LossCase {
    const char* name;
    Loss loss;
    bool scoreFileReadOnly = false;
};

void PrintTo(const LossCase& c, std::ostream* os) { *os << c.name; }

class ProgramLosingItsDisplay : public ProgramTest, public ::testing::WithParamInterface<LossCase> {};

// The display library calls exit when its connection breaks (the server ended, or another client
// killed it) and when a request names a window that another client destroyed. The program must
// neither hang in the destructors that exit runs nor lose the record: it writes the record, says in
// one line what became of it and ends with status 1.
TEST_P(ProgramLosingItsDisplay, EndsAtOnceWithItsRecord) {
    const Loss loss = GetParam().loss;
    PrivateDisplay display;
    if (!display.serverInstalled()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    const std::string tool = onPath("xdotool");
    const bool byClient = loss == Loss::WINDOW_DESTROYED || loss == Loss::CONNECTION_KILLED;
    if (byClient && tool.empty()) {
        GTEST_SKIP() << "xdotool is not installed";
    }
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    const bool readOnly = GetParam().scoreFileReadOnly;
    const std::string before = bytesOf("results.bin");
    ASSERT_TRUE(!readOnly || chmod("results.bin", 0444) == 0);
    ProgramRun run({}, display.environment());
    expectStarted(run);
    // The welcome message makes itself the input root as the game's last part is built.
    ASSERT_TRUE(run.waitForText("\nset input ", START_TIMEOUT_MS)) << run.output();

    if (byClient) {
        const char* action = loss == Loss::WINDOW_DESTROYED ? "windowclose" : "windowkill";
        const pid_t client = spawn({tool, "search", "--sync", "--name", "^Korvelin$", action},
                                   environmentWith({}, {"DISPLAY=" + display.name()}));
        EXPECT_EQ(reapWithin(client, LOSS_TIMEOUT_MS), 0) << "xdotool " << action << " failed";
    } else {
        display.end(loss == Loss::SERVER_TERMINATED ? SIGTERM : SIGKILL);
    }

    ASSERT_TRUE(run.waitForEnd(LOSS_TIMEOUT_MS)) << "the game hung without its display:\n" << run.output();
    EXPECT_EQ(run.howItEnded(), "exit 1") << run.output();
    EXPECT_EQ(testsupport::countLines(run.output(), EXIT_LINE), readOnly ? 0 : 1) << run.output();
    EXPECT_EQ(testsupport::countLines(run.output(), EXIT_LINE_NOT_WRITTEN), readOnly ? 1 : 0) << run.output();
    EXPECT_EQ(run.output().find(GAME_FINISHED), std::string::npos) << run.output();
    if (readOnly) {
        EXPECT_TRUE(bytesOf("results.bin") == before) << "results.bin changed";
    } else {
        expectNewRecord();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ProgramLosingItsDisplay,
                         ::testing::Values(LossCase{"ServerTerminated", Loss::SERVER_TERMINATED},
                                           LossCase{"ServerKilled", Loss::SERVER_KILLED},
                                           LossCase{"WindowDestroyedByAnotherClient", Loss::WINDOW_DESTROYED},
                                           LossCase{"ConnectionKilledByAnotherClient", Loss::CONNECTION_KILLED},
                                           LossCase{"ServerKilledScoreFileReadOnly", Loss::SERVER_KILLED, true}),
                         [](const ::testing::TestParamInfo<LossCase>& info) { return std::string(info.param.name); });

// Where no game is there to end the process at once (before it is built, or once its record is
// saved), the exit that the display library calls runs every destructor: none may be an SDL
// handle's, whose release would wait on the dead connection for good. The hang came in about half
// the tries, so there are several.
TEST(EngineLosingItsDisplay, WithoutAGameExitsWithoutWaitingOnTheDeadConnection) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        PrivateDisplay display;
        if (!display.serverInstalled()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        ASSERT_FALSE(display.name().empty()) << "the private X server did not start";
        testsupport::ScratchDir scratch;
        const std::string name = display.name();
        const pid_t server = display.serverPid();
        const int status = testsupport::inChildWithin(LOSS_TIMEOUT_MS, [&] {
            setenv("DISPLAY", name.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("SDL_RENDER_DRIVER", "software", 1);
            // The graphics libraries keep what they allocate until the process ends.
            const testsupport::LeaksIgnored graphicsLibraries;
            if (!Engine::initialize("Korvelin", 1280, 720, false, 20, 20)) {
                return 2;
            }
            Engine::runFrame();
            kill(server, SIGKILL);
            // The next request on the dead connection ends the process through exit(1).
            for (;;) {
                Engine::runFrame();
            }
        });
        EXPECT_EQ(status, 1) << (status == testsupport::CHILD_HUNG ? "the exit hung" : "");
    }
}

struct ClosedStreamsCase {
    const char* name;
    std::vector<int> closed;
    bool inX;  // under a private X server, whose connection would take the first closed descriptor
};

void PrintTo(const ClosedStreamsCase& c, std::ostream* os) { *os << c.name; }

class ProgramClosedStreams : public ProgramTest, public ::testing::WithParamInterface<ClosedStreamsCase> {};

// Started with standard streams closed, the program finds /dev/null on each, so that neither its
// files nor its display connection take their place and receive its lines.
TEST_P(ProgramClosedStreams, EachOpensOnDevNullAndTheGameEndsInOrder) {
    const ClosedStreamsCase& c = GetParam();
    PrivateDisplay display;
    if (c.inX && !display.serverInstalled()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    ASSERT_TRUE(!c.inX || !display.name().empty()) << "Xvfb did not start";
    ProgramRun run({}, c.inX ? display.environment() : headless(), RunOptions{c.closed, {}});
    const pid_t pid = run.processId();
    // Its output closed, the program tells nothing: the engine stands once it catches SIGTERM, and
    // under X the connection is open once it holds a socket.
    const auto ready = [&] { return catchesSignal(pid, SIGTERM) && (!c.inX || holdsSocket(pid)); };
    ASSERT_TRUE(waitUntil([&] { return !run.running() || ready(); }, START_TIMEOUT_MS));
    ASSERT_TRUE(run.running()) << "the game ended by itself: " << run.howItEnded();
    for (int fd : c.closed) {
        EXPECT_EQ(descriptorTarget(pid, fd), "/dev/null") << "descriptor " << fd;
    }
    run.send(SIGTERM);
    ASSERT_TRUE(run.waitForEnd(END_TIMEOUT_MS)) << "the game did not end";
    EXPECT_EQ(run.howItEnded(), "exit 0");
    expectNewRecord();
}

const std::vector<int> ALL_THREE = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};

INSTANTIATE_TEST_SUITE_P(Table, ProgramClosedStreams,
                         ::testing::Values(ClosedStreamsCase{"OutputClosed", {STDOUT_FILENO}, false},
                                           ClosedStreamsCase{"AllThreeClosed", ALL_THREE, false},
                                           ClosedStreamsCase{"OutputClosedInX", {STDOUT_FILENO}, true},
                                           ClosedStreamsCase{"AllThreeClosedInX", ALL_THREE, true}),
                         [](const ::testing::TestParamInfo<ClosedStreamsCase>& info) {
                             return std::string(info.param.name);
                         });

// A soft CPU-time limit sends SIGXCPU, which ends the game as SIGTERM does; the dummy driver's loop
// runs without vertical sync, so it spends its second fast.
TEST_F(ProgramTest, SoftCpuTimeLimitEndsTheGameInOrder) {
    ProgramRun run({}, headless(), RunOptions{{}, {{RLIMIT_CPU, 1, 120}}});
    expectStarted(run);
    expectEndedInOrder(run);
    expectNewRecord();
}

// As `korvelin | head -n 1`: once the reader is gone, each line the game writes fails, and the
// game goes on.
TEST_F(ProgramTest, OutputPipeClosedAfterTheFirstLineTheGameGoesOn) {
    ProgramRun run({}, headless());
    expectStarted(run);
    run.closeOutput();
    // The loop writes its first frame-rate line 3 s after it starts.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    ASSERT_TRUE(run.running()) << "the game ended when its reader went: " << run.howItEnded();
    run.send(SIGTERM);
    ASSERT_TRUE(run.waitForEnd(END_TIMEOUT_MS)) << "the game did not end";
    EXPECT_EQ(run.howItEnded(), "exit 0");
    expectNewRecord();
}

// Under a file-size limit just beyond the score file's end, the new entry crosses it: the write
// fails instead of killing the game, and the writer leaves the file as it was.
TEST_F(ProgramTest, FileSizeLimitLeavesTheScoreFileAsItWas) {
    const std::string before = bytesOf("results.bin");
    ASSERT_FALSE(before.empty());
    const rlim_t limit = before.size() + 10;
    ProgramRun run({}, headless(), RunOptions{{}, {{RLIMIT_FSIZE, limit, limit}}});
    expectStarted(run);
    run.send(SIGTERM);
    expectEndedInOrder(run);
    EXPECT_TRUE(bytesOf("results.bin") == before) << "results.bin changed";
}

// Whatever address space the program gets, it ends in order: it does not start at all (one line,
// status 0, nothing written), or it plays and ends, on SIGTERM or for lack of memory, with its one
// record exactly when it says "Game has finished."; never by a signal or an escaped exception.
class ProgramUnderAnAddressSpaceLimit : public ProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(ProgramUnderAnAddressSpaceLimit, EndsInOrderWithItsRecordOrWithoutStarting) {
    if (testsupport::addressSpaceReservedUpFront()) {
        GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space for its shadow memory";
    }
    const rlim_t limit = static_cast<rlim_t>(GetParam()) << 20;
    ProgramRun run({}, headless(), RunOptions{{}, {{RLIMIT_AS, limit, limit}}});
    if (run.waitForLine("Game has started.", START_TIMEOUT_MS)) {
        run.send(SIGTERM);
    }
    ASSERT_TRUE(run.waitForEnd(END_TIMEOUT_MS)) << "the game did not end:\n" << run.output();
    const std::string ended = run.howItEnded();
    const std::string& out = run.output();
    EXPECT_TRUE(ended == "exit 0" || ended == "exit 1") << ended << "\n" << out;
    const bool started = out.find(GAME_STARTED) != std::string::npos;
    const bool finished = out.find(GAME_FINISHED) != std::string::npos;
    if (!started) {
        EXPECT_EQ(ended, "exit 0") << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << "more than one line without a game:\n" << out;
    }
    const std::string entries = readScore("results.bin");
    EXPECT_EQ(entries.rfind(SEED_ENTRY, 0), 0u) << entries;
    EXPECT_EQ(std::count(entries.begin(), entries.end(), '\n'), finished ? 2 : 1) << entries << "\n" << out;
}

// From below what the engine's start needs to what a whole game needs; under 36 MiB the loader
// cannot map the libraries.
INSTANTIATE_TEST_SUITE_P(MiB, ProgramUnderAnAddressSpaceLimit, ::testing::Values(36, 38, 40, 42, 44, 46, 48, 52, 64),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

}  // namespace

// ---------------------------------------------------------------------------------------------
// Asked to end while its output is blocked, or its display stalls, the game ends within a few
// seconds with its record: in order where only its output is blocked, since no line holds a frame;
// by its watchdog, with status 1, where a frame or the tear-down is blocked.

namespace {

// The bound the watchdog gives a game, with room for a busy machine.
const int BOUNDED_END_MS = 15000;

enum class Asked { TERMINATE, ESCAPE };

struct FullOutputCase {
    const char* name;
    Asked asked;
};

void PrintTo(const FullOutputCase& c, std::ostream* os) { *os << c.name; }

class ProgramWithItsOutputFull : public ProgramTest, public ::testing::WithParamInterface<FullOutputCase> {};

}  // namespace

TEST_P(ProgramWithItsOutputFull, EndsInOrderWithItsRecordWhenAsked) {
    const bool inX = GetParam().asked == Asked::ESCAPE;
    PrivateDisplay display;
    const std::string tool = onPath("xdotool");
    if (inX && (!display.serverInstalled() || tool.empty())) {
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    }
    ASSERT_TRUE(!inX || !display.name().empty()) << "Xvfb did not start";
    RunOptions options;
    options.outputFull = true;
    ProgramRun run({}, inX ? display.environment() : headless(), options);
    const pid_t pid = run.processId();
    // Its first line already blocked the old game: the engine stands once it catches SIGTERM.
    ASSERT_TRUE(waitUntil([&] { return !run.running() || catchesSignal(pid, SIGTERM); }, START_TIMEOUT_MS));
    ASSERT_TRUE(run.running()) << "the game ended by itself: " << run.howItEnded();
    if (inX) {
        const pid_t key = spawn({tool, "search", "--sync", "--name", "^Korvelin$", "key", "--window", "%1", "Escape"},
                                environmentWith({}, {"DISPLAY=" + display.name()}));
        EXPECT_EQ(reapWithin(key, LOSS_TIMEOUT_MS), 0) << "xdotool key failed";
    } else {
        run.send(SIGTERM);
    }
    // Its output is not read, so the end is waited for without reading it.
    ASSERT_TRUE(waitUntil([&] { return !run.running(); }, BOUNDED_END_MS)) << "the game did not end";
    EXPECT_EQ(run.howItEnded(), "exit 0");
    expectNewRecord();
}

INSTANTIATE_TEST_SUITE_P(Table, ProgramWithItsOutputFull,
                         ::testing::Values(FullOutputCase{"Terminate", Asked::TERMINATE},
                                           FullOutputCase{"EscapeInX", Asked::ESCAPE}),
                         [](const ::testing::TestParamInfo<FullOutputCase>& info) {
                             return std::string(info.param.name);
                         });

// A display server that stops answering (a stalled remote display) blocks the frame inside the
// display library; a termination signal then ends the game through its watchdog, with its record.
TEST_F(ProgramTest, StalledDisplayEndsByItsWatchdogWithItsRecordOnATerminationSignal) {
    PrivateDisplay display;
    if (!display.serverInstalled()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    ProgramRun run({}, display.environment());
    expectStarted(run);
    ASSERT_TRUE(run.waitForText("\nset input ", START_TIMEOUT_MS)) << run.output();
    ASSERT_EQ(kill(display.serverPid(), SIGSTOP), 0);
    // The next frames fill the connection and block on it.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    run.send(SIGTERM);
    const bool ended = run.waitForEnd(BOUNDED_END_MS);
    kill(display.serverPid(), SIGCONT);
    ASSERT_TRUE(ended) << "the game hung on its stalled display:\n" << run.output();
    EXPECT_EQ(run.howItEnded(), "exit 1") << run.output();
    const int overdue =
        testsupport::countLines(run.output(), "The game did not end in time: its record is written and the program ends at once") +
        testsupport::countLines(run.output(), "The program did not end in time and ends at once");
    EXPECT_EQ(overdue, 1) << run.output();
    expectNewRecord();
}
