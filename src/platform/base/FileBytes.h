#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace pz {

// The whole file in one read; nothing when it cannot be opened or read.
// (Reading through stream iterators costs a font or a picture many times
// longer at start-up.)
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path);

}  // namespace pz
