/*
 * Tries once, in the constructor, to take the lock on a file inside the folder, and puts a refusal
 * into a sentence that names the folder; while the lock is held the message stays empty.
 */
#include "platform/store/DataDirLock.h"

#include <cstring>

#include "platform/base/TextCodec.h"

namespace pz {

DataDirLock::DataDirLock(const std::filesystem::path& dir, const std::string& lockFile)
    : lock_(dir / lockFile) {
    const std::string folder = TextCodec::EscapeControls(dir.string());
    switch (lock_.GetOutcome()) {
        case FileLock::Outcome::Held:
            break;
        case FileLock::Outcome::HeldElsewhere:
            message_ = "the save folder " + folder + " is held by another running copy";
            break;
        case FileLock::Outcome::Failed:
            message_ =
                "cannot lock the save folder " + folder + ": " + std::strerror(lock_.Error());
            break;
    }
}

}  // namespace pz
