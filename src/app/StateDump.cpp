/*
 * Builds a JSON picture of the running game from the live engine, and another of the frame
 * statistics. Build gathers the sections one after another: engine counters and input first, then
 * the board, the screens, the saved state, the window, the options and the quality. Sections whose
 * source is absent are left out, so a reader has to test for a key before using it. The helpers
 * read what they are given and return plain JSON values. Positions are in window pixels, rounded
 * to a tenth, so that they can serve as click targets.
 */
#include "app/StateDump.h"

#include <cmath>

#include "board/Grid.h"
#include "board/PlacementPreview.h"
#include "board/Tile.h"
#include "core/GameEvent.h"
#include "core/GameOptions.h"
#include "core/GameState.h"
#include "core/SharedGameData.h"
#include "platform/audio/AudioDevice.h"
#include "platform/render/Camera.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/FrameStats.h"
#include "platform/runtime/WindowFrontEnd.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UiSystem.h"
#include "ui/UI.h"
#include "ui/UIButton.h"
#include "ui/UIEntity.h"
#include "ui/UIOptionControl.h"

namespace pz {

namespace {

// Returns the first match in root order, or null. Build uses it for the Grid and the UI, so only
// one of each is described even if the scene held more.
template <class T>
T* FindInScene(const Scene& scene) {
    for (const auto& root : scene.Roots()) {
        if (T* found = root->GetComponentInChildren<T>()) {
            return found;
        }
    }
    return nullptr;
}

// Calls `visit` on `object` and on everything active below it, depth first;
// nothing when `object` itself is inactive.
template <class Visit>
void ForEachActive(const SceneObject& object, const Visit& visit) {
    if (!object.ActiveInHierarchy()) {
        return;
    }
    visit(object);
    for (const auto& child : object.Children()) {
        ForEachActive(*child, visit);
    }
}

// A window coordinate as the dump gives it: to a tenth of a pixel.
double Tenths(double value) {
    // Halves round away from zero: 12.34 becomes 12.3, and 12.25 becomes 12.3 as well.
    return std::round(value * 10.0) / 10.0;
}

// The ghost of the next building: its tile, its type and the tiles whose
// buildings would merge away; null while none is shown.
nlohmann::json PreviewJson(const Grid& grid) {
    const PlacementPreview* preview = grid.Preview();
    if (preview == nullptr || !preview->Current()) {
        return nullptr;
    }
    const PlacementPreview::Shown& shown = *preview->Current();
    // Starts as an array so that a preview without merges gives [] and not null.
    nlohmann::json merges = nlohmann::json::array();
    for (const RuleBook::Cell cell : shown.merges) {
        merges.push_back({cell.x, cell.y});
    }
    // The outer list becomes an object because each item is a pair that starts with a string; the
    // tile's two coordinates do not fit that pattern and stay an array.
    return {{"tile", {shown.tile.x, shown.tile.y}}, {"type", shown.type}, {"merges", merges}};
}

nlohmann::json BoardJson(Engine& engine, const Grid& grid) {
    nlohmann::json board;
    nlohmann::json types = nlohmann::json::array();
    nlohmann::json points = nlohmann::json::array();
    const Camera* camera = Camera::Main(engine.GetScene());
    for (const Ref<Tile>& ref : grid.Tiles()) {
        const Tile* tile = ref.Get();
        // A tile that is gone is written as -1, so the entries after it keep their index. It gets
        // no screen point, so types and points share indices only while every tile is alive.
        types.push_back(tile ? tile->GetBlockType() : -1);
        if (camera != nullptr && tile != nullptr) {
            // The centre of the tile's top face, where a click places.
            glm::vec3 top = tile->GetTransform().WorldPosition();
            // Height 0 matches what the click-tile command aims at, so a dumped point and that
            // command hit the same spot.
            top.y = 0.0f;
            const glm::vec3 screen = camera->WorldToScreenPoint(top);
            points.push_back({Tenths(screen.x), Tenths(screen.y)});
        }
    }
    board["tiles"] = types;
    board["nextBlocks"] = grid.NextBlockTypes();
    board["isInitialized"] = grid.IsInitialized();
    board["isNextTileReady"] = grid.IsNextTileReady();
    board["isMergeProcessComplete"] = grid.IsMergeProcessComplete();
    board["mergeIterations"] = grid.MergeIterations();
    // Without a main camera the key is left out, which tells "cannot be projected" apart from a
    // board with no tiles.
    if (camera != nullptr) {
        board["tileScreenPoints"] = points;
    }
    board["preview"] = PreviewJson(grid);
    return board;
}

// Each listed screen with its buttons and the texts it shows.
nlohmann::json ScreenDetailsJson(const UI& ui) {
    nlohmann::json screens = nlohmann::json::array();
    for (const UI::ListedScreen& listed : ui.ActiveUIEntities()) {
        const UIEntity* screen = listed.screen.Get();
        // The list holds references that may have lost their screen; such entries are skipped here
        // and in ScreensJson alike.
        if (screen == nullptr) {
            continue;
        }
        nlohmann::json buttons = nlohmann::json::array();
        nlohmann::json texts = nlohmann::json::array();
        // The walk starts at the screen's own object, so an inactive screen is still listed, but
        // with empty buttons and texts.
        ForEachActive(screen->GetSceneObject(), [&](const SceneObject& object) {
            const UIButton* button = object.GetComponent<UIButton>();
            const RectTransform* rect = object.GetComponent<RectTransform>();
            if (button != nullptr && rect != nullptr) {
                nlohmann::json events = nlohmann::json::array();
                for (const GameEvent* event : button->clickEvents) {
                    if (event != nullptr) {
                        events.push_back(event->Name());
                    }
                }
                const glm::vec2 centre = rect->ScreenRect().Center();
                nlohmann::json entry{{"name", object.Name()},
                                     {"enabled", !button->IsDisabled()},
                                     {"events", events},
                                     {"x", Tenths(centre.x)},
                                     {"y", Tenths(centre.y)}};
                // Only option controls get these three further keys. "value" is the stored setting
                // and "shown" the label on the control, so a reader can compare the two. When the
                // context holds no GameOptions, "value" is an empty string.
                if (const auto* control = dynamic_cast<const UIOptionControl*>(button)) {
                    const GameOptions* options = control->Context().Find<GameOptions>();
                    entry["option"] = control->optionKey;
                    entry["value"] = options ? options->Get(control->optionKey) : "";
                    entry["shown"] = control->ValueLabel();
                }
                buttons.push_back(std::move(entry));
            }
            // An active object can still carry a disabled text component, so that is tested
            // separately; empty texts are dropped.
            if (const UIText* text = object.GetComponent<UIText>();
                text && text->IsEnabled() && !text->text.empty()) {
                texts.push_back(text->text);
            }
        });
        screens.push_back(
            {{"name", screen->GetSceneObject().Name()}, {"buttons", buttons}, {"texts", texts}});
    }
    return screens;
}

// The screens in the order they were shown, by their class names.
nlohmann::json ScreensJson(const UI& ui) {
    nlohmann::json screens = nlohmann::json::array();
    for (const UI::ListedScreen& listed : ui.ActiveUIEntities()) {
        if (const UIEntity* screen = listed.screen.Get()) {
            screens.push_back(screen->GetSceneObject().Name());
        }
    }
    return screens;
}

// Whether the pointer can use an element now: every canvas group above it
// takes input and is not fully transparent.
bool TakesInput(const SceneObject& object) {
    // Starts at the object itself and climbs to the root, so one blocking group at any level is
    // enough. A parent with alpha 0 gives false even if the button's own group has alpha 1, while
    // a faint alpha such as 0.01 still counts as usable.
    for (const SceneObject* at = &object; at != nullptr; at = at->Parent()) {
        if (const CanvasGroup* group = at->GetComponent<CanvasGroup>()) {
            if (!group->interactable || group->alpha <= 0.0f) {
                return false;
            }
        }
    }
    return true;
}

// The buttons of the shown screens, with the window point a click should go to.
nlohmann::json ButtonsJson(const UI& ui) {
    nlohmann::json buttons = nlohmann::json::array();
    // Walks everything active below the UI object, not the list of screens, so a button outside a
    // listed screen appears here but not in ScreenDetailsJson.
    ForEachActive(ui.GetSceneObject(), [&](const SceneObject& object) {
        const UIButton* button = object.GetComponent<UIButton>();
        const RectTransform* rect = object.GetComponent<RectTransform>();
        if (button != nullptr && rect != nullptr) {
            const glm::vec2 centre = rect->ScreenRect().Center();
            // The last two flags are independent: a button that is not disabled still has
            // interactable false while a group above it is faded out or blocks input.
            buttons.push_back({{"name", object.Name()},
                               {"x", Tenths(centre.x)},
                               {"y", Tenths(centre.y)},
                               {"disabled", button->IsDisabled()},
                               {"interactable", TakesInput(object)}});
        }
    });
    return buttons;
}

// Keeps the order in which LoadScores returns the entries, and gives [] when there are none.
nlohmann::json BestGamesJson() {
    nlohmann::json games = nlohmann::json::array();
    for (const ScoreEntry& entry : GameState::LoadScores()) {
        games.push_back({{"population", entry.population},
                         {"highestBuilding", entry.highestBuilding},
                         {"turns", entry.turns},
                         {"merges", entry.merges},
                         {"longestChain", entry.longestChain},
                         {"date", entry.date}});
    }
    return games;
}

// The player's options and what the engine applies of them now.
nlohmann::json OptionsJson(Engine& engine, const GameOptions& options) {
    // Left as null until the first key is assigned, so an empty option list gives null and not an
    // empty object.
    nlohmann::json values;
    for (const GameOptions::Option& option : options.Options()) {
        values[option.key] = options.Get(option.key);
    }
    // The gains and the scale are read from the engine, not worked out from the values above, so
    // the dump shows whether a setting has taken effect.
    return {{"values", values},
            {"listenerGain", engine.GetAudio().ListenerGain()},
            {"ambienceGain", engine.GetAudio().BusGain(AudioBus::Ambience)},
            {"interfaceScale", engine.GetUi().InterfaceScale()}};
}

// Reads everything through GameState's static functions; Build calls it only once a store is set.
nlohmann::json GameStateJson() {
    return {{"isGameSaved", GameState::IsGameSaved()},
            {"bestGames", BestGamesJson()},
            {"lastGamePlace", GameState::LoadLastGamePlace()},
            {"gamesPlayed", GameState::LoadGamesPlayed()},
            {"secondsPlayed", GameState::LoadSecondsPlayed()},
            {"hasSeenTutorialHint", GameState::HasSeenTutorialHint()},
            {"isSoundEnabled", GameState::IsSoundEnabled()},
            {"highscoreValueAvailable", GameState::HighscoreValueAvailable()},
            {"highscoreValue", GameState::LoadHighscoreValue()},
            {"highscoreRank", GameState::LoadHighscoreRank()}};
}

// What the window shows and how: the loop's and the desktop's view of it.
nlohmann::json WindowJson(const WindowFrontEnd& frontEnd) {
    const Window& window = frontEnd.GetWindow();
    const glm::ivec2 size = window.Size();
    const glm::ivec2 position = window.Position();
    return {{"visible", window.Visible()},
            {"minimized", window.Minimized()},
            {"focused", window.HasFocus()},
            {"maximized", window.IsMaximized()},
            {"fullscreen", window.IsFullscreen()},
            {"x", position.x},
            {"y", position.y},
            {"width", size.x},
            {"height", size.y},
            {"refreshRate", window.RefreshRate()},
            {"vsync", window.VsyncEnabled()},
            {"presentedFrames", frontEnd.PresentedFrames()},
            {"lastFrameKept", frontEnd.LastFrameKept()},
            {"screenSaverAllowed", Window::ScreenSaverAllowed()}};
}

}  // namespace

// The window may be null, in which case the "window" section is left out.
nlohmann::json StateDump::Build(Engine& engine, const WindowFrontEnd* window) {
    nlohmann::json dump;
    dump["frame"] = engine.FrameCount();
    // Rounds to nine decimals: 0.30000000000000004 becomes 0.3.
    dump["time"] = std::round(engine.Time() * 1e9) / 1e9;  // no float noise in the output
    dump["objects"] = engine.GetScene().LiveObjectCount();
    dump["processes"] = engine.GetScheduler().Count();
    // Every device other than the gamepad is reported as "keyboardMouse".
    dump["lastDevice"] =
        engine.GetInput().LastDevice() == InputDevice::Gamepad ? "gamepad" : "keyboardMouse";
    // Where the pointer is, in window pixels; inside false before it was
    // first seen and while it is out of the window.
    const Input& input = engine.GetInput();
    // The coordinates are written even when "inside" is false, so check that flag before relying
    // on them.
    dump["pointer"] = {{"inside", input.PointerInside()},
                       {"x", Tenths(input.PointerPosition().x)},
                       {"y", Tenths(input.PointerPosition().y)}};
    if (auto* data = engine.GetAssets().Load<SharedGameData>(SharedGameData::kAssetPath)) {
        dump["sharedGameData"] = data->ToJson();
    }
    if (const Grid* grid = FindInScene<Grid>(engine.GetScene())) {
        dump["grid"] = BoardJson(engine, *grid);
    }
    if (const UI* ui = FindInScene<UI>(engine.GetScene())) {
        // The first two walk the same list and skip the same entries, so their results match index
        // by index.
        dump["screens"] = ScreensJson(*ui);
        dump["acitveUIEntities"] = ScreenDetailsJson(*ui);
        dump["buttons"] = ButtonsJson(*ui);
    }
    if (GameState::Store() != nullptr) {
        dump["gameState"] = GameStateJson();
    }
    dump["screenSaverAllowed"] = engine.ScreenSaverAllowed();
    if (window != nullptr) {
        dump["window"] = WindowJson(*window);
    }
    if (const GameOptions* options = engine.Context().Find<GameOptions>()) {
        dump["options"] = OptionsJson(engine, *options);
    }
    const std::optional<QualityLevel> active = engine.ActiveQuality();
    // Both branches are wrapped as JSON because the conditional needs one common type; "active" is
    // null while the engine reports no active quality, whereas "requested" always has a name.
    dump["quality"] = {
        {"requested", QualityName(engine.GetQualityPreference())},
        {"active", active ? nlohmann::json(QualityName(*active)) : nlohmann::json(nullptr)}};
    return dump;
}

// Copies the fields one by one and unrounded, under their own names. A field added to FrameStats
// appears in the output only once it is listed here.
nlohmann::json StateDump::Render(const FrameStats& stats) {
    return {
        {"frames", stats.frames},
        {"keptWorldFrames", stats.keptWorldFrames},
        {"keptInterfaceFrames", stats.keptInterfaceFrames},
        {"wallSeconds", stats.wallSeconds},
        {"frameSeconds", stats.frameSeconds},
        {"buildSeconds", stats.buildSeconds},
        {"drawSeconds", stats.drawSeconds},
        {"swapSeconds", stats.swapSeconds},
        {"mainThreadCpuSeconds", stats.mainThreadCpuSeconds},
    };
}

}  // namespace pz
