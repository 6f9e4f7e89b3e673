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

// Every file a run of `site` reads or writes, the parameter file first.
std::vector<GuardedFile> files_of_run(const Site& site);

}  // namespace lignara
