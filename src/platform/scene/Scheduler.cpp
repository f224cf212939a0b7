/*
 * Steps coroutine processes against a stored clock of frame numbers and seconds. Adopt gives a
 * process an id and an entry, Arm turns the wait it suspended on into a due frame or time, and
 * ResumeDue steps those that are due. After a step the process is stopped, finished or armed
 * again, and finishing one wakes its waiters at once. Process code may start or stop other
 * processes, so loops work on copied ids and look each entry up again. The clock has to be set
 * before ResumeDue, as both arming and due checks read it.
 */
#include "platform/scene/Scheduler.h"

#include <stdexcept>
#include <unordered_set>

#include "platform/scene/Component.h"

namespace pz {

namespace {
// Durations arrive as 32-bit floats (0.2f is 0.2000000030): without some
// slack a wait would end one frame late on exact frame boundaries.
constexpr double kTimeSlack = 1e-6;
}  // namespace

// ---- Process -------------------------------------------------------------

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        if (handle_) {
            handle_.destroy();
        }
        // A coroutine frame has one owner; emptying the source keeps its destructor from
        // destroying the same frame again.
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Process::~Process() {
    if (handle_) {
        handle_.destroy();
    }
}

bool Process::IsDone() const {
    return !handle_ || handle_.promise().done;
}

void Process::Awaiter::await_suspend(ProcessHandle waiter) {
    ProcessPromise& promise = waiter.promise();
    promise.wait = WaitKind::Process;
    if (promise.scheduler == nullptr) {
        // The waiter itself is still in its first step; the child is handed
        // over together with it.
        promise.pendingChild = std::move(child);
        return;
    }
    Scheduler& scheduler = *promise.scheduler;
    const Scheduler::Entry& self = scheduler.entries_.at(promise.id);
    // The child takes the waiter's owner, so both end when that component goes. `self` stays valid
    // while Adopt inserts, because std::map does not move its entries.
    ProcessRef ref = scheduler.Adopt(std::move(child), self.owner, self.hasOwner);
    promise.awaitedId = ref.Id();
    scheduler.AddWaiter(ref.Id(), promise.id);
}

// Passes on the failure of a child still held here, such as one that failed in its first step. A
// child handed to the scheduler was moved out, and its later failures go through Finish to Report.
void Process::Awaiter::await_resume() {
    if (child.IsValid() && child.handle_.promise().exception) {
        std::rethrow_exception(child.handle_.promise().exception);
    }
}

// ---- ProcessRef ----------------------------------------------------------

bool ProcessRef::IsRunning() const {
    return scheduler_ != nullptr && scheduler_->IsRunning(id_);
}

void ProcessRef::Stop() const {
    if (scheduler_ != nullptr) {
        scheduler_->Stop(id_);
    }
}

void ProcessRef::Awaiter::await_suspend(ProcessHandle waiter) {
    ProcessPromise& promise = waiter.promise();
    promise.wait = WaitKind::Process;
    promise.awaitedId = target.Id();
    promise.awaitedScheduler = target.scheduler_;
    // Without a scheduler the waiter is still in its first step; the target stored above lets
    // AdoptPendingChild register it later.
    if (promise.scheduler != nullptr) {
        promise.scheduler->AddWaiter(target.Id(), promise.id);
    }
}

// ---- Scheduler -----------------------------------------------------------

Scheduler::~Scheduler() {
    // Handles are copied out and the map emptied first, so a destructor in one frame that calls
    // Stop finds no entry and cannot destroy another frame twice.
    std::vector<ProcessHandle> handles;
    for (auto& [id, entry] : entries_) {
        handles.push_back(entry.handle);
    }
    entries_.clear();
    for (ProcessHandle handle : handles) {
        handle.destroy();
    }
}

ProcessRef Scheduler::Adopt(Process process, Ref<Component> owner, bool hasOwner) {
    ProcessHandle handle = process.Release();
    if (!handle) {
        return {};
    }
    ProcessPromise& promise = handle.promise();
    if (promise.done) {
        // The exception lives in the promise, inside the frame, so it is taken out before the
        // frame is destroyed.
        std::exception_ptr error = promise.exception;
        handle.destroy();
        if (error) {
            std::rethrow_exception(error);
        }
        return {};
    }
    const std::uint64_t id = nextId_++;
    promise.scheduler = this;
    promise.id = id;
    Entry entry;
    entry.handle = handle;
    entry.owner = owner;
    entry.hasOwner = hasOwner;
    entries_.emplace(id, std::move(entry));
    // The first step ran before there was a scheduler, so its wait is counted from the clock at
    // adoption.
    Arm(handle);
    AdoptPendingChild(id);
    return {this, id};
}

// Completes a wait on another process that began during the first step. Adopt calls this in turn
// for the child, so in a new scheduler a chain of three, each awaiting the next, gets ids 1, 2 and
// 3 from the outermost inwards.
void Scheduler::AdoptPendingChild(std::uint64_t id) {
    Entry& entry = entries_.at(id);
    ProcessPromise& promise = entry.handle.promise();
    if (promise.wait != WaitKind::Process) {
        return;
    }
    if (promise.pendingChild.IsValid()) {
        ProcessRef child = Adopt(std::move(promise.pendingChild), entry.owner, entry.hasOwner);
        ProcessPromise& again = entries_.at(id).handle.promise();
        again.awaitedId = child.Id();
        AddWaiter(child.Id(), id);
    } else if (promise.awaitedScheduler == this) {
        AddWaiter(promise.awaitedId, id);
    }
}

void Scheduler::AddWaiter(std::uint64_t target, std::uint64_t waiter) {
    auto it = entries_.find(target);
    // A target that has already ended takes no waiter; IsDue then sees that it is not running and
    // lets the waiter go on in a later pass.
    if (it != entries_.end()) {
        it->second.waiters.push_back(waiter);
    }
}

void Scheduler::Arm(ProcessHandle handle) {
    ProcessPromise& promise = handle.promise();
    switch (promise.wait) {
        case WaitKind::Frames:
            // Waiting 3 frames from frame 10 gives frame 13.
            promise.resumeFrame = frame_ + static_cast<std::uint64_t>(promise.frames);
            break;
        case WaitKind::Seconds:
            // A timed wait lasts at least until the next frame, however short: 0.5 s armed in
            // frame 10 at 2.0 s needs both frame 11 and 2.5 s.
            promise.resumeFrame = frame_ + 1;
            promise.resumeTime = time_ + promise.seconds;
            break;
        case WaitKind::Predicate:
            promise.resumeFrame = frame_ + 1;
            break;
        case WaitKind::Process:
        case WaitKind::None:
            break;
    }
}

bool Scheduler::IsDue(const Entry& entry) const {
    const ProcessPromise& promise = entry.handle.promise();
    switch (promise.wait) {
        case WaitKind::Frames:
            return frame_ >= promise.resumeFrame;
        case WaitKind::Seconds:
            return frame_ >= promise.resumeFrame && time_ + kTimeSlack >= promise.resumeTime;
        case WaitKind::Predicate:
            // The frame test comes first, so the predicate is not called in the frame that armed
            // it.
            return frame_ >= promise.resumeFrame && promise.predicate && promise.predicate();
        case WaitKind::Process:
            // Normally woken by the awaited process as it finishes; this
            // catches one that was stopped instead.
            return !IsRunning(promise.awaitedId);
        case WaitKind::None:
            return false;
    }
    return false;
}

void Scheduler::ResumeDue() {
    // Works on a snapshot in id order, which is start order. Processes started during the pass are
    // not in it, and those ended meanwhile fail the lookup.
    std::vector<std::uint64_t> ids;
    ids.reserve(entries_.size());
    for (const auto& [id, entry] : entries_) {
        ids.push_back(id);
    }
    for (std::uint64_t id : ids) {
        auto it = entries_.find(id);
        if (it == entries_.end() || it->second.running) {
            continue;
        }
        if (it->second.hasOwner && !it->second.owner) {
            continue;  // its owner is gone: StopOrphans ends it
        }
        if (IsDue(it->second)) {
            Resume(id);
        }
    }
}

void Scheduler::Resume(std::uint64_t id) {
    Entry& entry = entries_.at(id);
    ProcessPromise& promise = entry.handle.promise();
    // The old wait is cleared before the step, because the next co_await inside resume() writes a
    // new one into the same fields.
    promise.wait = WaitKind::None;
    promise.predicate = nullptr;
    promise.awaitedId = 0;
    promise.awaitedScheduler = nullptr;
    // While this is set, Stop only marks the entry, so it still exists when resume() returns.
    entry.running = true;
    entry.handle.resume();
    entries_.at(id).running = false;
    AfterStep(id);
}

void Scheduler::AfterStep(std::uint64_t id) {
    Entry& entry = entries_.at(id);
    // A stop asked for during the step comes before its result; waiters then go on through IsDue
    // rather than WakeWaiters.
    if (entry.stopRequested) {
        Stop(id);
        return;
    }
    if (entry.handle.promise().done) {
        Finish(id);
        return;
    }
    Arm(entry.handle);
}

void Scheduler::Finish(std::uint64_t id) {
    auto it = entries_.find(id);
    ProcessHandle handle = it->second.handle;
    // Waiters and exception are saved before the entry and the frame that hold them are gone. The
    // entry goes before the waiters wake, so they see this process as ended.
    std::vector<std::uint64_t> waiters = std::move(it->second.waiters);
    std::exception_ptr error = handle.promise().exception;
    entries_.erase(it);
    handle.destroy();
    if (error) {
        Report(error);
    }
    WakeWaiters(waiters, id);
}

// Waking directly matters because a waiter often has a lower id than its child and was already
// passed in this pass; it would otherwise lose a frame. If 3 ends and 2 then returns, 1 resumes
// within the same call. Each waiter is checked anew, since resuming one may stop another.
void Scheduler::WakeWaiters(const std::vector<std::uint64_t>& waiters, std::uint64_t finished) {
    for (std::uint64_t waiter : waiters) {
        auto it = entries_.find(waiter);
        if (it == entries_.end() || it->second.running) {
            continue;
        }
        const ProcessPromise& promise = it->second.handle.promise();
        if (promise.wait == WaitKind::Process && promise.awaitedId == finished) {
            if (it->second.hasOwner && !it->second.owner) {
                continue;
            }
            Resume(waiter);
        }
    }
}

void Scheduler::Stop(std::uint64_t id) {
    auto it = entries_.find(id);
    if (it == entries_.end()) {
        return;
    }
    // A coroutine that is executing must not have its frame destroyed; AfterStep carries out the
    // stop once it suspends.
    if (it->second.running) {
        it->second.stopRequested = true;
        return;
    }
    ProcessHandle handle = it->second.handle;
    entries_.erase(it);
    // Destroying the frame runs its locals' destructors, which may stop
    // other processes: the entry is gone first so nothing sees it half-dead.
    handle.destroy();
}

void Scheduler::StopOwnedBy(const std::vector<Ref<Component>>& owners) {
    std::unordered_set<const Component*> going;
    for (const Ref<Component>& owner : owners) {
        // Null handles stay out of the set, or processes whose owner is already gone would match
        // too.
        if (const Component* component = owner.Get()) {
            going.insert(component);
        }
    }
    // Ids are collected first, because Stop erases from the map being walked.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, entry] : entries_) {
        if (entry.hasOwner && going.count(entry.owner.Get()) != 0) {
            ids.push_back(id);
        }
    }
    for (std::uint64_t id : ids) {
        Stop(id);
    }
}

void Scheduler::StopOrphans() {
    std::vector<std::uint64_t> orphans;
    for (const auto& [id, entry] : entries_) {
        if (entry.hasOwner && !entry.owner) {
            orphans.push_back(id);
        }
    }
    for (std::uint64_t id : orphans) {
        Stop(id);
    }
}

void Scheduler::Report(std::exception_ptr error) {
    std::string message = "a process failed";
    try {
        // An exception_ptr can only be examined by rethrowing it. Anything not derived from
        // std::exception keeps the general message.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        message = std::string("a process failed: ") + e.what();
    } catch (...) {
    }
    if (onError_) {
        onError_(message);
    }
}

}  // namespace pz
