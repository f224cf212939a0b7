/*
 * Watches a running game frame by frame and reports where the board, counters, screens and store
 * contradict each other. StartRun comes first, since it supplies the recorder that the checks
 * read; AfterFrame then runs the checks in a fixed order and returns the problems found. Many
 * checks compare this frame with values remembered from the one before, and they share an open
 * turn that a placement starts and a save ends. The last save and the current game's counts
 * outlive StartRun, so a restart can be checked against them; ForgetStore drops them.
 */
#include "support/SoakChecker.h"

#include <algorithm>
#include <string_view>

#include "board/Grid.h"
#include "content/ScreenTemplates.h"
#include "core/GameAction.h"
#include "core/GameState.h"
#include "core/SharedGameData.h"
#include "effects/Environment.h"
#include "flow/Game.h"
#include "flow/Level.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/store/KeyValueStore.h"
#include "support/BoardEventRecorder.h"
#include "ui/UI.h"

namespace pz::test {

namespace {

constexpr int kTopBuilding = Grid::MAX_MERGE_TYPE;

Game* FindGame(Engine& engine) {
    SceneObject* object = engine.GetScene().Find("Game");
    return object != nullptr ? object->GetComponent<Game>() : nullptr;
}

// The order is the interface's own, and CheckScreens compares it too. No game, no interface or an
// empty handle simply adds no name.
std::vector<std::string> ShownScreens(const Game* game) {
    std::vector<std::string> names;
    const UI* ui = game != nullptr ? game->ui.Get() : nullptr;
    if (ui == nullptr) {
        return names;
    }
    for (const UI::ListedScreen& listed : ui->ActiveUIEntities()) {
        if (const UIEntity* screen = listed.screen.Get()) {
            names.push_back(screen->GetSceneObject().Name());
        }
    }
    return names;
}

std::string Join(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ",") + name;
    }
    return "[" + text + "]";
}

// The screens a settled state shows; empty for Busy, which shows anything.
std::vector<std::vector<std::string>> ScreensOf(GameAction action) {
    // Each inner list is one complete allowed set in its exact order, so Help passes over the main
    // menu or over the game, but not alone. There is no default label, so a compiler can warn when
    // a new state is missing here.
    switch (action) {
        case GameAction::MainMenu:
            return {{"UIMainMenu"}, {"UIMainMenu", "UINewGameQuestion"}};
        case GameAction::HighscoreGame:
            return {{"UIHighscoreGame"}};
        case GameAction::GameOver:
            return {{"UIGameOver"}};
        case GameAction::JokerMenu:
            return {{"UIJokerMenu"}};
        case GameAction::Tutorial:
            return {{"UITutorial"}, {"UITutorialHint"}};
        case GameAction::Help:
            return {{"UIMainMenu", "UIHelp"}, {"UIHighscoreGame", "UIHelp"}};
        case GameAction::About:
            return {{"UIMainMenu", "UIAbout"}};
        case GameAction::Options:
            return {{"UIOptions"}};
        case GameAction::Scores:
            return {{"UIScores"}};
        case GameAction::Busy:
            break;
    }
    return {};
}

// ObserveQueue demands a complete queue only in this state and accepts a short one while any of
// these steps is under way.
bool IsIdle(const Grid& grid) {
    return grid.IsInitialized() && grid.IsNextTileReady() && grid.IsMergeProcessComplete() &&
           !grid.IsJokerReplacementRunning();
}

}  // namespace

// Clears what belongs to one run of the program but keeps the last save, the game's frame and turn
// counts, the menu's baseline and the totals. The recorder is held by pointer, so it must live as
// long as frames are checked.
void SoakChecker::StartRun(BoardEventRecorder& recorder) {
    recorder_ = &recorder;
    environment_ = nullptr;
    grid_ = nullptr;
    lastLive_ = SavedGame{};
    lastInitialized_ = false;
    lastNextReady_ = false;
    lastJokerRunning_ = false;
    lastCards_ = 0;
    jokerOrdered_.reset();
    if (turn_) {
        // The run ended inside a turn, as a kill would: the store keeps the
        // turn before, which the restore check compares.
        ++stats_.interruptedTurns;
    }
    turn_.reset();
    turnStarted_ = false;
    populationBase_ = 0;
    popupSum_ = 0;
    restoreExpected_.reset();
    // Stands for no count seen yet, so the first frame looks at the store even before the new run
    // has committed anything.
    lastCommits_ = -1;
    menuSeconds_ = 0.0;
    menuCompared_ = false;
    lastAction_ = -1;
    lastScene_.clear();
    history_.clear();
}

