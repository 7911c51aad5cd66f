// An allocation that fails inside an engine call, at every allocation the call makes in turn: the
// exception leaves the engine able to take the next round (no re-entry mark, no Busy left behind).
#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/tests/EngineTest.h"

namespace {

// The allocation of this thread that is to fail, counted down from the next one; 0 is none.
std::atomic<long> failIn{0};
std::atomic<DWORD> failThread{0};
std::atomic<bool> failed{false};

void* Allocate(size_t n) {
  if (failThread.load() == GetCurrentThreadId() && failIn.load() > 0 && --failIn == 0) {
    failed = true;
    throw std::bad_alloc();
  }
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(size_t n) { return Allocate(n); }
void* operator new[](size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace enginetest {
namespace {

class ExceptionTest : public EngineTest {
 protected:
  // Runs call with its k-th allocation failing; true when the call reached that allocation
  // (whether its exception left the call or a nothrow allocation took it as a failure).
  template <class Call>
  bool FailAllocation(long k, Call call) {
    failed = false;
    failThread = GetCurrentThreadId();
    failIn = k;
    try {
      call();
    } catch (const std::bad_alloc&) {
      EXPECT_TRUE(failed.load()) << "a bad_alloc that the test did not make";
    }
    failIn = 0;
    failThread = 0;
    return failed.load();
  }
  // Prepares, starts and plays one item to its end.
  void PlayRound() {
    ASSERT_EQ(Build(Media("clip-720x576.avi")), kPrepareReady) << ErrorString();
    engine->StartPlayback();
    ASSERT_EQ(Play(), kPlayPlaying);
    EXPECT_EQ(WaitEnded(), kPlayIdle);
  }
};

// A long name makes the name copies allocate; the clock plays a 2 s item in 20 ms.
const char kSettings[] = "clock.scale = 100";

TEST_F(ExceptionTest, AFailedAllocationInPreparePlaybackLeavesTheNextRoundPlaying) {
  Open(kSettings);
  std::string longName = folder.Path(std::string(150, 'n') + ".avi");
  long k = 1;
  for (aPrepareState before = Prepare();
       FailAllocation(k, [&] { engine->PreparePlayback(aStrd(longName.c_str())); });
       ++k, before = Prepare()) {
    SCOPED_TRACE(k);
    EXPECT_EQ(Prepare(), before);
    EXPECT_FALSE(engine->Building());
    PlayRound();
  }
  EXPECT_GT(k, 1) << "PreparePlayback of a long name allocates nothing: the test tests nothing";
}

TEST_F(ExceptionTest, AFailedAllocationInInitServerLeavesTheNextRoundPlaying) {
  Start(kSettings);
  int threads = -1;
  long k = 1;
  for (; FailAllocation(k, [&] { engine->InitServer(32); }); ++k) {
    SCOPED_TRACE(k);
    engine->InitServer(32);
    ASSERT_EQ(Prepare(), kPrepareIdle);
    PlayRound();
    engine->CloseServer();
    // The worker of an opening the exception cut short ends with the next one.
    if (threads < 0) threads = ThreadCount();
    EXPECT_EQ(ThreadCount(), threads);
  }
  EXPECT_GT(k, 1) << "InitServer allocates nothing: the test tests nothing";
  engine->CloseServer();
  EXPECT_THAT(Undestroyed(sim.Journal()), ::testing::IsEmpty());
}

// StartPlayback's own code allocates nothing; the message its first cue can show ("no mem", a
// FIFO too small for a fade table) builds texts, so an allocation failing there throws out of it.
TEST_F(ExceptionTest, AFailedAllocationInStartPlaybacksMessageLeavesTheNextRoundPlaying) {
  Open(std::string(kSettings) + "\nboard.vdc_mixer_blender_get = 0\nfifo.capacity = 16");
  ASSERT_EQ(Build(Media("clip-720x576.avi")), kPrepareReady);
  answers.shown.clear();
  answers.OnShow([](void*) { throw std::bad_alloc(); }, nullptr);
  EXPECT_THROW(engine->StartPlayback(), std::bad_alloc);
  answers.OnShow(nullptr, nullptr);
  ASSERT_EQ(answers.shown.size(), 1u);
  EXPECT_EQ(answers.shown[0].title, "no mem");
  answers.shown.clear();
  WaitEnded();
  PlayRound();
  // Not refused either: the mark of the call that threw is gone.
  engine->CloseServer();
  EXPECT_EQ(Play(), kPlayNone);
  EXPECT_THAT(Undestroyed(sim.Journal()), ::testing::IsEmpty());
  // The round's own cue may speak again (the first one was cut short): that box is expected.
  for (const mrvtest::Shown& shown : answers.shown) EXPECT_EQ(shown.title, "no mem");
  answers.shown.clear();
}

}  // namespace
}  // namespace enginetest
