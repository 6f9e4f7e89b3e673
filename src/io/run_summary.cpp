#include "io/run_summary.h"

#include "io/fixed_writer.h"

namespace lignara {

std::string format_run_summary_header(std::int32_t BEGYEAR, std::int32_t ENDYEAR) {
  FixedWriter w;
  w.text("              Calculation from ").integer(BEGYEAR, 0).text(" to ").integer(ENDYEAR, 0);
  w.end_line();
  // The TAB is part of the header as spreadsheets have always seen it.
  w.text(
      "  year  model    crn     NMOD    NCRN   DTmin \t SOS     EOS     DOS    Tem1   Tem2  "
      "Cumul Gr");
  w.end_line();
  return w.take();
}

std::string format_run_summary_rows(std::int32_t JJ1, const SummarySeries& s,
                                    const YearResults& y) {
  FixedWriter w;
  w.reserve(static_cast<std::size_t>(JJ1 > 0 ? JJ1 : 0) * 96);
  for (int k = 1; k <= JJ1; ++k) {
    w.integer(s.YEARS_ARRAY[k], 6)
        .fixed(s.ANOTHER_GR_MIDDLE[k], 8, 4)
        .fixed(s.GR_INI[k], 8, 4)
        .fixed(s.GR_NORM[k], 8, 4)
        .fixed(s.INI_NORM[k], 8, 4)
        .integer(y.DAYTMIN[k], 6)
        .integer(y.BGROWTH1[k], 8)
        .integer(y.EGROWTH1[k], 8)
        .integer(y.DURGROWTH[k], 8)
        .fixed(y.TEMTMIN[k], 8, 2)
        .fixed(y.TEMTBEG[k], 8, 2)
        .fixed(y.VCR[k], 8, 2)
        .end_line();
  }
  return w.take();
}

}  // namespace lignara
