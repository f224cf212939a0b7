/*
 * Loads pictures through two caches, one for decoded images and one for packed PNG files, keyed by
 * the path as given. A path gets a shared State, entered in its cache before any work starts; the
 * result arrives through the State's future, and Settle moves it into place. Synchronous loads and
 * refused paths use a future that is ready from the start, so every result takes the same way.
 * Failures stay cached like successes, and a path is tried again only after Unload.
 */
#include "platform/render/SpriteLoader.h"

#include <system_error>

#include "platform/base/Console.h"
#include "platform/render/ImageIo.h"

namespace pz {

namespace {

// Wraps a result that is already known in a future, so that Settle need not tell it from a
// worker's.
std::shared_future<SpriteRequest::State::Result> Ready(SpriteRequest::State::Result result) {
    std::promise<SpriteRequest::State::Result> promise;
    promise.set_value(std::move(result));
    return promise.get_future().share();
}

}  // namespace

SpriteLoader::SpriteLoader(std::filesystem::path root, Console& console, Decoder decoder)
    : root_(std::move(root)), console_(&console), decoder_(std::move(decoder)) {
    // An empty std::function would throw when called, so the PNG reader takes its place.
    if (!decoder_) {
        decoder_ = [](const std::filesystem::path& file, std::string* error) {
            return LoadPng(file, error);
        };
    }
}

// The futures of std::async wait for their threads as the cache lets go of them.
SpriteLoader::~SpriteLoader() = default;

std::filesystem::path SpriteLoader::FilePath(std::string_view path) const {
    std::filesystem::path file = root_ / std::filesystem::path(std::string(path));
    // The suffix is appended, not swapped in: "a.b" becomes "a.b.png", and "a.png" stays as it is.
    if (file.extension() != ".png") {
        file += ".png";
    }
    return file;
}

std::string SpriteLoader::CheckPath(std::string_view path) {
    if (path.empty()) {
        return "the path is empty";
    }
    const std::filesystem::path p{std::string(path)};
    // Joining an absolute path to the root with operator/ would discard the root.
    if (p.is_absolute()) {
        return "the path must be relative to the assets";
    }
    // Compares whole path components, so "a/../b" is refused while "a..b" passes.
    for (const auto& part : p) {
        if (part == "..") {
            return "the path must stay inside the assets";
        }
    }
    return {};
}

// Turns both a null picture and a standard exception into an error text, so a failure reaches
// Settle as an ordinary result. The decoder comes in as a parameter because this may run while the
// loader is in use on another thread.
SpriteRequest::State::Result SpriteLoader::Decode(const Decoder& decoder,
                                                  const std::filesystem::path& file) {
    State::Result result;
    try {
        std::string error;
        if (std::optional<Image> image = decoder(file, &error)) {
            result.image = std::make_shared<const Image>(std::move(*image));
        } else {
            result.error = "cannot read " + file.string() + (error.empty() ? "" : ": " + error);
        }
    } catch (const std::exception& e) {
        result.error = "cannot read " + file.string() + ": " + e.what();
    }
    return result;
}

SpriteRequest::State::Result SpriteLoader::ReadPacked(const std::filesystem::path& file) {
    State::Result result;
    try {
        // The reader writes its message straight into result.error, which the failure branch then
        // prefixes.
        if (std::optional<PackedImage> packed = ReadPackedPng(file, &result.error)) {
            result.packed = std::make_shared<const PackedImage>(std::move(*packed));
        } else {
            result.error = "cannot read " + result.error;
        }
    } catch (const std::exception& e) {
        result.error = "cannot read " + file.string() + ": " + e.what();
    }
    return result;
}

std::shared_ptr<SpriteRequest::State> SpriteLoader::NewState(Cache& cache, std::string_view path) {
    auto state = std::make_shared<State>();
    state->path = std::string(path);
    state->console = console_;
    // Cached before there is a result, so a second request for the path joins this load. The
    // caller must fill in `pending` next, or Settle reports that nothing was loaded.
    cache.emplace(state->path, state);
    return state;
}

template <class Work>
SpriteRequest SpriteLoader::Request(Cache& cache, std::string_view path, Work work) {
    // A hit may be running, loaded or failed; in none of these cases is new work started.
    if (auto it = cache.find(path); it != cache.end()) {
        return SpriteRequest(it->second);
    }
    std::shared_ptr<State> state = NewState(cache, path);
    if (const std::string bad = CheckPath(path); !bad.empty()) {
        // A refused path never reaches the disk, but its error is reported through Settle like a
        // failed read.
        state->pending = Ready(State::Result{nullptr, nullptr, bad});
        return SpriteRequest(state);
    }
    const std::filesystem::path file = FilePath(path);
    // With launch::async, std::async throws std::system_error when it cannot start a thread,
    // rather than putting the work off.
    try {
        // The work holds copies only: the thread must not depend on the loader.
        state->pending = std::async(std::launch::async, work, file).share();
    } catch (const std::system_error&) {
        state->pending = Ready(work(file));  // no thread to be had: do it here
    }
    return SpriteRequest(state);
}

std::shared_ptr<const Image> SpriteLoader::Load(std::string_view path) {
    if (auto it = cache_.find(path); it != cache_.end()) {
        SpriteRequest request(it->second);
        // Blocks if LoadAsync started this path and its worker is still busy; otherwise it returns
        // at once.
        request.Wait();
        return request.Get();
    }
    std::shared_ptr<State> state = NewState(cache_, path);
    const std::string bad = CheckPath(path);
    state->pending = Ready(bad.empty() ? Decode(decoder_, FilePath(path))
                                       : State::Result{nullptr, nullptr, bad});
    // The future is ready, so this takes the picture over now and reports a failure during the
    // call.
    state->Settle();
    return state->image;
}

SpriteRequest SpriteLoader::LoadAsync(std::string_view path) {
    // Captures a copy of the decoder, not `this`, so the worker reads no member of the loader.
    return Request(cache_, path, [decoder = decoder_](const std::filesystem::path& file) {
        return Decode(decoder, file);
    });
}

SpriteRequest SpriteLoader::LoadPackedAsync(std::string_view path) {
    return Request(packedCache_, path, &SpriteLoader::ReadPacked);
}

Sprite SpriteLoader::LoadPackedSprite(std::string_view path) {
    const SpriteRequest request = LoadPackedAsync(path);
    request.Wait();
    Sprite sprite;
    sprite.shape = SpriteShape::Image;
    // Null if the read failed; the sprite still carries its shape and path.
    sprite.packed = request.GetPacked();
    sprite.path = std::string(path);
    return sprite;
}

Sprite SpriteLoader::LoadSprite(std::string_view path) {
    Sprite sprite;
    sprite.shape = SpriteShape::Image;
    sprite.image = Load(path);
    sprite.path = std::string(path);
    return sprite;
}

bool SpriteLoader::IsLoaded(std::string_view path) const {
    const auto loaded = [path](const Cache& cache) {
        auto it = cache.find(path);
        // Settling here takes over a load that has just finished, so even this query may write the
        // failure line. A failed path is cached yet does not count as loaded.
        return it != cache.end() && it->second->Settle() &&
               (it->second->image != nullptr || it->second->packed != nullptr);
    };
    return loaded(cache_) || loaded(packedCache_);
}

// Drops only the cache's reference. If no request shares the state and its worker is still
// running, letting go of the last std::async future waits for that worker. A later load reads the
// file anew.
void SpriteLoader::Unload(std::string_view path) {
    for (Cache* cache : {&cache_, &packedCache_}) {
        if (auto it = cache->find(path); it != cache->end()) {
            cache->erase(it);
        }
    }
}

}  // namespace pz
