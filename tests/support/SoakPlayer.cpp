/*
 * Plays the game with weighted random input, one frame at a time, and has the checker judge the
 * state after each frame. Run loops over Step, which sends at most one action, advances the
 * engine, gathers broken rules and logged errors, then decides whether this run ends and a new one
 * starts. The draws made here share one generator seeded from the options, so adding, dropping or
 * reordering a draw changes what a given seed plays. The checker and the result live across runs,
 * while StartRun replaces the engine and its recorder and must come before the first Step.
 */
#include "support/SoakPlayer.h"

#include <array>
#include <ostream>
#include <system_error>

#include "board/Grid.h"
#include "board/Tile.h"
#include "core/GameState.h"
#include "core/SharedGameData.h"
#include "flow/Game.h"
#include "flow/Level.h"
#include "platform/render/Camera.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "support/BoardEventRecorder.h"
#include "support/GameRun.h"
#include "ui/UI.h"
#include "ui/UIButton.h"

namespace pz::test {

namespace {

// Most runs at the common rates, some at a high one; some jittered up to
// the longest frame the windowed game allows after a stall.
constexpr std::array<double, 5> kFrameTimes = {1.0 / 30.0, 1.0 / 30.0, 1.0 / 60.0, 1.0 / 60.0,
                                               1.0 / 120.0};
constexpr double kLongestFrame = 0.1;  // what the windowed game allows after a stall
// The chance to act in a frame: a run's own while the game animates, a
// keen one while the board waits for the next building.
constexpr std::array<double, 3> kActivities = {0.03, 0.1, 0.3};
// Drawn once per frame, so the player waits four frames on average, about 0.07 s at 60 frames a
// second.
constexpr double kReadyActivity = 0.25;
// Half the visits to the main menu wait until it has settled.
constexpr double kMenuLingerChance = 0.5;
// Longer than the checker's kMenuSettleSeconds of 3.0, so a lingering visit lasts until the menu's
// objects can be counted.
constexpr double kMenuLingerSeconds = 3.5;
constexpr std::array<glm::ivec2, 4> kViewports = {glm::ivec2{1280, 720}, glm::ivec2{1920, 1080},
                                                  glm::ivec2{1024, 768}, glm::ivec2{800, 600}};
// Once in 20,000 frames on average, which is about 333 s of game time at 60 frames a second.
constexpr double kRestartPerFrame = 1.0 / 20000.0;
constexpr double kRestartAfterTurn = 0.015;  // right inside the turn's save, often
// The delay is drawn from 0 to 40 frames, both included; 40 frames are two thirds of a second at
// 60 a second.
constexpr int kRestartLatestFrame = 40;
// Bounds only the messages kept in the result; the failure count and the log go on past it.
constexpr std::size_t kMessagesKept = 20;

// How much the player likes to press a button; the joker offers it can
// afford most, a new game over a saved one least.
double ButtonWeight(const std::string& name, bool disabled, const SharedGameData& data) {
    static const std::string kJokerBuilding = "JokerBuildingButton_";
    // With a start position of 0, rfind can match only at the beginning, so this is a prefix test.
    // Disabled offers keep a small weight so that clicks on them are tried too.
    if (name.rfind(kJokerBuilding, 0) == 0) {
        return disabled ? 0.3 : 4.0;
    }
    struct Entry {
        const char* name;
        double weight;
    };
    static constexpr Entry kWeights[] = {
        {"ContinueButton", 10.0},        {"SoundButton", 0.5},        {"QuitButton", 0.2},
        {"TutorialButton", 0.05},        {"PauseButton", 0.05},       {"JokerCancelButton", 2.0},
        {"GameOverContinueButton", 5.0}, {"TutorialNextButton", 3.0}, {"TutorialBackButton", 1.0},
        {"TutorialCloseButton", 2.0},    {"HintYesButton", 2.0},      {"HintNoButton", 3.0},
    };
    // With a saved game, Continue at 10.0 is fifty times as likely as a new game at 0.2, so
    // restores get exercised.
    if (name == "NewGameButton") {
        return GameState::IsGameSaved() ? 0.2 : 10.0;
    }
    if (name == "JokerMenuButton") {
        return data.currentJokerCards > 0 ? 0.4 : 0.02;
    }
    for (const Entry& entry : kWeights) {
        if (name == entry.name) {
            return entry.weight;
        }
    }
    // A button without an entry is still pressed, so a new one joins the play before anybody gives
    // it a weight.
    return 1.0;
}

// Walks depth first and leaves out the whole subtree of an inactive object. Both components are
// required because CollectButtons uses them without a null check.
void CollectShownButtons(const SceneObject& object, std::vector<const SceneObject*>& out) {
    if (!object.ActiveInHierarchy()) {
        return;
    }
    if (object.GetComponent<UIButton>() != nullptr &&
        object.GetComponent<RectTransform>() != nullptr) {
        out.push_back(&object);
    }
    for (const auto& child : object.Children()) {
        CollectShownButtons(*child, out);
    }
}

// Looked up afresh on each call, since a restart replaces the engine and its scene. Any missing
// link gives null, which callers take as no board.
Grid* FindGrid(Engine& engine) {
    SceneObject* object = engine.GetScene().Find("Game");
    Game* game = object != nullptr ? object->GetComponent<Game>() : nullptr;
    Level* level = game != nullptr ? game->level.Get() : nullptr;
    return level != nullptr ? level->grid.Get() : nullptr;
}

}  // namespace

// The seed is read from the member, not from the moved parameter; this relies on options_ being
// declared before random_.
SoakPlayer::SoakPlayer(SoakOptions options)
    : options_(std::move(options)), random_(options_.seed) {}

// Defined here because the header only forward-declares GameRun, and unique_ptr needs the complete
// type to delete it.
SoakPlayer::~SoakPlayer() = default;

SoakResult SoakPlayer::Run() {
    RemoveStore(options_.storeFile);
    StartRun();
    // A failed game counts towards the total, so a game that keeps breaking rules still ends the
    // loop: for 3 games, 2 game overs and 1 failure are enough.
    while (checker_.GetStats().games + result_.failures < options_.games) {
        Step();
    }
    EndRun();
    result_.stats = checker_.GetStats();
    result_.games = result_.stats.games;
    return result_;
}

// Resets everything that belongs to one run and leaves the store, the checker and the result
// alone. The draws for viewport, seed, frame time, jitter and activity happen in a fixed order
// that the seed depends on.
void SoakPlayer::StartRun() {
    const glm::ivec2 size = kViewports[random_() % kViewports.size()];
    viewport_ = glm::vec2(size);
    GameRun::Options options;
    options.storeFile = options_.storeFile;
    options.seed = random_();
    options.viewportWidth = size.x;
    options.viewportHeight = size.y;
    run_ = std::make_unique<GameRun>(options);
    recorder_ = &BoardEventRecorder::AddTo(run_->GetEngine());
    checker_.StartRun(*recorder_);
    frameTime_ = options_.frameTimes.empty()
                     ? kFrameTimes[random_() % kFrameTimes.size()]
                     : options_.frameTimes[random_() % options_.frameTimes.size()];
    jitter_ = Chance(0.15);
    activity_ = kActivities[random_() % kActivities.size()];
    // A press still held belonged to the previous engine, so its release must not reach this one.
    // In restartIn_, -1 means that no restart is scheduled.
    release_.reset();
    restartIn_ = -1;
    lastAction_.reset();
    lingerUntil_ = 0.0;
    runFrames_ = 0;
    ++result_.runs;
    // Errors logged while starting count as a failure as well. The run number and frame counter
    // are set by now, so the message names this run and frame 0.
    RecordFailures(run_->TakeErrors());
}

void SoakPlayer::EndRun() {
    // The recorder was added to this run's engine, so its pointer is dropped along with the run.
    // The store file stays, which lets the next run find the saved game.
    recorder_ = nullptr;
    run_.reset();
}

void SoakPlayer::RemoveStore(const std::filesystem::path& storeFile) {
    // With an error_code, remove reports a failure instead of throwing, and a file that does not
    // exist is no error.
    std::error_code error;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::filesystem::path file = storeFile;
        file += suffix;
        std::filesystem::remove(file, error);
    }
}

