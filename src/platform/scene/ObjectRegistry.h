#pragma once

#include <cstdint>
#include <vector>

namespace pz {

class Object;

// Slot table behind every weak handle. Slots are recycled with a new
// generation, so an old handle to a reused slot still reads as absent.
class ObjectRegistry {
  public:
    ObjectRegistry() = default;
    ObjectRegistry(const ObjectRegistry&) = delete;
    ObjectRegistry& operator=(const ObjectRegistry&) = delete;
    ~ObjectRegistry();

    void Register(Object& object);
    void Unregister(Object& object);
    Object* Resolve(std::uint32_t index, std::uint32_t generation) const;
    std::size_t LiveCount() const { return live_; }

  private:
    struct Slot {
        Object* object = nullptr;
        std::uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::size_t live_ = 0;
};

}  // namespace pz
