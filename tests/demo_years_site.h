#pragma once
// A site of any number of years from 1901 on, built from the demo's climate: each year
// takes a demo year of the same length, its date lines carrying the new year, and a
// chronology covers them. For tests and benchmarks that need more years than the demo has.

#include <filesystem>
#include <fstream>
#include <string>

#include "io/calendar.h"
#include "test_paths.h"

namespace lignara::test {

// Makes the site in `dir` (replacing it): site.par, climate/site1901.cli ..., site.crn.
inline void make_demo_years_site(const std::filesystem::path& dir, int years) {
  namespace fs = std::filesystem;
  const fs::path demo = fs::path(LIGNARA_EXAMPLES_DIR) / "demo";
  fs::remove_all(dir);
  fs::create_directories(dir / "climate");
  fs::copy_file(demo / "demo.par", dir / "site.par");
  std::ofstream crn(dir / "site.crn", std::ios::binary);
  for (int y = 1901; y < 1901 + years; ++y) {
    int source = 1961 + (y - 1901) % 44;
    while (source == 1983 || is_leap_year(source) != is_leap_year(y))
      source = source == 2005 ? 1961 : source + 1;
    std::ifstream in(demo / "climate" / ("demo" + std::to_string(source) + ".cli"),
                     std::ios::binary);
    std::ofstream out(dir / "climate" / ("site" + std::to_string(y) + ".cli"), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      const std::size_t at = line.find(std::to_string(source));
      if (at != std::string::npos) line.replace(at, 4, std::to_string(y));
      out << line << '\n';
    }
    crn << y << "  " << 0.8 + 0.4 * ((y * 37) % 11) / 10.0 << "\r\n";
  }
}

}  // namespace lignara::test
