/*
 * Lets callers poll, block on or co_await a load they share through one State. All of these end in
 * Settle, which moves the finished result out of the future once; the getters read only what it
 * stored.
 */
#include "platform/render/SpriteRequest.h"

#include <chrono>
#include <exception>

#include "platform/base/Console.h"

namespace pz {

bool SpriteRequest::State::Settle() {
    if (settled) {
        return true;
    }
    // A zero timeout asks whether the worker is done without blocking.
    if (pending.valid() && pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return false;
    }
    Result result;
    try {
        // get() rethrows what the worker threw; the catch turns it into an error text.
        result = pending.valid() ? pending.get() : Result{nullptr, nullptr, "nothing was loaded"};
    } catch (const std::exception& e) {
        result.error = e.what();
    }
    image = std::move(result.image);
    packed = std::move(result.packed);
    if (!image && !packed && console != nullptr) {
        console->Error("sprite \"" + path + "\": " + result.error);
    }
    pending = {};
    settled = true;
    return true;
}

bool SpriteRequest::IsDone() const {
    return !state_ || state_->Settle();
}

std::shared_ptr<const Image> SpriteRequest::Get() const {
    // IsDone is also true for an empty request, hence the second test.
    return IsDone() && state_ ? state_->image : nullptr;
}

std::shared_ptr<const PackedImage> SpriteRequest::GetPacked() const {
    return IsDone() && state_ ? state_->packed : nullptr;
}

void SpriteRequest::Wait() const {
    if (state_ && !state_->settled && state_->pending.valid()) {
        state_->pending.wait();
    }
    IsDone();
}

std::string SpriteRequest::Path() const {
    return state_ ? state_->path : std::string();
}

void SpriteRequest::await_suspend(ProcessHandle handle) const {
    handle.promise().wait = WaitKind::Predicate;
    // Captures the shared state rather than `this`, so the request may be destroyed while the
    // process waits.
    handle.promise().predicate = [state = state_] { return !state || state->Settle(); };
}

}  // namespace pz
