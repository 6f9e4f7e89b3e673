/*
 * Turns away an output name at the first clash found, by its form, then by its last component,
 * then by comparing it through same_file with each guarded path.
 */
#include "io/output_guard.h"

#include <system_error>

#include <fmt/format.h>

#include "base/error.h"
#include "io/output_file.h"
#include "io/replacement_journal.h"

namespace lignara {

namespace fs = std::filesystem;

bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) {
    const bool same = fs::equivalent(a, b, ec);
    if (!ec) return same;
  }
  // Reached when a file does not exist yet or equivalent() failed. absolute() comes first because
  // weakly_canonical can leave a wholly nonexistent relative path relative.
  const fs::path ca = fs::weakly_canonical(fs::absolute(a, ec), ec);
  const fs::path cb = fs::weakly_canonical(fs::absolute(b, ec), ec);
  return ca == cb;
}

void refuse_output_clash(std::string_view what, const fs::path& output,
                         std::span<const GuardedFile> guarded) {
  std::error_code ec;
  // has_filename also catches "out/" when no such folder exists, which is_directory misses.
  if (output.empty() || fs::is_directory(output, ec) || !output.has_filename()) {
    throw FileError(
        fmt::format("{} \"{}\" names a folder; name a file to write", what, output.string()));
  }
  const fs::path name = output.filename();
  // Only the last component is compared, so these names are refused in every folder.
  if (name == kLockName || name == kJournalName || is_temporary_name(name)) {
    throw FileError(fmt::format(
        "{} \"{}\" names a file Lignara keeps for itself (the lock or the journal of a result "
        "folder, or a file being written); name another file",
        what, output.string()));
  }
  for (const GuardedFile& g : guarded) {
    if (same_file(output, g.path)) {
      throw FileError(fmt::format(
          "{} \"{}\" would replace {} (\"{}\"); name another file",
          what, output.string(), g.role, g.path.string()));
    }
  }
}

}  // namespace lignara
