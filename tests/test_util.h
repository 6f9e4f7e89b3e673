#pragma once
// What many tests need and should not each write again: checking an error's type and
// text, and reading and writing whole files byte for byte.
//
//   test::expect_error<FileError>([&] { READING(file, 1960, 1969, YEAR, GR); },
//                                 "Cannot open the file \"x.crn\" for reading");
//   test::expect_error<ConversionError>([&] { L_Y(path); },
//                                       HasSubstr("four characters before its extension"));
//   const std::string written = test::read_file(folder / "out.dat");
//   EXPECT_EQ(test::count_lines(written), 1 + 365);
//
// Inside namespace lignara write test::read_file: the program's own lignara::read_file
// (io/text_reader.h) is a different function, the reader under test.
//
// The file helpers need nothing but the standard library. expect_error needs gmock; a
// program that never calls it need not link gtest or gmock, so the Qt Test programs use
// the file helpers too (from tests/ui: #include "../test_util.h").

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <source_location>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace lignara::test {

namespace detail {

template <class E, class Call, class MessageMatcher>
void expect_error_at(const Call& call, const MessageMatcher& message,
                     const std::source_location& where) {
  const auto throws = ::testing::ThrowsMessage<E>(message);
  ::testing::StringMatchResultListener why;
  if (::testing::ExplainMatchResult(throws, call, &why)) return;
  // Reported at the caller's line, not at this one, so that the failure leads to the case.
  ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
      << "Expected: " << ::testing::DescribeMatcher<const Call&>(throws)
      << "\n  Actual: " << why.str();
}

}  // namespace detail

// Calls `call` (a callable without arguments, usually [&] { ... }) and checks that it
// throws an E, or a type derived from E, whose message is `message`:
//   - a text (string literal, std::string, std::string_view): what() must equal it exactly;
//   - a gmock matcher on std::string, for a test that pins only part of the message:
//       expect_error<FileError>(call, testing::HasSubstr(file.string()));
//       expect_error<ConversionError>(call, testing::AllOf(testing::HasSubstr("\"19a0\""),
//                                                          testing::HasSubstr("four characters")));
// A failure is a non-fatal gtest failure reported at the caller's line; the test goes on.
//
// A base type accepts its derived types: expect_error<Error> passes for a FileError. Where
// the exact class matters, name it (expect_error<ParameterFileError>), or add
// EXPECT_THAT(call, Not(testing::Throws<FileError>())). To check more of the exception
// than its message, use EXPECT_THAT(call, testing::Throws<E>(matcher)) directly.
template <class E, class Call, class Message>
void expect_error(const Call& call, const Message& message,
                  std::source_location where = std::source_location::current()) {
  if constexpr (std::is_convertible_v<const Message&, std::string_view>) {
    detail::expect_error_at<E>(call, std::string(std::string_view(message)), where);
  } else {
    detail::expect_error_at<E>(call, message, where);
  }
}

// The whole file as bytes: no line-end translation, NUL and CR kept. A file that cannot be
// opened throws std::runtime_error naming it, so that a missing output fails the test
// instead of reading as an empty one.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("test::read_file: cannot open \"" + path.string() + "\"");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

// Writes `bytes` as the whole file `path`, replacing it; the folder must exist. Throws
// std::runtime_error naming the file when it cannot be written.
inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("test::write_file: cannot write \"" + path.string() + "\"");
}

// The lines of `text`, each without its `eol`. A last line without a line end is a line;
// a text that ends with `eol` has no empty line after it. With eol "\n" a CR LF line keeps
// its CR, as std::getline would give it.
inline std::vector<std::string> split_lines(std::string_view text, std::string_view eol = "\r\n") {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t end = text.find(eol, begin);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(begin));
      break;
    }
    lines.emplace_back(text.substr(begin, end - begin));
    begin = end + eol.size();
  }
  return lines;
}

// The lines joined, each followed by `eol`: the reverse of split_lines for a text that
// ends with its line end.
inline std::string join_lines(const std::vector<std::string>& lines,
                              std::string_view eol = "\r\n") {
  std::string text;
  for (const auto& line : lines) text.append(line).append(eol);
  return text;
}

// Replaces line `number` (from 1) of a text file whose lines end with CR LF, as a
// parameter file's do: a test's way to give a site other values.
inline void replace_line(const std::filesystem::path& path, int number, std::string_view line) {
  std::vector<std::string> lines = split_lines(read_file(path));
  lines.at(static_cast<std::size_t>(number - 1)) = line;
  write_file(path, join_lines(lines));
}

// The number of line ends (LF, whether or not a CR comes before it) in `text`.
inline int count_lines(std::string_view text) {
  int n = 0;
  for (const char c : text) n += c == '\n' ? 1 : 0;
  return n;
}

}  // namespace lignara::test
