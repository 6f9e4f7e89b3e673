#include "io/output_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "base/error.h"
#include "temp_folder.h"
#include "test_util.h"

namespace lignara {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

std::ptrdiff_t entries_in(const fs::path& folder) {
  return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
}

TEST(WriteFileAtomically, ReplacesContentAndLeavesNoTemporaryFile) {
  const test::TempFolder folder;
  const fs::path& dir = folder.path();
  const fs::path target = dir / "p ä.par";
  write_file_atomically(target, "old\r\n");
  write_file_atomically(target, "new\r\n");
  EXPECT_EQ(test::read_file(target), "new\r\n");
  EXPECT_EQ(entries_in(dir), 1);

  // A folder that does not exist: an error, and nothing is left behind.
  EXPECT_THROW(write_file_atomically(dir / "missing" / "x.par", "x"), FileError);
  EXPECT_EQ(entries_in(dir), 1);
}

TEST(PendingFile, ReplacesItsTargetOnlyWhenCommitted) {
  const test::TempFolder folder;
  const fs::path target = folder.path() / "site rate 1950 - 1960.dat";
  write_file_atomically(target, "complete\r\n");
  {
    PendingFile stopped(target);
    stopped.write("half a ta");
  }  // a run that stopped before its end
  EXPECT_EQ(test::read_file(target), "complete\r\n");
  EXPECT_EQ(entries_in(folder.path()), 1);

  PendingFile finished(target);
  finished.write("new ");
  finished.write("table\r\n");
  EXPECT_EQ(test::read_file(target), "complete\r\n");
  finished.commit();
  EXPECT_EQ(test::read_file(target), "new table\r\n");
  EXPECT_EQ(entries_in(folder.path()), 1);
}

TEST(PendingFile, AFailureNamesTheTargetNotItsTemporaryFile) {
  const test::TempFolder folder;
  const fs::path target = folder.path() / "no such folder" / "site.dat";
  test::expect_error<FileError>(
      [&] { PendingFile file(target); },
      AllOf(HasSubstr("Cannot create the file \"" + target.string() + "\""),
            Not(HasSubstr(".tmp"))));
}

TEST(OutputFile, AFailureWhileWritingIsAFileError) {
  // A device that accepts the open but refuses every write (no space left), whoever runs
  // the test.
  const fs::path full = "/dev/full";
  if (!fs::exists(full)) GTEST_SKIP() << "no /dev/full";
  test::expect_error<FileError>(
      [&] {
        OutputFile out(full);
        out.write("1961 100\r\n");
        out.close();
      },
      HasSubstr("Cannot write to the file \"/dev/full\""));
}

}  // namespace
}  // namespace lignara
