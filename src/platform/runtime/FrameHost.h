#pragma once

namespace pz {

// What the desktop loop needs of the window it draws into: the window
// front end, or a stand-in in tests.
class FrameHost {
  public:
    virtual ~FrameHost() = default;

    // Events in, before a frame; false once the window was closed. With
    // `waitMs` > 0 it first sleeps until an event comes or that long passed.
    virtual bool TakeEvents(int waitMs) = 0;
    // Whether anything of the window can be seen (not hidden, not minimised).
    virtual bool Visible() const = 0;
    // Whether the last frame drawn showed the picture of the one before it.
    virtual bool LastFrameKept() const = 0;
    // Of the display the window is on; 0 or less when unknown.
    virtual int RefreshRate() const = 0;
    virtual bool VsyncEnabled() const = 0;
    // The loop's measure of one whole player frame (events and the frame's
    // own work, no script, no pacing sleep).
    virtual void CountFrameSeconds(double /*seconds*/) {}
};

}  // namespace pz
