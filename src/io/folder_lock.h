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
// folder locked. Once it holds the lock, a run finishes what a killed run left halfway
// (io/file_set.h) and removes the killed run's temporary files.

#include <filesystem>
#include <functional>
#include <string_view>

namespace lignara {

class FolderLock {
 public:
  // Takes the lock of `folder` (which must exist), waiting as long as another process
  // holds it; `on_wait` is told once, before waiting, with a message naming the folder.
  // Throws FileError when the lock file cannot be created.
  explicit FolderLock(const std::filesystem::path& folder,
                      const std::function<void(std::string_view)>& on_wait = {});
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

 private:
  int fd_ = -1;
};

}  // namespace lignara
