#include "io/file_set.h"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "base/error.h"

namespace lignara {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kJournalName = ".lignara-replacing";
constexpr std::string_view kJournalHead = "lignara replacement 1\n";

// The journal's entries, NUL separated (no path holds a NUL): "R", temporary, target for
// a rename; "D", target for a removal. Paths are absolute, so that the journal holds
// whatever the working folder of the process that finishes it.
void append_entry(std::string& journal, char kind, const fs::path& a, const fs::path& b = {}) {
  journal += kind;
  journal += '\0';
  journal += fs::absolute(a).string();
  journal += '\0';
  if (kind == 'R') {
    journal += fs::absolute(b).string();
    journal += '\0';
  }
}

void remove_quietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

}  // namespace

FileSet::FileSet(fs::path journal_folder) : journal_(std::move(journal_folder) / kJournalName) {}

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
}

void FileSet::remove(const fs::path& target) {
  removals_.push_back(target);
}

void FileSet::commit() {
  for (PendingFile* f : files_) f->close();
  // Removals of files that are not there need no step at all.
  std::erase_if(removals_, [](const fs::path& p) {
    std::error_code ec;
    return !fs::exists(fs::symlink_status(p, ec));
  });

  const bool journaled = files_.size() + removals_.size() > 1;
  if (journaled) {
    std::string journal(kJournalHead);
    for (PendingFile* f : files_) append_entry(journal, 'R', f->temporary(), f->target());
    for (const fs::path& r : removals_) append_entry(journal, 'D', r);
    write_file_atomically(journal_, journal);
  }

  std::string failure;
  for (PendingFile* f : files_) {
    try {
      f->rename_into_place();
    } catch (const FileError& e) {
      if (failure.empty()) failure = e.what();
    }
  }
  for (const fs::path& r : removals_) {
    count_file_step();
    remove_quietly(r);
  }
  if (journaled) {
    count_file_step();
    remove_quietly(journal_);
  }
  if (!failure.empty()) throw FileError(failure);
}

void finish_interrupted_replacement(const fs::path& journal_folder) {
  const fs::path journal_path = journal_folder / kJournalName;
  std::ifstream in(journal_path, std::ios::binary);
  if (!in) return;
  const std::string journal{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  in.close();
  if (journal.starts_with(kJournalHead)) {
    std::vector<std::string> fields;
    std::size_t at = kJournalHead.size();
    while (at < journal.size()) {
      const std::size_t end = journal.find('\0', at);
      if (end == std::string::npos) break;
      fields.push_back(journal.substr(at, end - at));
      at = end + 1;
    }
    for (std::size_t i = 0; i < fields.size();) {
      if (fields[i] == "R" && i + 2 < fields.size()) {
        std::error_code ec;
        if (fs::exists(fields[i + 1], ec)) fs::rename(fields[i + 1], fields[i + 2], ec);
        i += 3;
      } else if (fields[i] == "D" && i + 1 < fields.size()) {
        remove_quietly(fields[i + 1]);
        i += 2;
      } else {
        break;  // not a journal this version wrote: leave the files alone
      }
    }
  }
  remove_quietly(journal_path);
}

}  // namespace lignara
