#include "io/daily_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/error.h"
#include "temp_folder.h"
#include "test_util.h"

namespace lignara {
namespace {

using ::testing::HasSubstr;

DailyLine sample_line() {
  DailyLine l;
  l.YEAR = 1961;
  l.DAY = 100;
  l.TEM = -3.5;
  l.PRE = 3.5;
  l.MOISTURE = 0.5;
  l.K6 = 2.45;
  l.TR = 1.25;
  l.DEP = 250;
  l.GR_DOUBLE = 0.12346;
  l.SM_DOUBLE = 0.5;
  l.GRTEMP = 1;
  l.DL = 0.75;
  l.CUMULITIVE_RATE = 12.5;
  l.TOTAL_TEMP = 123.45;
  l.TBEG = 150;
  l.LIMIT_FACTOR = "prec";
  return l;
}

std::string format(const DailyLine& line) {
  FixedWriter w;
  append_daily_line(w, line);
  return w.str();
}

TEST(DailyFile, HeaderIsTheQuotedLineOf127Characters) {
  EXPECT_EQ(kDailyHeader.size(), 127u);
  EXPECT_EQ(kDailyHeader,
            "year   t    Tem      Prec    sm     f(pre) tran   Dep     Gr       Grw       GrT    "
            "Solar   Cumul  Total_temp Tbeg limit factor");
}

TEST(DailyFile, ColumnsOfADataLine) {
  const std::string line = format(sample_line());
  ASSERT_EQ(line.size(), 121u + 2);
  EXPECT_EQ(line.substr(121), "\r\n");
  struct Field {
    int first_column, last_column;  // 1-based, inclusive
    const char* text;
  };
  const Field fields[] = {
      {1, 4, "1961"},          {5, 8, " 100"},       {9, 9, " "},          {10, 17, "   -3.50"},
      {18, 25, "    3.50"},    {26, 33, "   0.500"}, {34, 41, "    2.45"}, {42, 47, "  1.25"},
      {48, 55, "  250.00"},    {56, 63, "  0.1235"}, {64, 64, " "},        {65, 72, "  0.5000"},
      {73, 73, " "},           {74, 81, "  1.0000"}, {82, 89, "    0.75"}, {90, 97, "   12.50"},
      {98, 107, "    123.45"}, {108, 113, "   150"}, {114, 117, "    "},   {118, 121, "prec"},
  };
  for (const auto& f : fields) {
    EXPECT_EQ(line.substr(static_cast<std::size_t>(f.first_column - 1),
                          static_cast<std::size_t>(f.last_column - f.first_column + 1)),
              f.text)
        << "columns " << f.first_column << "-" << f.last_column;
  }
}

TEST(DailyFile, LimitFactorBothEndsInColumn121AndTbegIsRounded) {
  DailyLine l = sample_line();
  l.LIMIT_FACTOR = "both";
  l.TBEG = 150.6;
  const std::string line = format(l);
  EXPECT_EQ(line.substr(107, 14), "   151    both");
  EXPECT_EQ(line.size(), 121u + 2);
}

TEST(DailyFile, TooWideValueWidensItsFieldAndShiftsTheRest) {
  DailyLine l = sample_line();
  l.TR = 1234.5;
  const std::string line = format(l);
  EXPECT_EQ(line.substr(41, 7), "1234.50");
  EXPECT_EQ(line.substr(48, 8), "  250.00");
  EXPECT_EQ(line.substr(118), "prec\r\n");
  EXPECT_EQ(line.size(), 122u + 2);
}

class DailyFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_ = std::make_unique<test::TempFolder>();
    folder_ = temp_->path();
  }
  void TearDown() override { temp_.reset(); }
  std::unique_ptr<test::TempFolder> temp_;
  std::filesystem::path folder_;
};

TEST_F(DailyFileOnDisk, CreateWritesTheHeaderOnceAndAppendAddsLines) {
  const auto file = folder_ / "abc rate 1950 - 1960.dat";
  const std::string year1 = format(sample_line());
  DailyLine second = sample_line();
  second.YEAR = 1962;
  const std::string year2 = format(second);
  const std::string header = std::string(kDailyHeader) + "\r\n";

  write_daily_lines(file, DailyFileMode::create, year1);
  write_daily_lines(file, DailyFileMode::append, year2);
  EXPECT_EQ(test::read_file(file), header + year1 + year2);

  // A new run replaces the table.
  write_daily_lines(file, DailyFileMode::create, year2);
  EXPECT_EQ(test::read_file(file), header + year2);
}

TEST_F(DailyFileOnDisk, FailureIsAFileErrorNamingTheFileAndKeepsEarlierLines) {
  const auto missing = folder_ / "no such folder" / "abc rate 1950 - 1960.dat";
  for (const auto mode : {DailyFileMode::create, DailyFileMode::append}) {
    SCOPED_TRACE(mode == DailyFileMode::create ? "create" : "append");
    test::expect_error<FileError>([&] { write_daily_lines(missing, mode, "x\r\n"); },
                                  HasSubstr(missing.string()));
  }

  // A table that cannot be extended keeps what it holds.
  const auto file = folder_ / "kept.dat";
  const std::string year1 = format(sample_line());
  write_daily_lines(file, DailyFileMode::create, year1);
  std::filesystem::permissions(file, std::filesystem::perms::owner_read,
                               std::filesystem::perm_options::replace);
  const bool writable = std::ofstream(file, std::ios::app).is_open();  // e.g. as root
  if (!writable) {
    EXPECT_THROW(write_daily_lines(file, DailyFileMode::append, year1), FileError);
  }
  std::filesystem::permissions(file, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);
  EXPECT_EQ(test::read_file(file), std::string(kDailyHeader) + "\r\n" + year1);
}

TEST(DailyFile, FailureWhileWritingIsAFileError) {
  // A device that accepts the open but refuses every write (no space left), whoever runs
  // the test.
  const std::filesystem::path full = "/dev/full";
  if (!std::filesystem::exists(full)) GTEST_SKIP() << "no /dev/full";
  test::expect_error<FileError>(
      [&] { write_daily_lines(full, DailyFileMode::append, format(sample_line())); },
      HasSubstr("/dev/full"));
}

}  // namespace
}  // namespace lignara
