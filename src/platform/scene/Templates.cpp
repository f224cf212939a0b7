/*
 * Builds template trees on demand from registered builders and keeps each one until it is
 * forgotten or its path is registered again. Two maps share the path as key: one holds the
 * builders, the other owns the trees, including one still being built. Get and BuildAll both go
 * through Find, the one place where building happens. A returned pointer lasts only as long as the
 * tree's entry.
 */
#include "platform/scene/Templates.h"

#include <stdexcept>
#include <vector>

#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace pz {

Templates::Templates(Scene& scene) : scene_(&scene) {}

// Defined here because destroying the owned trees needs the complete SceneObject, which the header
// only declares.
Templates::~Templates() = default;

void Templates::Register(std::string path, Builder builder) {
    // Drops a tree made by an earlier builder, so the next Find uses the new one. This comes first
    // because the next line moves from `path`.
    built_.erase(path);
    builders_[std::move(path)] = std::move(builder);
}

bool Templates::Has(std::string_view path) const {
    return builders_.find(path) != builders_.end();
}

SceneObject* Templates::Find(std::string_view path) {
    if (auto it = built_.find(path); it != built_.end()) {
        return it->second.get();
    }
    auto builder = builders_.find(path);
    if (builder == builders_.end()) {
        return nullptr;
    }
    const std::size_t slash = path.rfind('/');
    // "ui/menu/Button" gives "Button"; a path without a slash is the name itself.
    std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    std::unique_ptr<SceneObject> root = scene_->CreateDetached(std::move(name));
    // Stays valid after the move below, which hands over the pointer and leaves the object in
    // place.
    SceneObject& ref = *root;
    // Stored before building so that templates referring to each other in
    // a cycle find this one instead of recursing.
    built_.emplace(std::string(path), std::move(root));
    builder->second(ref);
    return &ref;
}

bool Templates::Forget(std::string_view path) {
    const auto it = built_.find(path);
    if (it == built_.end()) {
        return false;
    }
    // Destroys the whole tree; the builder stays registered, so Find can build it again.
    built_.erase(it);
    return true;
}

std::size_t Templates::BuildAll() {
    std::size_t count = 0;
    // A builder may register further templates; walk a snapshot of the paths.
    std::vector<std::string> paths;
    paths.reserve(builders_.size());
    for (const auto& [path, builder] : builders_) {
        paths.push_back(path);
    }
    for (const std::string& path : paths) {
        if (built_.find(path) == built_.end() && Find(path) != nullptr) {
            ++count;
        }
    }
    return count;
}

std::vector<std::string> Templates::Paths() const {
    std::vector<std::string> paths;
    paths.reserve(builders_.size());
    for (const auto& [path, builder] : builders_) {
        paths.push_back(path);
    }
    return paths;
}

SceneObject& Templates::Get(std::string_view path) {
    SceneObject* found = Find(path);
    if (found == nullptr) {
        throw std::runtime_error("missing template \"" + std::string(path) + "\"");
    }
    return *found;
}

}  // namespace pz
