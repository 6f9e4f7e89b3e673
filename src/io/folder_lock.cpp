#include "io/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "base/error.h"
#include "io/file_set.h"
#include "io/output_file.h"
#include "io/replacement_journal.h"

namespace lignara {

namespace fs = std::filesystem;

namespace {

// flock, restarted when a signal interrupts it.
int lock(int fd, int operation) {
  int result = 0;
  do {
    result = ::flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  return result;
}

[[noreturn]] void refuse_lock_file(const fs::path& lock_file, std::string_view what) {
  throw FileError(fmt::format(
      "The lock file \"{}\" is {}, not a file Lignara made; nothing was changed: remove it if "
      "you did not put it there",
      lock_file.string(), what));
}

// The lock file, opened for writing without following a link and without waiting on a
// FIFO: a plain file with no other name, since the holder writes into it.
int open_lock_file(const fs::path& lock_file) {
  int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  // A lock file another user made without write permission for us (an older version made
  // it 0644) still locks when opened for reading; the holder's note is then not written.
  if (fd < 0 && errno == EACCES) {
    fd = ::open(lock_file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  }
  if (fd < 0) {
    if (errno == ELOOP) refuse_lock_file(lock_file, "a link");
    if (errno == EISDIR) refuse_lock_file(lock_file, "a folder");
    throw FileError(fmt::format("Cannot create the lock file \"{}\": {}", lock_file.string(),
                                std::strerror(errno)));
  }
  struct stat status {};
  const bool fstat_ok = ::fstat(fd, &status) == 0;
  if (!fstat_ok || !S_ISREG(status.st_mode) || status.st_nlink != 1) {
    ::close(fd);
    refuse_lock_file(lock_file, !fstat_ok || !S_ISREG(status.st_mode)
                                    ? "a FIFO or a device"
                                    : "a second name of another file (a hard link)");
  }
  return fd;
}

std::string host_name() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return "an unknown machine";
  return name;
}

// "process 1234 on node7", as the holder wrote it; only printable characters of the first
// line are shown, since anyone who can write the folder can write the file.
std::string holder_of(int fd) {
  char bytes[256] = {};
  const ssize_t n = ::pread(fd, bytes, sizeof bytes - 1, 0);
  std::string text;
  for (ssize_t i = 0; i < n && bytes[i] != '\n'; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    text += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
  }
  return text.empty() ? "a process that did not say which" : text;
}

void write_holder(int fd) {
  const std::string text = fmt::format("process {} on {}\n", ::getpid(), host_name());
  // Only a note for a waiting run: a failure to write it changes nothing of the lock.
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, text.data(), text.size(), 0);
  }
}

// Tries for the lock until `wait` has passed: flock cannot wait with a limit itself.
bool lock_within(int fd, std::chrono::seconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  auto pause = std::chrono::milliseconds(5);
  for (;;) {
    if (lock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(200));
  }
}

}  // namespace

FolderLock::FolderLock(const fs::path& folder,
                       const std::function<void(std::string_view)>& on_wait,
                       std::chrono::seconds wait) {
  const fs::path lock_file = folder / kLockName;
  fd_ = open_lock_file(lock_file);
  if (lock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) {
      const std::string reason = std::strerror(errno);
      ::close(fd_);
      throw FileError(fmt::format("Cannot lock the folder \"{}\": {}", folder.string(), reason));
    }
    if (on_wait && wait.count() > 0) {
      on_wait(fmt::format("Another run is writing \"{}\"; waiting for it to finish",
                          folder.string()));
    }
    if (!lock_within(fd_, wait)) {
      const std::string holder = holder_of(fd_);
      ::close(fd_);
      throw FolderBusyError(fmt::format(
          "Another run holds the result folder \"{}\" ({}) and did not finish within {} s; "
          "nothing was changed. Run again once it has finished, or wait longer with "
          "--lock-wait SECONDS",
          folder.string(), holder, wait.count()));
    }
  }
  write_holder(fd_);
  try {
    finish_interrupted_replacement(folder);
  } catch (...) {
    ::close(fd_);
    throw;
  }
  remove_leftover_temporaries(folder, "", true);
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace lignara
