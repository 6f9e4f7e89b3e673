#pragma once
// The demo site copied into a fresh folder of the test, so that a test may take climate
// years away and runs may write their result folders without touching the source tree.
//
//   class GrowthTest : public test::DemoSiteTest { ... };
//   fs::remove(dir() / "climate" / "demo1970.cli");
//   GROWTH(inputs(2005), state, view);

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "run/growth.h"
#include "run/site.h"
#include "temp_folder.h"
#include "test_paths.h"

namespace lignara::test {

class DemoSiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<TempFolder>();
    std::filesystem::copy(std::filesystem::path(LIGNARA_EXAMPLES_DIR) / "demo", dir(),
                          std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(dir() / "demo result");
  }
  void TearDown() override { folder_.reset(); }

  const std::filesystem::path& dir() const { return folder_->path(); }
  std::filesystem::path result_dir() const { return dir() / "demo result"; }

  // The demo's inputs as the fields hold them, ending in `end_year`, the climate series
  // starting with the file `first`.
  RunInputs inputs(int end_year = 2005, const std::string& first = "demo1961.cli") const {
    RunInputs in;
    in.FILENAME_1 = (dir() / "demo.par").string();
    in.PATH = (dir() / "climate" / first).string();
    in.FILENAME_4 = (dir() / "demo.crn").string();
    in.LATITUDE = "56.0";
    in.ENDYEAR_STR = std::to_string(end_year);
    return in;
  }
  // The same inputs as a site is opened from them.
  SiteFiles files(int end_year = 2005) const {
    return {(dir() / "demo.par").string(), (dir() / "climate" / "demo1961.cli").string(),
            (dir() / "demo.crn").string(), 56.0, end_year};
  }

 private:
  std::unique_ptr<TempFolder> folder_;
};

}  // namespace lignara::test