// Goes with an emptied store: with lastSave_ kept, the blank contents would look like a changed
// board in ObserveSaves. Clearing gameActive_ also keeps the next new game from counting the old
// one as abandoned.
void SoakChecker::ForgetStore() {
    lastSave_.reset();
    gameActive_ = false;
    gameFrames_ = 0;
    gameTurns_ = 0;
}

std::vector<std::string> SoakChecker::AfterFrame(Engine& engine, KeyValueStore& store,
                                                 double deltaTime) {
    problems_.clear();
    turnStarted_ = false;
    const auto* data = engine.GetAssets().Load<SharedGameData>(SharedGameData::kAssetPath);
    if (data == nullptr) {
        Fail("the shared game data is gone");
        return problems_;
    }
    const int action = static_cast<int>(data->gameAction);
    // A value without a name ends the frame here, before the checks that choose by state; the
    // values remembered from earlier frames stay as they were.
    if (std::string_view(GameActionName(data->gameAction)) == "Unknown") {
        Fail("gameAction holds " + std::to_string(action) + ", none of the game's states");
        return problems_;
    }
    Game* game = FindGame(engine);
    Level* level = game != nullptr ? game->level.Get() : nullptr;
    const std::vector<std::string> shown = ShownScreens(game);
    RecordHistory(engine.Time(), *data, shown);
    CheckCounters(*data);
    CheckScreens(*data, shown);
    // The level goes before the grid because a load sets the population base and the expected
    // restore that the grid checks use. Saves follow the grid, so a turn opened in this frame can
    // be closed in it too, and the flag, game-over and frame-count checks need the result of the
    // saves.
    ObserveLevel(level, *data);
    Grid* grid = level != nullptr ? level->grid.Get() : nullptr;
    ObserveGrid(grid, *data, deltaTime);
    ObserveSaves(store, grid, *data);
    CheckTurnFlag(grid);
    ObserveGameOver(grid, *data);
    ObserveMenu(engine, *data, shown, deltaTime);
    CountGameFrame();
    if (data->gameAction == GameAction::Tutorial && lastAction_ != action) {
        ++stats_.tutorials;
    }
    // Updated after ObserveGameOver and the tutorial count, which both compare it to notice the
    // entry into a state.
    lastAction_ = action;
    // Only the last problem carries the history, whose final entry is the present scene because
    // RecordHistory has already run.
    if (!problems_.empty()) {
        problems_.back() += "; before: " + History();
    }
    return problems_;
}

// The board's own flag agrees with what was seen: a turn from its
// placement to its save, one at a time.
void SoakChecker::CheckTurnFlag(const Grid* grid) {
    if (grid != nullptr && grid->IsInitialized() && grid->IsTurnRunning() != turn_.has_value()) {
        Fail(std::string("the board says a turn is ") + (grid->IsTurnRunning() ? "" : "not ") +
             "running, the placements and saves seen say otherwise");
    }
}

// The count goes on through menus and continued runs as long as the game is unfinished, and past
// the limit the problem returns on each frame.
void SoakChecker::CountGameFrame() {
    if (gameActive_ && ++gameFrames_ > kMaxGameFrames) {
        Fail("the game has not ended after " + std::to_string(kMaxGameFrames) + " frames (" +
             std::to_string(gameTurns_) + " turns)");
    }
}

void SoakChecker::RecordHistory(double time, const SharedGameData& data,
                                const std::vector<std::string>& shown) {
    constexpr std::size_t kKept = 8;
    std::string scene = std::string(GameActionName(data.gameAction)) + Join(shown);
    // A scene that lasts many frames takes one entry, timed at its start, so the entries kept
    // cover the latest changes and not the latest frames.
    if (scene == lastScene_) {
        return;
    }
    lastScene_ = scene;
    // A time of 12.345 becomes 1234 and prints as t=12.34. The two digits after the point are
    // written separately, so 5 centiseconds give 0.05 and not 0.5.
    const auto centiseconds = static_cast<long long>(time * 100.0);
    history_.push_back("t=" + std::to_string(centiseconds / 100) + "." +
                       std::to_string(centiseconds % 100 / 10) + std::to_string(centiseconds % 10) +
                       " " + scene);
    if (history_.size() > kKept) {
        history_.pop_front();
    }
}

