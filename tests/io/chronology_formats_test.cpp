#include "io/chronology_formats.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/error.h"
#include "io/chronology_file.h"
#include "io/text_reader.h"
#include "test_paths.h"
#include "test_util.h"

namespace lignara {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Tucson fixtures, written column by column as the tree-ring data bank lays them out: the
// site ID in columns 1-6 (or up to 8), the first year of the line in the next 4, then
// fields of 4 columns of index times 1000 and 3 columns of sample depth.

// A data bank file: three header lines, a first decade that starts in 1948, and the last
// decade padded with 9990 after 1962.
const std::string kItrdbHeader =
    "PINE01 1 Pine Ridge standard                                PCSY\r\n"
    "PINE01 2 Sweden        Scots pine      450M  6130 01450     1948 1962\r\n"
    "PINE01 3 A. Dendrologist                                             2024\r\n";
const std::string kPineData =
    "PINE0119481020  5 987  6\r\n"
    "PINE0119501100  7 950  7 782  8 803  8 910  9 999  91001 101234 10 875 11 640 11\r\n"
    "PINE0119601002 12 998 12 950 129990  09990  09990  09990  09990  09990  09990  0\r\n";
const std::string kItrdb = kItrdbHeader + kPineData;

// The residual chronology of the same site after it, under an ID with a suffix letter
// (7 columns, which moves the year one column to the right), and an arstan chronology
// under an 8-column ID without header lines.
const std::string kResidual =
    "PINE01R 1 Pine Ridge residual                                PCSY\n"
    "PINE01R19481010  5 995  6\n"
    "PINE01R19501050  7 970  7 880  8 905  8 960  91000  91012 101150 10 930 11 780 11\n"
    "PINE01R19601020 12 990 12 975 129990  09990  09990  09990  09990  09990  09990  0\n";
const std::string kArstan =
    "PINE01AR19501070  7 940  7\n"
    "PINE01AR19601010 12\n";

// A chronology whose year 1953 is marked missing with 9990.
const std::string kGap = "GAPSIT19501100  7 950  7 782  89990  0 910  9\n";

// The index of kPineData for its years 1948..1962.
const std::vector<double> kPineValues = {1.020, 0.987, 1.100, 0.950, 0.782, 0.803, 0.910, 0.999,
                                         1.001, 1.234, 0.875, 0.640, 1.002, 0.998, 0.950};

std::vector<std::int32_t> years_from(std::int32_t first, std::int32_t last) {
  std::vector<std::int32_t> years;
  for (std::int32_t year = first; year <= last; ++year) years.push_back(year);
  return years;
}

// Arrays pre-filled with marks, to show which positions a reading wrote.
constexpr int kMarked = 40;

struct Result {
  INTEGER100 YEAR;
  REAL100 GR_RESULT;
  Result() {
    for (int k = 1; k <= kMarked; ++k) {
      YEAR[k] = -1;
      GR_RESULT[k] = -1.0;
    }
  }
};

std::vector<ChronologySeries> series_of(const std::string& text,
                                        const std::string& source = "pine.crn") {
  TextReader reader(text, source);
  return read_chronology_series(reader);
}

TEST(DetectChronologyFormat, TellsTheFormatsApartByContent) {
  struct Case {
    const char* name;
    std::string text;
    ChronologyFormat expected;
  };
  const Case cases[] = {
      // Every two-column file the reader took before stays two-column...
      {"blank-separated with a depth column", "  1948    1.003    20\r\n  1949    0.941    20\r\n",
       ChronologyFormat::two_column},
      {"tab-separated numbers", "1959\t0.959\n1960\t0.960\n", ChronologyFormat::two_column},
      {"extra columns of any text", "1960 0.960 12 0.5 x\r\n1961 0.961 13 0.4 y,z;w\r\n",
       ChronologyFormat::two_column},
      {"an empty last line", "1960 0.960\r\n\r\n", ChronologyFormat::two_column},
      {"a byte-order mark",
       "\xEF\xBB\xBF"
       "1960 0.960\n",
       ChronologyFormat::two_column},
      {"CR line ends", "1960 0.960\r1961 0.961\r", ChronologyFormat::two_column},
      {"an empty file", "", ChronologyFormat::two_column},
      // ...and so does every file it refused that is none of the other formats, so that
      // it is refused with the same message.
      {"a year that is not a whole number", "1960 0.960\n19x1 0.961\n",
       ChronologyFormat::two_column},
      {"a decimal year", "1960 0.960\n1961.0 0.961\n", ChronologyFormat::two_column},
      {"a decimal comma between blanks", "1960 0.960\n1961 0,961\n", ChronologyFormat::two_column},
      {"a bad index", "1960 0.960\n1963 n/a\n", ChronologyFormat::two_column},
      {"NA between blanks", "1960 0.960\n1961 NA\n", ChronologyFormat::two_column},
      {"an index cut off by the end", "1960 0.960\n1961", ChronologyFormat::two_column},

      {"data bank file with header", kItrdb, ChronologyFormat::tucson},
      {"Tucson without header", kPineData, ChronologyFormat::tucson},
      {"Tucson with a 7-column ID", kResidual, ChronologyFormat::tucson},
      {"Tucson with an 8-column ID", kArstan, ChronologyFormat::tucson},
      {"Tucson line with a record number after column 80",
       "PINE0119501100  7 950  7 782  8 803  8 910  9 999  91001 101234 10 875 11 640 11 "
       "REC0001\n",
       ChronologyFormat::tucson},

      {"comma-separated with header", "year,std\n1948,0.782\n", ChronologyFormat::csv},
      {"comma-separated without header", "1948,0.782\n1949,1.020\n", ChronologyFormat::csv},
      {"comma and blank", "1948, 0.782\n", ChronologyFormat::csv},
      {"R write.csv", "\"\",\"std\",\"samp.depth\"\n\"1948\",0.782,5\n", ChronologyFormat::csv},
      {"semicolons and decimal commas", "1948;0,782\n", ChronologyFormat::csv},
      {"tabs and decimal commas", "1948\t0,782\n", ChronologyFormat::csv},
      {"tabs and NA", "1948\t0.782\n1949\tNA\n", ChronologyFormat::csv},
      {"header over blank-separated columns", "year index\n1948 0.782\n", ChronologyFormat::csv},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(detect_chronology_format(c.text), c.expected);
  }
}

TEST(DetectChronologyFormat, TheProgramsOwnChronologiesStayTwoColumn) {
  for (const std::filesystem::path& file :
       {std::filesystem::path(LIGNARA_TEST_DATA_DIR) / "chronology" / "pine.crn",
        std::filesystem::path(LIGNARA_EXAMPLES_DIR) / "demo" / "demo.crn"}) {
    SCOPED_TRACE(file.string());
    EXPECT_EQ(detect_chronology_format(test::read_file(file)), ChronologyFormat::two_column);
  }
}

TEST(ReadChronologySeries, ReadsEveryTucsonChronologyOfAFile) {
  const auto all = series_of(kItrdb + kResidual + kArstan);
  ASSERT_EQ(all.size(), 3u);

  EXPECT_EQ(all[0].id, "PINE01");
  EXPECT_EQ(all[0].years, years_from(1948, 1962));
  EXPECT_EQ(all[0].values, kPineValues);
  EXPECT_THAT(all[0].lines, ElementsAre(4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 6, 6, 6));
  // The padding after 1962 marks the rest of the decade; it is no year of the chronology.
  ASSERT_EQ(all[0].missing.size(), 7u);
  EXPECT_EQ(all[0].missing.front(), (MissingYear{1963, 6}));
  EXPECT_EQ(all[0].missing.back(), (MissingYear{1969, 6}));

  EXPECT_EQ(all[1].id, "PINE01R");
  EXPECT_EQ(all[1].years, years_from(1948, 1962));
  EXPECT_EQ(all[1].values.front(), 1.010);
  EXPECT_EQ(all[1].values.back(), 0.975);

  EXPECT_EQ(all[2].id, "PINE01AR");
  EXPECT_THAT(all[2].years, ElementsAre(1950, 1951, 1960));
  EXPECT_THAT(all[2].values, ElementsAre(1.070, 0.940, 1.010));
  EXPECT_THAT(all[2].missing, IsEmpty());
}

TEST(ReadChronologySeries, ReadsTucsonLinesOfEveryShape) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::int32_t> years;
    std::vector<double> values;
    std::vector<MissingYear> missing;
  };
  const Case cases[] = {
      {"a first line that starts inside its decade",
       "SITE0119481020  5 987  6\n",
       {1948, 1949},
       {1.020, 0.987},
       {}},
      {"a first decade padded with 9990 before the first year",
       "SITE0119409990  09990  09990  09990  09990  09990  09990  09990  01020  5 987  6\n",
       {1948, 1949},
       {1.020, 0.987},
       {{1940, 1}, {1941, 1}, {1942, 1}, {1943, 1}, {1944, 1}, {1945, 1}, {1946, 1}, {1947, 1}}},
      {"padding beyond the end of the first line's decade",
       "SITE0119481020  5 987  69990  09990  0\n",
       {1948, 1949},
       {1.020, 0.987},
       {}},
      {"9990 inside the chronology",
       kGap,
       {1950, 1951, 1952, 1954},
       {1.100, 0.950, 0.782, 0.910},
       {{1953, 1}}},
      {"a short ID padded with blanks, an index below 100",
       "AB12  1950  99  3 100  3\n",
       {1950, 1951},
       {0.099, 0.100},
       {}},
      {"a decade missing between two lines",
       "SITE0119501000  1\nSITE0119701001  1\n",
       {1950, 1970},
       {1.000, 1.001},
       {}},
      {"blanks after the last field and a statistics line at the end",
       "SITE0119501000  1 999  1      \n"
       "SITE01   2   .12  .34  .20  0.996  1.99   2.00   3\n",
       {1950, 1951},
       {1.000, 0.999},
       {}},
      {"header lines of another program",
       "# written by hand\nsite: SITE01\n"
       "SITE0119501000  1\n",
       {1950},
       {1.000},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto all = series_of(c.text);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].years, c.years);
    EXPECT_EQ(all[0].values, c.values);
    EXPECT_EQ(all[0].missing, c.missing);
  }
}

