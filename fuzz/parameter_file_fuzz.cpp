// Fuzz target of the parameter file reader: read_parameter_file, read_carried_labels and
// the saved file read back.
//
// Both readers take a file name, so each input is written to one file in a folder of this
// process's own (under /dev/shm when it exists, so the disk is not worn by millions of
// writes), and the readers open it as a run would.
//
// Beyond "values or a lignara::Error", a file that reads must give finite values only,
// must leave the set untouched when it fails, and what SAVE RESULT writes from it must
// read back to the same numbers (to the decimals written): a user who saves a tuned file
// must be able to load it again.

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "fuzz_support.h"
#include "io/parameter_file.h"
#include "io/parameter_set.h"

namespace {

using namespace lignara;
using lignara::fuzz::fail;
using lignara::fuzz::read_or_refuse;
using lignara::fuzz::require;
using lignara::fuzz::require_finite;

class PrivateFolder {
 public:
  PrivateFolder() {
    std::error_code ec;
    std::filesystem::path base = "/dev/shm";
    if (!std::filesystem::is_directory(base, ec) || ::access(base.c_str(), W_OK) != 0) {
      base = std::filesystem::temp_directory_path();
    }
    std::string pattern = (base / "lignara-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) fail("cannot create a private folder");
    path_ = pattern;
  }
  ~PrivateFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

const PrivateFolder& folder() {
  static const PrivateFolder instance;
  return instance;
}

std::string write_input(const std::string& name, const void* data, std::size_t size) {
  const std::string path = (folder().path() / name).string();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) fail("cannot create the input file");
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  if (std::fclose(file) != 0 || !written) fail("cannot write the input file");
  return path;
}

template <class Array>
void require_all_finite(const Array& values, const char* what) {
  for (const double v : values) require_finite(v, what);
}

// A value written with `decimals` decimals reads back within half a unit of the last
// decimal, plus the rounding of the reading itself.
bool same_to_decimals(double read_back, double original, int decimals) {
  const double half_unit = 0.5 * std::pow(10.0, -decimals);
  return std::abs(read_back - original) <= half_unit * (1 + 1e-9) + std::abs(original) * 1e-15;
}

template <class Array>
void require_same_to_decimals(const Array& back, const Array& original, int decimals,
                              const char* what) {
  for (int i = 1; i <= Array::size(); ++i) {
    if (!same_to_decimals(back[i], original[i], decimals)) {
      std::fprintf(stderr, "\n== lignara fuzz: %s[%d] saved as %.17g reads back as %.17g\n", what,
                   i, original[i], back[i]);
      std::abort();
    }
  }
}

// Set to values no file is likely to hold, to see whether a failed reading changed it.
ParameterSet marked_set() {
  ParameterSet set;
  for (int i = 1; i <= set.P.size(); ++i) set.P[i] = -7777.25 - i;
  for (int i = 1; i <= set.K.size(); ++i) set.K[i] = -7777 - i;
  for (int i = 1; i <= set.KC.size(); ++i) set.KC[i] = -6666.5 - i;
  for (int i = 1; i <= set.PC.size(); ++i) set.PC[i] = -5555.5 - i;
  for (int i = 1; i <= set.PS.size(); ++i) set.PS[i] = -4444.5 - i;
  for (int i = 1; i <= set.KS.size(); ++i) set.KS[i] = -3333 - i;
  return set;
}

template <class Array>
void require_labels_fit(const Array& labels, std::size_t longest, const char* what) {
  for (const std::string& label : labels) {
    require(label.size() <= longest, what);
    require(label.find_first_of("\r\n") == std::string::npos, what);
  }
}

void check_saved_file_reads_back(const ParameterSet& set, const std::string& FILT,
                                 const CarriedLabels& labels) {
  const std::string text = format_parameter_file(make_result_set(set), FILT, labels);
  const std::string path = write_input("saved.par", text.data(), text.size());

  ParameterSet back;
  std::string back_FILT;
  if (!read_or_refuse([&] { read_parameter_file(path, back, back_FILT); })) {
    fail("a saved parameter file does not read back");
  }
  require(back_FILT == FILT, "line 3 of a saved parameter file reads back changed");
  require(back.K == set.K, "K of a saved parameter file reads back changed");
  require(back.KS == set.KS, "KS of a saved parameter file reads back changed");
  require_same_to_decimals(back.P, set.P, 4, "P");
  require_same_to_decimals(back.KC, set.KC, 2, "KC");
  require_same_to_decimals(back.PC, set.PC, 2, "PC");
  require_same_to_decimals(back.PS, set.PS, 2, "PS");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = write_input("input.par", data, size);

  const ParameterSet before = marked_set();
  ParameterSet set = before;
  std::string FILT;
  const bool read = read_or_refuse([&] { read_parameter_file(path, set, FILT); });
  if (!read) {
    require(set == before, "a parameter file that fails to read changed the set");
  } else {
    require_all_finite(set.P, "P");
    require_all_finite(set.KC, "KC");
    require_all_finite(set.PC, "PC");
    require_all_finite(set.PS, "PS");
  }

  CarriedLabels labels;
  if (read_or_refuse([&] { labels = read_carried_labels(path); })) {
    require_labels_fit(labels.KC, kLongLabelLength, "a KC label is too long or holds a line end");
    require_labels_fit(labels.PC, kShortLabelLength, "a PC label is too long or holds a line end");
    require_labels_fit(labels.PS, kLongLabelLength, "a PS label is too long or holds a line end");
    require_labels_fit(labels.KS, kLongLabelLength, "a KS label is too long or holds a line end");
  } else {
    // The labels are re-read with every number as a real, so a file can give a run its
    // set and still refuse its labels (then saving stops with that error). The saved text
    // is still checked, with empty labels.
    labels = CarriedLabels{};
  }

  if (read) check_saved_file_reads_back(set, FILT, labels);
  return 0;
}
