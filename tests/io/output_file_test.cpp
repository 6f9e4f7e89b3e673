#include "io/output_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <string>

#include "base/error.h"
#include "io/file_set.h"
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

TEST(PendingFile, TwoWritersOfOneTargetNeverShareATemporaryFile) {
  const test::TempFolder folder;
  const fs::path target = folder.path() / "site 1961 - 2005.dat";
  PendingFile first(target);
  PendingFile second(target);
  EXPECT_NE(first.temporary(), second.temporary());
  EXPECT_TRUE(is_temporary_name(first.temporary()));
  first.write("first run\r\n");
  second.write("second run\r\n");
  second.commit();
  first.commit();
  EXPECT_EQ(test::read_file(target), "first run\r\n");
  EXPECT_EQ(entries_in(folder.path()), 1);
}

TEST(FileSet, ReplacesAddsAdoptsAndRemovesTogetherOrNotAtAll) {
  const test::TempFolder folder;
  const fs::path& dir = folder.path();
  write_file_atomically(dir / "a.dat", "old a");
  write_file_atomically(dir / "a.csv", "old csv");
  PendingFile elsewhere(dir / "fitted.par");
  elsewhere.write("fitted");
  elsewhere.close();
  {
    // A set given up before its commit changes nothing.
    FileSet stopped(dir);
    stopped.add(dir / "a.dat").write("half");
    stopped.remove(dir / "a.csv");
  }
  EXPECT_EQ(test::read_file(dir / "a.dat"), "old a");
  EXPECT_EQ(test::read_file(dir / "a.csv"), "old csv");

  FileSet set(dir);
  set.add(dir / "a.dat").write("new a");
  set.add(dir / "b.dat").write("new b");
  set.adopt(elsewhere);
  set.remove(dir / "a.csv");
  set.remove(dir / "never there.csv");
  set.commit();
  EXPECT_EQ(test::read_file(dir / "a.dat"), "new a");
  EXPECT_EQ(test::read_file(dir / "b.dat"), "new b");
  EXPECT_EQ(test::read_file(dir / "fitted.par"), "fitted");
  EXPECT_FALSE(fs::exists(dir / "a.csv"));
  EXPECT_EQ(entries_in(dir), 3);  // no journal, no temporary file

  // A folder where a file of the set should go is refused when the file is added.
  fs::create_directory(dir / "c.dat");
  FileSet blocked(dir);
  test::expect_error<FileError>(
      [&] { blocked.add(dir / "c.dat"); },
      "Cannot create the file \"" + (dir / "c.dat").string() +
          "\": a folder of that name stands there");
}

TEST(FileSet, ARenameThatFailsPutsBackWhatTheSetReplaced) {
  const test::TempFolder folder;
  const fs::path& dir = folder.path();
  write_file_atomically(dir / "a.dat", "old a");
  write_file_atomically(dir / "c.dat", "old c");
  write_file_atomically(dir / "gone.csv", "kept csv");
  {
    FileSet set(dir);
    set.add(dir / "a.dat").write("new a");
    set.add(dir / "b.dat").write("new b");  // a file the set adds
    set.add(dir / "c.dat").write("new c");
    set.remove(dir / "gone.csv");
    // Another writer puts a folder where the last file goes after the set has begun: its
    // rename fails after the first two have replaced their files.
    fs::remove(dir / "c.dat");
    fs::create_directories(dir / "c.dat" / "inside");
    test::expect_error<FileError>(
        [&] { set.commit(); }, HasSubstr("Cannot write the file \"" + (dir / "c.dat").string()));
  }
  EXPECT_EQ(test::read_file(dir / "a.dat"), "old a");
  EXPECT_FALSE(fs::exists(dir / "b.dat"));
  EXPECT_EQ(test::read_file(dir / "gone.csv"), "kept csv");
  EXPECT_TRUE(fs::is_directory(dir / "c.dat"));
  EXPECT_FALSE(fs::exists(dir / ".lignara-replacing"));
  EXPECT_EQ(entries_in(dir), 3);  // a.dat, gone.csv, the folder: no kept or temporary file
}

TEST(LeftoverTemporaries, OnlyFilesThisProgramNamedAndNoLiveWriterHoldsGo) {
  const test::TempFolder folder;
  const fs::path& dir = folder.path();
  const std::string mine = temporary_name(dir / "t.dat").filename().string();
  const std::string tag = mine.substr(0, mine.size() - std::string(".tmp-lignara").size());
  const std::string host = tag.substr(tag.rfind('-') + 1);
  struct Case {
    std::string name;
    bool old;      // untouched for two days
    bool removed;  // by a writer holding the folder's lock
  };
  const Case cases[] = {
      {"t.dat.4242-0-othermachine.tmp-lignara", false, false},  // may be writing there now
      {"u.dat.4242-0-othermachine.tmp-lignara", true, true},    // abandoned
      {"t.dat.999999999-0-" + host + ".tmp-lignara", false, true},  // a process that ended
      {mine, false, false},                                    // this process's own
      {"t.dat.tmp-lignara", true, false},                      // not a name this program gives
      {"holiday.tmp-lignara", true, false},
      {"t.dat.12-x-host.tmp-lignara", true, false},
  };
  for (const Case& c : cases) {
    test::write_file(dir / c.name, "x");
    if (c.old) {
      fs::last_write_time(dir / c.name, fs::file_time_type::clock::now() - std::chrono::hours(48));
    }
  }
  remove_leftover_temporaries(dir, "", true);
  for (const Case& c : cases) EXPECT_EQ(!fs::exists(dir / c.name), c.removed) << c.name;
}

}  // namespace
}  // namespace lignara
