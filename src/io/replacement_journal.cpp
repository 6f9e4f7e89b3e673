/*
 * Turns a list of file renames and removals into journal text and back. Reading goes in three
 * steps: journal_bytes fetches the file, journal_fields splits it at the NULs, and checked_journal
 * builds the entries while a JournalChecker tests every path. A failed test ends in
 * refuse_journal, which throws, so a caller gets a fully checked Journal or, when no journal
 * exists, nullopt. The code here carries out no rename or removal itself. Paths are written with
 * their folder resolved, because the reader compares them with the folder's real path.
 */
#include "io/replacement_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

#include "base/error.h"
#include "io/output_file.h"

namespace lignara {

namespace fs = std::filesystem;

namespace {

// Compared in full on reading, so a journal with another number in its head is refused before its
// fields are split.
constexpr std::string_view kJournalHead = "lignara replacement 2\n";

// Entries, each field ending in a NUL (no path holds one): "F" and the fitted file, "R",
// a temporary file and its target, "D" and a file to remove, and "E" last, so that a
// journal cut short is told from a complete one.
constexpr std::string_view kFitted = "F";
constexpr std::string_view kRename = "R";
constexpr std::string_view kRemove = "D";
constexpr std::string_view kEnd = "E";

// `path` with its folder resolved to its real path and its own name as it stands, so that
// a link in the last step is named, not followed.
fs::path real_location(const fs::path& path) {
  // Made absolute first, since a bare file name has an empty parent path that canonical could not
  // resolve. The folder must exist, or canonical throws.
  const fs::path absolute = fs::absolute(path);
  return fs::canonical(absolute.parent_path()) / absolute.filename();
}

void add_field(std::string& text, std::string_view field) {
  text += field;
  text += '\0';
}

// Strips a whole number, with an optional minus, from the end of `text`.
bool strip_number(std::string_view& text) {
  std::size_t digits = 0;
  while (digits < text.size() && text[text.size() - 1 - digits] >= '0' &&
         text[text.size() - 1 - digits] <= '9') {
    ++digits;
  }
  if (digits == 0) return false;
  text.remove_suffix(digits);
  if (text.ends_with('-')) text.remove_suffix(1);
  return true;
}

// A failed strip leaves the text as it was, which lets is_table_name try one extension after the
// other.
bool strip(std::string_view& text, std::string_view suffix) {
  if (!text.ends_with(suffix)) return false;
  text.remove_suffix(suffix.size());
  return true;
}

std::string reason_of_errno() {
  return std::strerror(errno);
}

// The bytes of the journal `path`, which must be a regular file of bounded size. Opened
// without following a link and without waiting on a FIFO.
std::optional<std::string> journal_bytes(const fs::path& folder, const fs::path& path) {
  struct stat link_status {};
  if (::lstat(path.c_str(), &link_status) != 0) {
    // Only a missing file counts as having no journal; any other failure is refused, so an
    // unreadable journal is not mistaken for an absent one.
    if (errno == ENOENT) return std::nullopt;
    refuse_journal(folder, fmt::format("it cannot be read ({})", reason_of_errno()));
  }
  if (S_ISLNK(link_status.st_mode)) refuse_journal(folder, "it is a link");
  if (!S_ISREG(link_status.st_mode)) {
    refuse_journal(folder, "it is not a regular file (a folder, a FIFO or a device)");
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) refuse_journal(folder, fmt::format("it cannot be read ({})", reason_of_errno()));
  struct stat status {};
  std::string bytes;
  bool too_large = false;
  // Checked again on the open descriptor, because the name may have come to stand for another file
  // since lstat looked at it.
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    // One byte more than the limit: a journal of exactly kMaxJournalBytes passes, while a larger
    // one shows itself without being read to its end.
    bytes.resize(kMaxJournalBytes + 1);
    std::size_t got = 0;
    for (;;) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
      if (got == bytes.size()) break;
    }
    too_large = got > kMaxJournalBytes;
    bytes.resize(got);
  } else {
    ::close(fd);
    refuse_journal(folder, "it is not a regular file (a folder, a FIFO or a device)");
  }
  ::close(fd);
  // Tested after the descriptor is closed, because refuse_journal throws and does not return here.
  if (too_large) {
    refuse_journal(folder, fmt::format("it is larger than the {} bytes of any journal Lignara "
                                       "writes",
                                       kMaxJournalBytes));
  }
  return bytes;
}

