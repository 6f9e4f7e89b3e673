// What it costs to have saved files on the disk: a parameter file as "SAVE RESULT" and
// lignara-fit --out write it, and the journal every run of two or more tables writes
// before its renames, each flushed with fsync (the file, then its folder) against the
// same bytes only handed to the system.
//
// fsync on a memory-backed folder costs nothing, so these write into the working folder,
// or into LIGNARA_BENCH_DIR: run them where the users' files live.
//
//   LIGNARA_BENCH_DIR=$HOME build/bench/save_bench --benchmark_repetitions=5

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "io/output_file.h"
#include "io/parameter_file.h"
#include "io/replacement_journal.h"
#include "run/program_state.h"

namespace {

namespace fs = std::filesystem;

fs::path bench_folder() {
  const fs::path base = std::getenv("LIGNARA_BENCH_DIR") != nullptr
                            ? fs::path(std::getenv("LIGNARA_BENCH_DIR"))
                            : fs::current_path();
  const fs::path dir = base / "lignara_save_bench";
  fs::create_directories(dir);
  return dir;
}

std::string parameter_text() {
  lignara::ResultSet result;
  return lignara::format_parameter_file(result, "bench site", lignara::CarriedLabels{});
}

std::string journal_text(const fs::path& dir) {
  lignara::Journal journal;
  for (const char* name : {"site rate 1901 - 2000.dat", "site 1901 - 2000.dat"}) {
    journal.renames.push_back({lignara::temporary_name(dir / name), dir / name});
  }
  return lignara::format_journal(journal);
}

// The file written whole and renamed into place, flushed to the disk or not.
void save(const fs::path& path, const std::string& text, bool durable) {
  if (durable) {
    lignara::write_file_atomically(path, text);
    return;
  }
  lignara::PendingFile file(path);
  file.write(text);
  file.commit();
}

void BM_SaveParameterFile(benchmark::State& bench, bool durable) {
  const fs::path dir = bench_folder();
  const std::string text = parameter_text();
  for (auto _ : bench) save(dir / "site.par", text, durable);
  fs::remove_all(dir);
}

void BM_WriteJournal(benchmark::State& bench, bool durable) {
  const fs::path dir = bench_folder();
  const std::string text = journal_text(dir);
  for (auto _ : bench) save(dir / std::string(lignara::kJournalName), text, durable);
  fs::remove_all(dir);
}

}  // namespace

BENCHMARK_CAPTURE(BM_SaveParameterFile, flushed, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveParameterFile, not_flushed, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WriteJournal, flushed, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WriteJournal, not_flushed, false)->Unit(benchmark::kMillisecond);
