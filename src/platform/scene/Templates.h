#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pz {

class Scene;
class SceneObject;

// Templates by asset path, built in code on first use. A template is a
// detached tree: never updated, only cloned (Scene::Instantiate).
class Templates {
  public:
    using Builder = std::function<void(SceneObject& root)>;

    explicit Templates(Scene& scene);
    ~Templates();
    Templates(const Templates&) = delete;
    Templates& operator=(const Templates&) = delete;

    // The root passed to the builder is named after the last part of the path.
    void Register(std::string path, Builder builder);
    bool Has(std::string_view path) const;
    // nullptr when no template is registered at that path.
    SceneObject* Find(std::string_view path);
    // Throws std::runtime_error naming the path when it is unknown.
    SceneObject& Get(std::string_view path);
    // Builds every registered template not built yet, so that no later
    // frame pays for a first use. Returns how many it built.
    std::size_t BuildAll();
    // Drops the built tree of `path` so that the next Get builds it again
    // (its builder read something that changed, such as the language).
    // Clones made from it are not touched; a handle into the old tree reads
    // as null. False when it was not built.
    bool Forget(std::string_view path);
    std::size_t BuiltCount() const { return built_.size(); }
    std::size_t RegisteredCount() const { return builders_.size(); }
    // Every registered path, in order.
    std::vector<std::string> Paths() const;

  private:
    Scene* scene_;
    std::map<std::string, Builder, std::less<>> builders_;
    std::map<std::string, std::unique_ptr<SceneObject>, std::less<>> built_;
};

}  // namespace pz
