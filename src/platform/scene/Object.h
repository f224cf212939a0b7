#pragma once

#include <cstdint>

namespace pz {

class ObjectRegistry;

// Base of everything a weak handle can point at: scene objects and their
// components. The registry hands out a slot and a generation; a handle
// compares the generation, so it reads as absent once the object is gone
// and never dereferences freed memory, even when the slot is reused.
class Object {
  public:
    Object() = default;
    // A copy is a different object: it starts unregistered.
    Object(const Object&) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object();

    bool IsRegistered() const { return registry_ != nullptr; }
    ObjectRegistry* Registry() const { return registry_; }
    std::uint32_t SlotIndex() const { return index_; }
    std::uint32_t SlotGeneration() const { return generation_; }

  private:
    friend class ObjectRegistry;
    ObjectRegistry* registry_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace pz
