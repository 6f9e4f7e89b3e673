#pragma once
// The files of one result replaced together: a run's two tables and their CSV twins, or
// a fitted parameter file with the tables of its run. Each file is written under a
// temporary name of its own (io/output_file.h); only when every one is complete does the
// set replace the old files, so a run that fails or is killed while it writes leaves the
// previous set as it was.
//
// Renaming several files cannot be one step, so the replacement is journaled: before the
// first rename the set writes a journal (itself complete or absent) listing what it
// renames and removes, and removes it after the last. A process killed between the
// renames leaves the journal behind, and the next run on the folder, under the folder's
// lock (io/folder_lock.h), finishes the replacement before it does anything else
// (finish_interrupted_replacement), as far as the journal is one this program wrote for
// that folder (io/replacement_journal.h). At no moment is a file half written.
//
// A rename that fails within the process (a folder put where a table goes, a file
// system gone read-only) undoes the renames before it: each replaced file was kept under
// a hard link of its own until the set was complete.

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "io/output_file.h"

namespace lignara {

class FileSet {
 public:
  // `journal_folder` holds the journal while the set replaces its files: the folder whose
  // lock the writer holds.
  explicit FileSet(std::filesystem::path journal_folder);
  FileSet(const FileSet&) = delete;
  FileSet& operator=(const FileSet&) = delete;
  ~FileSet();

  // A new file of the set, written by the caller. Throws FileError naming `target` when
  // it cannot be created, or when a folder stands at `target`.
  PendingFile& add(const std::filesystem::path& target);
  // A complete file written elsewhere, which the set renames into place with the others:
  // the fitted parameter file beside the folder, recorded as such in the journal, and
  // flushed to disk with its folder once in place. The set does not own it.
  void adopt(PendingFile& file);
  // A file the replacement removes (a table the new set no longer has).
  void remove(const std::filesystem::path& target);

  // Replaces the files. Throws FileError naming a file that could not be completed; then
  // nothing has been replaced.
  void commit();

 private:
  void write_journal() const;
  // Renames every file into place, or, at the first that fails, puts back what the
  // renames before it replaced and throws.
  void rename_all();

  std::filesystem::path folder_;
  std::vector<std::unique_ptr<PendingFile>> owned_;
  std::vector<PendingFile*> files_;
  PendingFile* adopted_ = nullptr;
  std::vector<std::filesystem::path> removals_;
};

// Finishes a replacement that a killed process left halfway in `journal_folder`: the
// renames it had not done yet, its removals, then the journal goes. Nothing happens when
// there is no journal. A journal this program did not write for this folder is refused
// with a FileError before anything is renamed or removed (read_journal). Call it only
// under the folder's lock.
void finish_interrupted_replacement(const std::filesystem::path& journal_folder);

}  // namespace lignara
