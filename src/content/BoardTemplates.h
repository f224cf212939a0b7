#pragma once

namespace pz {

class Engine;

// The board's templates: "Grid" with its eight building templates
// ("Buildings/Building_<type>"), "Tile" and "PlacementParticle".
class BoardTemplates {
  public:
    static void Register(Engine& engine);
};

}  // namespace pz
