/*
 * Builds identities from stat and compares noted ones with fresh ones, stopping at the first
 * difference.
 */
#include "io/file_identity.h"

#include <sys/stat.h>

namespace lignara {

namespace fs = std::filesystem;

namespace {

std::int64_t nanoseconds(const struct timespec& t) {
  // Widened before multiplying, so the product is 64-bit: 2 s and 5 ns give 2000000005.
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + static_cast<std::int64_t>(t.tv_nsec);
}

}  // namespace

FileIdentity identify(const fs::path& path) {
  struct stat s {};
  // Any stat failure, not only a missing file, yields the default identity; two such compare
  // equal.
  if (::stat(path.c_str(), &s) != 0) return {};
  return {true,
          static_cast<std::uint64_t>(s.st_dev),
          static_cast<std::uint64_t>(s.st_ino),
          static_cast<std::int64_t>(s.st_size),
          nanoseconds(s.st_mtim),
          nanoseconds(s.st_ctim)};
}

fs::path first_changed(const FileIdentities& files) {
  for (const auto& [path, identity] : files) {
    if (identify(path) != identity) return path;
  }
  return {};
}

}  // namespace lignara
