#pragma once

#include <cstdint>

namespace pz {

// What the window's frames cost and how many of them put back the layers
// the renderer kept, counted since the window opened. The `dump` line
// carries it, so that a measuring script can take the difference between
// two dumps for a phase of play. Times are seconds.
struct FrameStats {
    std::uint64_t frames = 0;
    std::uint64_t keptWorldFrames = 0;      // the world put back, not drawn
    std::uint64_t keptInterfaceFrames = 0;  // the interface put back, not drawn
    double wallSeconds = 0.0;               // since the window opened, at the last frame's end
    // Whole frames: the window's events, the game's update, drawing and
    // showing; not the time the loop waits for a script's next line.
    double frameSeconds = 0.0;
    double buildSeconds = 0.0;  // the scene and interface turned into frames
    double drawSeconds = 0.0;   // the renderer's calls for them
    double swapSeconds = 0.0;   // showing them (a software renderer finishes here)
    // The main thread's own processor time over whole frames (the game's
    // update and the renderer's work on that thread, not its helper threads).
    double mainThreadCpuSeconds = 0.0;
};

}  // namespace pz