TEST(ReadChronologySeries, ReadsCsvInEverySeparatorAndQuotingStyle) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::int32_t> years;
    std::vector<double> values;
    std::vector<MissingYear> missing;
  };
  const Case cases[] = {
      {"commas, header",
       "year,std,depth\r\n1948,0.782,5\r\n1949,1.020,6\r\n",
       {1948, 1949},
       {0.782, 1.020},
       {}},
      {"commas, no header", "1948,0.782\n1949,1.020\n", {1948, 1949}, {0.782, 1.020}, {}},
      {"commas with blanks around the fields",
       "1948 , 0.782 ,5\n1949, 1.020\n",
       {1948, 1949},
       {0.782, 1.020},
       {}},
      {"R write.csv: empty first header cell, quoted row names",
       "\"\",\"std\",\"samp.depth\"\n\"1948\",0.782,5\n\"1949\",1.02,6\n",
       {1948, 1949},
       {0.782, 1.020},
       {}},
      {"R write.csv2: semicolons and decimal commas",
       "\"\";\"std\";\"samp.depth\"\n\"1948\";0,782;5\n\"1949\";1,02;6\n",
       {1948, 1949},
       {0.782, 1.020},
       {}},
      {"semicolons and decimal points",
       "1948;0.782\n1949;1.020\n",
       {1948, 1949},
       {0.782, 1.020},
       {}},
      {"tabs with header and decimal commas",
       "year\tstd\n1948\t0,782\n1949\t1,020\n",
       {1948, 1949},
       {0.782, 1.020},
       {}},
      {"quoted values and an escaped quote in the header",
       "\"site \"\"A\"\", std\",\"n\"\n1948,\"0.782\"\n\"1949\",\"1.020\"\n",
       {1948, 1949},
       {0.782, 1.020},
       {}},
      {"a quoted comma is no separator", "\"year, AD\",\"std\"\n1948,0.782\n", {1948}, {0.782}, {}},
      {"empty and NA values mark missing years",
       "year,std\n1948,0.782\n1949,NA\n1950,\n1951,\"NA\"\n1952\n1953,1.020\n",
       {1948, 1953},
       {0.782, 1.020},
       {{1949, 3}, {1950, 4}, {1951, 5}, {1952, 6}}},
      {"blank lines between rows",
       "year;std\n\n1948;0,782\n  \n1949;1,020\n",
       {1948, 1949},
       {0.782, 1.020},
       {}},
      {"header over blank-separated columns (R write.table)",
       "\"std\" \"samp.depth\"\n\"1948\" 0.782 5\n\"1949\" 1.020 6\n",
       {1948, 1949},
       {0.782, 1.020},
       {}},
      {"a gap in the years", "1948,0.782\n1951,1.020\n", {1948, 1951}, {0.782, 1.020}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(detect_chronology_format(c.text), ChronologyFormat::csv);
    const auto all = series_of(c.text, "pine.csv");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].id, "");
    EXPECT_EQ(all[0].years, c.years);
    EXPECT_EQ(all[0].values, c.values);
    EXPECT_EQ(all[0].missing, c.missing);
  }
}

