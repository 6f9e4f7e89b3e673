// Reading the climate files of a run: a slider release rereads every year's file, so a
// 100-year run reads 100 files before the model starts.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <fmt/format.h>

#include "io/climate_file.h"

namespace {

namespace fs = std::filesystem;

// One folder of 100 yearly files, 1901..2000, with plausible values (tenths).
class ClimateFolder {
 public:
  ClimateFolder() : dir_(fs::temp_directory_path() / "lignara_climate_file_bench") {
    fs::create_directories(dir_);
    for (int year = 1901; year <= 2000; ++year) {
      std::ofstream out(file(year), std::ios::binary);
      // Every line carries its own calendar date, as the reader checks.
      std::chrono::sys_days day{std::chrono::year{year} / 1 / 1};
      for (int d = 1; d <= 366; ++d, day += std::chrono::days{1}) {
        const std::chrono::year_month_day date{day};
        out << fmt::format("{:2d} {:2d} {} {:5d} {:6d}\r\n", static_cast<unsigned>(date.day()),
                           static_cast<unsigned>(date.month()), static_cast<int>(date.year()),
                           (d * 37) % 113, (d * 53) % 400 - 150);
      }
    }
  }
  ~ClimateFolder() { fs::remove_all(dir_); }
  fs::path file(int year) const { return dir_ / fmt::format("site{}.cli", year); }

 private:
  fs::path dir_;
};

lignara::ARRAY30 correction() {
  lignara::ARRAY30 P;
  P[26] = 1.0;
  P[28] = 1.0;
  return P;
}

void BM_INPCLI_OneYear(benchmark::State& state) {
  const ClimateFolder folder;
  const auto P = correction();
  const fs::path file = folder.file(1960);
  for (auto _ : state) benchmark::DoNotOptimize(lignara::INPCLI(file, P));
}
BENCHMARK(BM_INPCLI_OneYear);

void BM_INPCLI_HundredYears(benchmark::State& state) {
  const ClimateFolder folder;
  const auto P = correction();
  for (auto _ : state) {
    for (int year = 1901; year <= 2000; ++year) {
      benchmark::DoNotOptimize(lignara::INPCLI(folder.file(year), P));
    }
  }
}
BENCHMARK(BM_INPCLI_HundredYears)->Unit(benchmark::kMillisecond);

}  // namespace
