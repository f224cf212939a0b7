#include "platform/scene/References.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/scene/CloneMap.h"
#include "platform/scene/Component.h"

namespace pz {

namespace {
// Points each listed handle that leads into the cloned tree at the copy.
class CloneRedirect : public ReferenceVisitor {
  public:
    explicit CloneRedirect(const CloneMap& map) : map_(&map) {}
    Object* Visit(std::string_view, Object& target) override { return map_->Find(&target); }

  private:
    const CloneMap* map_;
};
}  // namespace

// Component's default redirection lives here, with the lists it reads.
void Component::Remap(const CloneMap& map) {
    CloneRedirect redirect(map);
    VisitReferences(redirect);
}

std::string ClassName(const Component& component) {
    const char* mangled = typeid(component).name();
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    if (const std::size_t colons = name.rfind("::"); colons != std::string::npos) {
        name.erase(0, colons + 2);
    }
    return name;
}

}  // namespace pz
