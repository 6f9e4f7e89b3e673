#pragma once
// The files of a run: those it reads (the parameter file, each climate file, the
// chronology) and the tables it writes with their CSV twins. No output a user names may
// replace one of them (io/output_guard.h).

#include <filesystem>
#include <vector>

#include "io/output_guard.h"
#include "run/site.h"

namespace lignara {

// The CSV twin of a result table: the same name with ".csv".
std::filesystem::path csv_table(const std::filesystem::path& table);

// Every file a run of `site` reads or writes, the parameter file first, then its result
// folder.
std::vector<GuardedFile> files_of_run(const Site& site);

// The files a run of `site` reads: the parameter file, the chronology and every climate
// file of its range (a missing year's name included: a file put there changes the run).
std::vector<std::filesystem::path> files_read(const Site& site);

// The files a run of the fitted parameter file `fitted` (lignara-fit --out) of `site`
// writes: the fitted file itself, the tables of its run and their folder.
std::vector<GuardedFile> files_of_fitted_run(const Site& site, const std::filesystem::path& fitted);

}  // namespace lignara