std::vector<std::string> journal_fields(const fs::path& folder, const std::string& bytes) {
  if (!bytes.starts_with(kJournalHead)) {
    refuse_journal(folder, "it was not written by this version of Lignara");
  }
  std::vector<std::string> fields;
  std::size_t at = kJournalHead.size();
  while (at < bytes.size()) {
    const std::size_t end = bytes.find('\0', at);
    // A last field without its NUL leaves `at` short of the end, which the test after the loop
    // refuses.
    if (end == std::string::npos) break;
    fields.push_back(bytes.substr(at, end - at));
    at = end + 1;
  }
  if (at != bytes.size() || fields.empty() || fields.back() != kEnd) {
    refuse_journal(folder, "it is cut short or holds text Lignara never writes");
  }
  // The end mark is dropped, so checked_journal sees entries alone; an "E" standing where an entry
  // should begin is refused there as unknown.
  fields.pop_back();
  return fields;
}

// A path as this program writes it into a journal: absolute, without "." or "..", a name
// of its own in the last step.
bool plain_absolute(const fs::path& path) {
  // The checks below compare parent paths as text, so a ".." inside a path could pass them and
  // still lead elsewhere. A path ending in a slash has no file name and fails too.
  return path.is_absolute() && path == path.lexically_normal() && path.has_filename() &&
         path.filename() != "." && path.filename() != "..";
}

// Turns journal fields into paths, or refuses the whole journal at the first one that does not
// fit. Names are compared with the real path of the folder; the path as the caller gave it is held
// by reference for the messages and must outlive the checker.
class JournalChecker {
 public:
  JournalChecker(const fs::path& folder, fs::path real) : folder_(folder), real_(std::move(real)) {}

  fs::path fitted_file(const std::string& text) const {
    const fs::path path(text);
    const std::string name = path.filename().string();
    // The fitted file lies beside the result folder and gives it its name: "/data/pine.par"
    // belongs to "/data/pine result".
    const bool names_folder =
        fs::path(name).replace_extension().string() + " result" == real_.filename().string();
    if (!plain_absolute(path) || path.parent_path() != real_.parent_path() || !names_folder ||
        name == kLockName || name == kJournalName || is_temporary_name(name)) {
      outside(text);
    }
    return path;
  }

  fs::path target(const std::string& text, const std::optional<fs::path>& fitted) const {
    const fs::path path(text);
    // The fitted file lies outside the result folder and would fail table(), so it is accepted
    // only when the "F" entry has already named the same path.
    if (fitted && path == *fitted) return path;
    return table(text);
  }

  fs::path table(const std::string& text) const {
    const fs::path path(text);
    if (!plain_absolute(path) || path.parent_path() != real_ ||
        !is_table_name(path.filename().string())) {
      outside(text);
    }
    return path;
  }

  fs::path temporary(const std::string& text, const fs::path& target) const {
    const fs::path path(text);
    // The temporary file must share its target's folder and its name must lead back to that
    // target, so a rename cannot put one table's contents under another's name.
    if (!plain_absolute(path) || path.parent_path() != target.parent_path() ||
        temporary_target(path) != target.filename().string()) {
      refuse_journal(folder_, fmt::format("it would rename \"{}\", which is not a temporary file "
                                          "Lignara wrote for \"{}\"",
                                          text, target.string()));
    }
    return path;
  }

  // Whatever stands at `path` now must be a plain file this program could have written.
  void plain_file_or_nothing(const fs::path& path) const {
    std::error_code ec;
    const fs::file_type type = fs::symlink_status(path, ec).type();
    // symlink_status reports a link itself, not what it points to. A missing file passes, so an
    // entry whose temporary file is already gone does not spoil the journal; a status that cannot
    // be read is refused.
    if (type != fs::file_type::not_found && type != fs::file_type::regular) {
      refuse_journal(folder_, fmt::format("\"{}\" is a link, a folder or a device, not a file "
                                          "Lignara wrote",
                                          path.string()));
    }
  }

