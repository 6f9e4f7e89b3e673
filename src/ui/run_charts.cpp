#include "ui/run_charts.h"

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>

#include "charts/index_plot.h"
#include "charts/plot_geometry.h"
#include "charts/rate_plot.h"

namespace lignara {

void draw_index_chart(Canvas& canvas, const IndexSeries& s, bool show_values,
                      std::string_view statistics) {
  IndexChartOptions options;
  options.show_values = show_values;
  options.statistics = statistics;
  if (s.band) options.band = &*s.band;
  if (s.periods) options.periods = &*s.periods;
  options.chronology_gaps = s.chronology_gaps;
  if (s.with_previous) {
    GRAF2(canvas, s.N, s.years, s.model, s.chronology, s.previous_scale, s.previous,
          s.decimal_separator, options);
  } else {
    GRAF(canvas, s.N, s.years, s.model, s.chronology, s.decimal_separator, options);
  }
}

void draw_rate_chart(Canvas& canvas, const RateSeries& r) {
  GRAF_RATE(canvas, kMaxDays, r.soil, r.temperature, r.first_month);
}

std::string index_csv(const IndexSeries* s) {
  const bool previous = s != nullptr && s->with_previous;
  const bool band = s != nullptr && s->band;
  std::string csv = previous ? "Year,Model index,Chronology,Previous model index"
                             : "Year,Model index,Chronology";
  csv += band ? ",band_low,band_high\r\n" : "\r\n";
  if (s == nullptr) return csv;
  // A year without climate has no model index: its fields are empty, which R, Python and
  // spreadsheets read as missing, so that a line drawn from the file breaks there as the
  // chart does instead of joining across the gap. Its chronology value stays: the ring
  // was measured whatever the climate files hold.
  const std::size_t empty_after = (previous ? 1 : 0) + (band ? 2 : 0);
  for (int i = 1; i <= s->N; ++i) {
    if (i > 1) {
      for (std::int32_t year = s->years[i - 1] + 1; year < s->years[i]; ++year) {
        std::string chronology;
        for (const YearValue& g : s->chronology_gaps) {
          if (g.year == year) chronology = fmt::format("{}", g.value);
        }
        csv += std::to_string(year) + ",," + chronology + std::string(empty_after, ',') + "\r\n";
      }
    }
    csv += fmt::format("{},{},{}", s->years[i], s->model[i], s->chronology[i]);
    if (previous) csv += fmt::format(",{}", s->previous[i]);
    if (band) csv += fmt::format(",{},{}", s->band->low[i], s->band->high[i]);
    csv += "\r\n";
  }
  return csv;
}

std::string rate_csv(const RateSeries* r) {
  std::string csv = "Day,Response to soil moisture,Response to temperature\r\n";
  if (r == nullptr) return csv;
  for (int d = 1; d <= kMaxDays; ++d) {
    csv += fmt::format("{},{},{}\r\n", d, r->soil[d], r->temperature[d]);
  }
  return csv;
}

std::optional<std::int32_t> year_at(const IndexSeries& s, int width, int height, int x) {
  if (s.N < 2) return std::nullopt;
  // The years lie where the index chart put them (index_plot.h).
  const PlotFrame frame = plot_frame(width, height);
  const std::int32_t first = s.years[1];
  const std::int32_t last = s.years[s.N];
  if (first == last) return std::nullopt;
  const double step = static_cast<double>(frame.width()) / (last - first);
  std::int32_t picked = 0;
  int nearest = 0;
  for (int i = 1; i <= s.N; ++i) {
    const int d = std::abs(plot_x(frame, s.years[i], first, last, "the index chart") - x);
    if (picked == 0 || d < nearest) {
      picked = s.years[i];
      nearest = d;
    }
  }
  if (nearest > std::max(3.0, step / 2)) return std::nullopt;
  return picked;
}

}  // namespace lignara
