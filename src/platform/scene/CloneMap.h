#pragma once

#include <unordered_map>
#include <vector>

#include "platform/scene/Object.h"
#include "platform/scene/Ref.h"

namespace pz {

// Built while a tree is cloned: original object -> its copy. Components
// redirect their handles through it, the way a prefab instance points at
// its own parts; handles to anything outside the tree stay as they are.
class CloneMap {
  public:
    void Add(const Object& original, Object& copy) { map_[&original] = &copy; }

    Object* Find(const Object* original) const {
        auto it = map_.find(original);
        return it == map_.end() ? nullptr : it->second;
    }

    template <class T>
    void operator()(Ref<T>& ref) const {
        T* target = ref.Get();
        if (target == nullptr) {
            return;
        }
        if (Object* copy = Find(target)) {
            ref = Ref<T>(static_cast<T*>(copy));
        }
    }

    template <class T>
    void operator()(std::vector<Ref<T>>& refs) const {
        for (Ref<T>& ref : refs) {
            (*this)(ref);
        }
    }

  private:
    std::unordered_map<const Object*, Object*> map_;
};

}  // namespace pz
