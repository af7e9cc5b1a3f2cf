#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "binfiles.h"
#include "disk.h"
#include "engine.h"
#include "engineInspector.h"
#include "file.h"
#include "fileInspector.h"
#include "fileManager.h"
#include "fileManagerInspector.h"
#include "firewallManager.h"
#include "folder.h"
#include "game.h"
#include "gameInspector.h"
#include "image.h"
#include "group.h"
#include "messageWindow.h"
#include "movingTextManager.h"
#include "rectangle.h"
#include "regularFile.h"
#include "scoreFiles.h"
#include "sdlHandles.h"
#include "taskManager.h"
#include "taskManagerInspector.h"
#include "testSupport.h"
#include "text.h"
#include "textInspector.h"
#include "virus.h"
#include "window.h"

// Costs of the game's hot paths on the headless software renderer. The benchmarks run in the
// order they are defined here; the peak memory comes first, so that it reflects a game and not
// the large trees of the later ones.
namespace {

constexpr double FRAME_SECONDS = 1.0 / 60.0;
// Frames measured per run: four seconds of game, before the first download comes due.
constexpr int FRAMES = 240;
// Large enough that no tree of these benchmarks fills it.
constexpr std::int64_t HUGE_DISK = 1000000000000000LL;
const char* const FONT_PATH = "res/font.ttf";

// For one benchmark: keeps the game's diagnostics off the table and, unless told otherwise,
// the headless engine open with a fixed seed.
class Session {
public:
    explicit Session(bool withEngine = true) {
        if (withEngine) {
            engine.emplace();
            Engine::seedRandom(1);
        }
    }

private:
    testsupport::CaptureStdout quiet;
    std::optional<testsupport::HeadlessEngine> engine;
};

void frames(int count) {
    for (int i = 0; i < count; ++i) {
        EngineInspector::setDelta(FRAME_SECONDS);
        Engine::runFrame();
    }
}

// A game on screen, past its welcome message and running.
Game* startGame() {
    auto* game = new Game();
    Engine::addObject(game);
    GameInspector g(game);
    g.welcomeMessage()->hide();
    game->run();
    return game;
}

void endGame(Game* game) {
    Engine::getRoot()->removeChild(game);
    delete game;
}

// Random downloads added until the folder holds `count` files.
void fillFolder(Folder* folder, std::size_t count) {
    while (folder->getFiles().size() < count) {
        auto* file = new File();
        if (!folder->addFile(file)) {
            delete file;
        }
    }
}

// Takes every file out of the folder and deletes it, as the player's delete does.
void emptyFolder(Folder* folder) {
    while (!folder->getFiles().empty()) {
        File* file = *folder->getFiles().begin();
        folder->removeFile(file->getName());
        delete file;
    }
}

// The busy state: "Stažené" shown with 30 files, five viruses and ten tasks, none of which
// comes due during the measured frames.
void makeBusy(Game* game) {
    GameInspector g(game);
    TaskManager* tasks = g.taskManager();
    Folder* root = g.userDisk()->getRootFolder();
    Folder* downloads = root->getFolder("Stažené");

    // Restore tasks are drawn from the files the user lost.
    Folder* documents = root->getFolder("Dokumenty");
    fillFolder(documents, 12);
    emptyFolder(documents);
    // Long steps make every attempt at a task due; the deadlines are held so that none runs out.
    EngineInspector::setDelta(60.0);
    for (int step = 0; step < 200 && TaskManagerInspector(tasks).tasks().size() < 10; ++step) {
        tasks->taskUpdate();
        for (const auto& entry : TaskManagerInspector(tasks).tasks()) {
            if (entry.second->timeLeft != Task::NO_DEADLINE) {
                entry.second->timeLeft = 45;
            }
        }
    }

    while (downloads->getFiles().size() > 30) {
        File* extra = *downloads->getFiles().rbegin();
        downloads->removeFile(extra->getName());
        delete extra;
    }
    fillFolder(downloads, 30);
    // Each new virus takes a clean file, so that no virus already there loses its last one.
    for (File* file : downloads->getFiles()) {
        if (tasks->getViruses().size() >= 5) {
            break;
        }
        if (file->getVirusState().virus == nullptr) {
            auto* virus = new Virus();
            tasks->getViruses().push_back(virus);
            file->setVirus(virus);
        }
    }
    frames(5);
}

void reportBusyState(benchmark::State& state, Game* game) {
    GameInspector g(game);
    state.counters["rows"] = static_cast<double>(FileManagerInspector(g.fileManager()).rowFiles().size());
    state.counters["viruses"] = static_cast<double>(g.taskManager()->getViruses().size());
    state.counters["tasks"] = static_cast<double>(TaskManagerInspector(g.taskManager()).tasks().size());
}

// What the idle screen draws that a frame cannot do without: its opaque backgrounds, as plain
// fills, and its texts. Taken from a running game's scene, then drawn without the scene.
class BareScreen {
public:
    void take(Object* o) {
        if (!o->isVisible()) {
            return;
        }
        const Vec2 at = o->getCombinedPosition();
        if (auto* group = dynamic_cast<Group*>(o)) {
            for (Object* child : testsupport::childrenOf(group)) {
                take(child);
            }
        } else if (auto* r = dynamic_cast<Rectangle*>(o); r != nullptr && r->getColor().getA() == SDL_ALPHA_OPAQUE) {
            const SDL_Rect rect{static_cast<int>(std::lround(at.getX())), static_cast<int>(std::lround(at.getY())),
                                r->getWidth(), r->getHeight()};
            fills.push_back({rect, r->getColor()});
        } else if (auto* t = dynamic_cast<Text*>(o)) {
            texts.push_back(std::make_unique<Text>(t->getText(), t->getSize(), t->getColor(), t->getMaxWidth()));
            texts.back()->setPosition(at);
        }
    }