 private:
  [[noreturn]] void outside(const std::string& text) const {
    refuse_journal(folder_, fmt::format("it names \"{}\", which is not a table of this folder "
                                        "nor the parameter file fitted with them",
                                        text));
  }

  const fs::path& folder_;
  fs::path real_;
};

Journal checked_journal(const fs::path& folder, const std::vector<std::string>& fields) {
  std::error_code ec;
  fs::path real = fs::canonical(folder, ec);
  if (ec) refuse_journal(folder, fmt::format("its folder cannot be resolved ({})", ec.message()));
  const JournalChecker check(folder, std::move(real));
  Journal journal;
  std::size_t i = 0;
  const auto field = [&](std::size_t k) -> const std::string& {
    // `i` is captured by reference, so field(1) is the first operand of the current entry. The
    // test keeps an entry cut short, such as "R" with one path, from reading past the end.
    if (i + k >= fields.size()) refuse_journal(folder, "it is cut short inside an entry");
    return fields[i + k];
  };
  // The fitted file is accepted only as the first entry, so it is known before any rename target
  // is checked; a later "F" is refused as unknown.
  if (!fields.empty() && fields[0] == kFitted) {
    journal.fitted_file = check.fitted_file(field(1));
    i = 2;
  }
  while (i < fields.size()) {
    if (fields[i] == kRename) {
      // The target comes first in the checks although it is second in the entry, because the
      // temporary file is judged against it.
      const fs::path target = check.target(field(2), journal.fitted_file);
      journal.renames.push_back({check.temporary(field(1), target), target});
      i += 3;
    } else if (fields[i] == kRemove) {
      journal.removals.push_back(check.table(field(1)));
      i += 2;
    } else {
      refuse_journal(folder, "it holds an entry Lignara never writes");
    }
  }
  // The disk is looked at only after every name has passed.
  for (const JournalRename& r : journal.renames) {
    check.plain_file_or_nothing(r.temporary);
    check.plain_file_or_nothing(r.target);
  }
  for (const fs::path& r : journal.removals) check.plain_file_or_nothing(r);
  return journal;
}

}  // namespace

bool is_table_name(std::string_view name) {
  if (name.starts_with('.') || is_temporary_name(fs::path(name))) return false;
  if (!strip(name, ".dat") && !strip(name, ".csv")) return false;
  // "<site> <first> - <last>": the years from the end, then the site's name.
  return strip_number(name) && strip(name, " - ") && strip_number(name) && strip(name, " ") &&
         !name.empty();
}

std::string format_journal(const Journal& journal) {
  std::string text(kJournalHead);
  // Written first, where checked_journal expects it.
  if (journal.fitted_file) {
    add_field(text, kFitted);
    add_field(text, real_location(*journal.fitted_file).string());
  }
  for (const JournalRename& r : journal.renames) {
    add_field(text, kRename);
    add_field(text, real_location(r.temporary).string());
    add_field(text, real_location(r.target).string());
  }
  for (const fs::path& r : journal.removals) {
    add_field(text, kRemove);
    add_field(text, real_location(r).string());
  }
  add_field(text, kEnd);
  return text;
}

std::optional<Journal> read_journal(const fs::path& folder) {
  const std::optional<std::string> bytes = journal_bytes(folder, folder / kJournalName);
  if (!bytes) return std::nullopt;
  return checked_journal(folder, journal_fields(folder, *bytes));
}

void refuse_journal(const fs::path& folder, std::string_view reason) {
  throw FileError(fmt::format(
      "The result folder \"{}\" holds a replacement journal \"{}\" that Lignara will not "
      "follow: {}. Nothing was renamed or removed; remove the journal if you did not expect it",
      folder.string(), kJournalName, reason));
}

}  // namespace lignara
