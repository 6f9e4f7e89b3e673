#include "io/fixed_writer.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "base/error.h"
#include "temp_folder.h"

namespace lignara {
namespace {

TEST(FixedWriter, FieldsAreRightAlignedAndWidenWhenNeeded) {
  struct Case {
    double value;
    int width;
    int decimals;
    const char* expected;
  };
  const Case cases[] = {
      {0.25, 8, 4, "  0.2500"},      {1.5, 2, 2, "1.50"},         {0.12346, 8, 4, "  0.1235"},
      {0.5, 8, 3, "   0.500"},       {150.6, 6, 0, "   151"},     {-0.5, 8, 4, " -0.5000"},
      {123456.0, 8, 2, "123456.00"}, {12345.0, 8, 2, "12345.00"},
  };
  for (const auto& c : cases) {
    FixedWriter w;
    w.fixed(c.value, c.width, c.decimals);
    EXPECT_EQ(w.str(), c.expected) << c.value;
  }
  FixedWriter w;
  w.integer(7, 2).integer(1960, 6).blanks(2).text("x").end_line();
  EXPECT_EQ(w.str(), " 7  1960  x\r\n");
}

TEST(FixedWriter, PointWhateverTheLocale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  const std::string saved = old ? old : "C";
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no German locale";
  FixedWriter w;
  w.fixed(1.5, 6, 2);
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(w.str(), "  1.50");
}

TEST(WriteFileAtomically, ReplacesContentAndLeavesNoTemporaryFile) {
  namespace fs = std::filesystem;
  const test::TempFolder folder;
  const fs::path& dir = folder.path();
  const fs::path target = dir / "p ä.par";
  write_file_atomically(target, "old\r\n");
  write_file_atomically(target, "new\r\n");
  std::ifstream in(target, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "new\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

  // A folder that does not exist: an error, and nothing is left behind.
  EXPECT_THROW(write_file_atomically(dir / "missing" / "x.par", "x"), FileError);
}

}  // namespace
}  // namespace lignara

namespace lignara {
namespace {

// The fixed-point fields must be exactly what printf's "%*.*f" writes in the C locale, for
// every magnitude, sign and number of decimals the formats use, ties included.
TEST(FixedWriter, AgreesWithPrintfAcrossMagnitudes) {
  std::uint64_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return seed >> 11;
  };
  std::vector<double> values = {0.0,   -0.0,    0.125, 0.375,       2.5,       -2.5, 1e-9,
                                -1e-9, 0.00005, 1e15,  -123456.789, 999.99995, 0.5,  1.5};
  for (int i = 0; i < 2000; ++i) {
    const double mantissa = static_cast<double>(next() % 2000000) / 1000.0 - 1000.0;
    const int exponent = static_cast<int>(next() % 13) - 6;
    values.push_back(mantissa * std::pow(10.0, exponent));
  }
  for (double v : values) {
    for (int decimals : {0, 2, 3, 4}) {
      FixedWriter w;
      w.fixed(v, 8, decimals);
      char expected[512];
      std::snprintf(expected, sizeof expected, "%8.*f", decimals, v);
      ASSERT_EQ(w.str(), expected) << v << " with " << decimals << " decimals";
    }
  }
}

}  // namespace
}  // namespace lignara
