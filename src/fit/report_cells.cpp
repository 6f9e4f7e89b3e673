/*
 * Formats the statistics that several reports show, once as fixed-width text and once as JSON.
 * Missing values are told apart by medium: text shows n/a or leaves the cell blank, while JSON
 * writes null or omits the key. The presence of RE decides in both whether the sign test is
 * reported, so that a period without verification statistics does not seem to have failed one.
 */
#include "fit/report_cells.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace lignara {

// The parameter's array sets the precision: 12.3456 prints as 12 in K, 12.35 in PC and 12.3456 in
// any other.
std::string value_text(const SliderBinding& b, double v) {
  if (b.array == SlotArray::K) return fmt::format("{:.0f}", v);
  if (b.array == SlotArray::PC) return fmt::format("{:.2f}", v);
  return fmt::format("{:.4f}", v);
}

std::string number_or_na(const std::optional<double>& v, int decimals) {
  // The inner braces take the precision from the second argument, `decimals`.
  return v ? fmt::format("{:.{}f}", *v, decimals) : std::string("n/a");
}

std::string p_cell(const std::optional<double>& p) {
  // Four decimals would show 0.00004 as 0.0000, which reads as exactly zero. The bound itself,
  // 0.0001, still prints as a number.
  if (p && *p < 0.0001) return "<0.0001";
  return number_or_na(p, 4);
}

namespace {

// One format for header and rows, so a new column needs a cell in both table_header and
// period_row.
constexpr const char* kTableRow =
    "{:<14}{:<9} {:>8} {:>8} {:>6} {:>9} {:>6} {:>8} {:>8} {:>9} {:>8} {:>8} {:>8}\n";

}  // namespace

std::string table_header() {
  return fmt::format(fmt::runtime(kTableRow), "Period", "Years", "r", "p", "n_eff", "Synchr.%",
                     "GLK", "GLK p", "RMSE", "RMSE est", "RE", "CE", "sign p");
}

std::string period_row(std::string_view name, const PeriodStatistics& s) {
  // Without RE the sign test's cell is blank; with RE but no p-value it reads n/a.
  std::string row = fmt::format(
      fmt::runtime(kTableRow), name, fmt::format("{}-{}", s.first_year, s.last_year),
      fmt::format("{:.4f}", s.comparison.C_COEF), p_cell(s.p),
      fmt::format("{:.1f}", s.n_effective), fmt::format("{:.2f}", s.comparison.SYNCH),
      number_or_na(s.glk, 3), p_cell(s.glk_p), fmt::format("{:.4f}", s.comparison.RMSE),
      fmt::format("{:.4f}", s.rmse_estimate), s.RE ? fmt::format("{:.4f}", *s.RE) : "",
      s.CE ? fmt::format("{:.4f}", *s.CE) : "", s.RE ? p_cell(s.sign_p) : "");
  // Rows without the verification's columns end where their last number does.
  row.erase(row.find_last_not_of(" \n") + 1);
  // The trim above also removed the format's own newline, so it is put back here.
  return row + "\n";
}

std::string periods_table(const PeriodStatistics& calibration,
                          const std::optional<PeriodStatistics>& verification,
                          const PeriodStatistics& all) {
  std::string text = period_row("calibration", calibration);
  if (verification) text += period_row("verification", *verification);
  return text + period_row("all", all);
}

nlohmann::json optional_json(const std::optional<double>& v) {
  // Both branches are made json explicitly, because a conditional expression needs one common type
  // for the number and the null.
  return v ? nlohmann::json(*v) : nlohmann::json(nullptr);
}

nlohmann::json period_json(const PeriodStatistics& s) {
  nlohmann::json j{{"first", s.first_year},
                   {"last", s.last_year},
                   {"n", s.n_years},
                   {"r", s.comparison.C_COEF},
                   {"p", optional_json(s.p)},
                   {"n_effective", s.n_effective},
                   {"synchronicity", s.comparison.SYNCH},
                   {"glk", optional_json(s.glk)},
                   {"glk_p", optional_json(s.glk_p)},
                   {"rmse", s.comparison.RMSE},
                   {"rmse_estimate", s.rmse_estimate}};
  // CE is read on the strength of RE alone, so a period that carries RE must carry CE too. The
  // sign p-value may still be missing and then becomes null.
  if (s.RE) {
    j["re"] = *s.RE;
    j["ce"] = *s.CE;
    j["sign_p"] = optional_json(s.sign_p);
    j["sign_agreements"] = s.sign_hits;
    j["sign_years"] = s.sign_n;
  }
  return j;
}

nlohmann::json interval_json(const Interval& i) {
  return {{"median", i.median}, {"low", i.low}, {"high", i.high}};
}

}  // namespace lignara
