#include "run/run_files.h"

#include <string>

namespace lignara {

namespace fs = std::filesystem;

fs::path csv_table(const fs::path& table) {
  return fs::path(table).replace_extension(".csv");
}

std::vector<GuardedFile> files_of_run(const Site& site) {
  std::vector<GuardedFile> files{{site.files.FILENAME_1, "the parameter file of the run"},
                                 {site.files.FILENAME_4, "the chronology of the run"}};
  for (const fs::path& climate : site.climate_files) {
    files.push_back({climate, "a climate file of the run"});
  }
  files.push_back({site.daily_file, "the daily table of the run"});
  files.push_back({site.summary_file, "the run summary of the run"});
  files.push_back({csv_table(site.daily_file), "the daily CSV table of the run"});
  files.push_back({csv_table(site.summary_file), "the CSV run summary of the run"});
  return files;
}

}  // namespace lignara
