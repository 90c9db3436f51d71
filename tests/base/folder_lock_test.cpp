// A station's claim on its folder: a second station is turned away, naming the first, and a
// station that has gone, however it went, leaves the folder free.
#include "base/folder_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "fakes/fake_station.h"

namespace tarnwick {
namespace {

TEST(FolderLock, ASecondStationIsTurnedAwayUntilTheFirstHasGone) {
  testing::TempFolder folder;
  std::string error;
  auto first = std::make_unique<FolderLock>();
  ASSERT_EQ(first->Take(folder.Path(), error), FolderLock::Answer::Taken) << error;
  // A second claim, even from the same process, is another open file: the lock refuses it.
  FolderLock second;
  EXPECT_EQ(second.Take(folder.Path(), error), FolderLock::Answer::Held);
  EXPECT_EQ(error, "the folder " + folder.Path().string() + " is in use by another station " +
                       "(process " + std::to_string(getpid()) +
                       "): give each station a folder of its own (--folder)");
  first.reset();
  EXPECT_EQ(second.Take(folder.Path(), error), FolderLock::Answer::Taken) << error;
}

// A station killed outright (kill -9) cannot clean up: the kernel lets its lock go.
TEST(FolderLock, AStationKilledOutrightLeavesTheFolderFree) {
  testing::TempFolder folder;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FolderLock lock;
    std::string error;
    const char said = lock.Take(folder.Path(), error) == FolderLock::Answer::Taken ? 'y' : 'n';
    (void)!write(ready[1], &said, 1);
    pause();
    _exit(0);
  }
  char said = 0;
  ASSERT_EQ(read(ready[0], &said, 1), 1);
  ASSERT_EQ(said, 'y');
  std::string error;
  FolderLock mine;
  EXPECT_EQ(mine.Take(folder.Path(), error), FolderLock::Answer::Held);
  EXPECT_NE(error.find("(process " + std::to_string(child) + ")"), std::string::npos) << error;
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(mine.Take(folder.Path(), error), FolderLock::Answer::Taken) << error;
  close(ready[0]);
  close(ready[1]);
}

TEST(FolderLock, AFolderWhereNoLockCanBeMadeIsSaidSo) {
  testing::TempFolder folder;
  std::string error;
  FolderLock lock;
  EXPECT_EQ(lock.Take(folder.Path() / "missing", error), FolderLock::Answer::NotLockable);
  EXPECT_NE(error.find("cannot lock the folder: "), std::string::npos) << error;
}

}  // namespace
}  // namespace tarnwick
