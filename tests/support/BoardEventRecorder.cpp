/*
 * Collects two game events into vectors that a test empties when it looks. AddTo attaches the
 * component to an object of its own, and the handler table links each event name to the method
 * that stores its arguments.
 */
#include "support/BoardEventRecorder.h"

#include "board/Tile.h"
#include "content/GameEvents.h"

namespace pz::test {

BoardEventRecorder& BoardEventRecorder::AddTo(Engine& engine) {
    SceneObject& object = engine.GetScene().CreateObject("BoardEventRecorder");
    BoardEventRecorder& recorder = object.AddComponent<BoardEventRecorder>();
    // These names must match those in Handlers, and the list is filled before Init is called.
    recorder.listeningEvents =
        GameEvents::List(engine.GetAssets(), {"OnShowAdditionalScore", "OnPlaceJokerBuilding"});
    recorder.Init();
    return recorder;
}

std::vector<BoardEventRecorder::Popup> BoardEventRecorder::Take() {
    // The exchange leaves an empty vector behind, so a popup is handed out once.
    return std::exchange(popups_, {});
}

std::vector<int> BoardEventRecorder::TakeJokerOrders() {
    return std::exchange(jokerOrders_, {});
}

const HandlerTable& BoardEventRecorder::Handlers() const {
    static const HandlerTable table = HandlerTable::Of<BoardEventRecorder>({
        {"OnShowAdditionalScore", &BoardEventRecorder::OnShowAdditionalScore},
        {"OnPlaceJokerBuilding", &BoardEventRecorder::OnPlaceJokerBuilding},
    });
    return table;
}

void BoardEventRecorder::OnShowAdditionalScore() {
    const GameEventManager* manager = EventManager();
    if (manager == nullptr) {
        return;
    }
    // Without a tile the popup is still recorded, at -1, -1.
    const Tile* tile = manager->ComponentArg<Tile>(0);
    popups_.push_back(
        {tile ? tile->x : -1, tile ? tile->y : -1, manager->IntArg(1), manager->IntArg(2)});
}

void BoardEventRecorder::OnPlaceJokerBuilding() {
    if (const GameEventManager* manager = EventManager()) {
        jokerOrders_.push_back(manager->IntArg(0));
    }
}

}  // namespace pz::test
