#include "io/file_set.h"

#include <unistd.h>

#include <optional>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "base/error.h"
#include "io/replacement_journal.h"

namespace lignara {

namespace fs = std::filesystem;

namespace {

void remove_quietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

bool exists_as_entry(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// The file at `target` kept under a second name of its own (a hard link, so that the
// target itself never goes missing), for putting it back if the set fails; nothing when
// there is no file, or the file system has no hard links (then it cannot be put back).
std::optional<fs::path> keep_old(const fs::path& target) {
  std::error_code ec;
  if (fs::symlink_status(target, ec).type() != fs::file_type::regular) return std::nullopt;
  fs::path kept = temporary_name(target);
  if (::link(target.c_str(), kept.c_str()) != 0) return std::nullopt;
  return kept;
}

}  // namespace

FileSet::FileSet(fs::path journal_folder) : folder_(std::move(journal_folder)) {}

FileSet::~FileSet() = default;

PendingFile& FileSet::add(const fs::path& target) {
  std::error_code ec;
  if (fs::is_directory(target, ec)) {
    throw FileError(fmt::format("Cannot create the file \"{}\": a folder of that name stands there",
                                target.string()));
  }
  owned_.push_back(std::make_unique<PendingFile>(target));
  files_.push_back(owned_.back().get());
  return *owned_.back();
}

void FileSet::adopt(PendingFile& file) {
  files_.push_back(&file);
  adopted_ = &file;
}

void FileSet::remove(const fs::path& target) {
  removals_.push_back(target);
}

void FileSet::write_journal() const {
  Journal journal;
  if (adopted_ != nullptr) journal.fitted_file = adopted_->target();
  for (const PendingFile* f : files_) journal.renames.push_back({f->temporary(), f->target()});
  journal.removals = removals_;
  const fs::path path = folder_ / kJournalName;
  // Flushed with a file saved on purpose (a fit's --out), so that a power cut between the
  // renames leaves a journal that finishes them. Tables alone are results the next run
  // writes again and are not flushed; their journal need not be either, and on ext4 its
  // fsync would flush the megabytes of tables written just before it, costing a run or a
  // slider rerun several times its computing.
  if (adopted_ != nullptr) {
    write_file_atomically(path, format_journal(journal));
  } else {
    PendingFile file(path);
    file.write(format_journal(journal));
    file.commit();
  }
}

void FileSet::rename_all() {
  struct Step {
    PendingFile* file;
    std::optional<fs::path> kept;
    bool existed;
  };
  std::vector<Step> steps;
  for (PendingFile* f : files_) steps.push_back({f, keep_old(f->target()), exists_as_entry(f->target())});
  std::size_t done = 0;
  std::string failure;
  for (; done < steps.size(); ++done) {
    try {
      steps[done].file->rename_into_place();
    } catch (const FileError& e) {
      failure = e.what();
      break;
    }
  }
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    if (!failure.empty() && i < done) {
      // Put back what this set replaced; a file it added goes again.
      std::error_code ec;
      if (s.kept) {
        fs::rename(*s.kept, s.file->target(), ec);
      } else if (!s.existed) {
        remove_quietly(s.file->target());
      }
    }
    if (s.kept) remove_quietly(*s.kept);
  }
  if (!failure.empty()) throw FileError(failure);
}

void FileSet::commit() {
  for (PendingFile* f : files_) f->close(f == adopted_);
  // Removals of files that are not there need no step at all.
  std::erase_if(removals_, [](const fs::path& p) { return !exists_as_entry(p); });

  const bool journaled = files_.size() + removals_.size() > 1;
  if (journaled) write_journal();
  try {
    rename_all();
  } catch (const FileError&) {
    if (journaled) remove_quietly(folder_ / kJournalName);
    throw;
  }
  for (const fs::path& r : removals_) {
    count_file_step();
    remove_quietly(r);
  }
  if (adopted_ != nullptr) sync_folder(folder_of(adopted_->target()));
  if (journaled) {
    count_file_step();
    remove_quietly(folder_ / kJournalName);
  }
}

void finish_interrupted_replacement(const fs::path& journal_folder) {
  const std::optional<Journal> journal = read_journal(journal_folder);
  if (!journal) return;
  for (const JournalRename& r : journal->renames) {
    std::error_code ec;
    if (fs::symlink_status(r.temporary, ec).type() == fs::file_type::regular) {
      fs::rename(r.temporary, r.target, ec);
    }
  }
  for (const fs::path& r : journal->removals) remove_quietly(r);
  if (journal->fitted_file) sync_folder(folder_of(*journal->fitted_file));
  remove_quietly(journal_folder / kJournalName);
}

}  // namespace lignara
