#pragma once

#include <functional>

#include "platform/runtime/FramePacer.h"

namespace pz {

class Engine;
class FrameHost;

// Runs the engine's frames until something ends them: as fast as the
// machine goes headless, paced by the display in a window. While the
// window cannot be seen no frame runs (the game's clock holds, nothing is
// drawn), the sound is held and the loop sleeps until an event comes.
class FrameLoop {
  public:
    // What drives the frames besides the player: the automation script.
    enum class Step {
        Frame,     // one frame of the fixed frame time
        Finished,  // in a window the player carries on; headless the run ends
        Stop,      // the run ends now
    };
    // The wall clock, and sleeping on it; tests step their own.
    class Clock {
      public:
        virtual ~Clock() = default;
        virtual double Now() = 0;  // seconds on a steady clock
        virtual void Sleep(double seconds) = 0;
    };

    // How long one wait for events lasts while the window is hidden: how
    // soon a quit signal is seen then.
    static constexpr int kHiddenWaitMs = 250;
    // Longest frame on the wall clock: a stall must not teleport the game.
    static constexpr double kLongestFrame = 0.1;

    // `host` null: headless. `clock` null: the steady clock.
    FrameLoop(Engine& engine, FrameHost* host, Clock* clock = nullptr);
    ~FrameLoop();
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    // The script's frames run at `frameTime` each, as fast as they can.
    void SetDriver(std::function<Step()> driver, double frameTime);
    // Asked before every frame and while waiting; true ends the run.
    void SetQuitCheck(std::function<bool()> quit) { quit_ = std::move(quit); }
    void Run();

  private:
    bool Quit() const { return quit_ && quit_(); }
    // Waits while the window cannot be seen; false when the run ends meanwhile.
    bool HoldWhileHidden();
    double PlayerFrameTime();

    Engine& engine_;
    FrameHost* host_;
    Clock* clock_;
    std::function<Step()> driver_;
    std::function<bool()> quit_;
    double frameTime_ = 1.0 / 60.0;
    FramePacer pacer_;
    double lastFrame_ = 0.0;
};

}  // namespace pz
