/*
 * Keeps the ordered list of screens that the Show and Hide templates work on, and answers the
 * score event with a popup. The event's arguments are read by position from the event manager: the
 * tile, the score, then the merge iterations. The popup gets the footprints of those already over
 * its tile.
 */
#include "ui/UI.h"

#include "board/Tile.h"
#include "core/GameEventManager.h"
#include "platform/scene/SceneObject.h"
#include "ui/AdditionalScore.h"

namespace pz {

PZ_REFERENCES(UI, Entity, additionalScoreTemplate)

const HandlerTable& UI::Handlers() const {
    static const HandlerTable table = HandlerTable::Of<UI>({
        {"OnShowAdditionalScore", &UI::OnShowAdditionalScore},
    });
    return table;
}

void UI::Init() {
    Entity::Init();
    acitveUIEntities.clear();
}

// Scans to the end so that the last match wins: for classes A, B, A a search for A gives 2. Hide
// erases by this index, so use it before the list changes.
std::optional<std::size_t> UI::LastListed(std::type_index type) const {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < acitveUIEntities.size(); ++i) {
        if (acitveUIEntities[i].type == type) {
            found = i;
        }
    }
    return found;
}

void UI::OnShowAdditionalScore() {
    const GameEventManager* manager = EventManager();
    SceneObject* source = additionalScoreTemplate.Get();
    if (manager == nullptr || source == nullptr) {
        return;
    }
    // A popup needs its tile to stand above; a report without one shows nothing.
    const Tile* tile = manager->ComponentArg<Tile>(0);
    if (tile == nullptr) {
        return;
    }
    const int score = manager->IntArg(1);
    const int mergeIterations = manager->IntArg(2);
    // The popups still over this tile, which the new one keeps clear of.
    std::vector<Rect> shown;
    for (const auto& child : GetSceneObject().Children()) {
        const AdditionalScore* other = child->GetComponent<AdditionalScore>();
        if (other != nullptr && !child->IsDestroying() &&
            other->TileName() == tile->GetSceneObject().Name()) {
            shown.push_back(other->Footprint());
        }
    }
    // The footprints are gathered before this, so the new popup's own is not among them.
    if (AdditionalScore* popup = InstantiateEntity<AdditionalScore>(*source)) {
        popup->Init(*tile, score, mergeIterations, shown);
    }
}

}  // namespace pz
