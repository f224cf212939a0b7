#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/base/Check.h"
#include "platform/scene/Object.h"
#include "platform/scene/ObjectRegistry.h"

namespace pz {

// A weak handle to a scene object or component. It never owns; Get() gives
// nullptr once the target is destroyed. Cloning a template redirects every
// handle that points inside the cloned tree (see CloneMap).
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Assign(target); }
    Ref(T& target) { Assign(&target); }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) {
        Assign(other.Get());
    }

    T* Get() const {
        if (registry_ == nullptr) {
            return nullptr;
        }
        // The handle was made from a T, and a slot's generation changes
        // whenever its object goes, so the cast cannot meet another type.
        return static_cast<T*>(registry_->Resolve(index_, generation_));
    }
    // Going through a handle whose target is gone is a programmer's error:
    // code that may meet one asks Get() and tests it.
    T* operator->() const { return Live(); }
    T& operator*() const { return *Live(); }
    explicit operator bool() const { return Get() != nullptr; }
    // True when a target was set, alive or not ("set but destroyed" differs
    // from "never set" for a few rules).
    bool IsSet() const { return registry_ != nullptr; }
    void Reset() { *this = Ref(); }

    bool operator==(const Ref& other) const {
        return registry_ == other.registry_ && index_ == other.index_ &&
               generation_ == other.generation_;
    }

  private:
    T* Live() const {
        T* target = Get();
        PZ_CHECK(target != nullptr, "a handle whose target is gone was dereferenced");
        return target;
    }
    void Assign(T* target) {
        if (target == nullptr || !target->IsRegistered()) {
            *this = Ref();
            return;
        }
        registry_ = target->Registry();
        index_ = target->SlotIndex();
        generation_ = target->SlotGeneration();
    }

    ObjectRegistry* registry_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace pz
