/*
 * Loads JSON assets by path on first request and keeps them for later ones. Load answers from
 * loaded_, which Add also fills; otherwise it needs a parser registered for that very path and
 * reads the file under the root. A failure goes to the console and is not remembered, so a later
 * Load tries again.
 */
#include "platform/base/Assets.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/base/Console.h"

namespace pz {

Assets::Assets(std::filesystem::path root, Console& console)
    : root_(std::move(root)), console_(&console) {}

Assets::~Assets() = default;

std::filesystem::path Assets::FilePath(std::string_view path, std::string_view extension) const {
    std::filesystem::path file = root_ / std::filesystem::path(std::string(path));
    // += appends to the name where replace_extension would cut at a dot: "map.v2" becomes
    // "map.v2.json".
    file += std::string(extension);
    return file;
}

void Assets::RegisterJson(std::string path, JsonParser parser) {
    parsers_[std::move(path)] = std::move(parser);
}

void Assets::Add(std::string path, std::unique_ptr<DataAsset> asset) {
    loaded_[std::move(path)] = std::move(asset);
}

DataAsset* Assets::Load(std::string_view path) {
    if (auto it = loaded_.find(path); it != loaded_.end()) {
        return it->second.get();
    }
    auto parser = parsers_.find(path);
    if (parser == parsers_.end()) {
        console_->Error("asset \"" + std::string(path) + "\" is unknown");
        return nullptr;
    }
    const std::filesystem::path file = FilePath(path, ".json");
    std::ifstream in(file);
    if (!in) {
        console_->Error("asset file " + file.string() + " cannot be read");
        return nullptr;
    }
    // Covers both malformed JSON and exceptions thrown by the registered parser.
    try {
        nlohmann::json json = nlohmann::json::parse(in);
        std::unique_ptr<DataAsset> asset = parser->second(json);
        // Taken now, because the move below leaves asset empty.
        DataAsset* ref = asset.get();
        loaded_.emplace(std::string(path), std::move(asset));
        return ref;
    } catch (const std::exception& e) {
        console_->Error("asset file " + file.string() + " is malformed: " + e.what());
        return nullptr;
    }
}

}  // namespace pz
