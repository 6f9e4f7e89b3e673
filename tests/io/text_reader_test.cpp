#include "io/text_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <utility>

#include "base/error.h"
#include "test_util.h"

namespace lignara {
namespace {

TEST(ParseReal, AcceptsTheNumberGrammarOnly) {
  struct Case {
    const char* text;
    std::optional<double> expected;
  };
  const Case cases[] = {
      {"12.5", 12.5},
      {"-3", -3.0},
      {"+4.25", 4.25},
      {"1e3", 1000.0},
      {"2.5E-1", 0.25},
      {".5", 0.5},
      {"5.", 5.0},
      {"-0.0", -0.0},
      {"", std::nullopt},
      {"1,5", std::nullopt},
      {"12.5abc", std::nullopt},
      {"e5", std::nullopt},
      {"1e", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"--1", std::nullopt},
      {"+-1", std::nullopt},
      {".", std::nullopt},
      {"1e999", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_real(c.text), c.expected) << "text: \"" << c.text << "\"";
  }
}

// Short decimal numbers, as the data files write them, are converted by a quicker way than
// longer ones; both must give the correctly rounded double, the one strtod gives.
TEST(ParseReal, ShortDecimalsAreTheCorrectlyRoundedValue) {
  std::mt19937_64 random(20261217);
  const auto check = [](const std::string& text) {
    const std::optional<double> got = parse_real(text);
    ASSERT_TRUE(got.has_value()) << text;
    const double expected = std::strtod(text.c_str(), nullptr);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*got), std::bit_cast<std::uint64_t>(expected)) << text;
  };
  for (const char* text : {"0.1", "-0.0", "+.5", "5.", "0.3", "2.675", "-9999", "123456789012345",
                           "0.000000000000001", "9.99999999999999", "1.7976931348623157",
                           "0.1234567890123456", "1e5", "12.5e-3"}) {
    check(text);
  }
  for (int n = 0; n < 200000; ++n) {
    const int digits = 1 + static_cast<int>(random() % 16);
    std::string text;
    if (random() % 3 == 0) text += random() % 2 == 0 ? '-' : '+';
    const int point = static_cast<int>(random() % static_cast<unsigned>(digits + 1));
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    check(text);
  }
}

TEST(ParseInteger, AcceptsSignedDecimalDigitsThatFit) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> expected;
  };
  const Case cases[] = {
      {"7", 7},
      {"-12", -12},
      {"+3", 3},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"1.0", std::nullopt},
      {"2147483648", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"1e2", std::nullopt},
      {"++1", std::nullopt},
      {"12a", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_integer(c.text), c.expected) << "text: \"" << c.text << "\"";
  }
}

TEST(TextReader, ValueLinesSkipTheRestOfTheirLine) {
  TextReader r("  12.5 anything at all\r\n\r\n\t-3 label\n7", "t");
  EXPECT_EQ(r.read_real(), 12.5);
  r.skip_line();
  // The empty line is passed over: the next value comes from the next line with a token.
  EXPECT_EQ(r.read_integer(), -3);
  EXPECT_EQ(r.line(), 3);
  r.skip_line();
  EXPECT_EQ(r.read_integer(), 7);
  EXPECT_TRUE(r.at_end());
}

TEST(TextReader, EndOfFileRules) {
  {
    TextReader r("", "t");
    EXPECT_EQ(r.read_integer(), 0);          // a missing whole number is 0
    EXPECT_THROW(r.read_real(), FileError);  // the search began at the end
  }
  {
    TextReader r("\r\n  ", "t");
    EXPECT_EQ(r.read_real(), 0.0);  // separators were passed over first
    EXPECT_THROW(r.read_real(), FileError);
  }
}

TEST(TextReader, ConversionErrorNamesSourceLineAndToken) {
  TextReader r("1\n1.0\n", "pine.par");
  EXPECT_EQ(r.read_integer(), 1);
  r.skip_line();
  test::expect_error<ConversionError>(
      [&] { r.read_integer(); }, "\"1.0\" is not a valid whole number (file \"pine.par\", line 2)");
}

