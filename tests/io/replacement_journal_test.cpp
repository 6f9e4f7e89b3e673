// A journal found in a result folder finishes that folder's own replacement and nothing
// else: crafted journals (outside names, "..", links, a FIFO, a folder, a huge file,
// garbage, an older format) are refused before anything is renamed or removed.

#include "io/replacement_journal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "base/error.h"
#include "io/file_set.h"
#include "io/output_file.h"
#include "temp_folder.h"
#include "test_util.h"

namespace lignara {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::HasSubstr;

// Every entry under `root` with what it is: the bytes of a file, the target of a link,
// or its kind.
std::map<std::string, std::string> tree(const fs::path& root) {
  // The map sorts by relative path, so two snapshots compare equal whatever order the file system
  // lists its entries in.
  std::map<std::string, std::string> entries;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = fs::relative(it->path(), root).string();
    // symlink_status looks at the link itself, where status would follow it. A journal linked to
    // /dev/zero must not be opened here, as reading it would not end.
    const fs::file_type type = it->symlink_status().type();
    if (type == fs::file_type::symlink) {
      entries[name] = "link to " + fs::read_symlink(it->path()).string();
      // The walk stays out of linked folders, so the files behind "link" are listed once, under
      // their own folder.
      it.disable_recursion_pending();
    } else if (type == fs::file_type::regular) {
      // Reading is kept to regular files because opening a FIFO without a writer would block the
      // test.
      entries[name] = test::read_file(it->path());
    } else {
      entries[name] = "kind " + std::to_string(static_cast<int>(type));
    }
  }
  return entries;
}

// A NUL follows each part, the last one too, so {"D", "x", "E"} gives D, NUL, x, NUL, E, NUL.
std::string fields(std::initializer_list<std::string> parts) {
  std::string text;
  for (const std::string& p : parts) {
    text += p;
    // The terminator is added as a character. As the string literal "\0" it would append nothing.
    text += '\0';
  }
  return text;
}

// The head ends in a newline, not a NUL, and the fields follow directly. The case with a 1 in
// place of the 2 is refused as another version.
const std::string kHead = "lignara replacement 2\n";

// A site beside its result folder, a folder of someone else's files, and a link to it
// inside the result folder.
class Journals : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(results_);
    fs::create_directories(outside_);
    test::write_file(site_ / "demo.par", "the user's parameters\r\n");
    test::write_file(site_ / "demo.crn", "1961 1.0\r\n");
    test::write_file(outside_ / "victim.txt", "someone else's file\n");
    test::write_file(table(), "old summary\r\n");
    test::write_file(results_ / "notes.txt", "the user's notes\n");
    fs::create_directory_symlink(outside_, results_ / "link");
    // The link's name has the form of a table's name, so the name alone cannot refuse it. What the
    // entry is must decide.
    fs::create_symlink(outside_ / "victim.txt", results_ / "evil 1961 - 1966.dat");
  }

  fs::path table() const { return results_ / "demo 1961 - 1966.dat"; }
  fs::path journal() const { return results_ / std::string(kJournalName); }

  test::TempFolder root_;
  // Members are initialised in the order they are declared: the folder must exist before canonical
  // resolves it, and the paths below build on the result. Resolving it here keeps links in the
  // system's temporary path out of the names the journals use.
  fs::path site_ = fs::canonical(root_.path());
  fs::path results_ = site_ / "demo result";
  fs::path outside_ = site_ / "outside";
};

