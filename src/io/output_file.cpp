/*
 * Replaces files whole, by filling a temporary file beside the target and renaming it over the
 * target. OutputFile wraps the C stream, PendingFile adds the temporary name and the rename, and
 * write_file_atomically runs the full sequence with flushes to disk. The temporary name carries
 * the writer's process number and machine, from which remove_leftover_temporaries judges whether
 * that writer may still be at work.
 */
#include "io/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "base/error.h"

namespace lignara {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTemporarySuffix = ".tmp-lignara";

// Reads errno, so it must be called before another system call can change it.
std::string system_reason() {
  return std::strerror(errno);
}

// The machine's name as it may stand in a file name: letters and digits only.
const std::string& host_tag() {
  static const std::string tag = [] {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return std::string("host");
    std::string t;
    for (const char* c = name; *c != '\0'; ++c) {
      const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ||
                         (*c >= '0' && *c <= '9');
      // "node-7.lan" becomes "node_7_lan": without dots and dashes the tag cannot upset the
      // splitting in parse_temporary.
      t += plain ? *c : '_';
    }
    return t.empty() ? std::string("host") : t;
  }();
  return tag;
}

std::atomic<unsigned long> temporary_count{0};

}  // namespace

// For "rings.csv" the first name in process 1234 on node7 is "rings.csv.1234-0-node7.tmp-lignara".
// It lies in the target's folder, and the counter keeps names within one process apart.
fs::path temporary_name(const fs::path& target) {
  fs::path temp = target;
  temp += fmt::format(".{}-{}-{}{}", ::getpid(), temporary_count.fetch_add(1), host_tag(),
                      kTemporarySuffix);
  return temp;
}

