#pragma once

#include <string>
#include <vector>

namespace pz {

class Engine;

// The game wires events by name in four places (the event manager's fields,
// the table of events, each template's listening list, each class's handler
// table) and lists each class's handles once for cloning. A slip in any of
// them used to be skipped without a word; this check names each one:
// - an event name that is no game event (a manager field, a listening list,
//   a button's click events),
// - a listened event the class has no handler for,
// - a template's handle that a clone would keep pointing into the template.
// It walks every registered template and the scene as the start scene left it.
class WiringCheck {
  public:
    // One line per fault, naming the template or scene object, the class
    // and the name; empty when the wiring is sound.
    static std::vector<std::string> Faults(Engine& engine);
    // The faults as ERROR lines through the game's log; returns how many.
    static std::size_t Report(Engine& engine);
};

}  // namespace pz
