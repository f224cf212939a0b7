/*
 * Registers two builders with the engine's templates, each adding a single component to the root
 * object it receives, under the class name that component declares.
 */
#include "content/FlowTemplates.h"

#include "flow/InputListener.h"
#include "flow/Level.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"

namespace pz {

void FlowTemplates::Register(Engine& engine) {
    Templates& templates = engine.GetTemplates();
    templates.Register(Level::kClassName, [](SceneObject& root) { root.AddComponent<Level>(); });
    templates.Register(InputListener::kClassName,
                       [](SceneObject& root) { root.AddComponent<InputListener>(); });
}

}  // namespace pz