TEST(TextReader, TryReadsReportBadTokensWithoutThrowing) {
  TextReader r("5 x 1.5 y\n", "t");
  EXPECT_EQ(r.try_read_integer(), 5);
  EXPECT_EQ(r.try_read_integer(), std::nullopt);  // the bad token is consumed
  EXPECT_EQ(r.try_read_integer(), std::nullopt);  // "1.5" is no whole number
  EXPECT_EQ(r.try_read_real(), std::nullopt);
  EXPECT_EQ(r.line(), 1);
  EXPECT_EQ(r.try_read_real(), 0.0);           // a line end was passed before the end
  EXPECT_EQ(r.try_read_real(), std::nullopt);  // the search began at the end
  EXPECT_EQ(r.try_read_integer(), 0);
}

TEST(TextReader, TryReadsHandOverTheTokenTaken) {
  TextReader r("1.5 x\n", "t");
  TextReader::Token seen;
  EXPECT_EQ(r.try_read_real(&seen), 1.5);
  EXPECT_EQ(seen.text, "1.5");
  EXPECT_EQ(r.try_read_integer(&seen), std::nullopt);
  EXPECT_TRUE(seen.found);
  EXPECT_EQ(seen.text, "x");
  EXPECT_EQ(seen.line, 1);
  EXPECT_EQ(r.try_read_integer(&seen), 0);  // the end-of-file rule still gives 0
  EXPECT_FALSE(seen.found);
  EXPECT_EQ(seen.line, 2);
}

