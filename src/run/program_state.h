#pragma once
// Everything that outlives a run, in one place. The main window owns one ProgramState
// and passes it by reference; a run works on its own copies of the parameter arrays.
// Every value starts at 0, false or empty, as at program start.

#include <cstdint>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/array1.h"
#include "base/year_value.h"
#include "io/folder_lock.h"
#include "io/output_file.h"
#include "io/output_guard.h"
#include "io/parameter_set.h"
#include "run/evaluation.h"
#include "run/run_inputs.h"

namespace lignara {

struct ProgramState {
  // The input texts of the last run (EDIT1TEXT ... EDIT8TEXT), for slider reruns.
  RunInputs inputs;

  // The two check boxes as they stood at the last "CALCULATION".
  std::int32_t K1 = 0;          // soil melting switch, always replaces K[1]
  std::int32_t MEAN_RATES = 0;  // 1: normalise with the stored mean P[24]

  // What a run writes besides its two tables, set by the front end that starts it.
  struct Writes {
    // The two tables also as CSV. Without, the CSV tables of the same names go, so that
    // the folder never holds tables of two different runs side by side.
    bool csv = false;
    // Files the command writes itself (lignara-run --sensitivity), each with the option
    // that names it: the run refuses to start when one names a file of the run.
    std::vector<std::pair<std::string, std::filesystem::path>> others;
    // lignara-fit's fitted parameter file, complete under its temporary name: the run
    // reads its parameters from there and puts it in place together with the tables.
    PendingFile* parameter_file = nullptr;
    // Told once when the run must wait for another run writing the same result folder
    // (the command line says so on stderr; the window's wait is too short to tell).
    std::function<void(std::string_view)> waiting;
    // How long a run waits for another writing the same result folder before it gives up.
    std::chrono::seconds lock_wait = kDefaultLockWait;
  } writes;
  // Every file the last prepared run reads or writes, which no output may replace.
  std::vector<GuardedFile> run_files;

  SliderValues sliders;
  // The set the last run used. A completed run leaves in it the snowpack at the end of its
  // last season and its mean growth rate, a state to continue from, as SAVE RESULT saves it.
  ResultSet result;
  // The same set as the run started from it, before those two took the run's values: saved,
  // it runs the same run again.
  ResultSet started;
  std::string FILT;  // line 3 of the last parameter file read, carried into saved files

  // Yearly series of the last run, position k = k-th processed year.
  std::int32_t NUM = 0;
  std::int32_t JJ1 = 0;
  std::int32_t BEGYEAR = 0;
  std::int32_t ENDYEAR = 0;
  INTEGER100 YEARS_ARRAY;
  REAL100 GR_INI;
  REAL100 GR_MIDDLE;
  REAL100 ANOTHER_GR_MIDDLE;
  REAL100 GR_NORM;
  REAL100 INI_NORM;
  // The chronology of the years without climate between the first and the last processed
  // year, which have no model index (Site::chronology_without_model).
  std::vector<YearValue> chronology_gaps;

  // Daily responses: the means over the years of the last run.
  ARRAY366 GRW;
  ARRAY366 GRT;

  // The evaluation of the last run, every day of every year included. A rerun evaluates
  // into the same storage, so that it allocates nothing once the first run has.
  Evaluation evaluation;

  // Statistics of the last comparison, and of the one the labels were last coloured
  // against (equal to the last one once the labels are set).
  double C_COEF = 0.0;
  double SYNCH = 0.0;
  double RMSE = 0.0;
  double OLD_COEF = 0.0;
  double OLD_SYNCH = 0.0;
  double OLD_RMSE = 0.0;

  // The model index of the run before the current one, and of the run before that,
  // for the previous-run curve of the index chart (see run/rerun.h).
  REAL100 KURS_OLD;
  REAL100 KURS_OLDER;

  // The decimal separator of displayed numbers. Once a latitude written with a point has
  // been used, it is a point for the rest of the program's life.
  char decimal_separator = '.';
};

}  // namespace lignara