std::string SoakChecker::History() const {
    std::string text;
    for (const std::string& entry : history_) {
        text += (text.empty() ? "" : " > ") + entry;
    }
    return text;
}

// Points may equal their limit but not pass it, and the limit itself must be at least 1.
void SoakChecker::CheckCounters(const SharedGameData& data) {
    if (data.populationScore < 0 || data.currentJokerCards < 0 || data.currentJokerPoints < 0 ||
        data.jokerPointLimit <= 0 || data.currentJokerPoints > data.jokerPointLimit ||
        data.highestBuilding < 0 || data.highestBuilding > kTopBuilding) {
        Fail("counters out of range: population " + std::to_string(data.populationScore) +
             " cards " + std::to_string(data.currentJokerCards) + " points " +
             std::to_string(data.currentJokerPoints) + "/" + std::to_string(data.jokerPointLimit) +
             " highest " + std::to_string(data.highestBuilding));
    }
}

void SoakChecker::CheckScreens(const SharedGameData& data, const std::vector<std::string>& shown) {
    const auto allowed = ScreensOf(data.gameAction);
    if (allowed.empty()) {
        return;
    }
    if (std::find(allowed.begin(), allowed.end(), shown) == allowed.end()) {
        Fail(std::string("state ") + GameActionName(data.gameAction) + " shows the screens " +
             Join(shown));
    }
}

// A level's Load sets the counters and makes the environment in one step:
// a new game starts from zero, a continued one from the store.
void SoakChecker::ObserveLevel(const Level* level, const SharedGameData& data) {
    const void* environment = level != nullptr ? level->environment.Get() : nullptr;
    // Only the step from no environment to one counts as a load, so a level that stays is handled
    // once. The pointer is compared, not followed.
    if (environment != nullptr && environment_ == nullptr) {
        OnLevelLoaded(data);
    }
    environment_ = environment;
}

void SoakChecker::OnLevelLoaded(const SharedGameData& data) {
    popupSum_ = 0;
    // ObservePopups expects this base plus the popups from here on: a game continued at 120 that
    // scores 10 must show 130.
    populationBase_ = data.populationScore;
    turn_.reset();
    // A saved game always holds its starting buildings' points.
    if (data.populationScore == 0) {
        // A game still active here has not had its last save, so the new one replaces it
        // unfinished.
        if (gameActive_) {
            ++stats_.abandoned;
        }
        gameActive_ = true;
        gameFrames_ = 0;
        gameTurns_ = 0;
        restoreExpected_.reset();
        return;
    }
    // From here the game is a continued one. Its frame and turn counts are not reset, so they
    // cover the game across runs.
    ++stats_.continues;
    const SavedGame stored = SavedGame::FromStore();
    if (!stored.isGameSaved) {
        Fail("a game was continued with no saved game in the store");
    }
    // lastSave_ survives StartRun, so a save that was lost or changed between two runs shows up
    // here.
    if (lastSave_ && !stored.SameBoard(*lastSave_)) {
        Fail("the store no longer holds the last save: " + stored.Describe() + " instead of " +
             lastSave_->Describe());
    }
    // Only the counters are compared at load; ObserveRestore checks the tiles and the queue once
    // the board is initialized.
    if (data.populationScore != stored.population || data.currentJokerCards != stored.jokerCards ||
        data.currentJokerPoints != stored.jokerPoints ||
        data.jokerPointLimit != stored.jokerPointLimit) {
        Fail("the continued counters differ from the store: " + stored.Describe());
    }
    restoreExpected_ = stored;
    gameActive_ = true;
}

