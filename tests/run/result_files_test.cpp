// Whole results or none: the files of a run replace the previous ones together, runs at
// once on one site never splice them, a kill at any step leaves an old or a new complete
// set, and no output a user names may replace a file of the run.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/error.h"
#include "demo_site.h"
#include "io/file_set.h"
#include "io/folder_lock.h"
#include "io/replacement_journal.h"
#include "io/output_file.h"
#include "run/growth.h"
#include "run/program_state.h"
#include "run/run_files.h"
#include "run/recording_view.h"
#include "test_util.h"

extern char** environ;

namespace lignara {
namespace {

namespace fs = std::filesystem;

// The bytes of every file of a result folder, the lock file aside.
std::map<std::string, std::string> folder_files(const fs::path& folder) {
  std::map<std::string, std::string> files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name == ".lignara-lock") continue;
    files[name] = test::read_file(entry.path());
  }
  return files;
}

class ResultFiles : public test::DemoSiteTest {
 protected:
  // A short run, so that the runs of the process tests take little time.
  RunInputs short_inputs() const { return inputs(1966); }

  RunResult run(ProgramState& state) {
    test::RecordingView view;
    return GROWTH(short_inputs(), state, view);
  }
};

TEST_F(ResultFiles, CsvTablesComeAndGoWithTheirRun) {
  ProgramState state;
  state.writes.csv = true;
  const RunResult first = run(state);
  ASSERT_TRUE(first.csv_written);
  const fs::path daily_csv = csv_table(first.daily_file);
  const fs::path summary_csv = csv_table(first.summary_file);
  EXPECT_TRUE(fs::exists(daily_csv));
  EXPECT_TRUE(fs::exists(summary_csv));
  EXPECT_EQ(folder_files(result_dir()).size(), 4u);

  // A run without CSV leaves no CSV of an earlier run beside its new tables.
  ProgramState plain;
  plain.sliders.P1_TB = {6.5, 0.0, true};
  const RunResult second = run(plain);
  EXPECT_FALSE(second.csv_written);
  EXPECT_FALSE(fs::exists(daily_csv));
  EXPECT_FALSE(fs::exists(summary_csv));
  EXPECT_EQ(folder_files(result_dir()).size(), 2u);
}

TEST_F(ResultFiles, AFailedWriteReplacesNothing) {
  ProgramState state;
  state.writes.csv = true;
  run(state);
  const auto before = folder_files(result_dir());

  // A folder where the daily CSV should go: the run stops with nothing replaced and no
  // temporary file left behind.
  ProgramState changed;
  changed.writes.csv = true;
  changed.sliders.P1_TB = {6.5, 0.0, true};
  fs::remove(csv_table(result_dir() / "demo rate 1961 - 1966.dat"));
  fs::create_directory(csv_table(result_dir() / "demo rate 1961 - 1966.dat"));
  auto expected = before;
  expected.erase("demo rate 1961 - 1966.csv");
  EXPECT_THROW(run(changed), FileError);
  auto after = folder_files(result_dir());
  after.erase("demo rate 1961 - 1966.csv");
  EXPECT_EQ(after, expected);
}

TEST_F(ResultFiles, NoOutputMayNameAFileOfTheRun) {
  const fs::path d = dir();
  fs::create_symlink(d / "demo.crn", d / "link.crn");
  fs::create_directories(result_dir());
  test::write_file(result_dir() / "demo 1961 - 1966.dat", "an earlier summary\r\n");
  struct Case {
    fs::path output;
    std::string clash;  // what the message names, empty for a folder
  };
  const Case cases[] = {
      {d / "." / "demo.par", fmt::format("the parameter file of the run (\"{}\")",
                                          (d / "demo.par").string())},
      {d / "link.crn", fmt::format("the chronology of the run (\"{}\")",
                                   (d / "demo.crn").string())},
      {d / "climate" / ".." / "climate" / "demo1962.cli",
       fmt::format("a climate file of the run (\"{}\")",
                   (d / "climate" / "demo1962.cli").string())},
      {result_dir() / "demo 1961 - 1966.dat",
       fmt::format("the run summary of the run (\"{}\")",
                   (result_dir() / "demo 1961 - 1966.dat").string())},
      {result_dir() / "demo rate 1961 - 1966.csv",
       fmt::format("the daily CSV table of the run (\"{}\")",
                   (result_dir() / "demo rate 1961 - 1966.csv").string())},
      {d, ""},
      {result_dir(), ""},
      {result_dir() / ".lignara-lock", "lock"},
  };
  // A year without climate keeps its name: a file written there would be read next time.
  fs::remove(d / "climate" / "demo1964.cli");
  const Case missing_year{d / "climate" / "demo1964.cli",
                          fmt::format("a climate file of the run (\"{}\")",
                                      (d / "climate" / "demo1964.cli").string())};
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.push_back(missing_year);

  for (const Case& c : all) {
    SCOPED_TRACE(c.output.string());
    const auto files_before = folder_files(d);
    const auto results_before = folder_files(result_dir());
    ProgramState state;
    state.writes.others.emplace_back("--sensitivity", c.output);
    const std::string message =
        c.clash.empty() ? fmt::format("--sensitivity \"{}\" names a folder; name a file to write",
                                      c.output.string())
        : c.clash == "lock"
            ? fmt::format("--sensitivity \"{}\" names a file Lignara keeps for itself (the lock "
                          "or the journal of a result folder, or a file being written); name "
                          "another file",
                          c.output.string())
            : fmt::format("--sensitivity \"{}\" would replace {}; name another file",
                          c.output.string(), c.clash);
    test::expect_error<FileError>([&] { run(state); }, message);
    EXPECT_EQ(folder_files(d), files_before);
    EXPECT_EQ(folder_files(result_dir()), results_before);
  }
}

