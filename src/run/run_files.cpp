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
  files.push_back({site.daily_file.parent_path(), "the result folder of the run"});
  return files;
}

std::vector<GuardedFile> files_of_fitted_run(const Site& site, const fs::path& fitted) {
  const fs::path folder = fs::path(result_folder(fitted.string())).parent_path();
  const fs::path daily = folder / site.daily_file.filename();
  const fs::path summary = folder / site.summary_file.filename();
  return {{fitted, "the fitted parameter file (--out)"},
          {daily, "the daily table of the fitted file's run"},
          {summary, "the run summary of the fitted file's run"},
          {csv_table(daily), "the daily CSV table of the fitted file's run"},
          {csv_table(summary), "the CSV run summary of the fitted file's run"},
          {folder, "the result folder of the fitted file"}};
}

std::vector<fs::path> files_read(const Site& site) {
  std::vector<fs::path> files{site.files.FILENAME_1, site.files.FILENAME_4};
  files.insert(files.end(), site.climate_files.begin(), site.climate_files.end());
  return files;
}

}  // namespace lignara