void SoakChecker::ObserveGrid(Grid* grid, const SharedGameData& data, double deltaTime) {
    // A different grid has no past. Clearing lastInitialized_ keeps ObservePlacements away until
    // an earlier frame has seen the board initialized, so its starting or restored buildings do
    // not count as turns.
    if (grid != grid_) {
        grid_ = grid;
        lastLive_ = SavedGame{};
        lastLive_.tiles.fill(-1);
        lastLive_.queue.fill(-1);
        lastInitialized_ = false;
        lastNextReady_ = false;
        lastJokerRunning_ = false;
    }
    if (grid == nullptr) {
        // Popups and joker orders are still looked at without a board, since points and cards must
        // add up there too.
        ObservePopups(nullptr, data);
        ObserveJokers(nullptr, data);
        lastCards_ = data.currentJokerCards;
        return;
    }
    const SavedGame live = SavedGame::FromBoard(*grid, data);
    // Placements come before popups, because a turn's first popup can arrive in the same frame and
    // needs turn_ to be open.
    if (grid->IsInitialized() && lastInitialized_) {
        ObservePlacements(live);
    }
    ObservePopups(grid, data);
    ObserveRestore(*grid, live);
    ObserveQueue(*grid);
    ObserveJokers(grid, data);
    if (turn_) {
        turn_->seconds += deltaTime;
        if (turn_->seconds > kMaxTurnSeconds) {
            Fail("the turn on tile " + std::to_string(turn_->tile) + " was not saved within " +
                 std::to_string(kMaxTurnSeconds) + " s");
            // Dropping the turn keeps this problem from repeating each frame; CheckTurnFlag still
            // objects while the board reports a running turn.
            turn_.reset();
        }
    }
    // Stored last, since the checks above need the values of the frame before.
    lastLive_ = live;
    lastInitialized_ = grid->IsInitialized();
    lastNextReady_ = grid->IsNextTileReady();
    lastJokerRunning_ = grid->IsJokerReplacementRunning();
    lastCards_ = data.currentJokerCards;
}

// Merges only ever empty tiles (the played one is rebuilt in the same
// step), so a free tile that holds a building now is a placement.
void SoakChecker::ObservePlacements(const SavedGame& live) {
    std::vector<int> placed;
    for (int i = 0; i < SavedGame::kTiles; ++i) {
        if (lastLive_.tiles[i] == -1 && live.tiles[i] != -1) {
            placed.push_back(i);
        }
    }
    if (placed.empty()) {
        return;
    }
    if (placed.size() > 1) {
        Fail(std::to_string(placed.size()) + " buildings were placed in one frame");
    }
    if (turn_) {
        Fail("a turn on tile " + std::to_string(placed.front()) +
             " began before the turn on tile " + std::to_string(turn_->tile) + " was saved");
    }
    // With several placements the lowest tile index opens the turn.
    const int tile = placed.front();
    // The head comes from the previous frame's queue, as the live one may have moved on already.
    // If tile 7 went from -1 to 2, that head must have been 2.
    if (live.tiles[tile] != lastLive_.queue[0]) {
        Fail("tile " + std::to_string(tile) + " got building " + std::to_string(live.tiles[tile]) +
             " while the queue offered " + std::to_string(lastLive_.queue[0]));
    }
    turn_ = Turn{tile, 0, 0.0};
    turnStarted_ = true;
    ++stats_.turns;
    ++gameTurns_;
}

// The population is the sum of every popup's points times its chain depth;
// within a turn the popups come from the played tile, the placement first
// and then one per merge with the depth counting up from one.
void SoakChecker::ObservePopups(const Grid* grid, const SharedGameData& data) {
    const bool initialized = grid != nullptr && grid->IsInitialized();
    for (const BoardEventRecorder::Popup& popup : recorder_->Take()) {
        // Popups worth 5 at depth 1, 10 at depth 1 and 20 at depth 2 add 55 in all.
        popupSum_ += static_cast<long long>(popup.score) * popup.iterations;
        const int tile = popup.tileX * 5 + popup.tileY;
        if (!initialized) {
            if (popup.iterations != 1) {
                Fail("a starting building's popup has depth " + std::to_string(popup.iterations));
            }
            continue;
        }
        if (!turn_) {
            Fail("a score popup on tile " + std::to_string(tile) + " came outside any turn");
            continue;
        }
        // turn_->popups counts those already seen, so the first four popups of a turn must have
        // depths 1, 1, 2 and 3.
        const int expected = std::max(1, turn_->popups);
        if (tile != turn_->tile || popup.iterations != expected) {
            Fail("popup " + std::to_string(turn_->popups) + " of the turn on tile " +
                 std::to_string(turn_->tile) + " came from tile " + std::to_string(tile) +
                 " with depth " + std::to_string(popup.iterations) + " (expected " +
                 std::to_string(expected) + ")");
        }
        ++turn_->popups;
    }
    if (populationBase_ + popupSum_ != data.populationScore) {
        Fail("the population is " + std::to_string(data.populationScore) +
             ", the popups add up to " + std::to_string(populationBase_ + popupSum_));
        // Takes over the shown population so that one gap is reported once: with base 100, sum 20
        // and population 130, the sum becomes 30.
        popupSum_ = data.populationScore - populationBase_;
    }
}

