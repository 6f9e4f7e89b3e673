#include "run/run_history.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "io/csv_fields.h"
#include "io/general_format.h"
#include "io/result_csv.h"

namespace lignara {

namespace {

std::string value_text(double value) {
  return format_general(value, 15, '.');
}

// A slider variable that has not been moved stands for the file's value, which the
// history does not know: it is worded as such.
std::string slider_text(const SliderValue& v) {
  return v.L ? value_text(v.TB) : "file value";
}

}  // namespace

std::string describe_change(const HistoryEntry* before, const HistoryEntry& now) {
  if (before == nullptr) return "first run";
  std::vector<std::string> changes;
  if (before->inputs != now.inputs) changes.emplace_back("inputs");
  if (before->K1 != now.K1) {
    changes.emplace_back(now.K1 == 1 ? "soil melting on" : "soil melting off");
  }
  if (before->MEAN_RATES != now.MEAN_RATES) {
    changes.emplace_back(now.MEAN_RATES == 1 ? "mean rates on" : "mean rates off");
  }
  for (const SliderBinding& b : kSliderBindings) {
    const SliderValue& old_value = before->sliders.*(b.member);
    const SliderValue& new_value = now.sliders.*(b.member);
    if (old_value.L == new_value.L && (!new_value.L || old_value.TB == new_value.TB)) continue;
    changes.push_back(
        fmt::format("{} {} → {}", b.name, slider_text(old_value), slider_text(new_value)));
  }
  if (changes.empty()) return "no change";
  return fmt::format("{}", fmt::join(changes, ", "));
}

const HistoryEntry& RunHistory::record(HistoryEntry entry) {
  entry.changed = describe_change(entries_.empty() ? nullptr : &entries_.back(), entry);
  entries_.push_back(std::move(entry));
  return entries_.back();
}

std::string format_history_csv(const RunHistory& history) {
  std::string out = "run,time,changed,r,sync,rmse\r\n";
  int number = 0;
  for (const HistoryEntry& e : history.entries()) {
    out += fmt::format("{},{},{},{},{},{}\r\n", ++number, csv_text(e.time), csv_text(e.changed),
                       shortest_text(e.comparison.C_COEF), shortest_text(e.comparison.SYNCH),
                       shortest_text(e.comparison.RMSE));
  }
  return out;
}

}  // namespace lignara
