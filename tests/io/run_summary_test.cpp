#include "io/run_summary.h"

#include <gtest/gtest.h>

namespace lignara {
namespace {

TEST(RunSummary, HeaderLines) {
  const std::string header = format_run_summary_header(1960, 1990);
  const std::string line1 = "              Calculation from 1960 to 1990\r\n";
  ASSERT_EQ(header.substr(0, line1.size()), line1);
  const std::string line2 = header.substr(line1.size());
  EXPECT_EQ(line2.size(), 92u + 2u);
  EXPECT_EQ(line2.substr(0, 46), "  year  model    crn     NMOD    NCRN   DTmin ");
  EXPECT_EQ(line2[46], '\t');
  EXPECT_EQ(line2.substr(47), " SOS     EOS     DOS    Tem1   Tem2  Cumul Gr\r\n");
}

TEST(RunSummary, RowsAreFixedWidthAndWidenWhenNeeded) {
  INTEGER100 years;
  REAL100 model, crn, nmod, ncrn;
  YearResults y;
  years[1] = 1960;
  model[1] = 1.03456;
  crn[1] = 0.98;
  nmod[1] = -0.5;  // between minus one and zero: 7 characters and one leading blank
  ncrn[1] = 1.25;
  y.DAYTMIN[1] = 120;
  y.BGROWTH1[1] = 131;
  y.EGROWTH1[1] = 250;
  y.DURGROWTH[1] = 119;
  y.TEMTMIN[1] = 51.234;
  y.TEMTBEG[1] = 92.5;
  y.VCR[1] = 12345.678;  // five digits before the point still fit
  years[2] = 1961;
  y.VCR[2] = 123456.0;  // six digits widen the last field
  const SummarySeries s{years, model, crn, nmod, ncrn};
  const std::string rows = format_run_summary_rows(2, s, y);
  const std::string row1 =
      "  1960  1.0346  0.9800 -0.5000  1.2500   120     131     250     119   51.23   92.50"
      "12345.68\r\n";
  ASSERT_EQ(rows.substr(0, row1.size()), row1);
  EXPECT_EQ(row1.size(), 92u + 2u);
  const std::string row2 = rows.substr(row1.size());
  EXPECT_EQ(row2.size(), 93u + 2u);
  EXPECT_EQ(row2.substr(row2.size() - 11), "123456.00\r\n");
}

TEST(RunSummary, NoRowsForNoYears) {
  INTEGER100 years;
  REAL100 a;
  YearResults y;
  EXPECT_EQ(format_run_summary_rows(0, {years, a, a, a, a}, y), "");
}

}  // namespace
}  // namespace lignara
