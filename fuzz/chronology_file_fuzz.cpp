// Fuzz target of the chronology reader, read_chronology.
//
// The first three bytes choose the run's years, the rest is the file:
//   byte 0  first year: an offset (-128..127) from the first year the file names, so most
//           runs start near years that are there; or, by byte 2, an offset from the ends of
//           the 32-bit range, where year arithmetic could overflow
//   byte 1  last year: the first year plus -128..127, so runs end before they start, fit
//           in the 100-year limit, or exceed it
//   byte 2  which of the three kinds of first year
//
// A reading that succeeds must hold exactly the run's years, each with a finite index that
// is not negative, and write nothing past them; one that fails must leave both arrays as
// they were. The reader passes over every line, so a file it reads holds no control
// character but the line ends and the tab.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "fuzz_support.h"
#include "io/chronology_file.h"
#include "io/text_reader.h"

namespace {

using namespace lignara;
using lignara::fuzz::holds_refused_control;
using lignara::fuzz::read_or_refuse;
using lignara::fuzz::require;
using lignara::fuzz::require_finite;

constexpr std::size_t kHeader = 3;

struct Run {
  std::int32_t BEGYEAR = 0;
  std::int32_t ENDYEAR = 0;
};

std::int32_t first_year_named(const std::string& text) {
  TextReader reader(text, "fuzz.crn");
  const TextReader::Token token = reader.next_token();
  return token.found ? parse_integer(token.text).value_or(0) : 0;
}

std::int32_t clamp_year(std::int64_t year) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      year, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

Run run_from_header(const std::uint8_t* header, const std::string& text) {
  const auto offset = static_cast<std::int8_t>(header[0]);
  const auto length = static_cast<std::int8_t>(header[1]);
  std::int64_t begin = 0;
  switch (header[2] % 4) {
    case 2:
      begin = std::int64_t{std::numeric_limits<std::int32_t>::max()} - header[0];
      break;
    case 3:
      begin = std::int64_t{std::numeric_limits<std::int32_t>::min()} + header[0];
      break;
    default:
      begin = std::int64_t{first_year_named(text)} + offset;
      break;
  }
  Run run;
  run.BEGYEAR = clamp_year(begin);
  run.ENDYEAR = clamp_year(std::int64_t{run.BEGYEAR} + length);
  return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t header[kHeader] = {0, 0, 0};
  const std::size_t taken = std::min(size, kHeader);
  std::copy(data, data + taken, header);
  const std::string text(reinterpret_cast<const char*>(data + taken), size - taken);
  const Run run = run_from_header(header, text);

  INTEGER100 YEAR;
  REAL100 GR_RESULT;
  // Marked places beyond the run must stay as they are. A run can be no longer than the
  // file has lines, so twice the text's length in places covers every run that reads.
  const int marked = static_cast<int>(std::min<std::size_t>(text.size() * 2 + 2, 1 << 20));
  for (int k = 1; k <= marked; ++k) {
    YEAR[k] = -99 - k;
    GR_RESULT[k] = -99.5 - k;
  }
  const INTEGER100 YEAR_before = YEAR;
  const REAL100 GR_RESULT_before = GR_RESULT;

  TextReader reader(text, "fuzz.crn");
  if (!read_or_refuse([&] { read_chronology(reader, run.BEGYEAR, run.ENDYEAR, YEAR, GR_RESULT); })) {
    require(YEAR == YEAR_before && GR_RESULT == GR_RESULT_before,
            "a chronology that fails to read changed the arrays");
    return 0;
  }

  const std::int64_t n = std::int64_t{run.ENDYEAR} - run.BEGYEAR + 1;
  require(n >= 1 && n <= marked, "a run longer than the file's lines was read without an error");
  require(!holds_refused_control(text, true), "a chronology with a control character was read");
  for (int k = 1; k <= marked; ++k) {
    if (k <= n) {
      require(YEAR[k] == run.BEGYEAR + (k - 1), "a chronology position holds the wrong year");
      require_finite(GR_RESULT[k], "GR_RESULT");
      require(GR_RESULT[k] >= 0, "a negative chronology index was read");
    } else {
      require(YEAR[k] == YEAR_before[k] && GR_RESULT[k] == GR_RESULT_before[k],
              "a chronology reading wrote past the run's years");
    }
  }
  return 0;
}
