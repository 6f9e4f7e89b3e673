#pragma once
// No output may name an input. A file the user names for an output (lignara-run
// --sensitivity, lignara-fit --out, a chart export) is refused before anything is written
// when it is a folder, or the same file as one the run reads or writes itself (through any
// path, link or hard link): replacing the parameter file with a sensitivity table, or the
// chronology with a fitted parameter file, would lose the user's data without a word.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace lignara {

// A file an output may not replace, with what it is to the run ("the chronology").
struct GuardedFile {
  std::filesystem::path path;
  std::string role;
};

// Whether `a` and `b` name the same file: the same file on disk when both exist, else the
// same path once links and "." and ".." are resolved.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

// Throws FileError when `output`, given as `what` (e.g. "--sensitivity"), names a folder,
// a file the program keeps for itself in a result folder (its lock, its journal, a
// temporary file) or one of `guarded`, naming the clash.
void refuse_output_clash(std::string_view what, const std::filesystem::path& output,
                         std::span<const GuardedFile> guarded);

}  // namespace lignara
