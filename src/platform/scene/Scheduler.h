#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/scene/Process.h"
#include "platform/scene/Ref.h"

namespace pz {

class Component;

// Runs the processes. Each has an owner component (or none); a process
// whose owner is destroyed ends without further steps. A process waiting on
// another resumes in the frame that one finishes, or is stopped.
class Scheduler {
  public:
    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler();

    // The clock the waits are armed against; set by the engine every frame.
    void SetClock(std::uint64_t frame, double time) {
        frame_ = frame;
        time_ = time;
    }
    std::uint64_t Frame() const { return frame_; }
    double Time() const { return time_; }

    // Takes over a process (after its first step). A process that already
    // finished costs nothing and gives a reference that is not running; one
    // that failed in its first step rethrows here, to its starter.
    ProcessRef Adopt(Process process, Ref<Component> owner, bool hasOwner);

    // One pass: resumes every process whose wait is over, in start order.
    void ResumeDue();
    // Ends the processes of components that are about to go, while their
    // owners still exist: a process frame is a member coroutine whose locals
    // may touch the owner as they are destroyed.
    void StopOwnedBy(const std::vector<Ref<Component>>& owners);
    // Ends the processes whose owners are gone by any other way (a safety
    // net after end-of-frame destruction).
    void StopOrphans();

    bool IsRunning(std::uint64_t id) const { return entries_.count(id) != 0; }
    void Stop(std::uint64_t id);
    std::size_t Count() const { return entries_.size(); }

    // Where failures of resumed processes are reported.
    void SetErrorHandler(std::function<void(const std::string&)> handler) {
        onError_ = std::move(handler);
    }

  private:
    struct Entry {
        ProcessHandle handle;
        Ref<Component> owner;
        bool hasOwner = false;
        bool running = false;  // inside resume()
        bool stopRequested = false;
        std::vector<std::uint64_t> waiters;
    };

    friend class Process;
    friend class ProcessRef;
    void AdoptPendingChild(std::uint64_t id);
    void AddWaiter(std::uint64_t target, std::uint64_t waiter);
    void Arm(ProcessHandle handle);
    bool IsDue(const Entry& entry) const;
    void Resume(std::uint64_t id);
    void AfterStep(std::uint64_t id);
    void Finish(std::uint64_t id);
    void WakeWaiters(const std::vector<std::uint64_t>& waiters, std::uint64_t finished);
    void Report(std::exception_ptr error);

    std::map<std::uint64_t, Entry> entries_;  // ordered by start
    std::uint64_t nextId_ = 1;
    std::uint64_t frame_ = 0;
    double time_ = 0.0;
    std::function<void(const std::string&)> onError_;
};

}  // namespace pz