TEST_F(ResultFiles, TheNextRunRemovesWhatAKilledRunLeft) {
  fs::create_directories(result_dir());
  // A temporary file of a process of this machine that has ended, and one of another
  // machine untouched for two days: both leftovers of killed runs. A fresh one of another
  // machine may be a run there waiting for the lock (a shared folder), and a name this
  // program never gives is the user's.
  pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  const std::string this_machine = [] {
    const std::string name = temporary_name(fs::path("x")).filename().string();
    const std::size_t second = name.find('-', name.find('-') + 1);
    return name.substr(second + 1,
                       name.size() - second - 1 - std::string(".tmp-lignara").size());
  }();
  const std::array<std::string, 2> leftovers = {
      fmt::format("demo 1961 - 1966.dat.{}-7-{}.tmp-lignara", ended, this_machine),
      "demo rate 1961 - 1966.dat.4242-0-othermachine.tmp-lignara"};
  const std::array<std::string, 2> kept = {
      "demo 1961 - 1966.dat.4343-0-othermachine.tmp-lignara", "my notes.tmp-lignara"};
  for (const std::string& name : leftovers) test::write_file(result_dir() / name, "half");
  for (const std::string& name : kept) test::write_file(result_dir() / name, "half");
  fs::last_write_time(result_dir() / leftovers[1],
                      fs::file_time_type::clock::now() - std::chrono::hours(48));
  ProgramState state;
  run(state);
  for (const std::string& name : leftovers) {
    EXPECT_FALSE(fs::exists(result_dir() / name)) << name;
  }
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(result_dir() / name)) << name;
  EXPECT_EQ(folder_files(result_dir()).size(), 4u);
}

// What a fit killed while it replaced its --out leaves: the new parameter file and its
// tables under temporary names, and the journal. A run of that file, started from the old
// file, writes the tables of the file that stands beside them once it holds the lock.
TEST_F(ResultFiles, ARunAfterAKilledFitWritesTheTablesOfTheFileBesideThem) {
  const fs::path par = dir() / "demo.par";
  std::string fitted_text = test::read_file(par);
  const std::string old_line = "  5.0000   1 T1";
  fitted_text.replace(fitted_text.find(old_line), old_line.size(), "  6.5000   1 T1");
  // The tables of the fitted file, from a run of a copy of it.
  const fs::path copy = dir() / "copy" / "demo.par";
  fs::create_directories(copy.parent_path());
  test::write_file(copy, fitted_text);
  RunInputs copy_inputs = short_inputs();
  copy_inputs.FILENAME_1 = copy.string();
  ProgramState reference_state;
  test::RecordingView view;
  GROWTH(copy_inputs, reference_state, view);
  const auto fitted_tables = folder_files(dir() / "copy" / "demo result");

  // The killed fit: a table of the old file is in place, the new one not yet.
  ProgramState first;
  run(first);
  const fs::path summary = result_dir() / "demo 1961 - 1966.dat";
  const fs::path daily = result_dir() / "demo rate 1961 - 1966.dat";
  Journal journal;
  journal.fitted_file = par;
  for (const fs::path& target : {par, summary, daily}) {
    const fs::path temporary = temporary_name(target);
    test::write_file(temporary, target == par ? fitted_text
                                              : fitted_tables.at(target.filename().string()));
    journal.renames.push_back({temporary, target});
  }
  test::write_file(result_dir() / ".lignara-replacing", format_journal(journal));

  ProgramState state;
  run(state);
  EXPECT_EQ(test::read_file(par), fitted_text);
  EXPECT_EQ(folder_files(result_dir()), fitted_tables);
  EXPECT_EQ(state.result.P_RES[1], 6.5);
}

#if defined(LIGNARA_RUN_PROGRAM)

