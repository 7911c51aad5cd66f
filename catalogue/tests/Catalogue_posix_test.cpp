#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/Catalogue.h"
#include "testing/TempDir.h"

namespace {

// ItemDuration in a child that the alarm ends if the call blocks: "-1" when it answered -1,
// "blocked" when the alarm ended it.
std::string DurationInAChild(const std::string& path) {
  pid_t child = fork();
  if (child == 0) {
    alarm(10);
    _exit(ItemDuration(aStrd(path.c_str())) == -1.0 ? 0 : 1);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return "no child";
  if (WIFSIGNALED(status)) return WTERMSIG(status) == SIGALRM ? "blocked" : "crashed";
  return WEXITSTATUS(status) == 0 ? "-1" : "a duration";
}

// Only regular files are media: anything else answers -1 at once, and a FIFO without a writer
// does not wait for one.
TEST(CataloguePosix, WhatIsNotARegularFileAnswersAtOnce) {
  mrvtest::TempDir dir;
  std::vector<std::string> names;
  for (const char* name : {"p.avi", "p.tml"}) {
    ASSERT_EQ(0, mkfifo(dir.Path(name).c_str(), 0600)) << name;
    names.push_back(dir.Path(name));
  }
  for (const char* name : {"f.avi", "f.tml"}) {
    std::filesystem::create_directory(dir.Path(name));
    names.push_back(dir.Path(name));
  }
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string socketPath = dir.Path("s.avi");
  if (socketPath.size() < sizeof address.sun_path) {
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(0, bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address));
    names.push_back(socketPath);
  }
  names.push_back("/dev/null.avi");  // no such file
  for (const char* device : {"/dev/zero", "/dev/null"}) {
    // A device under a media name.
    std::string link = dir.Path(std::string(device + 5) + ".tml");
    ASSERT_EQ(0, symlink(device, link.c_str()));
    names.push_back(link);
    link = dir.Path(std::string(device + 5) + ".avi");
    ASSERT_EQ(0, symlink(device, link.c_str()));
    names.push_back(link);
  }
  for (const std::string& name : names) EXPECT_EQ("-1", DurationInAChild(name)) << name;
  close(s);
}

}  // namespace
