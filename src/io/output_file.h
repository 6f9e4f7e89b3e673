#pragma once
// Files written whole: in binary, so that CR LF stays as it is, and under a name that
// only ever holds a complete file. Every failure is a FileError naming the file.

#include <cstdio>
#include <filesystem>
#include <string_view>

namespace lignara {

// A text file being written, created (replacing any file of that name).
class OutputFile {
 public:
  // `shown` is the name messages give the file, when that is not `path` (a temporary file
  // that will take that name).
  explicit OutputFile(const std::filesystem::path& path, const std::filesystem::path& shown = {});
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  void write(std::string_view data);
  // Flushes and closes; a failure to do so is reported.
  void close();

 private:
  std::filesystem::path path_;  // as messages name it
  std::FILE* file_ = nullptr;
};

// A file that replaces `target` only when it is complete: it is written under a temporary
// name in the same folder, and commit() renames it into place in one step. Destroyed
// without a commit (a run that stopped), it is removed and `target` stays as it was.
// Every failure is a FileError naming `target`.
class PendingFile {
 public:
  explicit PendingFile(std::filesystem::path target);
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile();

  void write(std::string_view data) { out_.write(data); }
  // Closes the temporary file and renames it to the target.
  void commit();
  const std::filesystem::path& target() const { return target_; }

 private:
  std::filesystem::path target_;
  std::filesystem::path temp_;
  OutputFile out_;
  bool committed_ = false;
};

// Writes `content` as the new file `path` without ever leaving a half-written file under
// that name: the text goes to a temporary file in the same folder, which then replaces
// `path` in one rename.
void write_file_atomically(const std::filesystem::path& path, std::string_view content);

}  // namespace lignara
