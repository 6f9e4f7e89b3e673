/*
 * Table-driven checks of how delimited text is split into columns and how a decimal comma is read.
 * The first two tests call the helpers directly: one picks a line's separator, the other uses that
 * separator to decide whether a comma in a field is a decimal mark. The last test runs both rules
 * through the chronology and climate readers with in-memory text, so a change to the shared rules
 * that breaks either reader shows up here.
 */
#include "io/csv_fields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "io/chronology_formats.h"
#include "io/climate_formats.h"
#include "io/text_reader.h"

namespace lignara {
namespace {

TEST(LineSeparator, TheSeparatorALineHoldsMostOftenOutsideQuotesAndNumbers) {
  struct Case {
    const char* name;
    const char* line;
    char separator;
  };
  // The German header is itself a tie: two semicolons against two commas, won by the semicolon.
  // With a tab at the end of a comma header the count decides instead, two commas against one tab.
  const Case cases[] = {
      {"commas", "date,tavg,prcp", ','},
      {"semicolons", "date;tavg;prcp", ';'},
      {"tabs", "date\ttavg\tprcp", '\t'},
      {"none: blank-separated words", "year  std depth", kBlankSeparated},
      {"an empty line", "", kBlankSeparated},
      {"a comma table whose header ends with a tab", "date,tavg,prcp\t", ','},
      {"a comma table with a semicolon in a name", "date,tavg,prcp,note;remark", ','},
      {"a semicolon table with commas in its names", "Datum;Temperatur, Mittel;Niederschlag, Summe",
       ';'},
      {"a tie goes to the tab", "year\tstd,depth", '\t'},
      {"then to the semicolon", "1948;0,782", ';'},
      {"separators inside quotes are text", "\"year, AD\";\"std, mean\"", ';'},
      {"an escaped quote keeps the field open", "\"site \"\"A\"\", std\",\"n\"", ','},
      {"a decimal comma after the first word is no separator", "1948 0,782", kBlankSeparated},
      {"nor with a sign", "1948 -0,5 +1,25", kBlankSeparated},
      {"the first word is no number with a decimal comma", "1948,0.782", ','},
      {"a comma between blanks separates", "1948 , 0.782", ','},
      {"two commas in a word are no decimal comma", "1948 0,782,5", ','},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(line_separator(c.line), c.separator);
  }
}

TEST(WithDecimalPoint, ACommaIsDecimalOnlyWhereItSeparatesNothing) {
  struct Case {
    const char* field;
    char separator;
    const char* text;
  };
  // A comma becomes a point only when the separator is a semicolon or tab, the field has exactly
  // one comma and no point is present. Otherwise the text comes back unchanged, so "2.5,0" stays
  // as it is.
  const Case cases[] = {
      {"0,782", ';', "0.782"}, {"-3,4", '\t', "-3.4"},
      {"0,782", ',', "0,782"}, {"0,782", kBlankSeparated, "0,782"},
      {"2.5,0", ';', "2.5,0"}, {"1,2,3", ';', "1,2,3"},
      {"1.5", ';', "1.5"},     {"", ';', ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " with separator '" + c.separator + "'");
    EXPECT_EQ(with_decimal_point(c.field, c.separator), c.text);
  }
}

// Chronologies and climate tables are the same kind of table: a header splits the same way
// in both, and a value with a decimal comma reads the same.
TEST(CsvTables, ChronologyAndClimateReadersSplitAHeaderAlike) {
  struct Case {
    const char* name;
    const char* separator;  // between the columns
    const char* note;       // the name of a last column that neither reader reads
    const char* value;      // 0.5 as the table writes it
  };
  // In the first two rows the last column's name holds a rival separator, which must lose on
  // count: "year;std;remark, free" has two semicolons and one comma.
  const Case cases[] = {
      {"commas, a header that ends with a tab", ",", "note\t", "0.5"},
      {"semicolons and a name with a comma", ";", "remark, free", "0,5"},
      {"tabs and a decimal comma", "\t", "note", "0,5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string sep = c.separator;
    // The "x" fills the unread last column, so data rows have as many fields as the header.
    const std::string row_end = sep + "x\n";
    const std::string chronology =
        "year" + sep + "std" + sep + c.note + "\n1961" + sep + c.value + row_end;
    TextReader chronology_reader(chronology, "site.csv");
    const auto series = read_chronology_series(chronology_reader);
    // ASSERT rather than EXPECT, because the next lines index element 0, which an empty result
    // lacks.
    ASSERT_EQ(series.size(), 1u);
    EXPECT_EQ(series[0].years, std::vector<std::int32_t>{1961});
    EXPECT_EQ(series[0].values, std::vector<double>{0.5});

    const std::string climate = "date" + sep + "tavg" + sep + "prcp" + sep + c.note +
                                "\n1961-01-02" + sep + c.value + sep + "1" + row_end;
    TextReader climate_reader(climate, "station.csv");
    const ClimateSeries days = read_climate_series(climate_reader);
    ASSERT_EQ(days.years.size(), 1u);
    // Index 2 is 2 January, as days count from 1. The file's 0.5 becomes 5 tenths, and its
    // precipitation of 1 becomes 10.
    EXPECT_EQ(days.years[0].readings.TEMP[2], 5.0);  // tenths of a degree
    EXPECT_EQ(days.years[0].readings.PREC[2], 10.0);
  }
}

}  // namespace
}  // namespace lignara
