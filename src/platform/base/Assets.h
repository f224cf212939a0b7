#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace pz {

class Console;

// Base of data assets: one shared instance per path for the whole run.
class DataAsset {
  public:
    virtual ~DataAsset() = default;
};

// Data assets by path. JSON-backed types are registered with a parser and
// read from "<assets>/<path>.json" on first load; assets made in code are
// added directly. Every load of a path yields the same instance.
class Assets {
  public:
    using JsonParser = std::function<std::unique_ptr<DataAsset>(const nlohmann::json&)>;

    Assets(std::filesystem::path root, Console& console);
    ~Assets();
    Assets(const Assets&) = delete;
    Assets& operator=(const Assets&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    std::filesystem::path FilePath(std::string_view path, std::string_view extension) const;

    void RegisterJson(std::string path, JsonParser parser);
    void Add(std::string path, std::unique_ptr<DataAsset> asset);

    // nullptr (with one ERROR line) when the path is unknown or its file is
    // missing or malformed.
    DataAsset* Load(std::string_view path);
    template <class T>
    T* Load(std::string_view path) {
        return dynamic_cast<T*>(Load(path));
    }

  private:
    std::filesystem::path root_;
    Console* console_;
    std::map<std::string, JsonParser, std::less<>> parsers_;
    std::map<std::string, std::unique_ptr<DataAsset>, std::less<>> loaded_;
};

}  // namespace pz
