/*
 * Gives each registered object a slot and a generation, and answers a weak handle by comparing its
 * generation with the slot's. Objects and registry point at each other, so whichever dies first
 * clears the other's side.
 */
#include "platform/scene/ObjectRegistry.h"

#include "platform/scene/Object.h"

namespace pz {

Object::~Object() {
    if (registry_ != nullptr) {
        registry_->Unregister(*this);
    }
}

ObjectRegistry::~ObjectRegistry() {
    // Objects outliving the registry must not call back into it.
    for (Slot& slot : slots_) {
        if (slot.object != nullptr) {
            slot.object->registry_ = nullptr;
        }
    }
}

void ObjectRegistry::Register(Object& object) {
    if (object.registry_ != nullptr) {
        return;
    }
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back({});
    }
    slots_[index].object = &object;
    object.registry_ = this;
    object.index_ = index;
    object.generation_ = slots_[index].generation;
    ++live_;
}

void ObjectRegistry::Unregister(Object& object) {
    if (object.registry_ != this || object.index_ >= slots_.size()) {
        return;
    }
    Slot& slot = slots_[object.index_];
    if (slot.object != &object) {
        return;
    }
    slot.object = nullptr;
    // With slot 0 at generation 1, freeing it makes the generation 2, so a handle holding (0, 1)
    // resolves to nullptr both while the slot is empty and after a new object takes it as (0, 2).
    ++slot.generation;
    free_.push_back(object.index_);
    object.registry_ = nullptr;
    --live_;
}

Object* ObjectRegistry::Resolve(std::uint32_t index, std::uint32_t generation) const {
    if (index >= slots_.size()) {
        return nullptr;
    }
    const Slot& slot = slots_[index];
    return slot.generation == generation ? slot.object : nullptr;
}

}  // namespace pz