void SoakPlayer::Step() {
    Engine& engine = run_->GetEngine();
    // A click takes two frames: the press goes in one, the release in the next. No new action
    // starts in the release frame.
    if (release_) {
        engine.GetInput().MovePointer(*release_);
        engine.GetInput().ReleasePointer();
        release_.reset();
    } else if (WantsToAct(engine)) {
        Act(engine);
    }
    const double frameTime = jitter_ ? Uniform(1.0 / 144.0, kLongestFrame) : frameTime_;
    engine.RunFrame(frameTime);
    ++result_.frames;
    ++runFrames_;
    std::vector<std::string> problems = checker_.AfterFrame(engine, run_->Store(), frameTime);
    for (std::string& error : run_->TakeErrors()) {
        problems.push_back("the game logged an error: " + error);
    }
    // However many rules broke in this frame, they make one failure. The run ends before its store
    // is removed, and the checker forgets the old save before a new run starts on the empty store.
    // The early return keeps the restart logic below from acting on the new run.
    if (!problems.empty()) {
        RecordFailures(problems);
        EndRun();
        RemoveStore(options_.storeFile);
        checker_.ForgetStore();
        StartRun();
        return;
    }
    // A countdown already running is not replaced by a later turn.
    if (checker_.TurnStarted() && restartIn_ < 0 && Chance(kRestartAfterTurn)) {
        restartIn_ = static_cast<int>(random_() % (kRestartLatestFrame + 1));
    }
    // Tested before the countdown goes down, so a drawn 0 restarts in this step and a drawn 2
    // restarts two steps later. While a countdown runs, the rare random restart is not drawn.
    const bool restartDue = restartIn_ == 0 || (restartIn_ < 0 && Chance(kRestartPerFrame));
    if (restartIn_ > 0) {
        --restartIn_;
    }
    if (restartDue || engine.QuitRequested()) {
        EndRun();
        StartRun();
    }
}

