/*
 * Registers three script commands and turns two of them into pointer clicks at window positions
 * worked out when the command runs. The click commands look up their target in the live scene, so
 * they follow a tile or button to wherever it is at that moment, and fail the script when it
 * cannot be found. The screenshot command hands its path to a handler supplied by the caller and
 * only warns when no picture can be taken.
 */
#include "app/GameScriptCommands.h"

#include "board/Grid.h"
#include "board/Tile.h"
#include "platform/automation/ScriptRunner.h"
#include "platform/base/Console.h"
#include "platform/base/TextCodec.h"
#include "platform/render/Camera.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace pz {

namespace {

// Tries the roots in scene order and returns the first grid found, or null when the scene has
// none.
Grid* FindGrid(const Scene& scene) {
    for (const auto& root : scene.Roots()) {
        if (Grid* grid = root->GetComponentInChildren<Grid>()) {
            return grid;
        }
    }
    return nullptr;
}

// A shown element of that name: active, with a rectangle on screen.
SceneObject* FindShown(SceneObject& object, const std::string& name) {
    if (!object.ActiveInHierarchy()) {
        return nullptr;
    }
    // A match without a RectTransform is passed over and the search goes on into its children, so
    // callers may use the rectangle of a result unchecked.
    if (object.Name() == name && object.GetComponent<RectTransform>() != nullptr) {
        return &object;
    }
    for (const auto& child : object.Children()) {
        if (SceneObject* found = FindShown(*child, name)) {
            return found;
        }
    }
    return nullptr;
}

void ClickTile(const ScriptCommand& command, ScriptRunner& runner) {
    Engine& engine = runner.GetEngine();
    const int x = command.Integer(0);
    const int z = command.Integer(1);
    const Grid* grid = FindGrid(engine.GetScene());
    const Tile* tile = grid ? grid->TileAt(x, z) : nullptr;
    const Camera* camera = Camera::Main(engine.GetScene());
    // A missing grid, tile or main camera all end here, before anything is dereferenced, and share
    // one message.
    if (tile == nullptr || camera == nullptr) {
        runner.Fail("line " + std::to_string(command.line) + ": click-tile: there is no tile " +
                    std::to_string(x) + " " + std::to_string(z) + " on screen");
        return;
    }
    glm::vec3 top = tile->GetTransform().WorldPosition();
    // The height is forced to 0, so the tile's own height does not shift the click. StateDump
    // computes tileScreenPoints the same way; change both together.
    top.y = 0.0f;
    const glm::vec3 screen = camera->WorldToScreenPoint(top);
    runner.Click({screen.x, screen.y});
}

void ClickButton(const ScriptCommand& command, ScriptRunner& runner) {
    Engine& engine = runner.GetEngine();
    const std::string& name = command.args.at(0);
    for (const auto& root : engine.GetScene().Roots()) {
        if (SceneObject* element = FindShown(*root, name)) {
            runner.Click(element->GetComponent<RectTransform>()->ScreenRect().Center());
            return;
        }
    }
    // Reached only when no root held a match. The name comes from the script, so its control
    // characters are escaped before it goes into the message.
    runner.Fail("line " + std::to_string(command.line) + ": click-button: no shown element named " +
                TextCodec::EscapeControls(name));
}

}  // namespace

void GameScriptCommands::Install(ScriptRunner& runner, ScreenshotHandler screenshot) {
    runner.Define("click-tile", {ScriptArg::NonNegativeInteger, ScriptArg::NonNegativeInteger},
                  &ClickTile);
    runner.Define("click-button", {ScriptArg::Word}, &ClickButton);
    runner.Define("screenshot", {ScriptArg::Text},
                  [screenshot](const ScriptCommand& command, ScriptRunner& r) {
                      if (!screenshot || !screenshot(command.args.at(0))) {
                          r.GetEngine().GetConsole().Warning(
                              "plazora: screenshot needs the window; " +
                              TextCodec::EscapeControls(command.args.at(0)) + " was not written");
                      }
                      // The frame runs whether or not the handler accepted, so the picture can be
                      // drawn before the next command and the script advances alike with and
                      // without a window.
                      r.RunFrames(1);
                  });
}

}  // namespace pz
