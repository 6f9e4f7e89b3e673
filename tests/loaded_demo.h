#pragma once
// The demo site loaded in place (read only), and the set a run of it uses with untouched
// sliders: for tests and benchmarks that evaluate the demo in memory and write nothing.

#include <filesystem>

#include "io/parameter_set.h"
#include "run/site.h"
#include "test_paths.h"

namespace lignara::test {

inline Site load_demo_site() {
  const std::filesystem::path demo = std::filesystem::path(LIGNARA_EXAMPLES_DIR) / "demo";
  return load_site({(demo / "demo.par").string(), (demo / "climate" / "demo1961.cli").string(),
                    (demo / "demo.crn").string(), 56.0, 2005});
}

// The run set of the site's parameter file with untouched sliders and soil melting off.
inline ParameterSet file_run_set(const Site& site) {
  ParameterSet set = site.file_set;
  SliderValues sliders;
  prepare_run_set(set, sliders, 0);
  return set;
}

}  // namespace lignara::test