// Runs lignara-run with `args` in `folder`; `fail_after` > 0 sets the kill hook. Returns
// the wait status.
int run_program(const fs::path& folder, const std::vector<std::string>& args,
                long fail_after = 0, pid_t* started = nullptr,
                const fs::path& error_file = "/dev/null") {
  std::vector<std::string> argv_text{LIGNARA_RUN_PROGRAM};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string(*e).rfind("LIGNARA_FAIL_AFTER_WRITES=", 0) != 0) env_text.emplace_back(*e);
  }
  if (fail_after > 0) env_text.push_back(fmt::format("LIGNARA_FAIL_AFTER_WRITES={}", fail_after));
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  const fs::path here = fs::current_path();
  fs::current_path(folder);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  fs::current_path(here);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  if (started != nullptr) {
    *started = pid;
    return 0;
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

std::vector<std::string> run_args(double P1) {
  return {"--par",      "demo.par", "--climate",  "climate/demo1961.cli", "--chronology",
          "demo.crn",   "--latitude", "56.0",     "--end-year",           "1966",
          "--csv",      "--set",    fmt::format("P1_TB={}", P1)};
}

class ResultFilesOfProcesses : public ResultFiles {
 protected:
  // The complete set a run with P1 writes, from a run of its own.
  std::map<std::string, std::string> reference(double P1) {
    fs::remove_all(result_dir());
    EXPECT_EQ(run_program(dir(), run_args(P1)), 0);
    auto set = folder_files(result_dir());
    fs::remove_all(result_dir());
    return set;
  }
};

TEST_F(ResultFilesOfProcesses, ThreeRunsAtOnceLeaveOneRunsCompleteSet) {
  const std::array<double, 3> P1s = {4.5, 5.5, 6.5};
  std::vector<std::map<std::string, std::string>> sets;
  for (double P1 : P1s) sets.push_back(reference(P1));
  ASSERT_EQ(sets[0].size(), 4u);
  ASSERT_NE(sets[0], sets[1]);

  for (int trial = 0; trial < 5; ++trial) {
    std::array<pid_t, 3> pids{};
    for (std::size_t i = 0; i < P1s.size(); ++i) {
      ASSERT_EQ(run_program(dir(), run_args(P1s[i]), 0, &pids[i]), 0);
    }
    for (pid_t pid : pids) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const auto now = folder_files(result_dir());
    EXPECT_TRUE(now == sets[0] || now == sets[1] || now == sets[2])
        << "trial " << trial << ": the folder holds no single run's set";
  }
}

TEST_F(ResultFilesOfProcesses, ASecondRunWaitsForTheFirstAndSaysSo) {
  fs::create_directories(result_dir());
  const fs::path errors = dir() / "stderr.txt";
  pid_t pid = 0;
  {
    const FolderLock first(result_dir());
    ASSERT_EQ(run_program(dir(), run_args(5.0), 0, &pid, errors), 0);
    // The second run says that it waits once it has found the folder locked; on a loaded
    // machine (or under the sanitizers) it may take more than a moment to get there.
    for (int i = 0; i < 600 && !(fs::exists(errors) && fs::file_size(errors) > 0); ++i) {
      ::usleep(50000);
    }
    ::usleep(200000);
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the second run did not wait";
    EXPECT_TRUE(folder_files(result_dir()).empty());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(folder_files(result_dir()).size(), 4u);
  EXPECT_EQ(test::read_file(errors),
            fmt::format("Another run is writing \"{}/\"; waiting for it to finish\n",
                        (fs::path("demo result")).string()));
}

TEST_F(ResultFilesOfProcesses, ARunGivesUpAfterItsLockWaitNamingTheHolder) {
  fs::create_directories(result_dir());
  const fs::path errors = dir() / "stderr.txt";
  // The holder: this process, stopped as far as the run can tell.
  const FolderLock holder(result_dir());
  std::vector<std::string> args = run_args(5.0);
  args.insert(args.end(), {"--lock-wait", "1"});
  const int status = run_program(dir(), args, 0, nullptr, errors);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  EXPECT_EQ(test::read_file(errors),
            fmt::format("Another run is writing \"demo result/\"; waiting for it to finish\n"
                        "Another run holds the result folder \"demo result/\" (process {} on "
                        "{}) and did not finish within 1 s; nothing was changed. Run again once "
                        "it has finished, or wait longer with --lock-wait SECONDS\n",
                        ::getpid(), host));
  EXPECT_TRUE(folder_files(result_dir()).empty());
}

// A fit replacing the parameter file (with its tables, under the folder's lock) while
// runs of that file go on: whichever finishes last, the tables beside the file are that
// file's.
TEST_F(ResultFilesOfProcesses, TablesBesideAFileAreThatFilesWhileAFitReplacesIt) {
  const fs::path par = dir() / "demo.par";
  const std::string old_text = test::read_file(par);
  std::string new_text = old_text;
  const std::string old_line = "  5.0000   1 T1";
  new_text.replace(new_text.find(old_line), old_line.size(), "  6.5000   1 T1");
  std::vector<std::string> args = run_args(5.0);
  args.erase(args.end() - 2, args.end());  // the file's own P1
  std::map<std::string, std::map<std::string, std::string>> tables;
  for (const std::string& text : {old_text, new_text}) {
    test::write_file(par, text);
    fs::remove_all(result_dir());
    ASSERT_EQ(run_program(dir(), args), 0);
    tables[text] = folder_files(result_dir());
  }
  ASSERT_NE(tables[old_text], tables[new_text]);

  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(fmt::format("round {}", round));
    test::write_file(par, old_text);
    fs::remove_all(result_dir());
    std::array<pid_t, 4> pids{};
    for (pid_t& pid : pids) ASSERT_EQ(run_program(dir(), args, 0, &pid), 0);
    // The fit: the new file and its tables replace the old together.
    ::usleep(static_cast<useconds_t>(2000 * round));
    fs::create_directories(result_dir());
    {
      const FolderLock lock(result_dir());
      PendingFile fitted(par);
      fitted.write(new_text);
      fitted.close(true);
      FileSet set(result_dir());
      for (const auto& [name, bytes] : tables[new_text]) set.add(result_dir() / name).write(bytes);
      set.adopt(fitted);
      set.commit();
    }
    for (pid_t pid : pids) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(test::read_file(par), new_text);
    EXPECT_EQ(folder_files(result_dir()), tables[new_text]);
  }
}

TEST_F(ResultFilesOfProcesses, AKillAtAnyStepLeavesAnOldOrANewCompleteSet) {
  const auto old_set = reference(5.0);
  const auto new_set = reference(7.0);
  bool completed = false;
  for (long step = 1; step < 200 && !completed; ++step) {
    SCOPED_TRACE(fmt::format("killed at step {}", step));
    fs::remove_all(result_dir());
    ASSERT_EQ(run_program(dir(), run_args(5.0)), 0);
    const int status = run_program(dir(), run_args(7.0), step);
    completed = WIFEXITED(status);
    if (!completed) {
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }

    // What the kill left, temporary files and a journal aside: the old set, the new set,
    // or, with a journal, a replacement the next run finishes.
    auto left = folder_files(result_dir());
    const bool journal = left.erase(".lignara-replacing") > 0;
    std::erase_if(left, [](const auto& f) { return is_temporary_name(f.first); });
    if (!journal) {
      EXPECT_TRUE(left == old_set || left == new_set);
    }

    // The next run on the folder takes its lock first.
    { const FolderLock next(result_dir()); }
    const auto after = folder_files(result_dir());
    EXPECT_TRUE(after == old_set || after == new_set);
    if (journal) {
      EXPECT_EQ(after, new_set);
    }
  }
  EXPECT_TRUE(completed) << "the run never got to its end";
}

// A full disk while a run writes: the previous tables stay.
TEST_F(ResultFiles, AFullDiskLeavesThePreviousTables) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const fs::path disk = dir() / "small disk";
  fs::create_directories(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=8m") != 0) {
    GTEST_SKIP() << "this machine does not allow mounting a tmpfs here";
  }
  struct Unmount {
    fs::path p;
    ~Unmount() { ::umount2(p.c_str(), MNT_DETACH); }
  } unmount{disk};
  fs::copy(dir() / "climate", disk / "climate", fs::copy_options::recursive);
  fs::copy_file(dir() / "demo.par", disk / "demo.par");
  fs::copy_file(dir() / "demo.crn", disk / "demo.crn");
  RunInputs in = short_inputs();
  in.FILENAME_1 = (disk / "demo.par").string();
  in.PATH = (disk / "climate" / "demo1961.cli").string();
  in.FILENAME_4 = (disk / "demo.crn").string();
  ProgramState state;
  state.writes.csv = true;
  test::RecordingView view;
  GROWTH(in, state, view);
  const auto before = folder_files(disk / "demo result");

  // Fill the disk, then run again with other values.
  {
    OutputFile filler(disk / "filler");
    const std::string block(1 << 16, 'x');
    try {
      for (;;) filler.write(block);
    } catch (const FileError&) {
    }
    try {
      filler.close();
    } catch (const FileError&) {
    }
  }
  ProgramState again;
  again.writes.csv = true;
  again.sliders.P1_TB = {6.5, 0.0, true};
  test::expect_error<FileError>([&] { GROWTH(in, again, view); },
                                testing::HasSubstr("No space left on device"));
  EXPECT_EQ(folder_files(disk / "demo result"), before);
}

#endif

}  // namespace
}  // namespace lignara
