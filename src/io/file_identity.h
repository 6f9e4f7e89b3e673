#pragma once
// What tells one state of a file from another without reading it: the file itself (device
// and inode, so that a file renamed into its place is a new one), its size and the times
// of its last change. A run notes the inputs it read and looks again under its folder's
// lock: tables are written only of the files that stand beside them then.

#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

namespace lignara {

struct FileIdentity {
  bool exists = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;

  bool operator==(const FileIdentity&) const = default;
};

// The file `path` names now (through links, as a reader opens it); not `exists` when
// nothing can be found there.
FileIdentity identify(const std::filesystem::path& path);

// Files with the identity each had when a run read it.
using FileIdentities = std::vector<std::pair<std::filesystem::path, FileIdentity>>;

// The first of `files` that is no longer what it was; empty when none changed.
std::filesystem::path first_changed(const FileIdentities& files);

}  // namespace lignara
