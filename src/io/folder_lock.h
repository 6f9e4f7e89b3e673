#pragma once
// One writer at a time in a result folder. Every run that writes a folder's tables, and
// every fit that writes a parameter file together with the tables of its run, holds the
// folder's lock from the moment it starts writing until its files are in place. A second
// run on the same folder waits for the first (the tables of each run are complete; the
// last to finish is the one the folder keeps), which suits batch work where many jobs of
// one site may start together.
//
// The lock is an advisory lock (flock) on the file ".lignara-lock" in the folder. The
// system drops it when its process ends, killed or not, so a killed run never leaves a
// folder locked. A holder that is alive but does not go on (stopped, preempted by a
// scheduler, hung on a network mount) is waited for only so long: past the limit the
// waiting run gives up, naming the holder, whose process number and machine the lock file
// holds. Once it holds the lock, a run finishes what a killed run left halfway
// (io/file_set.h) and removes the killed run's temporary files.
//
// The lock file is made with the permissions the umask allows (0666 less the umask), so
// that in a group folder every member of the group can take it. It is used only when it
// is a plain file of its own: never through a link, a folder, a device or a second name
// of another file.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string_view>

#include "base/error.h"

namespace lignara {

// How long a run waits for the lock of its result folder unless told otherwise.
inline constexpr std::chrono::seconds kDefaultLockWait{600};

// The lock of a result folder that another run held for longer than the run would wait:
// the folder is sound, the holder only has to finish.
class FolderBusyError : public FileError {
 public:
  using FileError::FileError;
};

class FolderLock {
 public:
  // Takes the lock of `folder` (which must exist), waiting at most `wait` while another
  // process holds it (0: not at all); `on_wait` is told once, before waiting, with a
  // message naming the folder. Throws FileError when the lock file cannot be made or used,
  // and FolderBusyError naming the holder when the wait ends without the lock; then
  // nothing was changed.
  explicit FolderLock(const std::filesystem::path& folder,
                      const std::function<void(std::string_view)>& on_wait = {},
                      std::chrono::seconds wait = kDefaultLockWait);
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

 private:
  int fd_ = -1;
};

}  // namespace lignara
