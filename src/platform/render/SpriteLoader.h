#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/render/RenderTypes.h"
#include "platform/render/SpriteRequest.h"

namespace pz {

class Console;

// Pictures by asset path ("Tutorial/Page_3" is <assets>/Tutorial/Page_3.png),
// decoded once and shared for the rest of the run. A file that cannot be
// read gets one ERROR line naming it and gives a null image from then on.
// Asynchronous loads decode on a thread of their own; the loader waits for
// the ones still running when it goes.
class SpriteLoader {
  public:
    using Decoder = std::function<std::optional<Image>(const std::filesystem::path&, std::string*)>;

    // `decoder` defaults to the PNG reader.
    SpriteLoader(std::filesystem::path root, Console& console, Decoder decoder = {});
    ~SpriteLoader();
    SpriteLoader(const SpriteLoader&) = delete;
    SpriteLoader& operator=(const SpriteLoader&) = delete;

    // Decodes at once (or waits for an asynchronous load of the same path).
    std::shared_ptr<const Image> Load(std::string_view path);
    // Starts decoding on a worker unless the path is known already.
    SpriteRequest LoadAsync(std::string_view path);
    // Starts reading a picture without decoding it (SpriteRequest::GetPacked),
    // for sequences of many frames; kept apart from the decoded pictures.
    SpriteRequest LoadPackedAsync(std::string_view path);
    // An image sprite for a loaded picture; with no picture it draws nothing.
    Sprite LoadSprite(std::string_view path);
    // An image sprite holding its picture packed (read at once): whoever
    // shows it decodes it (Sprite::packed).
    Sprite LoadPackedSprite(std::string_view path);

    std::filesystem::path FilePath(std::string_view path) const;
    bool IsLoaded(std::string_view path) const;
    // Forgets a picture, decoded and packed; sprites that hold it keep it alive.
    void Unload(std::string_view path);
    // Decoded and packed pictures known, loaded or not.
    std::size_t CachedCount() const { return cache_.size() + packedCache_.size(); }

  private:
    using State = SpriteRequest::State;
    using Cache = std::map<std::string, std::shared_ptr<State>, std::less<>>;
    std::shared_ptr<State> NewState(Cache& cache, std::string_view path);
    // The request of a path known to `cache`, or a new one whose `work`
    // (given the file) runs on a worker.
    template <class Work>
    SpriteRequest Request(Cache& cache, std::string_view path, Work work);
    static State::Result ReadPacked(const std::filesystem::path& file);
    // Empty when the path may be used, else why not.
    static std::string CheckPath(std::string_view path);
    // Runs on the worker too, so it touches nothing of the loader.
    static State::Result Decode(const Decoder& decoder, const std::filesystem::path& file);

    std::filesystem::path root_;
    Console* console_;
    Decoder decoder_;
    Cache cache_;
    Cache packedCache_;
};

}  // namespace pz
