// The main of every GoogleTest program of the project, with the mark that tells a harness that
// the program itself started.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The Wine harness names a file in MRV_STARTED and looks for it when a program fails: a failure
// without it never reached the program (Wine's own start failed), which the harness reports as
// such and may start again. The first constructor writes it, so a fault in the tests' own static
// set-up still counts as the program's.
__attribute__((constructor(101))) void MarkStarted() {
  const char* path = std::getenv("MRV_STARTED");
  if (!path || !*path) return;
  if (std::FILE* f = std::fopen(path, "w")) std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