TEST(ReadChronologySeries, RefusesBrokenTucsonAndCsvFiles) {
  struct Case {
    const char* name;
    std::string text;
    bool conversion;  // ConversionError, else FileError
    std::string message;
  };
  const Case cases[] = {
      {"a Tucson line that goes back", "SITE0119501000  1 999  1\nSITE0119451000  1\n", false,
       "The chronology SITE01 of the file \"pine.txt\" does not hold its years in increasing "
       "order: line 2 starts with the year 1945, but line 1 already reached the year 1951"},
      {"a Tucson decade given twice", kPineData + "PINE0119601002 12\n", false,
       "The chronology PINE01 of the file \"pine.txt\" does not hold its years in increasing "
       "order: line 4 starts with the year 1960, but line 3 already reached the year 1969"},
      {"a value beyond the decade of a line", "SITE0119481020  5 987  6 950  7\n", false,
       "The chronology SITE01 of the file \"pine.txt\" holds a value for the year 1950 on line 1, "
       "which starts with the year 1948: a line holds the years up to the end of its decade, "
       "1949"},
      {"a chronology that comes back after another",
       "AAAAAA19501000  1\nBBBBBB19501000  1\n"
       "AAAAAA19601000  1\n",
       false,
       "The chronology file \"pine.txt\" holds the chronology AAAAAA again on line 3, after the "
       "chronology BBBBBB: the lines of a chronology must follow each other"},
      {"a decimal comma where commas separate", "year,std\n1948,\"0,782\"\n", true,
       "\"0,782\" is not a valid number (file \"pine.txt\", line 2)"},
      {"an unquoted decimal comma where commas separate", "year,std\n1948,0,782\n", false,
       "The chronology file \"pine.txt\" has 3 fields on line 2 where its header names 2; a "
       "decimal comma needs a semicolon or a tab between the fields"},
      {"two fields more than the header names", "year;std\n1948;0,782;5;x\n", false,
       "The chronology file \"pine.txt\" has 4 fields on line 2 where its header names 2"},
      {"a CSV year that is not a whole number", "year;std\n1948;0,782\n19x9;1,020\n", true,
       "\"19x9\" is not a valid year (file \"pine.txt\", line 3)"},
      {"a decimal CSV year", "1948,0.782\n1949.0,1.020\n", true,
       "\"1949.0\" is not a valid year (file \"pine.txt\", line 2)"},
      {"a CSV value that is not a number", "year,std\n1948,n/a\n", true,
       "\"n/a\" is not a valid number (file \"pine.txt\", line 2)"},
      {"a decimal comma between blanks under a header", "year std\n1948 0,782\n", true,
       "\"0,782\" is not a valid number (file \"pine.txt\", line 2)"},
      {"a quote that is not closed", "year,std\n\"1948,0.782\n", false,
       "The chronology file \"pine.txt\" has a quote in column 1 of line 2 that the line does "
       "not close"},
      {"text after a closing quote", "year,std\n\"1948\"x,0.782\n", false,
       "The chronology file \"pine.txt\" has text after the closing quote in column 7 of line "
       "2"},
      {"CSV years that go back", "year,std\n1948,0.782\n1950,0.9\n1949,1.020\n", false,
       "The chronology file \"pine.txt\" does not hold its years in increasing order: line 4 "
       "holds the year 1949 after the year 1950 on line 3"},
      {"a CSV year given twice", "1948;0,782\n1948;NA\n", false,
       "The chronology file \"pine.txt\" does not hold its years in increasing order: line 2 "
       "holds the year 1948 after the year 1948 on line 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = [&] { series_of(c.text, "pine.txt"); };
    if (c.conversion) {
      test::expect_error<ConversionError>(read, c.message);
    } else {
      test::expect_error<FileError>(read, c.message);
    }
  }
}

// The two-column reader is the reference: the same digits must give the very same double
// in the Tucson format (index times 1000) and in CSV, or a run would change with the
// format its chronology was saved in.
TEST(ChronologyFormats, TheSameIndexGivesTheSameDoubleInEveryFormat) {
  const int indices[] = {0,   1,   7,    9,    10,   99,   100,  101,  123,  333,  500,  666,
                         782, 999, 1000, 1001, 1003, 1111, 1234, 1999, 2500, 3333, 7777, 9989};
  for (const int index : indices) {
    const std::string decimal = fmt::format("{}.{:03}", index / 1000, index % 1000);
    SCOPED_TRACE(decimal);

    TextReader two_column(fmt::format("1950 {}\n", decimal), "two.txt");
    Result reference;
    read_chronology(two_column, 1950, 1950, reference.YEAR, reference.GR_RESULT);
    ASSERT_EQ(reference.GR_RESULT[1], parse_real(decimal).value());

    const auto tucson = series_of(fmt::format("SITE011950{:4d}  1\n", index));
    ASSERT_EQ(tucson.size(), 1u);
    ASSERT_EQ(tucson[0].values.size(), 1u);
    EXPECT_EQ(tucson[0].values[0], reference.GR_RESULT[1]);

    for (const std::string& csv :
         {fmt::format("1950,{}\n", decimal), fmt::format("1950;{}\n", decimal),
          fmt::format("\"1950\";\"{}\"\n", decimal)}) {
      const auto rows = series_of(csv, "pine.csv");
      ASSERT_EQ(rows[0].values.size(), 1u) << csv;
      EXPECT_EQ(rows[0].values[0], reference.GR_RESULT[1]) << csv;
    }
    std::string with_comma = decimal;
    with_comma[with_comma.find('.')] = ',';
    const auto comma_rows = series_of("1950;" + with_comma + "\n", "pine.csv");
    ASSERT_EQ(comma_rows[0].values.size(), 1u);
    EXPECT_EQ(comma_rows[0].values[0], reference.GR_RESULT[1]);
  }
}

struct RunCase {
  const char* name;
  std::string text;
  std::string series;
  std::int32_t BEGYEAR;
  std::int32_t ENDYEAR;
  std::vector<double> values;  // the run's indices, position 1 first
  ChronologyFormat format;
  std::string chosen;
  std::vector<std::string> others;
};

TEST(ReadChronologyAnyFormat, PlacesTheChosenSeriesRunAtPositionsOneToN) {
  const RunCase cases[] = {
      {"data bank file, the whole chronology",
       kItrdb,
       "",
       1948,
       1962,
       kPineValues,
       ChronologyFormat::tucson,
       "PINE01",
       {}},
      {"data bank file, a run inside it",
       kItrdb,
       "",
       1951,
       1953,
       {0.950, 0.782, 0.803},
       ChronologyFormat::tucson,
       "PINE01",
       {}},
      {"no header lines",
       kPineData,
       "",
       1949,
       1950,
       {0.987, 1.100},
       ChronologyFormat::tucson,
       "PINE01",
       {}},
      {"the run ends at the last year before the padding",
       kItrdb,
       "",
       1960,
       1962,
       {1.002, 0.998, 0.950},
       ChronologyFormat::tucson,
       "PINE01",
       {}},
      {"several chronologies: the first by default",
       kItrdb + kResidual + kArstan,
       "",
       1950,
       1951,
       {1.100, 0.950},
       ChronologyFormat::tucson,
       "PINE01",
       {"PINE01R", "PINE01AR"}},
      {"several chronologies: one chosen by its ID",
       kItrdb + kResidual + kArstan,
       "PINE01R",
       1950,
       1951,
       {1.050, 0.970},
       ChronologyFormat::tucson,
       "PINE01R",
       {"PINE01", "PINE01AR"}},
      {"several chronologies: the last chosen",
       kItrdb + kResidual + kArstan,
       "PINE01AR",
       1950,
       1951,
       {1.070, 0.940},
       ChronologyFormat::tucson,
       "PINE01AR",
       {"PINE01", "PINE01R"}},
      {"9990 outside the run",
       kGap,
       "",
       1950,
       1952,
       {1.100, 0.950, 0.782},
       ChronologyFormat::tucson,
       "GAPSIT",
       {}},
      {"R write.csv",
       "\"\",\"std\",\"samp.depth\"\n\"1948\",0.782,5\n\"1949\",1.02,6\n",
       "",
       1948,
       1949,
       {0.782, 1.020},
       ChronologyFormat::csv,
       "",
       {}},
      {"CSV without header, NA outside the run",
       "1948;0,782\n1949;1,02\n1950;NA\n",
       "",
       1948,
       1949,
       {0.782, 1.020},
       ChronologyFormat::csv,
       "",
       {}},
      {"two-column",
       "1948 0.782\n1949 1.020\n",
       "",
       1949,
       1949,
       {1.020},
       ChronologyFormat::two_column,
       "",
       {}},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextReader reader(c.text, "pine.crn");
    Result r;
    const ChronologyChoice choice =
        read_chronology_any_format(reader, c.BEGYEAR, c.ENDYEAR, c.series, r.YEAR, r.GR_RESULT);
    EXPECT_EQ(choice.format, c.format);
    EXPECT_EQ(choice.series, c.chosen);
    EXPECT_EQ(choice.other_series, c.others);
    const int n = c.ENDYEAR - c.BEGYEAR + 1;
    ASSERT_EQ(static_cast<int>(c.values.size()), n);
    for (int k = 1; k <= n; ++k) {
      EXPECT_EQ(r.YEAR[k], c.BEGYEAR + k - 1) << "position " << k;
      EXPECT_EQ(r.GR_RESULT[k], c.values[static_cast<std::size_t>(k - 1)]) << "position " << k;
    }
    EXPECT_EQ(r.YEAR[n + 1], -1) << "only the run's positions are written";
    EXPECT_EQ(r.GR_RESULT[n + 1], -1.0);
  }
}

TEST(ReadChronologyAnyFormat, RefusesARunWithoutAValueForEveryYear) {
  struct Case {
    const char* name;
    std::string text;
    std::string series;
    std::int32_t BEGYEAR;
    std::int32_t ENDYEAR;
    std::string message;
  };
  const Case cases[] = {
      {"9990 inside the run", kGap, "", 1950, 1954,
       "The chronology GAPSIT of the file \"pine.crn\" marks the year 1953 as missing on line 1, "
       "and the run from 1950 to 1954 needs a value for every year"},
      {"the run goes on into the padding", kItrdb, "", 1960, 1963,
       "The chronology PINE01 of the file \"pine.crn\" marks the year 1963 as missing on line 6, "
       "and the run from 1960 to 1963 needs a value for every year"},
      {"the run starts before the chronology", kItrdb, "", 1947, 1950,
       "The chronology PINE01 of the file \"pine.crn\" has no value for the year 1947, the first "
       "year of the run: its first year is 1948 (line 4)"},
      {"a chronology whose lines stop short of their decade", kArstan, "", 1950, 1960,
       "The chronology PINE01AR of the file \"pine.crn\" does not hold the year 1952 of the "
       "run from 1950 to 1960: line 2 holds the year 1960 where the year 1952 was expected"},
      {"the run ends after a chronology without padding", "SITE0119501000  1 999  1\n", "", 1950,
       1952,
       "The chronology SITE01 of the file \"pine.crn\" has no value for the year 1952 of the run "
       "from 1950 to 1952: its last year is 1951 (line 1)"},
      {"a decade missing inside the run", "SITE0119581000  1 999  1\nSITE0119701001  1\n", "", 1958,
       1970,
       "The chronology SITE01 of the file \"pine.crn\" does not hold the year 1960 of the run "
       "from 1958 to 1970: line 2 holds the year 1970 where the year 1960 was expected"},
      {"an unknown ID", kItrdb + kResidual, "PINE02", 1950, 1951,
       "The chronology file \"pine.crn\" holds no chronology with the ID PINE02; its "
       "chronologies are PINE01, PINE01R"},
      {"an ID asked of a CSV file", "1950,1.0\n", "PINE01", 1950, 1950,
       "The chronology file \"pine.crn\" holds one chronology without an ID, not the chronology "
       "PINE01"},
      {"an ID asked of a two-column file", "1950 1.0\n", "PINE01", 1950, 1950,
       "The chronology file \"pine.crn\" holds one chronology without an ID, not the chronology "
       "PINE01"},
      {"NA inside the run", "year,std\n1948,0.782\n1949,NA\n1950,1.0\n", "", 1948, 1950,
       "The chronology file \"pine.crn\" marks the year 1949 as missing on line 3, and the run "
       "from 1948 to 1950 needs a value for every year"},
      {"an empty value inside the run", "1948;0,782\n1949;\n1950;1,0\n", "", 1948, 1950,
       "The chronology file \"pine.crn\" marks the year 1949 as missing on line 2, and the run "
       "from 1948 to 1950 needs a value for every year"},
      {"9990 inside the run of a two-column file", "1948 0.782\n1949 9990\n1950 1.0\n", "", 1948,
       1950,
       "The chronology file \"pine.crn\" marks the year 1949 as missing on line 2, and the run "
       "from 1948 to 1950 needs a value for every year"},
      {"-9999 inside the run of a two-column file", "1948 0.782\n1949 1.1\n1950 -9999.0\n", "",
       1948, 1950,
       "The chronology file \"pine.crn\" marks the year 1950 as missing on line 3, and the run "
       "from 1948 to 1950 needs a value for every year"},
      {"9990 inside the run of a CSV file", "year,std\n1948,0.782\n1949,9990\n1950,1.0\n", "",
       1948, 1950,
       "The chronology file \"pine.crn\" marks the year 1949 as missing on line 3, and the run "
       "from 1948 to 1950 needs a value for every year"},
      {"-9999 inside the run of a CSV file", "1948;-9999\n1949;0,9\n", "", 1948, 1949,
       "The chronology file \"pine.crn\" marks the year 1948 as missing on line 1, and the run "
       "from 1948 to 1949 needs a value for every year"},
      {"a CSV year absent inside the run", "1948,0.782\n1950,1.0\n", "", 1948, 1950,
       "The chronology file \"pine.crn\" does not hold the year 1949 of the run from 1948 to "
       "1950: line 2 holds the year 1950 where the year 1949 was expected"},
      {"a CSV file with a header only", "year,std\n", "", 1948, 1950,
       "The chronology file \"pine.crn\" holds no values, so none for the year 1948, the first "
       "year of the run"},
      {"a run at the end of the 32-bit years", "1948,0.782\n", "", 2147483647, 2147483647,
       "The chronology file \"pine.crn\" has no value for the year 2147483647 of the run from "
       "2147483647 to 2147483647: its last year is 1948 (line 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result r;
    test::expect_error<FileError>(
        [&] {
          TextReader reader(c.text, "pine.crn");
          read_chronology_any_format(reader, c.BEGYEAR, c.ENDYEAR, c.series, r.YEAR, r.GR_RESULT);
        },
        c.message);
    EXPECT_EQ(r.YEAR[1], -1) << "a refused file leaves the arrays alone";
    EXPECT_EQ(r.GR_RESULT[1], -1.0);
  }
}

TEST(ReadChronologyAnyFormat, MissingMarksOutsideTheRunAreLeftAside) {
  // A mark of a missing year is no value and no negative index: the run's years read as
  // if the marked years were not in the file.
  const std::string texts[] = {
      "1947 -9999\n1948 0.782\n1949 1.1\n1950 9990\n",
      "year,std\n1947,-9999\n1948,0.782\n1949,1.1\n1950,9990\n",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    Result r;
    TextReader reader(text, "pine.crn");
    read_chronology_any_format(reader, 1948, 1949, "", r.YEAR, r.GR_RESULT);
    EXPECT_EQ(r.YEAR[1], 1948);
    EXPECT_EQ(r.GR_RESULT[1], 0.782);
    EXPECT_EQ(r.GR_RESULT[2], 1.1);
  }
}

// Outcome of one reading: the arrays, or the type and text of the error.
struct Outcome {
  std::string error;
  std::vector<std::int32_t> years;
  std::vector<double> values;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

Outcome outcome_of(const std::function<void(INTEGER100&, REAL100&)>& read, int n) {
  Outcome outcome;
  Result r;
  try {
    read(r.YEAR, r.GR_RESULT);
  } catch (const ConversionError& e) {
    outcome.error = std::string("ConversionError: ") + e.what();
  } catch (const FileError& e) {
    outcome.error = std::string("FileError: ") + e.what();
  } catch (const Error& e) {
    outcome.error = std::string("Error: ") + e.what();
  }
  for (int k = 1; k <= n + 1 && k <= kMarked; ++k) {
    outcome.years.push_back(r.YEAR[k]);
    outcome.values.push_back(r.GR_RESULT[k]);
  }
  return outcome;
}

TEST(ReadChronologyAnyFormat, ReadsTwoColumnFilesExactlyAsBefore) {
  // Results and messages of the two-column reader, over files it reads and files it
  // refuses, compared with the reading that first tells the format.
  struct Case {
    const char* name;
    std::string text;
    std::int32_t BEGYEAR;
    std::int32_t ENDYEAR;
  };
  const Case cases[] = {
      {"a plain file", "1960 0.960\r\n1961 0.961\r\n1962 0.962\r\n", 1960, 1962},
      {"tabs and extra columns", "1960\t0.960\t12\tx\n1961\t0.961\t13\ty;z\n", 1960, 1961},
      {"the last line of the first year starts the run",
       "1960 0.500\n1961 0.600\n1960 0.960\n1961 0.961\n", 1960, 1961},
      {"an empty last line", "1960 0.960\r\n\r\n", 1960, 1960},
      {"CR line ends", "1960 0.960\r1961 0.961\r", 1960, 1961},
      {"CR CR LF line ends", "1960 0.960\r\r\n1961 0.961\r\r\n", 1961, 1961},
      {"a byte-order mark",
       "\xEF\xBB\xBF"
       "1960 0.960\n",
       1960, 1960},
      {"a value on the next line", "1960\n0.960\n1961 0.961\n", 1961, 1961},
      {"a year missing", "1960 0.960\n1962 0.962\n", 1960, 1962},
      {"no first year", "1960 0.960\n", 1950, 1960},
      {"no last year", "1960 0.960\n", 1960, 1970},
      {"a decimal comma", "1960 0.960\n1961 0,961\n", 1960, 1961},
      {"NA", "1960 0.960\n1961 NA\n", 1960, 1960},
      {"a bad year", "1960 0.960\n19x1 0.961\n", 1960, 1960},
      {"an index cut off by the end", "1960 0.960\n1961", 1960, 1960},
      {"a run that ends before it starts", "1960 0.960\n", 1961, 1960},
      {"an empty file", "", 1960, 1960},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = std::max(0, c.ENDYEAR - c.BEGYEAR + 1);
    const Outcome before = outcome_of(
        [&](INTEGER100& YEAR, REAL100& GR_RESULT) {
          TextReader reader(c.text, "pine.crn");
          read_chronology(reader, c.BEGYEAR, c.ENDYEAR, YEAR, GR_RESULT);
        },
        n);
    const Outcome now = outcome_of(
        [&](INTEGER100& YEAR, REAL100& GR_RESULT) {
          TextReader reader(c.text, "pine.crn");
          const ChronologyChoice choice =
              read_chronology_any_format(reader, c.BEGYEAR, c.ENDYEAR, "", YEAR, GR_RESULT);
          EXPECT_EQ(choice.format, ChronologyFormat::two_column);
        },
        n);
    EXPECT_EQ(now.error, before.error);
    EXPECT_EQ(now.years, before.years);
    EXPECT_EQ(now.values, before.values);
  }
}

TEST(ReadChronologyFile, ReadsTheFixturesByPath) {
  const std::filesystem::path folder = std::filesystem::path(LIGNARA_TEST_DATA_DIR) / "chronology";

  // A data bank file with a standard and a residual chronology, CR LF line ends.
  const std::filesystem::path itrdb = folder / "itrdb_site.crn";
  EXPECT_THAT(chronology_series_ids(itrdb), ElementsAre("PINE01", "PINE01R"));
  Result standard;
  READING(itrdb, 1948, 1962, standard.YEAR, standard.GR_RESULT);
  for (int k = 1; k <= 15; ++k) {
    EXPECT_EQ(standard.YEAR[k], 1947 + k);
    EXPECT_EQ(standard.GR_RESULT[k], kPineValues[static_cast<std::size_t>(k - 1)]);
  }
  Result residual;
  const ChronologyChoice choice =
      read_chronology_file(itrdb, 1957, 1958, "PINE01R", residual.YEAR, residual.GR_RESULT);
  EXPECT_EQ(choice.format, ChronologyFormat::tucson);
  EXPECT_EQ(choice.series, "PINE01R");
  EXPECT_THAT(choice.other_series, ElementsAre("PINE01"));
  EXPECT_EQ(residual.GR_RESULT[1], 1.150);
  EXPECT_EQ(residual.GR_RESULT[2], 0.930);

  // The same chronology as R's write.csv writes it: the same doubles.
  const std::filesystem::path csv = folder / "dplr_write.csv";
  EXPECT_THAT(chronology_series_ids(csv), IsEmpty());
  Result from_csv;
  const ChronologyChoice csv_choice =
      read_chronology_file(csv, 1948, 1962, "", from_csv.YEAR, from_csv.GR_RESULT);
  EXPECT_EQ(csv_choice.format, ChronologyFormat::csv);
  EXPECT_EQ(from_csv.GR_RESULT, standard.GR_RESULT);
  EXPECT_EQ(from_csv.YEAR, standard.YEAR);
  // And as write.csv2 writes it, with semicolons, decimal commas and CR LF.
  Result from_csv2;
  READING(folder / "write_csv2.csv", 1948, 1962, from_csv2.YEAR, from_csv2.GR_RESULT);
  EXPECT_EQ(from_csv2.GR_RESULT, standard.GR_RESULT);
  EXPECT_EQ(from_csv2.YEAR, standard.YEAR);

  EXPECT_THAT(chronology_series_ids(folder / "pine.crn"), IsEmpty());
  test::expect_error<FileError>([&] { chronology_series_ids(folder / "no such file.crn"); },
                                HasSubstr("no such file.crn"));
}

TEST(READING, ReadsAFullRunFromALongFileWithCrLfAndColumns) {
  // 1890..2005 with a sample-count column, CR LF, and an empty last line.
  const std::filesystem::path file =
      std::filesystem::path(LIGNARA_TEST_DATA_DIR) / "chronology" / "pine.crn";
  Result r;
  READING(file, 1901, 2000, r.YEAR, r.GR_RESULT);
  for (int k = 1; k <= 100; ++k) {
    EXPECT_EQ(r.YEAR[k], 1900 + k);
    EXPECT_EQ(r.GR_RESULT[k], (1900 + k - 1000) / 1000.0);  // the file's index of the year
  }
}

TEST(READING, AFileThatCannotBeOpenedIsAFileErrorNamingIt) {
  const std::filesystem::path file =
      std::filesystem::path(LIGNARA_TEST_DATA_DIR) / "chronology" / "no such file.crn";
  Result r;
  test::expect_error<FileError>(
      [&] { READING(file, 1960, 1969, r.YEAR, r.GR_RESULT); },
      fmt::format("Cannot open the file \"{}\" for reading", file.string()));
}

}  // namespace
}  // namespace lignara
