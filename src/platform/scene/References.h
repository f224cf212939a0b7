#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/scene/Object.h"
#include "platform/scene/Ref.h"

namespace pz {

class Component;

// Sees every handle a component lists with PZ_REFERENCES. Cloning redirects
// the handles through one; the template check reads them through another.
class ReferenceVisitor {
  public:
    virtual ~ReferenceVisitor() = default;
    // `target` is what the handle points at now. Returns the object it must
    // point at instead, or nullptr to leave it as it is.
    virtual Object* Visit(std::string_view field, Object& target) = 0;
};

// A listed handle of a clone that still points into the tree it was cloned
// from: the clone would steer its template.
struct StrayReference {
    std::string object;     // the holder's path in the tree, "Root/Child"
    std::string component;  // the holder's class
    std::string field;
};

// A component's class name as written in the code, without namespace.
std::string ClassName(const Component& component);

namespace references {

// The field names of one PZ_REFERENCES list, split at compile time from
// its spelled-out text ("a, b, c").
constexpr std::size_t CountNames(std::string_view list) {
    std::size_t count = 1;
    for (char c : list) {
        count += c == ',' ? 1 : 0;
    }
    return count;
}

constexpr std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\n')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

template <std::size_t N>
constexpr std::array<std::string_view, N> SplitNames(std::string_view list) {
    std::array<std::string_view, N> names{};
    for (std::size_t i = 0; i < N; ++i) {
        const std::size_t comma = list.find(',');
        names[i] = Trim(list.substr(0, comma));
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return names;
}

template <class T>
void VisitOne(ReferenceVisitor& visitor, std::string_view field, Ref<T>& ref) {
    T* target = ref.Get();
    if (target == nullptr) {
        return;
    }
    // A replacement is the clone of the target, so it has the target's type.
    if (Object* replacement = visitor.Visit(field, *target)) {
        ref = Ref<T>(static_cast<T*>(replacement));
    }
}

template <class T>
void VisitOne(ReferenceVisitor& visitor, std::string_view field, std::vector<Ref<T>>& refs) {
    for (Ref<T>& ref : refs) {
        VisitOne(visitor, field, ref);
    }
}

template <std::size_t N, class... Fields>
void VisitAll(ReferenceVisitor& visitor, const std::array<std::string_view, N>& names,
              Fields&... fields) {
    static_assert(sizeof...(Fields) == N, "one name per listed field");
    std::size_t index = 0;
    (VisitOne(visitor, names[index++], fields), ...);
}

}  // namespace references

}  // namespace pz

// Lists, once, the fields of component class `Class` that hold handles
// (Ref<T> or std::vector<Ref<T>>), after those of its base class; goes in the
// class's source file, where the targets' types are complete, and defines the
// VisitReferences that the class declares. Cloning redirects exactly these,
// and the template check reads exactly these: a handle left out is neither.
#define PZ_REFERENCES(Class, BaseClass, ...)                                          \
    void Class::VisitReferences(::pz::ReferenceVisitor& visitor) {                    \
        BaseClass::VisitReferences(visitor);                                          \
        static constexpr auto kReferenceNames =                                       \
            ::pz::references::SplitNames<::pz::references::CountNames(#__VA_ARGS__)>( \
                #__VA_ARGS__);                                                        \
        ::pz::references::VisitAll(visitor, kReferenceNames, __VA_ARGS__);            \
    }
