// Every reader must turn any input, however broken, into values or a lignara::Error:
// never a crash, an out-of-range access (the sanitizer build checks) or a foreign
// exception. Real files are damaged at random places and fed to each reader.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "base/error.h"
#include "io/chronology_file.h"
#include "io/climate_file.h"
#include "io/parameter_file.h"
#include "io/text_reader.h"
#include "temp_folder.h"
#include "test_paths.h"
#include "test_util.h"

namespace lignara {
namespace {

class Damage {
 public:
  explicit Damage(std::uint64_t seed) : state_(seed) {}

  // A copy of `text` with a few bytes replaced, inserted or removed, or cut short.
  std::string apply(const std::string& text) {
    std::string out = text;
    static const char kBytes[] = {'\r', '\n', ' ',  '\t',   '-', '.', 'e',
                                  '9',  'x',  '\0', '\xff', '+', '0', ','};
    const int edits = 1 + static_cast<int>(next() % 6);
    for (int e = 0; e < edits && !out.empty(); ++e) {
      const std::size_t at = next() % out.size();
      switch (next() % 4) {
        case 0:
          out[at] = kBytes[next() % sizeof kBytes];
          break;
        case 1:
          out.insert(at, 1, kBytes[next() % sizeof kBytes]);
          break;
        case 2:
          out.erase(at, 1 + next() % 20);
          break;
        default:
          out.resize(at);
          break;
      }
    }
    return out;
  }

 private:
  std::uint64_t next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return state_ >> 17;
  }
  std::uint64_t state_;
};

void expect_only_lignara_errors(const std::string& original,
                                const std::function<void(const std::string&)>& read) {
  Damage damage(20261216);
  for (int i = 0; i < 400; ++i) {
    const std::string text = damage.apply(original);
    try {
      read(text);
    } catch (const Error&) {
      // A clear refusal is fine.
    } catch (const std::exception& e) {
      ADD_FAILURE() << "case " << i << ": foreign exception: " << e.what();
    }
  }
}

TEST(Robustness, DamagedParameterFiles) {
  const test::TempFolder folder;
  const std::string original =
      test::read_file(std::string(LIGNARA_TEST_DATA_DIR) + "/params/sample.par");
  expect_only_lignara_errors(original, [&](const std::string& text) {
    const auto path = folder / "damaged.par";
    test::write_file(path, text);
    ParameterSet set;
    std::string filt;
    read_parameter_file(path.string(), set, filt);
    read_carried_labels(path.string());
  });
}

TEST(Robustness, DamagedClimateFiles) {
  const std::string original =
      test::read_file(std::string(LIGNARA_EXAMPLES_DIR) + "/demo/climate/demo1964.cli");
  ARRAY30 P;
  P[26] = 1.0;
  P[28] = 1.0;
  expect_only_lignara_errors(original, [&](const std::string& text) {
    TextReader reader(text, "demo1964.cli");
    const ClimateYear year = read_climate_year(reader, 366, P);
    EXPECT_GE(year.M, 1);
    EXPECT_LE(year.NU + year.M, 366);
  });
}

TEST(Robustness, DamagedChronologies) {
  const std::string original =
      test::read_file(std::string(LIGNARA_EXAMPLES_DIR) + "/demo/demo.crn");
  expect_only_lignara_errors(original, [&](const std::string& text) {
    TextReader reader(text, "demo.crn");
    INTEGER100 years;
    REAL100 values;
    read_chronology(reader, 1961, 2005, years, values);
  });
}

}  // namespace
}  // namespace lignara
