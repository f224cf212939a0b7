/*
 * Searches for broken links between game events and the components that raise or listen to them,
 * and describes each in a line of text. Faults walks the trees of the templates and then those of
 * the scene, adding to one shared list; templates are also searched for references that would
 * survive cloning, and scene roots for the event manager. Report logs that list. A fault never
 * ends the search, so one run shows them all.
 */
#include "content/WiringCheck.h"

#include <vector>

#include "content/GameEvents.h"
#include "core/Entity.h"
#include "core/GameEvent.h"
#include "core/GameEventManager.h"
#include "core/Logger.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/References.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Templates.h"
#include "ui/UIButton.h"
#include "ui/UIOptionControl.h"

namespace pz {

namespace {

// "Root/Child": where `object` sits below the root of its tree.
std::string PathOf(const SceneObject& object) {
    std::string path = object.Name();
    for (const SceneObject* o = object.Parent(); o != nullptr; o = o->Parent()) {
        // Works upwards and puts each parent in front: "Face", then "Play/Face", then
        // "Menu/Play/Face".
        path = o->Name() + "/" + path;
    }
    return path;
}

// The faults of one tree; `where` names the tree in each line.
class TreeCheck {
  public:
    // The list is held by pointer and must outlive the check; checks of several trees append to
    // the same one.
    TreeCheck(std::string where, std::vector<std::string>& faults)
        : where_(std::move(where)), faults_(&faults) {}

    // Visits an object before its children, so faults come out in tree order from the top.
    void Walk(const SceneObject& object) {
        for (const auto& component : object.Components()) {
            if (const auto* entity = dynamic_cast<const Entity*>(component.get())) {
                CheckListening(*entity);
            }
            // A separate test and not an else, because one component can be both an Entity and a
            // UIButton and then needs both checks.
            if (const auto* button = dynamic_cast<const UIButton*>(component.get())) {
                CheckClicks(*button);
            }
        }
        for (const auto& child : object.Children()) {
            Walk(*child);
        }
    }

  private:
    void CheckListening(const Entity& entity) {
        for (const GameEvent* event : entity.listeningEvents) {
            // Null is tested first because the other branches ask the event for its name. The
            // chain reports at most one fault per event, so an unknown event is not also reported
            // as unhandled.
            if (event == nullptr) {
                Fault(entity, "listens to an event that is not set");
            } else if (!GameEvents::IsGameEvent(event->Name())) {
                Fault(entity, "listens to \"" + event->Name() + "\", which is no game event");
            } else if (!entity.HandlesEvent(event->Name())) {
                Fault(entity, "listens to \"" + event->Name() + "\" but has no handler for it");
            }
        }
    }

    void CheckClicks(const UIButton& button) {
        // Copies only the pointers, so that an option control's second list can be added and one
        // loop covers both.
        std::vector<const GameEvent*> raised(button.clickEvents.begin(), button.clickEvents.end());
        if (const auto* control = dynamic_cast<const UIOptionControl*>(&button)) {
            raised.insert(raised.end(), control->changeEvents.begin(), control->changeEvents.end());
        }
        // No handler is looked for here: a button raises these events and need not listen to them.
        for (const GameEvent* event : raised) {
            if (event == nullptr) {
                Fault(button, "raises an event that is not set");
            } else if (!GameEvents::IsGameEvent(event->Name())) {
                Fault(button, "raises \"" + event->Name() + "\", which is no game event");
            }
        }
    }

    void Fault(const Component& holder, const std::string& what) {
        // Gives lines such as: template "Menu": UIButton on "Menu/Play" raises an event that is
        // not set.
        faults_->push_back(where_ + ": " + ClassName(holder) + " on \"" +
                           PathOf(holder.GetSceneObject()) + "\" " + what);
    }

    // A copy of its own, since the text passed in may be a temporary, as it is for the scene
    // roots.
    std::string where_;
    std::vector<std::string>* faults_;
};

// Reads the same table that StartScene::BuildEventManager fills the manager from, so each field is
// compared with the event it is named after.
void CheckManager(const GameEventManager& manager, std::vector<std::string>& faults) {
    for (const auto& [name, field] : GameEventManager::Fields()) {
        const GameEvent* event = manager.*field;
        // Tested before the value, because a field with an unknown name is left null on purpose
        // and would otherwise be reported as holding the wrong event.
        if (!GameEvents::IsGameEvent(name)) {
            faults.push_back(std::string("GameEventManager: field \"") + name +
                             "\" names no game event");
        } else if (event == nullptr || event->Name() != name) {
            faults.push_back(std::string("GameEventManager: field \"") + name +
                             "\" does not hold the event \"" + name + "\"");
        }
    }
}

}  // namespace

std::vector<std::string> WiringCheck::Faults(Engine& engine) {
    std::vector<std::string> faults;
    Templates& templates = engine.GetTemplates();
    for (const std::string& path : templates.Paths()) {
        SceneObject* root = templates.Find(path);
        // A path that yields no template is passed over without a fault line.
        if (root == nullptr) {
            continue;
        }
        const std::string where = "template \"" + path + "\"";
        TreeCheck(where, faults).Walk(*root);
        // Such a reference would make a clone act on the template's objects instead of its own.
        for (const StrayReference& stray : engine.GetScene().FindStrayReferences(*root)) {
            faults.push_back(where + ": " + stray.component + "." + stray.field + " on \"" +
                             stray.object + "\" still points into the template after cloning");
        }
    }
    for (const auto& root : engine.GetScene().Roots()) {
        TreeCheck("scene object \"" + root->Name() + "\"", faults).Walk(*root);
        // Only roots are asked, as BuildEventManager creates the manager's object without a
        // parent.
        if (const auto* manager = root->GetComponent<GameEventManager>()) {
            CheckManager(*manager, faults);
        }
    }
    return faults;
}

// Logs each fault as an error and returns how many there were, 0 when none was found; what follows
// from that is up to the caller.
std::size_t WiringCheck::Report(Engine& engine) {
    const std::vector<std::string> faults = Faults(engine);
    for (const std::string& fault : faults) {
        Logger::Log(fault, LogLevel::ERROR);
    }
    return faults.size();
}

}  // namespace pz
