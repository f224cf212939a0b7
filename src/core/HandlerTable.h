#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace pz {

class Entity;

// An entity class's event handlers by exact event name. Only the class's
// non-public, argument-less handlers go in; public methods that merely look
// like events are never listed, so they are never bound.
class HandlerTable {
  public:
    using Handler = std::function<void(Entity&)>;

    HandlerTable() = default;

    template <class C>
    static HandlerTable Of(std::initializer_list<std::pair<const char*, void (C::*)()>> handlers) {
        HandlerTable table;
        for (const auto& [name, method] : handlers) {
            auto m = method;
            table.handlers_.emplace(name, [m](Entity& e) { (static_cast<C&>(e).*m)(); });
        }
        return table;
    }

    const Handler* Find(std::string_view name) const {
        auto it = handlers_.find(name);
        return it == handlers_.end() ? nullptr : &it->second;
    }
    std::size_t Size() const { return handlers_.size(); }

  private:
    std::map<std::string, Handler, std::less<>> handlers_;
};

}  // namespace pz
