#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace lignara {
namespace {

// "The last four characters" of a name count letters: a name ending in non-ASCII letters
// (two, three and four bytes each in UTF-8) is cut before a whole letter, never inside one.
TEST(Utf8, TheLastCharactersAreCountedInLettersNotBytes) {
  const struct {
    std::string_view text;
    std::size_t count;
    std::string_view kept;  // what drop_last_characters leaves
  } cases[] = {
      {"site1961", 4, "site"},
      {"Müller1961", 4, "Müller"},
      {"Kreuzköpfe", 4, "Kreuzk"},            // ö is two bytes
      {"北海道1961", 5, "北海"},              // three bytes each
      {"ab\xF0\x9F\x8C\xB2" "cd", 3, "ab"},   // a four-byte letter
      {"Tür", 3, ""},
      {"", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(drop_last_characters(c.text, c.count), c.kept);
    EXPECT_EQ(start_of_last_chars(c.text, c.count), c.kept.size());
  }
}

TEST(Utf8, ANameShorterThanTheCountHasNoStartAndLeavesNothing) {
  EXPECT_EQ(start_of_last_chars("Öl", 3), std::string_view::npos);
  EXPECT_EQ(drop_last_characters("Öl", 3), "");
  EXPECT_EQ(start_of_last_chars("", 1), std::string_view::npos);
}

}  // namespace
}  // namespace lignara