void SoakPlayer::RecordFailures(const std::vector<std::string>& problems) {
    if (problems.empty()) {
        return;
    }
    // Raised before the messages are built, so the sum below gives the number of the game that
    // failed: after 4 finished games the first failure is reported as game 5.
    ++result_.failures;
    const SoakChecker::Stats& stats = checker_.GetStats();
    for (const std::string& problem : problems) {
        const std::string message = "seed " + std::to_string(options_.seed) + " game " +
                                    std::to_string(stats.games + result_.failures) + " run " +
                                    std::to_string(result_.runs) + " frame " +
                                    std::to_string(runFrames_) + ": " + problem;
        if (options_.log != nullptr) {
            *options_.log << message << '\n';
        }
        if (result_.messages.size() < kMessagesKept) {
            result_.messages.push_back(message);
        }
    }
}

bool SoakPlayer::WantsToAct(Engine& engine) {
    const auto* data = engine.GetAssets().Load<SharedGameData>(SharedGameData::kAssetPath);
    const GameAction action = data->gameAction;
    // Detects the entry into the menu, not each frame in it. The last action is empty after a
    // restart, so a run that opens in the menu also draws whether to linger.
    if (action != lastAction_ && action == GameAction::MainMenu) {
        lingerUntil_ = engine.Time() + (Chance(kMenuLingerChance) ? kMenuLingerSeconds : 0.0);
    }
    lastAction_ = action;
    if (action == GameAction::MainMenu && engine.Time() < lingerUntil_) {
        return false;
    }
    const Grid* grid = FindGrid(engine);
    const bool waitsForBuilding = action == GameAction::HighscoreGame && grid != nullptr &&
                                  grid->IsInitialized() && grid->IsNextTileReady() &&
                                  grid->IsMergeProcessComplete();
    return Chance(waitsForBuilding ? kReadyActivity : activity_);
}

// One thing a player could do now, drawn by weight: a button, a tile, a
// click into empty space, Escape or just a move of the pointer.
void SoakPlayer::Act(Engine& engine) {
    std::vector<Target> targets;
    CollectButtons(engine, targets);
    CollectTiles(engine, targets);
    targets.push_back({"space", {Uniform(0.0, viewport_.x), Uniform(0.0, viewport_.y)}, 1.0});
    const auto* data = engine.GetAssets().Load<SharedGameData>(SharedGameData::kAssetPath);
    targets.push_back({"Escape", {}, data->gameAction == GameAction::HighscoreGame ? 0.05 : 0.4});
    targets.push_back({"move", {Uniform(0.0, viewport_.x), Uniform(0.0, viewport_.y)}, 0.5});
    double total = 0.0;
    for (const Target& target : targets) {
        total += target.weight;
    }
    double pick = Uniform(0.0, total);
    // The fallback is the pointer move, the last target, in case rounding leaves the remainder at
    // zero or above after all weights are subtracted.
    const Target* chosen = &targets.back();
    // Each target covers a stretch as long as its weight. With space 1.0, Escape 0.4 and move 0.5,
    // a pick of 1.2 falls to 0.2 after space and to -0.2 after Escape, so Escape is chosen.
    for (const Target& target : targets) {
        pick -= target.weight;
        if (pick < 0.0) {
            chosen = &target;
            break;
        }
    }
    if (chosen->name == "Escape") {
        engine.GetInput().PressKey("Escape");
    } else if (chosen->name == "move") {
        engine.GetInput().MovePointer(chosen->point);
    } else {
        Click(engine, chosen->point);
    }
}

