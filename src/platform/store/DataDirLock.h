#pragma once

#include <filesystem>
#include <string>

#include "platform/base/FileLock.h"

namespace pz {

// One running game per save folder. Two copies on one folder would each
// play from their own copy of the saved data and write over each other, so
// the first one holds a FileLock on a file beside the database for its
// whole run.
class DataDirLock {
  public:
    // HeldElsewhere: another running copy plays from this folder.
    using Outcome = FileLock::Outcome;

    // Tries once, without waiting, on `lockFile` (a name of the
    // application's) in `dir`, which must exist.
    DataDirLock(const std::filesystem::path& dir, const std::string& lockFile);

    Outcome GetOutcome() const { return lock_.GetOutcome(); }
    // What kept the lock from being held, naming the folder; for the
    // application to put into its own words.
    const std::string& Message() const { return message_; }

  private:
    FileLock lock_;
    std::string message_;
};

}  // namespace pz
