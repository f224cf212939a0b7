#pragma once

#include <vector>

#include "core/Entity.h"

namespace pz::test {

// Listens to what the board announces and is told: the score popups with
// their arguments (the points of one count `iterations` times towards the
// population) and the joker buildings ordered from the menu.
class BoardEventRecorder : public Entity {
    PZ_ENTITY(BoardEventRecorder)

  public:
    struct Popup {
        int tileX;
        int tileY;
        int score;
        int iterations;
    };

    // A recorder on its own root object, listening from now on.
    static BoardEventRecorder& AddTo(Engine& engine);

    // The popups since the last call, oldest first.
    std::vector<Popup> Take();
    // The building types of the joker orders since the last call.
    std::vector<int> TakeJokerOrders();

  protected:
    const HandlerTable& Handlers() const override;

  private:
    void OnShowAdditionalScore();
    void OnPlaceJokerBuilding();

    std::vector<Popup> popups_;
    std::vector<int> jokerOrders_;
};

}  // namespace pz::test