    void draw() const {
        SDL_Renderer* renderer = Window::getRenderer();
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        for (const Fill& fill : fills) {
            SDL_SetRenderDrawColor(renderer, fill.color.getR(), fill.color.getG(), fill.color.getB(),
                                   fill.color.getA());
            SDL_RenderFillRect(renderer, &fill.rect);
        }
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        for (const auto& text : texts) {
            text->render();
        }
        SDL_RenderPresent(renderer);
    }

    std::size_t fillCount() const { return fills.size(); }
    std::size_t textCount() const { return texts.size(); }

private:
    struct Fill {
        SDL_Rect rect;
        Color color;
    };
    std::vector<Fill> fills;
    std::vector<std::unique_ptr<Text>> texts;
};

// The five folders of the game's user disk with `count` random files spread over them.
Disk* diskWithFiles(int count) {
    auto* disk = new Disk(HUGE_DISK, "Uživatel", false);
    Folder* root = disk->getRootFolder();
    std::vector<Folder*> folders;
    for (const char* name : {"Stažené", "Dokumenty", "Obrázky", "Videa", "Programy"}) {
        auto* folder = new Folder(name);
        root->addFolder(folder);
        folders.push_back(folder);
    }
    for (int i = 0; i < count; ++i) {
        auto* file = new File();
        if (!folders[static_cast<std::size_t>(i) % folders.size()]->addFile(file)) {
            delete file;
            --i;
        }
    }
    return disk;
}

// The row texts of a file panel showing 30 files, in a panel tall enough for all of them.
struct PanelOf30 {
    PanelOf30() : folder("Stažené"), panel(new FileManager(640, 30 * 28 + 100)) { fillFolder(&folder, 30); }
    ~PanelOf30() { delete panel; }
    std::vector<std::string> rowTexts() {
        panel->display(&folder);
        std::vector<std::string> texts;
        auto list = testsupport::childrenOf(dynamic_cast<Group*>(testsupport::childrenOf(panel).at(1)));
        for (Object* o : list) {
            auto* text = dynamic_cast<Text*>(o);
            if (text != nullptr && o != list.front()) {
                texts.push_back(text->getText());
            }
        }
        return texts;
    }
    Folder folder;
    FileManager* panel;
};

// The process's peak resident size after one busy game of ten seconds; once only, as the peak
// never goes down again.
void BM_PeakMemoryAfterBusyGame(benchmark::State& state) {
    Session session;
    for (auto _ : state) {
        Game* game = startGame();
        makeBusy(game);
        frames(600);
        endGame(game);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_PeakMemoryAfterBusyGame)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

void BM_FrameIdle(benchmark::State& state) {
    Session session;
    Game* game = startGame();
    frames(5);
    for (auto _ : state) {
        EngineInspector::setDelta(FRAME_SECONDS);
        Engine::runFrame();
    }
    endGame(game);
}
BENCHMARK(BM_FrameIdle)->Iterations(FRAMES)->Unit(benchmark::kMillisecond);

void BM_FrameBusy(benchmark::State& state) {
    Session session;
    Game* game = startGame();
    makeBusy(game);
    for (auto _ : state) {
        EngineInspector::setDelta(FRAME_SECONDS);
        Engine::runFrame();
    }
    reportBusyState(state, game);
    endGame(game);
}
BENCHMARK(BM_FrameBusy)->Iterations(FRAMES)->Unit(benchmark::kMillisecond);

// The floor under a frame of the game on the same renderer: clear, the screen's opaque
// backgrounds as plain fills, as many text textures as it shows, present; no scene, no game.
void measureBareFrame(benchmark::State& state, void (*prepare)(Game*)) {
    Session session;
    BareScreen screen;
    Game* game = startGame();
    prepare(game);
    screen.take(Engine::getRoot());
    endGame(game);
    for (auto _ : state) {
        screen.draw();
    }
    state.counters["fills"] = static_cast<double>(screen.fillCount());
    state.counters["texts"] = static_cast<double>(screen.textCount());
}

// Under BM_FrameIdle.
void BM_FrameBare(benchmark::State& state) {
    measureBareFrame(state, [](Game*) { frames(5); });
}
BENCHMARK(BM_FrameBare)->Iterations(FRAMES)->Unit(benchmark::kMillisecond);

// Under BM_FrameBusy: the busy screen's 21 file rows and the notices queued on the ticker.
void BM_FrameBareBusy(benchmark::State& state) { measureBareFrame(state, makeBusy); }
BENCHMARK(BM_FrameBareBusy)->Iterations(FRAMES)->Unit(benchmark::kMillisecond);

// A frame of a game whose ticker holds range(0) notices, as a flood of downloads leaves it, with
// range(1) pointer moves along the ticker before each frame: every move is an input pass over
// the whole scene, the notices included, since none of them takes it.
void BM_FrameFloodedTicker(benchmark::State& state) {
    Session session;
    Game* game = startGame();
    MovingTextManager* ticker = GameInspector(game).movingText();
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        ticker->addText("Byl stažen nový soubor 'dokument" + std::to_string(i) + ".txt'", 1, Color(255, 255, 255, 255));
    }
    frames(5);
    const int moves = static_cast<int>(state.range(1));
    const int tickerY = Window::getHeight() - 25;
    for (auto _ : state) {
        for (int i = 0; i < moves; ++i) {
            testsupport::pushMotion(40 + 120 * i, tickerY);
        }
        EngineInspector::setDelta(FRAME_SECONDS);
        Engine::runFrame();
    }
    state.counters["notices"] = static_cast<double>(testsupport::childrenOf(ticker).size());
    endGame(game);
}
BENCHMARK(BM_FrameFloodedTicker)
    ->ArgNames({"notices", "moves"})
    ->ArgsProduct({{1000, 8000}, {0, 10}})
    ->Iterations(FRAMES)
    ->Unit(benchmark::kMillisecond);

void BM_FilePanelRebuild30(benchmark::State& state) {
    Session session;
    PanelOf30 shown;
    for (auto _ : state) {
        shown.panel->display(&shown.folder);
    }
    state.counters["rows"] = static_cast<double>(FileManagerInspector(shown.panel).rowFiles().size());
}
BENCHMARK(BM_FilePanelRebuild30)->Unit(benchmark::kMicrosecond);

void BM_Render30TextsFontKeptOpen(benchmark::State& state) {
    Session session;
    PanelOf30 shown;
    const std::vector<std::string> rows = shown.rowTexts();
    for (auto _ : state) {
        for (const std::string& row : rows) {
            Text text(row, 1.0, Color(255, 255, 255, 255), 0);
            benchmark::DoNotOptimize(text.getWidth());
        }
    }
    state.counters["texts"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_Render30TextsFontKeptOpen)->Unit(benchmark::kMicrosecond);

// The same rendering as Text does, but with the font opened and closed around every text.
void BM_Render30TextsFontOpenedEach(benchmark::State& state) {
    Session session;
    PanelOf30 shown;
    const std::vector<std::string> rows = shown.rowTexts();
    const int points = TextInspector::pointSize(1.0);
    const SDL_Color white{255, 255, 255, 255};
    for (auto _ : state) {
        for (const std::string& row : rows) {
            FontPtr font(TTF_OpenFont(FONT_PATH, points));
            SurfacePtr surface(TTF_RenderUTF8_Blended(font.get(), row.c_str(), white));
            TexturePtr texture(SDL_CreateTextureFromSurface(Window::getRenderer(), surface.get()));
            benchmark::DoNotOptimize(texture.get());
        }
    }
    state.counters["texts"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_Render30TextsFontOpenedEach)->Unit(benchmark::kMicrosecond);

// A download named from word lists of one line each, as long as the argument (0: the game's own
// lists), which the game reads through its gate at the download, as at the first one, and at
// every one while a list holds no word: the name holds a word of each list, and its row in the
// file panel and its notice on the ticker each render the whole of it. WORD_LIMIT is the longest
// word the game keeps; a line of 60 KiB lies within the files' bound but is no word, so the name
// is the stand-in.
void BM_DownloadNamedFromOneLineLists(benchmark::State& state) {
    Session session;
    testsupport::ScratchDir scratch;
    const auto length = static_cast<std::size_t>(state.range(0));
    if (length > 0) {
        scratch.leaveOutOfRes("res/files/jmena");
        std::filesystem::remove("res/files/pridavna");
        for (const char* list : {"res/files/jmena", "res/files/pridavna"}) {
            std::ofstream(list, std::ios::binary) << std::string(length, 'm') << '\n';
        }
    }
    Folder downloads("Stažené");
    FileManager panel(640, 400);
    MovingTextManager ticker;
    const auto notice = [](const std::string& name) { return "Byl stažen nový soubor '" + name + "'"; };
    std::string name;
    for (auto _ : state) {
        state.PauseTiming();
        FileInspector::forgetWordLists();
        state.ResumeTiming();
        auto* file = new File();
        downloads.addFile(file);
        name = file->getName();
        panel.display(&downloads);
        ticker.addText(notice(name), 1, Color(255, 255, 255, 255));
        state.PauseTiming();
        ticker.clear();
        downloads.removeFile(name);
        delete file;
        state.ResumeTiming();
    }
    // What the two textures of the last download hold while it is listed and its notice is on
    // the ticker.
    std::size_t pixels = 0;
    for (const std::string& shown : {name, notice(name)}) {
        const Text text(shown, 1.0, Color(255, 255, 255, 255), 0);
        pixels += static_cast<std::size_t>(text.getWidth()) * static_cast<std::size_t>(text.getHeight());
    }
    state.counters["name_bytes"] = static_cast<double>(name.size());
    state.counters["textures_MiB"] = static_cast<double>(pixels * 4) / (1 << 20);
    FileInspector::forgetWordLists();
}
BENCHMARK(BM_DownloadNamedFromOneLineLists)
    ->Arg(0)
    ->Arg(static_cast<std::int64_t>(WORD_LIMIT))
    ->Arg(60 * 1024)
    ->Unit(benchmark::kMillisecond);

void BM_DiskChangeRecount(benchmark::State& state) {
    Session session;
    Disk* disk = diskWithFiles(static_cast<int>(state.range(0)));
    Folder* root = disk->getRootFolder();
    FirewallManager firewall;
    auto* tasks = new TaskManager(root->getFolder("Stažené"), root->getFolder("Obrázky"),
                                  root->getFolder("Dokumenty"), root->getFolder("Programy"),
                                  root->getFolder("Videa"), &firewall);
    Folder* documents = root->getFolder("Dokumenty");
    File* changed = *documents->getFiles().begin();
    for (auto _ : state) {
        tasks->diskChange(DiskChange(DiskChange::FILE_MODIFIED, documents, changed));
    }
    delete disk;
    delete tasks;
}
BENCHMARK(BM_DiskChangeRecount)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_FolderGetSize(benchmark::State& state) {
    Session session(false);
    Disk* disk = diskWithFiles(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(disk->getRootFolder()->getSize());
    }
    delete disk;
}
BENCHMARK(BM_FolderGetSize)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Each backup goes to a fresh backup disk, so that every one copies the same files into an empty
// disk; on one disk they would pile up (those made within one second numbered _2, _3, ...).
void BM_Backup10000(benchmark::State& state) {
    Session session(false);
    Disk* disk = diskWithFiles(10000);
    for (auto _ : state) {
        state.PauseTiming();
        auto* target = new Disk(HUGE_DISK, "Zálohy", true);
        state.ResumeTiming();
        if (!disk->backup(target)) {
            state.SkipWithError("the backup was refused");
        }
        state.PauseTiming();
        delete target;
        state.ResumeTiming();
    }
    delete disk;
}
BENCHMARK(BM_Backup10000)->Unit(benchmark::kMillisecond);

// Engine start, the whole game built and its first frame presented.
void BM_StartToFirstFrame(benchmark::State& state) {
    Session session(false);
    for (auto _ : state) {
        std::optional<testsupport::HeadlessEngine> engine(std::in_place);
        auto* game = new Game();
        Engine::addObject(game);
        Engine::runFrame();
        state.PauseTiming();
        endGame(game);
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToFirstFrame)->Iterations(10)->Unit(benchmark::kMillisecond);

// A picture file, made at the benchmark's start, of the kind that the argument names.
enum PictureKind { GAMES_OWN, HEADER_PAST_THE_BOUND, CUT_SHORT_AT_THE_BOUND, CUT_SHORT_PAST_THE_BOUND_DECODED };

// A PNG of width x height pixels of noise, which hardly compresses, cut to the given share of its
// bytes and, when tallAs is not 0, with an IHDR that names tallAs rows, as though the file were
// cut short after its first height rows. Its path, or "" when it cannot be made.
std::string cutShortPng(const char* path, int width, int height, double share, std::uint32_t tallAs) {
    SurfacePtr picture(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
    if (!picture) {
        return "";
    }
    auto* pixels = static_cast<Uint8*>(picture->pixels);
    Uint32 noise = 1;
    for (int i = 0; i < picture->pitch * height; ++i) {
        noise = noise * 1103515245u + 12345u;
        pixels[i] = static_cast<Uint8>(noise >> 16);
    }
    std::optional<std::string> saved;
    if (IMG_SavePNG(picture.get(), path) != 0 || !(saved = readRegularFile(path, 1u << 30))) {
        return "";
    }
    std::string& bytes = *saved;
    if (tallAs != 0) {
        // IHDR's height lies at bytes 20 to 23, most significant first; its CRC, over the type
        // and the data, at bytes 29 to 32.
        for (int i = 0; i < 4; ++i) {
            bytes[20 + i] = static_cast<char>(tallAs >> (24 - 8 * i) & 0xFF);
        }
        const Uint32 crc = SDL_crc32(0, bytes.data() + 12, 17);
        for (int i = 0; i < 4; ++i) {
            bytes[29 + i] = static_cast<char>(crc >> (24 - 8 * i) & 0xFF);
        }
    }
    bytes.resize(static_cast<std::size_t>(static_cast<double>(bytes.size()) * share));
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// One load of a picture that is not in the cache, as a failed one never is: the game prints its
// line and tries again at the next Image of its path, one for each row of the file panel that
// shows a file of its kind, say. GAMES_OWN: the game's folder.png, taken out of the cache again
// after each load; HEADER_PAST_THE_BOUND: a PNG whose header names 16000 x 16000 pixels and whose
// data ends after 64 of its rows, refused for its header; CUT_SHORT_AT_THE_BOUND: a PNG of 1280 x
// 720 pixels (as many as the bound lets) cut after half its bytes, decoded as far as it goes and
// then refused; CUT_SHORT_PAST_THE_BOUND_DECODED: the 16000 x 16000 file handed to the decoder
// itself, as the game handed every picture before it read the header first.
void BM_PictureLoad(benchmark::State& state) {
    Session session;
    const auto kind = static_cast<PictureKind>(state.range(0));
    std::string path = "res/folder.png";
    if (kind == HEADER_PAST_THE_BOUND || kind == CUT_SHORT_PAST_THE_BOUND_DECODED) {
        path = cutShortPng("tall.png", 16000, 64, 1.0, 16000);
    } else if (kind == CUT_SHORT_AT_THE_BOUND) {
        path = cutShortPng("window.png", 1280, 720, 0.5, 0);
    }
    const std::optional<std::string> bytes = readRegularFile(path.c_str(), 1u << 30);
    if (!bytes) {
        state.SkipWithError("the picture could not be made");
        return;
    }
    for (auto _ : state) {
        if (kind == CUT_SHORT_PAST_THE_BOUND_DECODED) {
            RWopsPtr stream(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())));
            SurfacePtr decoded(IMG_LoadPNG_RW(stream.get()));
            benchmark::DoNotOptimize(decoded);
            continue;
        }
        const Image shown(path, 0, 0);
        benchmark::DoNotOptimize(shown.getWidth());
        Image::freeCache();
    }
}
BENCHMARK(BM_PictureLoad)
    ->Arg(GAMES_OWN)
    ->Arg(HEADER_PAST_THE_BOUND)
    ->Arg(CUT_SHORT_AT_THE_BOUND)
    ->Arg(CUT_SHORT_PAST_THE_BOUND_DECODED)
    ->Unit(benchmark::kMicrosecond);

// A score file of `entries` copies of one stored entry under their count.
void makeScoreFile(const std::string& path, const scorefiles::Bytes& entry, std::uint64_t entries) {
    scorefiles::Bytes chunk;
    for (int i = 0; i < 4096; ++i) {
        chunk.insert(chunk.end(), entry.begin(), entry.end());
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const scorefiles::Bytes count = scorefiles::fieldBytes(entries);
    out.write(reinterpret_cast<const char*>(count.data()), static_cast<std::streamsize>(count.size()));
    for (std::uint64_t written = 0; written < entries; written += 4096) {
        const std::uint64_t n = std::min<std::uint64_t>(4096, entries - written);
        out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(n * entry.size()));
    }
}

// One record appended to a score file of 256 MiB of records (9.3 million), which the writer walks
// by their lengths to find where the counted ones end. The file is made once, before the first
// measurement, and stays in the page cache; after each append it is cut back and its count put
// back, outside the timing, so that every append finds the same file.
void BM_Append256MiB(benchmark::State& state) {
    const std::string path = "large-results.bin";
    const std::string record = "0,0,0,0,0,0,0,0,0,0\n";
    const scorefiles::Bytes entry = scorefiles::entryOf(record);
    const std::uint64_t entries = ((256u << 20) - 8) / entry.size();
    const scorefiles::Bytes count = scorefiles::fieldBytes(entries);
    static bool made = false;
    if (!made) {
        makeScoreFile(path, entry, entries);
        made = true;
    }
    for (auto _ : state) {
        if (!writeScore(record, path)) {
            state.SkipWithError("the append was refused");
            break;
        }
        state.PauseTiming();
        std::filesystem::resize_file(path, 8 + entries * entry.size());
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        file.write(reinterpret_cast<const char*>(count.data()), static_cast<std::streamsize>(count.size()));
        file.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Append256MiB)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The game writes results.bin into its working directory: a scratch one, with res/ linked in.
    testsupport::ScratchDir dir;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
