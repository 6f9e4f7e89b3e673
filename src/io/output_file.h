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
#include <optional>
#include <string>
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
  // Flushes and closes; a failure to do so is reported. `durable`: the bytes are on the
  // disk (fsync) before the call returns, not only handed to the system.
  void close(bool durable = false);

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
  // `durable`: flushed to the disk, for a file the user saves on purpose.
  void close(bool durable = false) { out_.close(durable); }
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
// `path` in one rename. Everything this writes is saved on purpose (a parameter file,
// an export, a journal), so the file and then its folder's new entry are flushed to the
// disk: a power cut after it returns leaves the new file, never an empty one.
void write_file_atomically(const std::filesystem::path& path, std::string_view content);

// The folder `file` lies in ("." for a bare name).
std::filesystem::path folder_of(const std::filesystem::path& file);

// Flushes the entries of `folder` (renames into it) to the disk. Throws FileError naming it.
void sync_folder(const std::filesystem::path& folder);

// A name for a new temporary file standing for `target`, unique to this process.
std::filesystem::path temporary_name(const std::filesystem::path& target);

// Whether `name` is the name of a temporary file of this program: of the form above, with
// a process number and a machine's name.
bool is_temporary_name(const std::filesystem::path& name);

// The name of the file a temporary file of this program stands for ("a.dat" for
// "a.dat.12-0-host.tmp-lignara"); empty for any other name.
std::optional<std::string> temporary_target(const std::filesystem::path& name);

// Removes the temporary files in `folder` whose target name starts with `prefix` (every
// one for an empty prefix) and that no live process is writing: those of a process of
// this machine that has ended, and, when `all_hosts` (the caller holds the lock every
// writer of these files takes), those of another machine untouched for a day (its
// process may be alive on a shared folder, waiting for the lock). Only names of the form
// above are ever removed, and only regular files. Failures to remove are ignored: a
// leftover is harmless.
void remove_leftover_temporaries(const std::filesystem::path& folder, std::string_view prefix,
                                 bool all_hosts);

// A test hook for what a kill leaves behind: with LIGNARA_FAIL_AFTER_WRITES=N in the
// environment, the process kills itself (SIGKILL, as a user or a scheduler would) at the
// N-th step of writing result files (each write to a file, each rename, each removal).
// Without the variable it does nothing.
void count_file_step();

}  // namespace lignara
