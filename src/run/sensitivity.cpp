#include "run/sensitivity.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <mutex>

#include <fmt/format.h>

#include "base/error.h"
#include "io/output_file.h"
#include "io/result_csv.h"
#include "model/parameters.h"

namespace lignara {

namespace {

// The value each slider takes at each of its positions. The expressions are those of the
// window's slider table (ui/slider_table.cpp), so that a point is the very double the
// slider gives at that position: moving the slider to a point and rerunning reports the
// point's numbers exactly.
struct SliderGrid {
  std::string_view name;
  int first;  // the slider's first and last positions
  int last;
  double (*value_at)(int position);
};

constexpr double whole(int p) {
  return static_cast<double>(p);
}

// clang-format off
constexpr std::array<SliderGrid, kSliderBindings.size()> kSliderGrids{{
    {"P1_TB", 1, 35, whole},
    {"P2_TB", 1, 36, whole},
    {"P3_TB", 1, 37, whole},
    {"P4_TB", 1, 38, whole},
    {"P5_TB", 1, 37, [](int p) { return ((p - 1) * 25) / 1000.0 + 0.3; }},
    {"P7_TB", 1, 10, [](int p) { return static_cast<double>(p * 10); }},
    {"P8_TB", 1, 20, whole},
    {"P9_TB", 1, 38, [](int p) { return (p + 1.0) * 0.0005; }},
    {"P10_TB", 1, 39, [](int p) { return (p + 1.0) * 0.025; }},
    {"P11_TB", 20, 100, whole},
    {"P13_TB", 1, 50, [](int p) { return static_cast<double>(p * 50); }},
    {"P14_TB", 1, 401, [](int p) { return (p - 1) * 0.0025; }},
    {"P15_TB", 0, 200, [](int p) { return p * 0.005; }},
    {"P16_TB", 1, 100, [](int p) { return p / 100.0; }},
    {"P17_TB", 0, 80, [](int p) { return p * 0.0025; }},
    {"P18_TB", 4, 40, [](int p) { return p * 0.025; }},
    {"P19_TB", 1, 37, [](int p) { return ((p - 1) * 25 + 100) / 1000.0; }},
    {"P21_TB", 0, 10, [](int p) { return p / 1000.0; }},
    {"P22_TB", 1, 161, [](int p) { return static_cast<double>((p - 1) + 40); }},
    {"PC1_TB", 1, 20, [](int p) { return p / 100.0; }},
    {"P31_TB", 0, 40, [](int p) { return p * 0.01 + 0.6; }},
    {"K9_TB", 5, 15, whole},
}};
// clang-format on

// Each grid belongs to the binding at its place, and spans exactly the binding's range.
constexpr bool grids_match_bindings() {
  for (std::size_t i = 0; i < kSliderBindings.size(); ++i) {
    const SliderGrid& g = kSliderGrids[i];
    const SliderBinding& b = kSliderBindings[i];
    if (g.name != b.name || g.first >= g.last || g.value_at(g.first) != b.min ||
        g.value_at(g.last) != b.max) {
      return false;
    }
  }
  return true;
}
static_assert(grids_match_bindings());

const SliderGrid& grid_of(const SliderBinding& binding) {
  for (const SliderGrid& g : kSliderGrids) {
    if (g.name == binding.name) return g;
  }
  throw Error(fmt::format("{} is not a slider", binding.name));
}

// What a run reports with `set`: the yearly model, the model index, its standardisation
// and the comparison over `years`. The run standardises the index for its summary table
// and stops when that fails, so a set it stops at gets no numbers here either; the
// comparison itself is of the index and the chronology as they are.
Comparison run_comparison(const Site& site, const ParameterSet& set, std::int32_t MEAN_RATES,
                          YearSet years, const Evaluation& evaluation) {
  const std::int32_t N = evaluation.NUM();
  const REAL100 index = model_index(evaluation, set, MEAN_RATES);
  REAL100 standardised;
  DEVIATION(index, N, standardised);
  return compare(over(index, years), over(site.GR_INI, years));
}

double r_range_of(const std::vector<SensitivityPoint>& points) {
  bool any = false;
  double lo = 0.0;
  double hi = 0.0;
  for (const SensitivityPoint& p : points) {
    if (p.failed()) continue;
    const double r = p.comparison->C_COEF;
    lo = any ? std::min(lo, r) : r;
    hi = any ? std::max(hi, r) : r;
    any = true;
  }
  return hi - lo;
}


}  // namespace

bool slider_used(const SliderBinding& binding, const ParameterSet& run_set) {
  const bool soil_thaw = binding.array == SlotArray::P &&
                         (binding.index == kTm || binding.index == kSm1 || binding.index == kSm2);
  return !soil_thaw || run_set.K[kSoilMelting] == 1;
}

std::vector<double> sweep_values(const SliderBinding& binding, double current, int points) {
  const SliderGrid& grid = grid_of(binding);
  const int positions = grid.last - grid.first + 1;
  const int m = std::min(positions, std::max(2, points));
  std::vector<double> values;
  values.reserve(static_cast<std::size_t>(m) + 1);
  for (int i = 0; i < m; ++i) {
    // The i-th of m evenly spaced places along the slider, at its nearest position.
    const int position = grid.first + (2 * i * (positions - 1) + (m - 1)) / (2 * (m - 1));
    values.push_back(grid.value_at(position));
  }
  const auto at = std::lower_bound(values.begin(), values.end(), current);
  if (at == values.end() || *at != current) values.insert(at, current);
  return values;
}

SensitivityTable compute_sensitivity(const Site& site, const ParameterSet& run_set,
                                     std::int32_t MEAN_RATES, YearSet years,
                                     const SensitivityOptions& options) {
  if (years.count() == 0 || years.first < 1 || years.last > site.NUM()) {
    throw Error(
        fmt::format("The years compared, positions {} to {}, do not lie within the {} "
                    "processed years of the site",
                    years.first, years.last, site.NUM()));
  }
  SensitivityTable table;
  table.years = years;
  for (const SliderBinding& binding : kSliderBindings) {
    if (!slider_used(binding, run_set)) continue;
    SensitivityParameter& p = table.parameters.emplace_back();
    p.binding = &binding;
    p.current = slot_value(run_set, binding);
    for (const double value : sweep_values(binding, p.current, options.points)) {
      if (value == p.current) p.current_point = p.points.size();
      p.points.push_back({value, std::nullopt, {}});
    }
  }

  // Every point is a job of its own, so that threads share the work evenly whatever the
  // parameters' number of points; each point's numbers depend only on its set, never on
  // which thread computed it or what that thread computed before.
  struct Job {
    std::size_t parameter;
    std::size_t point;
  };
  std::vector<Job> jobs;
  std::vector<std::size_t> remaining(table.parameters.size());
  for (std::size_t i = 0; i < table.parameters.size(); ++i) {
    remaining[i] = table.parameters[i].points.size();
    for (std::size_t k = 0; k < remaining[i]; ++k) jobs.push_back({i, k});
  }
  const auto total = static_cast<std::int64_t>(jobs.size());

  std::atomic<std::size_t> next{0};
  std::atomic<bool> aborted{false};  // a thread met an error that ends the sweep
  std::mutex report_mutex;           // guards `done` and `remaining`, and serialises the calls
  std::int64_t done = 0;

  const auto finish = [&](const Job& job) {
    const std::lock_guard lock(report_mutex);
    ++done;
    if (options.on_point) options.on_point(done, total);
    if (--remaining[job.parameter] == 0) {
      SensitivityParameter& p = table.parameters[job.parameter];
      p.r_range = r_range_of(p.points);
      if (options.on_parameter) options.on_parameter(p);
    }
  };

  int threads = std::max(1, options.threads);
  if (static_cast<std::size_t>(threads) > jobs.size()) {
    threads = std::max(1, static_cast<int>(jobs.size()));
  }
  // A thread takes as many points at once as the engine advances together in lanes.
  const std::size_t chunk = lane_width();
  run_on_threads(threads, [&](int) {
    EvaluationBatch batch;
    std::vector<ParameterSet> sets;
    try {
      while (!aborted.load(std::memory_order_relaxed) && !options.stop.stop_requested()) {
        const std::size_t first = next.fetch_add(chunk, std::memory_order_relaxed);
        if (first >= jobs.size()) return;
        const std::size_t end = std::min(jobs.size(), first + chunk);
        sets.clear();
        for (std::size_t j = first; j < end; ++j) {
          const SensitivityParameter& p = table.parameters[jobs[j].parameter];
          // The slider moved to the value, then the temperatures kept rising as a run
          // keeps them after applying the sliders.
          ParameterSet& set = sets.emplace_back(run_set);
          set_slot_value(set, *p.binding, p.points[jobs[j].point].value);
          order_temperatures(set);
        }
        evaluate_sets(options.evaluator, site, sets, batch);
        for (std::size_t j = first; j < end; ++j) {
          SensitivityPoint& point = table.parameters[jobs[j].parameter].points[jobs[j].point];
          try {
            if (batch.failures[j - first]) std::rethrow_exception(batch.failures[j - first]);
            point.comparison = run_comparison(site, sets[j - first], MEAN_RATES, years,
                                              batch.evaluations[j - first]);
          } catch (const ArithmeticError& e) {
            point.failure = e.what();
          }
          finish(jobs[j]);
        }
      }
    } catch (...) {
      aborted.store(true, std::memory_order_relaxed);
      throw;
    }
  });

  // Stopped: only the parameters whose every point was computed are kept.
  std::vector<SensitivityParameter> finished;
  for (std::size_t i = 0; i < table.parameters.size(); ++i) {
    if (remaining[i] == 0) {
      finished.push_back(std::move(table.parameters[i]));
    } else {
      table.complete = false;
    }
  }
  table.parameters = std::move(finished);
  return table;
}

std::vector<const SensitivityParameter*> ranked_by_r_range(const SensitivityTable& table) {
  std::vector<const SensitivityParameter*> ranked;
  ranked.reserve(table.parameters.size());
  for (const SensitivityParameter& p : table.parameters) ranked.push_back(&p);
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const SensitivityParameter* a, const SensitivityParameter* b) {
                     return a->r_range > b->r_range;
                   });
  return ranked;
}

std::string format_sensitivity_csv(const SensitivityTable& table) {
  std::string out = "parameter,value,r,sync,rmse\r\n";
  for (const SensitivityParameter& p : table.parameters) {
    for (const SensitivityPoint& point : p.points) {
      out.append(p.name());
      out += ',';
      out += shortest_text(point.value);
      if (point.comparison) {
        for (const double v :
             {point.comparison->C_COEF, point.comparison->SYNCH, point.comparison->RMSE}) {
          out += ',';
          out += shortest_text(v);
        }
      } else {
        out += ",,,";
      }
      out += "\r\n";
    }
  }
  return out;
}

void write_sensitivity_csv(const std::filesystem::path& path, const SensitivityTable& table) {
  write_file_atomically(path, format_sensitivity_csv(table));
}

}  // namespace lignara
