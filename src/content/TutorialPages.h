#pragma once

#include <array>
#include <string>

namespace pz {

// The tutorial's pages as content: what the screen's template lays out and
// what tools/render-tutorial.cpp draws into assets/Tutorial/Page_<n>/.
class TutorialPages {
  public:
    static constexpr int kCount = 5;
    // The animation of page n (counted from 1) has kFrames[n - 1] frames.
    static constexpr std::array<int, kCount> kFrames{24, 36, 48, 36, 40};
    // Pixels of one frame; the screen shows it at this size in reference units.
    static constexpr int kFrameWidth = 512;
    static constexpr int kFrameHeight = 320;

    static std::string CaptionKey(int page) { return "tutorial.page" + std::to_string(page); }
};

}  // namespace pz
