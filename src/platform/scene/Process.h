#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

namespace pz {

class Scheduler;
struct ProcessPromise;
using ProcessHandle = std::coroutine_handle<ProcessPromise>;

class ProcessRef;

// A resumable routine advanced by the frame scheduler. Calling a process
// function runs it at once, inside the caller, up to its first wait; the
// returned Process owns the suspended frame until it is handed to the
// scheduler (Component::StartProcess, or co_await inside another process).
// A Process dropped without being handed over is destroyed with its frame.
class [[nodiscard]] Process {
  public:
    using promise_type = ProcessPromise;

    Process() = default;
    explicit Process(ProcessHandle handle) : handle_(handle) {}
    Process(Process&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    bool IsValid() const { return static_cast<bool>(handle_); }
    bool IsDone() const;
    ProcessHandle Release() { return std::exchange(handle_, {}); }

    // Waiting for a child process: the waiter resumes in the frame the child
    // finishes (at once if the child already finished in its first step).
    struct Awaiter;
    Awaiter operator co_await() &&;

  private:
    ProcessHandle handle_;
};

struct Process::Awaiter {
    Process child;
    bool await_ready() const noexcept { return child.IsDone(); }
    void await_suspend(ProcessHandle waiter);
    void await_resume();
};

inline Process::Awaiter Process::operator co_await() && {
    return Awaiter{std::move(*this)};
}

// A weak reference to a process the scheduler runs.
class ProcessRef {
  public:
    ProcessRef() = default;
    ProcessRef(Scheduler* scheduler, std::uint64_t id) : scheduler_(scheduler), id_(id) {}

    bool IsRunning() const;
    void Stop() const;
    std::uint64_t Id() const { return id_; }

    struct Awaiter;
    Awaiter operator co_await() const;

  private:
    Scheduler* scheduler_ = nullptr;
    std::uint64_t id_ = 0;
};

struct ProcessRef::Awaiter {
    ProcessRef target;
    bool await_ready() const noexcept { return !target.IsRunning(); }
    void await_suspend(ProcessHandle waiter);
    void await_resume() const noexcept {}
};

inline ProcessRef::Awaiter ProcessRef::operator co_await() const {
    return Awaiter{*this};
}

enum class WaitKind { None, Frames, Seconds, Predicate, Process };

struct ProcessPromise {
    // What the process waits for; relative values until the scheduler arms
    // them against its clock.
    WaitKind wait = WaitKind::None;
    int frames = 0;
    double seconds = 0.0;
    std::function<bool()> predicate;
    Process pendingChild;         // awaited before this process had a scheduler
    std::uint64_t awaitedId = 0;  // awaited process, once it has an id
    Scheduler* awaitedScheduler = nullptr;
    std::uint64_t resumeFrame = 0;  // armed values
    double resumeTime = 0.0;

    Scheduler* scheduler = nullptr;  // set when adopted
    std::uint64_t id = 0;
    bool done = false;
    std::exception_ptr exception;

    Process get_return_object() { return Process(ProcessHandle::from_promise(*this)); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        void await_suspend(ProcessHandle h) noexcept { h.promise().done = true; }
        void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { exception = std::current_exception(); }
};

// Waits: `co_await NextFrame{};`, `co_await WaitFrames{3};`,
// `co_await WaitSeconds{0.2};` (game time, always at least one frame),
// `co_await Until{[&] { return op.IsDone(); }};` (polled once per frame; a
// condition that already holds costs no frame).
struct WaitFrames {
    int count = 1;
    bool await_ready() const noexcept { return false; }
    void await_suspend(ProcessHandle h) const noexcept {
        h.promise().wait = WaitKind::Frames;
        h.promise().frames = count < 1 ? 1 : count;
    }
    void await_resume() const noexcept {}
};

struct NextFrame : WaitFrames {
    NextFrame() : WaitFrames{1} {}
};

struct WaitSeconds {
    double seconds = 0.0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(ProcessHandle h) const noexcept {
        h.promise().wait = WaitKind::Seconds;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};

struct Until {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(ProcessHandle h) {
        h.promise().wait = WaitKind::Predicate;
        h.promise().predicate = std::move(condition);
    }
    void await_resume() const noexcept {}
};

}  // namespace pz