// Compares once, in the first frame that finds the continued board initialized, and drops the
// expectation whether or not it matched.
void SoakChecker::ObserveRestore(const Grid& grid, const SavedGame& live) {
    if (!restoreExpected_ || !grid.IsInitialized()) {
        return;
    }
    ++stats_.restores;
    if (!live.SameBoard(*restoreExpected_)) {
        Fail("the continued board " + live.Describe() + " is not the saved " +
             restoreExpected_->Describe());
    }
    restoreExpected_.reset();
}

void SoakChecker::ObserveQueue(const Grid& grid) {
    const std::vector<int> queue = grid.NextBlockTypes();
    if (queue.size() > static_cast<std::size_t>(Grid::QUEUE_LENGTH)) {
        Fail("the queue holds " + std::to_string(queue.size()) + " entries");
    }
    if (IsIdle(grid) &&
        (queue.size() != static_cast<std::size_t>(Grid::QUEUE_LENGTH) ||
         std::any_of(queue.begin(), queue.end(), [](int type) { return type < 0; }))) {
        Fail("the idle board's queue holds " + std::to_string(queue.size()) + " entries");
    }
    // True only in the frame where a replacement starts. Readiness is taken from the frame before,
    // as the replacement itself may change the present flag.
    if (grid.IsJokerReplacementRunning() && !lastJokerRunning_) {
        ++stats_.jokers;
        if (!lastNextReady_ || !lastInitialized_) {
            Fail("a joker replaced the queue's head while the queue was still advancing");
        }
    }
}

// A joker order costs its price in cards once, starts the replacement at
// once and ends with the ordered building at the head of the queue.
void SoakChecker::ObserveJokers(const Grid* grid, const SharedGameData& data) {
    const std::vector<int> orders = recorder_->TakeJokerOrders();
    if (orders.size() > 1) {
        Fail(std::to_string(orders.size()) + " joker orders in one frame");
    }
    if (!orders.empty()) {
        const int type = orders.front();
        const auto* offer = std::find_if(std::begin(ScreenTemplates::kJokerOffers),
                                         std::end(ScreenTemplates::kJokerOffers),
                                         [type](const auto& o) { return o.type == type; });
        // With 5 cards and a price of 3, 2 must be left. A type missing from the offers gets -1,
        // so the check below then fails unless the cards rose by one.
        const int price = offer != std::end(ScreenTemplates::kJokerOffers) ? offer->price : -1;
        if (data.currentJokerCards != lastCards_ - price) {
            Fail("a joker building " + std::to_string(type) + " for " + std::to_string(price) +
                 " cards took the cards from " + std::to_string(lastCards_) + " to " +
                 std::to_string(data.currentJokerCards));
        }
        // The replacement must begin in the frame of the order: running now, not running in the
        // frame before.
        if (grid == nullptr || !grid->IsJokerReplacementRunning() || lastJokerRunning_) {
            Fail("the joker building " + std::to_string(type) + " was paid for but not placed");
        }
        jokerOrdered_ = type;
    }
    // Goes on only in the frame where a running replacement has just ended; the order waits in
    // jokerOrdered_ until then.
    if (grid == nullptr || !jokerOrdered_ || grid->IsJokerReplacementRunning() ||
        !lastJokerRunning_) {
        return;
    }
    const std::vector<int> queue = grid->NextBlockTypes();
    if (queue.empty() || queue.front() != *jokerOrdered_) {
        Fail("the joker building " + std::to_string(*jokerOrdered_) +
             " is not at the head of the queue once placed");
    }
    jokerOrdered_.reset();
}