// Every line end counts once, whatever program wrote the file: the line numbers of the
// tokens, the lines skipped and the number of the last line agree.
TEST(TextReader, LineEndsOfEveryKind) {
  struct Case {
    const char* name;
    std::string text;  // the tokens a, b, c on lines 1, 2 and 4
    int last_line;
  };
  const Case cases[] = {
      {"LF", "a\nb\n\nc\n", 4},
      {"CR LF", "a\r\nb x\r\n\r\nc", 4},
      {"a lone CR, as old Mac files end lines", "a\rb\r\n\rc\r", 4},
      {"CR CR LF is one line end", "a\r\r\nb\r\r\n\r\r\nc\r\r\n", 4},
      {"a blank line between lone CRs stays a line", "a\rb\r\rc\r\r", 5},
      {"CRs before an LF are one line end, those before none each one", "a\rb\r\r\n\rc\r", 4},
      {"a byte-order mark is no part of line 1", "\xEF\xBB\xBF" "a\nb\n \t\nc  \n\n", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextReader r(c.text, "t");
    const TextReader::Token a = r.next_token();
    EXPECT_EQ(a.text, "a");
    EXPECT_EQ(a.line, 1);
    r.skip_line();
    EXPECT_EQ(r.line(), 2);
    EXPECT_EQ(r.read_rest_of_line(1), "b");
    EXPECT_EQ(r.line(), 3);
    const TextReader::Token token = r.next_token();
    EXPECT_EQ(token.text, "c");
    EXPECT_EQ(token.line, 4);
    EXPECT_EQ(r.last_line(), c.last_line);
  }
}

TEST(TextReader, OnlyALeadingByteOrderMarkIsSkipped) {
  const std::string mark = "\xEF\xBB\xBF";
  TextReader r(mark + "12 label\n" + mark + "7\n", "pine.crn");
  EXPECT_EQ(r.read_integer(), 12);
  EXPECT_EQ(r.read_rest_of_line(10), " label");
  test::expect_error<ConversionError>(
      [&] { r.read_integer(); },
      "\"" + mark + "7\" is not a valid whole number (file \"pine.crn\", line 2)");

  // A line read from the start keeps no trace of it.
  TextReader lines(mark + "File of parameters\r\n", "t");
  EXPECT_EQ(lines.read_line(), "File of parameters");
  EXPECT_EQ(TextReader(mark, "t").last_line(), 0);
  EXPECT_TRUE(TextReader(mark, "t").at_end());
  EXPECT_EQ(TextReader("", "t").last_line(), 0);
  EXPECT_EQ(TextReader("x", "t").last_line(), 1);
}

// Once a reader refuses control characters, every read checks what it passes over or
// hands back; line ends never count, the tab only where it does not separate.
TEST(TextReader, ControlCharactersInsideALineAreRefusedOnceAsked) {
  enum class Read { tokens, lines };
  struct Case {
    const char* name;
    std::string text;
    bool tab_separates;
    Read read;
    const char* message;  // nullptr: the whole text reads
  };
  const Case cases[] = {
      {"blanks, tabs and every kind of line end", "1\t2 \r\n3\r4\r\r\n5\n", true, Read::tokens,
       nullptr},
      {"the same read as lines", "1\t2 \r\n3\r4\r\r\n5\n", true, Read::lines, nullptr},
      {"a NUL between tokens", std::string("1 2\n3\0 4\n", 9), true, Read::tokens,
       "The climate file \"t\" has a NUL byte on line 2, column 2: no number or word holds it, "
       "and read as a blank it would cut a number in two; check that the file is plain text and "
       "was copied whole"},
      {"a NUL in a line read whole", std::string("1 2\n3\0 4\n", 9), true, Read::lines,
       "The climate file \"t\" has a NUL byte on line 2, column 2: no number or word holds it, "
       "and read as a blank it would cut a number in two; check that the file is plain text and "
       "was copied whole"},
      {"DEL inside a token", "12\x7f" "3\n", true, Read::tokens,
       "The climate file \"t\" has the control character 0x7f on line 1, column 3: no number or "
       "word holds it, and read as a blank it would cut a number in two; check that the file is "
       "plain text and was copied whole"},
      {"a form feed after a byte-order mark", "\xEF\xBB\xBF" "1\f2\n", true, Read::tokens,
       "The climate file \"t\" has the control character 0x0c on line 1, column 2: no number or "
       "word holds it, and read as a blank it would cut a number in two; check that the file is "
       "plain text and was copied whole"},
      {"a tab where it does not separate", "1\n2\t3\n", false, Read::lines,
       "The climate file \"t\" has a tab on line 2, column 2: this format reads fixed columns, "
       "which a tab shifts; write blanks instead"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextReader r(c.text, "t");
    r.refuse_control_characters("climate", c.tab_separates);
    const auto read_all = [&] {
      while (!r.at_end()) {
        if (c.read == Read::tokens) {
          r.next_token();
        } else {
          r.read_line();
        }
      }
    };
    if (c.message == nullptr) {
      EXPECT_NO_THROW(read_all());
    } else {
      test::expect_error<FileError>(read_all, c.message);
    }
  }

  // Without the rule a control character separates, as it always has.
  TextReader lenient(std::string("3\0.3", 4), "t");
  EXPECT_EQ(lenient.read_real(), 3.0);
  EXPECT_EQ(lenient.read_real(), 0.3);
  // A line read before the rule applied is checked on its own.
  TextReader first("x\ty\n", "t");
  const std::string line = first.read_line();
  first.refuse_control_characters("climate", false);
  test::expect_error<FileError>([&] { first.check_characters(line, 1); },
                                testing::HasSubstr("has a tab on line 1, column 2"));
  EXPECT_NO_THROW(TextReader("", "t").check_characters(std::string("\0", 1), 1))
      << "a reader that was not asked refuses nothing";
}

// A text ends inside a token when its last character is no blank.
TEST(TextReader, EndsInsideAToken) {
  const std::pair<std::string, bool> cases[] = {
      {"1 2 3", true},  {"1 2 3\n", false}, {"1 2 3 ", false},
      {"", false},      {"\xEF\xBB\xBF", false}, {"x\r", false},
  };
  for (const auto& [text, inside] : cases) {
    EXPECT_EQ(TextReader(text, "t").ends_inside_token(), inside) << text;
  }
}

TEST(TextReader, LinesAndLabels) {
  TextReader r("File of parameters\r\n\r\nsite  pine\r\n 1.50 label text\r\n", "t");
  r.skip_line();
  r.skip_line();
  EXPECT_EQ(r.read_line(), "site  pine");
  EXPECT_EQ(r.read_real(), 1.5);
  EXPECT_EQ(r.read_rest_of_line(6), " label");
  EXPECT_TRUE(r.at_end());
}

}  // namespace
}  // namespace lignara
