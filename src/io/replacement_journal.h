#pragma once
// The journal of a replacement (io/file_set.h): what a set of files renames and removes,
// written before the first rename and removed after the last, so that the next run on the
// folder can finish what a killed process left halfway.
//
// A journal found in a folder is not trusted: the folder may come from a colleague, an
// archive or a copy, and anyone who can write into it can write a journal. One is obeyed
// only when it could have been written by this program for this folder:
//   - it is a regular file (not a link, folder, FIFO or device) of at most
//     kMaxJournalBytes, written in this version's format;
//   - it renames only a temporary file this program wrote (io/output_file.h) onto the
//     file that temporary stands for, beside it;
//   - the files it renames onto or removes are tables of this folder, or the fitted
//     parameter file it records, which lies beside the folder and gives it its name
//     ("fit.par" for "fit result"); it never removes that file.
// Paths are absolute and compared with the folder's real path without following any link
// in the last step, so "..", a symlinked subfolder or another folder's path names nothing
// the journal may touch.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lignara {

inline constexpr std::string_view kJournalName = ".lignara-replacing";
inline constexpr std::string_view kLockName = ".lignara-lock";
// A journal names a handful of files; one far larger than that many paths is not ours.
inline constexpr std::size_t kMaxJournalBytes = 256 * 1024;

struct JournalRename {
  std::filesystem::path temporary;
  std::filesystem::path target;
};

struct Journal {
  // The fitted parameter file replaced with the folder's tables, when there is one.
  std::optional<std::filesystem::path> fitted_file;
  std::vector<JournalRename> renames;
  std::vector<std::filesystem::path> removals;
};

// Whether `name` is the name of a result table as runs write them: "<site> <first> -
// <last>.dat" or ".csv", the daily table with "rate" before the years.
bool is_table_name(std::string_view name);

// The text of `journal`, each path written with its folder's real path.
std::string format_journal(const Journal& journal);

// The journal in `folder`, read and checked; nothing when there is none. Throws FileError
// naming the journal and what to do when it is not one this program wrote for this folder.
std::optional<Journal> read_journal(const std::filesystem::path& folder);

// The FileError that refuses the journal of `folder` for `reason`.
[[noreturn]] void refuse_journal(const std::filesystem::path& folder, std::string_view reason);

}  // namespace lignara