namespace {

// Who wrote a temporary file: the process number and machine in its name.
struct Writer {
  long pid = 0;
  std::string host;
};

bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool plain_host(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// "<target>.<pid>-<n>-<host>.tmp-lignara", exactly as temporary_name writes it: the
// target's name and its writer. Any other name, even one ending in ".tmp-lignara", is not
// this program's, and nothing of it is touched.
std::optional<std::pair<std::string, Writer>> parse_temporary(const std::string& name) {
  if (!name.ends_with(kTemporarySuffix)) return std::nullopt;
  const std::string stem = name.substr(0, name.size() - kTemporarySuffix.size());
  // The target may hold dots but the tag holds none, so the last dot is the border between them.
  const std::size_t dot = stem.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  const std::string tag = stem.substr(dot + 1);
  const std::size_t dash1 = tag.find('-');
  const std::size_t dash2 = dash1 == std::string::npos ? dash1 : tag.find('-', dash1 + 1);
  if (dash2 == std::string::npos) return std::nullopt;
  const std::string_view pid(tag.data(), dash1);
  const std::string_view count(tag.data() + dash1 + 1, dash2 - dash1 - 1);
  const std::string_view host(tag.data() + dash2 + 1, tag.size() - dash2 - 1);
  Writer w;
  // The conversion also refuses a number too large for a long. Zero must not pass, since kill
  // would take it for a whole process group.
  if (!all_digits(pid) || !all_digits(count) || !plain_host(host) ||
      std::from_chars(pid.data(), pid.data() + pid.size(), w.pid).ec != std::errc() ||
      w.pid <= 0) {
    return std::nullopt;
  }
  w.host = std::string(host);
  return std::pair{stem.substr(0, dot), w};
}

// A file of another machine's process may belong to a run that is still writing there
// (a shared folder); only one untouched for this long is surely abandoned.
constexpr auto kAbandonedElsewhere = std::chrono::hours(24);

// Answers true in doubt, so that the file is kept.
bool still_writing(const Writer& w, const fs::path& file, bool all_hosts) {
  // A process number means nothing on another machine, so only the file's age can decide; a time
  // that cannot be read counts as still writing.
  if (w.host != host_tag()) {
    if (!all_hosts) return true;
    std::error_code ec;
    const auto written = fs::last_write_time(file, ec);
    return ec || fs::file_time_type::clock::now() - written < kAbandonedElsewhere;
  }
  // Another PendingFile of this very process may be open.
  if (w.pid == static_cast<long>(::getpid())) return true;
  // Signal 0 only asks whether the process exists. A failure other than ESRCH, such as EPERM for
  // another user's process, still means that it may.
  return ::kill(static_cast<pid_t>(w.pid), 0) == 0 || errno != ESRCH;
}

}  // namespace

// Kills the process at the chosen write or rename, before that step is done: with 3, two steps go
// through and the third does not happen. SIGKILL runs no destructors, so temporary files stay
// behind. Unset, zero or text that is not a number turns it off.
void count_file_step() {
  static const long limit = [] {
    const char* text = std::getenv("LIGNARA_FAIL_AFTER_WRITES");
    return text == nullptr ? 0L : std::strtol(text, nullptr, 10);
  }();
  if (limit <= 0) return;
  static std::atomic<long> steps{0};
  if (steps.fetch_add(1) + 1 >= limit) ::kill(::getpid(), SIGKILL);
}

// With `exclusive` an existing file makes the opening fail instead of being emptied. `shown` is
// the name used in messages, so PendingFile reports its target, not the temporary.
OutputFile::OutputFile(const fs::path& path, const fs::path& shown, bool exclusive)
    : path_(shown.empty() ? path : shown) {
  file_ = std::fopen(path.c_str(), exclusive ? "wbx" : "wb");
  if (file_ == nullptr) {
    throw FileError(
        fmt::format("Cannot create the file \"{}\": {}", path_.string(), system_reason()));
  }
}

// A failure to flush goes unreported here; call close() to learn of it.
OutputFile::~OutputFile() {
  if (file_ != nullptr) std::fclose(file_);
}

void OutputFile::write(std::string_view data) {
  if (file_ == nullptr) throw FileError(fmt::format("The file \"{}\" is closed", path_.string()));
  if (data.empty()) return;
  count_file_step();
  if (std::fwrite(data.data(), 1, data.size(), file_) != data.size()) {
    throw FileError(
        fmt::format("Cannot write to the file \"{}\": {}", path_.string(), system_reason()));
  }
}

void OutputFile::close(bool durable) {
  if (file_ == nullptr) return;
  std::FILE* f = file_;
  // Cleared before anything can throw, so neither a second close nor the destructor closes the
  // stream again.
  file_ = nullptr;
  // fflush must come first: fsync covers only what has left the stream's own buffer.
  const bool flushed = std::fflush(f) == 0 && (!durable || ::fsync(::fileno(f)) == 0);
  const bool closed = std::fclose(f) == 0;
  if (!flushed || !closed) {
    throw FileError(
        fmt::format("Cannot write to the file \"{}\": {}", path_.string(), system_reason()));
  }
}

// The class must declare target_, temp_ and out_ in this order, as each is made from the one
// before.
PendingFile::PendingFile(fs::path target)
    : target_(std::move(target)), temp_(temporary_name(target_)), out_(temp_, target_, true) {}

PendingFile::~PendingFile() {
  if (committed_) return;
  try {
    out_.close();
  } catch (const FileError&) {
    // The file goes anyway.
  }
  std::error_code ignored;
  fs::remove(temp_, ignored);
}

// The stream must be closed first, or buffered data could still be missing from the renamed file.
void PendingFile::rename_into_place() {
  count_file_step();
  std::error_code ec;
  fs::rename(temp_, target_, ec);
  if (ec) {
    throw FileError(
        fmt::format("Cannot write the file \"{}\": {}", target_.string(), ec.message()));
  }
  // Set only after success: when the rename fails, the destructor still removes the temporary
  // file.
  committed_ = true;
}

// Forces neither the data nor the folder to disk, unlike write_file_atomically.
void PendingFile::commit() {
  out_.close();
  rename_into_place();
}

fs::path folder_of(const fs::path& file) {
  return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// Flushing a file does not cover its name in the folder, which is what a rename changes.
void sync_folder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    throw FileError(
        fmt::format("Cannot open the folder \"{}\": {}", folder.string(), system_reason()));
  }
  // Some file systems keep no folder of their own to flush (EINVAL): their renames are
  // as durable as they will get.
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
  // Kept before close, which may change errno.
  const std::string reason = synced ? std::string() : system_reason();
  ::close(fd);
  if (!synced) {
    throw FileError(
        fmt::format("Cannot write the folder \"{}\" to disk: {}", folder.string(), reason));
  }
}

void write_file_atomically(const fs::path& path, std::string_view content) {
  // What a killed writer of this file left on this machine goes first.
  remove_leftover_temporaries(folder_of(path), path.filename().string(), false);
  PendingFile file(path);
  file.write(content);
  // The content reaches the disk before the rename, so a crash cannot leave the target's name on a
  // file with lost data.
  file.close(true);
  file.rename_into_place();
  sync_folder(folder_of(path));
}

bool is_temporary_name(const fs::path& name) {
  return parse_temporary(name.filename().string()).has_value();
}

std::optional<std::string> temporary_target(const fs::path& name) {
  const auto parsed = parse_temporary(name.filename().string());
  if (!parsed) return std::nullopt;
  return parsed->first;
}

// `prefix` is compared with the target's name, and an empty one matches every target. An error
// while listing ends the loop quietly.
void remove_leftover_temporaries(const fs::path& folder, std::string_view prefix,
                                 bool all_hosts) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const auto parsed = parse_temporary(it->path().filename().string());
    if (!parsed || !parsed->first.starts_with(prefix)) continue;
    if (still_writing(parsed->second, it->path(), all_hosts)) continue;
    std::error_code ignored;
    // A link or a folder of that name is not a file this program wrote.
    if (it->symlink_status(ignored).type() == fs::file_type::regular) fs::remove(it->path(), ignored);
  }
}

}  // namespace lignara
