#pragma once

namespace pz {

// The world's one gravity, in metres per second squared along y: bodies fall
// with it and particles are pulled by multiples of it, so both must agree.
inline constexpr float kGravity = -9.81f;

}  // namespace pz
