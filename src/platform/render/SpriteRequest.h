#pragma once

#include <future>
#include <memory>
#include <string>

#include "platform/render/RenderTypes.h"
#include "platform/scene/Process.h"

namespace pz {

class Console;

// A picture that is being decoded by SpriteLoader::LoadAsync. A process
// waits for it with `auto image = co_await request;` (polled once per frame;
// one that is already decoded costs no frame); the result is null when the
// file could not be read. Copies share the one load.
class SpriteRequest {
  public:
    // What loader and requests share for one path. Touched on the main thread
    // only; the worker reaches it through the future alone.
    struct State {
        struct Result {
            std::shared_ptr<const Image> image;
            std::shared_ptr<const PackedImage> packed;  // a packed load's picture
            std::string error;                          // why there is neither
        };
        std::string path;
        Console* console = nullptr;  // outlives the loader and its requests
        std::shared_future<Result> pending;
        std::shared_ptr<const Image> image;
        std::shared_ptr<const PackedImage> packed;
        bool settled = false;

        // Takes a finished decoding over, reporting a failure once.
        bool Settle();
    };

    SpriteRequest() = default;  // nothing to wait for, no image
    explicit SpriteRequest(std::shared_ptr<State> state) : state_(std::move(state)) {}

    bool IsDone() const;
    // Null while decoding and after a failure.
    std::shared_ptr<const Image> Get() const;
    // The picture of a packed load (SpriteLoader::LoadPackedAsync), null
    // like Get.
    std::shared_ptr<const PackedImage> GetPacked() const;
    // Blocks the calling thread until decoding is over (loading screens, tests).
    void Wait() const;
    std::string Path() const;

    bool await_ready() const { return IsDone(); }
    void await_suspend(ProcessHandle handle) const;
    std::shared_ptr<const Image> await_resume() const { return Get(); }

  private:
    std::shared_ptr<State> state_;
};

}  // namespace pz
