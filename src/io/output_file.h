#pragma once
// Files written whole: in binary, so that CR LF stays as it is, and under a name that
// only ever holds a complete file. Every failure is a FileError naming the file.
//
// A file being written lives under a temporary name of its own beside its target:
// "<target>.<pid>-<n>-<host>.tmp-lignara". The name is unique to the process that
// writes it (opened exclusively), so runs at once never share a temporary file, and it
// says who wrote it, so that a later run can tell the leftover of a killed run from a
// file another live run is still writing (remove_leftover_temporaries).

#include <cstdio>
#include <filesystem>
#include <string_view>

namespace lignara {

// A text file being written, created (replacing any file of that name, or, when
// `exclusive`, refusing to open one that exists).
class OutputFile {
 public:
  // `shown` is the name messages give the file, when that is not `path` (a temporary file
  // that will take that name).
  explicit OutputFile(const std::filesystem::path& path, const std::filesystem::path& shown = {},
                      bool exclusive = false);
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
  // The two halves of commit(), for a set of files replaced together (io/file_set.h):
  // close() ends the writing, so that the complete file can be read under temporary();
  // rename_into_place() then replaces the target.
  void close() { out_.close(); }
  void rename_into_place();

  const std::filesystem::path& target() const { return target_; }
  const std::filesystem::path& temporary() const { return temp_; }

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

// Whether `name` is the name of a temporary file of this program.
bool is_temporary_name(const std::filesystem::path& name);

// Removes the temporary files in `folder` whose target name starts with `prefix` (every
// one for an empty prefix) and that no live process is writing: those of a process of
// this machine that has ended, and, when `all_hosts` (the caller holds the lock every
// writer of these files takes), those of any machine whose process is not this one.
// Failures to remove are ignored: a leftover is harmless.
void remove_leftover_temporaries(const std::filesystem::path& folder, std::string_view prefix,
                                 bool all_hosts);

// A test hook for what a kill leaves behind: with LIGNARA_FAIL_AFTER_WRITES=N in the
// environment, the process kills itself (SIGKILL, as a user or a scheduler would) at the
// N-th step of writing result files (each write to a file, each rename, each removal).
// Without the variable it does nothing.
void count_file_step();

}  // namespace lignara
