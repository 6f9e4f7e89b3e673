#include "io/output_file.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

#include "base/error.h"

namespace lignara {

namespace {

std::string system_reason() {
  return std::strerror(errno);
}

}  // namespace

OutputFile::OutputFile(const std::filesystem::path& path, const std::filesystem::path& shown)
    : path_(shown.empty() ? path : shown) {
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) {
    throw FileError(
        fmt::format("Cannot create the file \"{}\": {}", path_.string(), system_reason()));
  }
}

OutputFile::~OutputFile() {
  if (file_ != nullptr) std::fclose(file_);
}

void OutputFile::write(std::string_view data) {
  if (file_ == nullptr) throw FileError(fmt::format("The file \"{}\" is closed", path_.string()));
  if (data.empty()) return;
  if (std::fwrite(data.data(), 1, data.size(), file_) != data.size()) {
    throw FileError(
        fmt::format("Cannot write to the file \"{}\": {}", path_.string(), system_reason()));
  }
}

void OutputFile::close() {
  if (file_ == nullptr) return;
  std::FILE* f = file_;
  file_ = nullptr;
  const bool flushed = std::fflush(f) == 0;
  const bool closed = std::fclose(f) == 0;
  if (!flushed || !closed) {
    throw FileError(
        fmt::format("Cannot write to the file \"{}\": {}", path_.string(), system_reason()));
  }
}

namespace {

std::filesystem::path temporary_name(const std::filesystem::path& target) {
  std::filesystem::path temp = target;
  temp += ".tmp-lignara";
  return temp;
}

}  // namespace

PendingFile::PendingFile(std::filesystem::path target)
    : target_(std::move(target)), temp_(temporary_name(target_)), out_(temp_, target_) {}

PendingFile::~PendingFile() {
  if (committed_) return;
  try {
    out_.close();
  } catch (const FileError&) {
    // The file goes anyway.
  }
  std::error_code ignored;
  std::filesystem::remove(temp_, ignored);
}

void PendingFile::commit() {
  out_.close();
  std::error_code ec;
  std::filesystem::rename(temp_, target_, ec);
  if (ec) {
    throw FileError(
        fmt::format("Cannot write the file \"{}\": {}", target_.string(), ec.message()));
  }
  committed_ = true;
}

void write_file_atomically(const std::filesystem::path& path, std::string_view content) {
  PendingFile file(path);
  file.write(content);
  file.commit();
}

}  // namespace lignara
