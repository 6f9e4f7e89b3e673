#include "io/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <fmt/format.h>

#include "base/error.h"
#include "io/file_set.h"
#include "io/output_file.h"

namespace lignara {

namespace fs = std::filesystem;

namespace {

// flock, restarted when a signal interrupts the wait.
int lock(int fd, int operation) {
  int result = 0;
  do {
    result = ::flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  return result;
}

}  // namespace

FolderLock::FolderLock(const fs::path& folder,
                       const std::function<void(std::string_view)>& on_wait) {
  const fs::path lock_file = folder / ".lignara-lock";
  fd_ = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    throw FileError(fmt::format("Cannot create the lock file \"{}\": {}", lock_file.string(),
                                std::strerror(errno)));
  }
  if (lock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (on_wait) {
      on_wait(fmt::format("Another run is writing \"{}\"; waiting for it to finish",
                          folder.string()));
    }
    if (lock(fd_, LOCK_EX) != 0) {
      const std::string reason = std::strerror(errno);
      ::close(fd_);
      throw FileError(
          fmt::format("Cannot lock the folder \"{}\": {}", folder.string(), reason));
    }
  }
  finish_interrupted_replacement(folder);
  remove_leftover_temporaries(folder, "", true);
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace lignara