void SoakPlayer::CollectButtons(Engine& engine, std::vector<Target>& out) {
    const auto* data = engine.GetAssets().Load<SharedGameData>(SharedGameData::kAssetPath);
    std::vector<const SceneObject*> buttons;
    for (const auto& root : engine.GetScene().Roots()) {
        CollectShownButtons(*root, buttons);
    }
    for (const SceneObject* object : buttons) {
        const Rect rect = object->GetComponent<RectTransform>()->ScreenRect();
        // Keeps the point a tenth of the size away from each edge: on a button 200 wide, x falls
        // between 20 and 180 from its left side.
        const glm::vec2 inset = rect.size * 0.1f;
        const glm::vec2 point{Uniform(rect.Min().x + inset.x, rect.Max().x - inset.x),
                              Uniform(rect.Min().y + inset.y, rect.Max().y - inset.y)};
        const bool disabled = object->GetComponent<UIButton>()->IsDisabled();
        out.push_back({object->Name(), point, ButtonWeight(object->Name(), disabled, *data)});
    }
}

// Tiles by the centre of their top face, a little off now and then; free
// ones are what a player in a running game mostly aims at.
void SoakPlayer::CollectTiles(Engine& engine, std::vector<Target>& out) {
    const Grid* grid = FindGrid(engine);
    const Camera* camera = Camera::Main(engine.GetScene());
    if (grid == nullptr || camera == nullptr || grid->Tiles().empty()) {
        return;
    }
    const auto* data = engine.GetAssets().Load<SharedGameData>(SharedGameData::kAssetPath);
    const bool playing = data->gameAction == GameAction::HighscoreGame;
    std::vector<std::pair<glm::vec2, bool>> tiles;
    int free = 0;
    for (const Ref<Tile>& ref : grid->Tiles()) {
        if (const Tile* tile = ref.Get()) {
            glm::vec3 top = tile->GetTransform().WorldPosition();
            top.y = 0.0f;
            const glm::vec3 screen = camera->WorldToScreenPoint(top);
            // Braces evaluate from left to right, so x is drawn before y on every compiler;
            // parentheses would not promise that order.
            const glm::vec2 jitter{Uniform(-8.0, 8.0), Uniform(-8.0, 8.0)};
            const bool isFree = tile->GetBlockType() == -1;
            free += isFree ? 1 : 0;
            tiles.emplace_back(glm::vec2(screen.x, screen.y) + jitter, isFree);
        }
    }
    const int occupied = static_cast<int>(tiles.size()) - free;
    for (const auto& [point, isFree] : tiles) {
        double weight = 1.0 / static_cast<double>(tiles.size());
        if (playing) {
            // Each group shares a fixed sum, so the board's size does not change how often tiles
            // are chosen: 5 free tiles get 4.0 each and 20 occupied ones 0.15 each. With no free
            // tile, the division by free is never reached.
            weight = isFree ? 20.0 / free : 3.0 / std::max(occupied, 1);
        }
        out.push_back({"tile", point, weight});
    }
}

void SoakPlayer::Click(Engine& engine, const glm::vec2& point) {
    engine.GetInput().MovePointer(point);
    engine.GetInput().PressPointer();
    // Only the press is sent here; the next Step releases at this same point.
    release_ = point;
}

double SoakPlayer::Uniform(double low, double high) {
    // An empty range gives its lower end without advancing the generator.
    if (high <= low) {
        return low;
    }
    return std::uniform_real_distribution<double>(low, high)(random_);
}

bool SoakPlayer::Chance(double probability) {
    // The draw is never below 0, so a probability of 0 never succeeds, yet it still advances the
    // generator.
    return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < probability;
}

}  // namespace pz::test