// A save is one commit that changes the stored board; it must hold the
// board as it is, the whole queue included.
void SoakChecker::ObserveSaves(KeyValueStore& store, const Grid* grid, const SharedGameData& data) {
    const int commits = store.CommitCount();
    if (commits == lastCommits_) {
        return;
    }
    lastCommits_ = commits;
    const SavedGame stored = SavedGame::FromStore();
    if (stored.IsFull() && stored.isGameSaved) {
        Fail("the store offers a full board to continue: " + stored.Describe());
    }
    // A commit that leaves the stored tiles, queue and counters alone is not a save and closes no
    // turn.
    if (lastSave_ && stored.SameBoard(*lastSave_)) {
        return;
    }
    if (!lastSave_ && !stored.isGameSaved) {
        return;  // a fresh store: the sound setting and the like
    }
    ++stats_.saves;
    // Remembered before the checks below, so a wrong save is reported once and later commits are
    // compared with what the store really holds.
    lastSave_ = stored;
    if (grid == nullptr) {
        Fail("the saved board changed with no board on screen: " + stored.Describe());
        return;
    }
    const SavedGame live = SavedGame::FromBoard(*grid, data);
    if (!stored.SameBoard(live)) {
        Fail("the save " + stored.Describe() + " is not the board " + live.Describe());
    }
    // SameBoard leaves out the flag, so it is checked here: set while the game runs, cleared by
    // its last save.
    if (data.isRunning != stored.isGameSaved) {
        Fail(std::string("a save of a ") + (data.isRunning ? "running" : "finished") +
             " game set the saved-game flag to " + (stored.isGameSaved ? "1" : "0"));
    }
    // The save ends the turn that ObservePlacements opened, even when the saved contents were
    // wrong.
    turn_.reset();
    if (!data.isRunning && gameActive_) {
        // The game's last turn: it is over, whether or not its screen comes.
        ++stats_.games;
        // This frame is not in gameFrames_ yet, because CountGameFrame runs later; with
        // gameActive_ cleared it stays uncounted.
        stats_.gameFrames += gameFrames_;
        stats_.longestGameFrames = std::max(stats_.longestGameFrames, gameFrames_);
        stats_.mostTurns = std::max(stats_.mostTurns, gameTurns_);
        gameActive_ = false;
    }
}

void SoakChecker::ObserveGameOver(const Grid* grid, const SharedGameData& data) {
    const int gameOver = static_cast<int>(GameAction::GameOver);
    // Only the first frame of the state is checked, which needs lastAction_ to hold the previous
    // frame's state still.
    if (static_cast<int>(data.gameAction) != gameOver || lastAction_ == gameOver) {
        return;
    }
    if (grid == nullptr) {
        Fail("game over with no board");
        return;
    }
    const SavedGame live = SavedGame::FromBoard(*grid, data);
    const SavedGame stored = SavedGame::FromStore();
    if (!live.IsFull()) {
        Fail("game over on a board with free tiles: " + live.Describe());
    }
    if (stored.isGameSaved) {
        Fail("the finished game is still offered to continue");
    }
    if (!stored.SameBoard(live)) {
        Fail("the finished board " + live.Describe() + " is not the saved " + stored.Describe());
    }
    // ObserveSaves has already run in this frame and clears gameActive_ on a finished game's save,
    // so a game still active has not had that save.
    if (gameActive_) {
        Fail("game over before the last turn was saved");
    }
}

// Back in the settled main menu, the scene holds what it held the first
// time: every board, screen, popup and effect of the game is gone. The menu
// with the new-game question open is not that menu.
void SoakChecker::ObserveMenu(Engine& engine, const SharedGameData& data,
                              const std::vector<std::string>& shown, double deltaTime) {
    if (data.gameAction != GameAction::MainMenu ||
        shown != std::vector<std::string>{"UIMainMenu"}) {
        menuSeconds_ = 0.0;
        menuCompared_ = false;
        return;
    }
    menuSeconds_ += deltaTime;
    // There is one comparison per stay in the menu, after a wait that gives the scene time to
    // settle; leaving the menu resets both the timer and the mark.
    if (menuCompared_ || menuSeconds_ < kMenuSettleSeconds) {
        return;
    }
    menuCompared_ = true;
    ++stats_.settledMenus;
    const std::size_t live = engine.GetScene().LiveObjectCount();
    // The first settled menu sets the baseline, which StartRun keeps, so later runs are measured
    // against it too: 41 objects after a first 40 is a problem.
    if (!menuBaseline_) {
        menuBaseline_ = live;
    } else if (live != *menuBaseline_) {
        Fail("the settled main menu holds " + std::to_string(live) +
             " objects, the first one held " + std::to_string(*menuBaseline_));
    }
}

}  // namespace pz::test
