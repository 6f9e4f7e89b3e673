// The lock of a result folder: made as the umask allows, so that a group shares it; never
// used through a link, a folder, a FIFO or a second name of another file; and waited for
// only so long, naming its holder.

#include "io/folder_lock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include <fmt/format.h>

#include "base/error.h"
#include "temp_folder.h"
#include "test_util.h"

namespace lignara {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::HasSubstr;

// The umask of the process for the life of one object.
class Umask {
 public:
  explicit Umask(mode_t mask) : old_(::umask(mask)) {}
  ~Umask() { ::umask(old_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t old_;
};

TEST(FolderLock, TheLockFileTakesThePermissionsTheUmaskAllows) {
  struct Case {
    mode_t umask;
    fs::perms mode;
  };
  using P = fs::perms;
  const Case cases[] = {
      {002, P::owner_read | P::owner_write | P::group_read | P::group_write | P::others_read},
      {022, P::owner_read | P::owner_write | P::group_read | P::others_read},
      {077, P::owner_read | P::owner_write},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("umask {:03o}", c.umask));
    const test::TempFolder folder;
    {
      const Umask mask(c.umask);
      const FolderLock lock(folder.path());
    }
    EXPECT_EQ(fs::status(folder / ".lignara-lock").permissions(), c.mode);
  }
}

// Another user takes a lock file this user made: a member of the file's group through
// the group's write permission (the holder's note then names it), anyone else through a
// lock file opened only for reading.
TEST(FolderLock, AnotherUserTakesTheLockAsTheModeAllows) {
  if (::geteuid() != 0) GTEST_SKIP() << "acting as a second user needs root";
  constexpr uid_t kOther = 65534;  // nobody / nogroup
  struct Case {
    const char* name;
    mode_t umask;
    bool same_group;
    bool note_written;
  };
  const Case cases[] = {
      {"a member of the group, umask 002", 002, true, true},
      {"anyone, a lock file of mode 0644", 022, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::TempFolder folder;
    fs::permissions(folder.path(), fs::perms::all);
    {
      const Umask mask(c.umask);
      const FolderLock first(folder.path());
    }
    const fs::path lock = folder / ".lignara-lock";
    ASSERT_EQ(::chown(lock.c_str(), 0, c.same_group ? kOther : 0), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(kOther) != 0 || ::setuid(kOther) != 0) {
        ::_exit(2);
      }
      try {
        const FolderLock second(folder.path(), {}, std::chrono::seconds(0));
      } catch (const FileError&) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(test::read_file(lock).starts_with(fmt::format("process {} ", child)),
              c.note_written);
  }
}

TEST(FolderLock, ALockFileThatIsNoPlainFileOfItsOwnIsRefused) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& lock, const fs::path& outside)> make;
    std::string what;
  };
  const Case cases[] = {
      {"a link to a file that does not exist",
       [](const fs::path& lock, const fs::path& outside) {
         fs::create_symlink(outside / "made", lock);
       },
       "a link"},
      {"a link to a user's file",
       [](const fs::path& lock, const fs::path& outside) {
         fs::create_symlink(outside / "victim.txt", lock);
       },
       "a link"},
      {"a folder", [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); },
       "a folder"},
      {"a FIFO",
       [](const fs::path& lock, const fs::path&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); },
       "a FIFO or a device"},
      {"a hard link to a user's file",
       [](const fs::path& lock, const fs::path& outside) {
         fs::create_hard_link(outside / "victim.txt", lock);
       },
       "a second name of another file (a hard link)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::TempFolder root;
    const fs::path folder = root / "demo result";
    const fs::path outside = root / "outside";
    fs::create_directories(folder);
    fs::create_directories(outside);
    test::write_file(outside / "victim.txt", "someone else's file\n");
    const fs::path lock = folder / ".lignara-lock";
    c.make(lock, outside);
    test::expect_error<FileError>(
        [&] { const FolderLock taken(folder, {}, std::chrono::seconds(0)); },
        fmt::format("The lock file \"{}\" is {}, not a file Lignara made; nothing was "
                    "changed: remove it if you did not put it there",
                    lock.string(), c.what));
    EXPECT_FALSE(fs::exists(outside / "made"));
    EXPECT_EQ(test::read_file(outside / "victim.txt"), "someone else's file\n");
  }
}

TEST(FolderLock, AWaitHasALimitAndNamesTheHolder) {
  const test::TempFolder folder;
  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  const std::string holder = fmt::format("process {} on {}", ::getpid(), host);
  // flock holds per opening of the file, so a second lock of this process waits like
  // another process would.
  const FolderLock first(folder.path());
  EXPECT_EQ(test::read_file(folder / ".lignara-lock"), holder + "\n");
  for (const int seconds : {0, 1}) {
    SCOPED_TRACE(seconds);
    int told = 0;
    test::expect_error<FileError>(
        [&] {
          const FolderLock second(folder.path(), [&](std::string_view) { ++told; },
                                  std::chrono::seconds(seconds));
        },
        fmt::format("Another run holds the result folder \"{}\" ({}) and did not finish within "
                    "{} s; nothing was changed. Run again once it has finished, or wait longer "
                    "with --lock-wait SECONDS",
                    folder.path().string(), holder, seconds));
    EXPECT_EQ(told, seconds == 0 ? 0 : 1);
  }
}

}  // namespace
}  // namespace lignara