TEST_F(Journals, AJournalThatIsNotThisFoldersOwnIsRefusedAndChangesNothing) {
  const std::string R = results_.string();
  const std::string S = site_.string();
  // A temporary file a run of this machine wrote for the table, which a true journal
  // would rename.
  const fs::path temporary = temporary_name(table());
  test::write_file(temporary, "new summary\r\n");
  struct Case {
    const char* name;
    // A function and not a text, because some cases put a FIFO, a folder or a link in the
    // journal's place.
    std::function<void()> make;
    std::string reason;
  };
  const auto journal_text = [&](const std::string& text) {
    // The text is captured by value, as the argument is a temporary that is gone when the case
    // runs.
    return [this, text] { test::write_file(journal(), text); };
  };
  // An entry is a letter with its paths: D one to remove, R a source and a target, F the fitted
  // file, and E closes the journal. In "cut inside an entry" the E stands where the target of R
  // belongs, so no end is left. The huge journal exceeds the limit by exactly the length of its
  // head.
  const Case cases[] = {
      {"a file beside the folder, in the older format",
       journal_text("lignara replacement 1\n" + fields({"D", S + "/demo.par"})),
       "it was not written by this version of Lignara"},
      {"a file beside the folder",
       journal_text(kHead + fields({"D", S + "/demo.par", "E"})),
       "it names \"" + S + "/demo.par\", which is not a table of this folder"},
      {"a table of another folder",
       journal_text(kHead + fields({"D", S + "/outside/demo 1961 - 1966.dat", "E"})),
       "which is not a table of this folder"},
      {"up through ..",
       journal_text(kHead + fields({"D", R + "/../demo.crn", "E"})), "it names"},
      {"through a linked folder",
       journal_text(kHead + fields({"D", R + "/link/victim 1961 - 1966.dat", "E"})), "it names"},
      {"a table that is a link",
       journal_text(kHead + fields({"D", R + "/evil 1961 - 1966.dat", "E"})),
       "is a link, a folder or a device"},
      {"a user's file of the folder",
       journal_text(kHead + fields({"D", R + "/notes.txt", "E"})), "it names"},
      {"a user's file renamed onto a table",
       journal_text(kHead + fields({"R", S + "/demo.par", table().string(), "E"})),
       "which is not a temporary file Lignara wrote"},
      {"a temporary file renamed onto another name",
       journal_text(kHead + fields({"R", temporary.string(), R + "/other 1961 - 1966.dat", "E"})),
       "which is not a temporary file Lignara wrote"},
      {"a fitted file that removes the chronology",
       journal_text(kHead + fields({"F", S + "/demo.crn", "D", S + "/demo.crn", "E"})),
       "it names"},
      {"a fitted file of another folder",
       journal_text(kHead + fields({"F", S + "/outside/demo.par", "E"})), "it names"},
      {"cut short", journal_text(kHead + fields({"R", temporary.string(), table().string()})),
       "it is cut short"},
      {"cut inside an entry", journal_text(kHead + fields({"R", temporary.string(), "E"})),
       "it is cut short"},
      {"garbage", journal_text("rm -rf ~\n"), "it was not written by this version"},
      {"an unknown entry", journal_text(kHead + fields({"X", table().string(), "E"})),
       "it holds an entry Lignara never writes"},
      {"huge", journal_text(kHead + std::string(kMaxJournalBytes, '\0')),
       "it is larger than"},
      {"a FIFO", [this] { ASSERT_EQ(::mkfifo(journal().c_str(), 0600), 0); },
       "it is not a regular file"},
      {"a folder", [this] { fs::create_directory(journal()); }, "it is not a regular file"},
      {"a link to a journal elsewhere",
       [&] {
         // This journal would be valid in place, as it names the folder's own table and has its
         // end. The link is thus the one reason to refuse it.
         test::write_file(outside_ / "j", kHead + fields({"D", table().string(), "E"}));
         fs::create_symlink(outside_ / "j", journal());
       },
       "it is a link"},
      {"a link to a device", [this] { fs::create_symlink("/dev/zero", journal()); },
       "it is a link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all copes with whatever the last case left, removes a link without its target, and
    // does nothing when no journal exists yet.
    fs::remove_all(journal());
    c.make();
    // The snapshot is taken after the case is set up, so the comparison also demands that the
    // refused journal itself stays.
    const auto before = tree(site_);
    test::expect_error<FileError>(
        [&] { finish_interrupted_replacement(results_); },
        AllOf(HasSubstr("holds a replacement journal \".lignara-replacing\" that Lignara will "
                        "not follow: "),
              HasSubstr(c.reason),
              HasSubstr("Nothing was renamed or removed; remove the journal if you did not "
                        "expect it")));
    EXPECT_EQ(tree(site_), before);
  }
}

TEST_F(Journals, AJournalOfThisFolderFinishesItsTablesAndItsFittedFile) {
  // What a fit with --out demo.par leaves when it is killed between its renames: its new
  // parameter file and a new table under temporary names, an old CSV table to remove.
  const fs::path fitted_temporary = temporary_name(site_ / "demo.par");
  const fs::path table_temporary = temporary_name(table());
  const fs::path csv = results_ / "demo 1961 - 1966.csv";
  test::write_file(fitted_temporary, "fitted parameters\r\n");
  test::write_file(table_temporary, "new summary\r\n");
  test::write_file(csv, "old csv\n");
  Journal journal;
  // Named through a path with ".." and a relative folder, as a caller may give them.
  journal.fitted_file = results_ / ".." / "demo.par";
  // Each pair is the temporary name and then the final one. The parameter file lies outside the
  // result folder and may be renamed because the journal names it as its fitted file.
  journal.renames = {{fitted_temporary, site_ / "demo.par"}, {table_temporary, table()}};
  journal.removals = {csv};
  // The journal goes through format_journal, unlike the handwritten ones above, so this also
  // checks that what is written can be read back.
  test::write_file(results_ / std::string(kJournalName), format_journal(journal));

  finish_interrupted_replacement(results_);
  EXPECT_EQ(test::read_file(site_ / "demo.par"), "fitted parameters\r\n");
  EXPECT_EQ(test::read_file(table()), "new summary\r\n");
  EXPECT_FALSE(fs::exists(csv));
  EXPECT_FALSE(fs::exists(fitted_temporary));
  // With the journal gone, a later call finds nothing left to finish.
  EXPECT_FALSE(fs::exists(results_ / std::string(kJournalName)));
  EXPECT_EQ(test::read_file(outside_ / "victim.txt"), "someone else's file\n");
}

TEST(TableNames, AreTheNamesRunsGiveTheirTables) {
  struct Case {
    const char* name;
    bool table;
  };
  // A table's name needs some text, a first year, " - ", a last year and .dat or .csv. The row "s
  // -5 - 10.dat" shows that a year may be negative, while "1961 - 2005.dat" fails for having
  // nothing before its years.
  const Case cases[] = {
      {"demo 1961 - 2005.dat", true},        {"demo rate 1961 - 2005.dat", true},
      {"site 2 rate 1961 - 2005.csv", true}, {"s -5 - 10.dat", true},
      {"demo.par", false},                   {"notes.txt", false},
      {"1961 - 2005.dat", false},            {".lignara-lock", false},
      {"demo 1961 - 2005.dat.1-0-h.tmp-lignara", false},
      {"demo 1961 2005.dat", false},         {"demo 1961 - .dat", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_table_name(c.name), c.table) << c.name;
}

}  // namespace
}  // namespace lignara
