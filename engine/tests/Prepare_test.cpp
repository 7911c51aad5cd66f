// The preparation worker against the simulated Play Server: the timeline sizes, the build on the
// worker thread and on alternating timelines, every failure with its text, and the worker's end.
#include "engine/tests/EngineTest.h"

#include <fstream>
#include <iterator>

namespace enginetest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

class PrepareTest : public EngineTest {};

TEST_F(PrepareTest, TheMemorySizeGivesTimelinesOfNThreeNAndTwoNMiB) {
  const struct {
    int32_t memMg, n;
  } cases[] = {{0, 1}, {1, 1}, {8, 1}, {9, 2}, {20, 3}, {57, 8}, {64, 8}, {1000, 8}, {-5, 1}};
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.memMg);
    sim.ClearJournal();
    engine->InitServer(c.memMg);
    std::string sizes = "CreateAVTimeline 0 " + std::to_string(c.n << 20) + " " +
                        std::to_string(3 * c.n << 20) + " " + std::to_string(2 * c.n << 20) + " 0";
    EXPECT_THAT(PsCalls({"CreateAVTimeline"}), ElementsAre(sizes, sizes));
  }
}

TEST_F(PrepareTest, ItemsAreBuiltOnTheWorkerOnTheTimelineNotOnAirAndPlayInTurn) {
  Open("clock.scale = 100");  // a 2 s item plays in 20 ms
  std::string project = Project("a.tml", Media("clip-720x576.avi"));
  std::string movie = Media("clip-352x288.avi");
  // The first item goes on the BuildTimeline of the opening, the next on the other one.
  const std::string built[] = {buildName, airName, buildName, airName};
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    bool isProject = round % 2 == 0;
    sim.ClearJournal();
    ASSERT_EQ(Build(isProject ? project : movie), kPrepareReady);
    EXPECT_DOUBLE_EQ(engine->GetDuration(), 2.0);
    std::vector<mrvsim::JournalEntry> journal = sim.Journal();
    if (isProject) {
      EXPECT_THAT(CallsOf(journal, "ps",
                          {"GetFilmSuperClip", "ClipAddProject", "ClipGetDuration", "ClipGetSize",
                           "TLineReset", "TLineAddSuperClip", "TLineSetState"}),
                  ElementsAre("GetFilmSuperClip 4147 2", "ClipAddProject " + project,
                              "ClipGetDuration", "ClipGetSize", "TLineReset 0",
                              ::testing::StartsWith("TLineAddSuperClip clip"), "TLineSetState 2"));
    } else {
      EXPECT_THAT(CallsOf(journal, "ps",
                          {"GetFilmSuperClip", "Create", "MovieOpenFile", "MovieGetInfo",
                           "ClipAddMovie", "TLineReset", "TLineAddSuperClip", "TLineSetState"}),
                  ElementsAre("GetFilmSuperClip 4147 2", "Create", "MovieOpenFile " + movie,
                              "MovieGetInfo 0 0 0 0", ::testing::StartsWith("ClipAddMovie movie"),
                              "TLineReset 0", ::testing::StartsWith("TLineAddSuperClip clip"),
                              "TLineSetState 2"));
    }
    for (const mrvsim::JournalEntry& e : journal) {
      if (e.op == "TLineReset") EXPECT_EQ(e.object, built[round]);
      // Every call of the build is the worker's.
      if (e.source == "ps" && e.op != "Destroy") EXPECT_NE(e.tid, GetCurrentThreadId()) << e.op;
    }
    // The clip and the movie are the timeline's now.
    EXPECT_THAT(Undestroyed(journal), ::testing::Contains(built[round]));

    sim.ClearJournal();
    engine->StartPlayback();
    EXPECT_EQ(Play(), kPlayPlaying);
    EXPECT_EQ(Prepare(), kPrepareReady);
    journal = sim.Journal();
    // The item before, which has run out, is stopped first; then the new one is placed, cued and
    // started.
    std::vector<std::string> cue;
    for (const mrvsim::JournalEntry& e : journal)
      if (e.op == "TLineSetPlacement" || e.op == "TLineSetState" || e.op == "TLineSetRate")
        cue.push_back(e.object + " " + e.Call());
    std::vector<std::string> expected;
    if (round > 0) expected.push_back(built[round - 1] + " TLineSetState 2");
    const std::string& on = built[round];
    expected.push_back(
        on + (isProject ? " TLineSetPlacement 0 0 720 576" : " TLineSetPlacement 184 144 352 288"));
    expected.push_back(on + " TLineSetState 3");
    expected.push_back(on + " TLineSetRate 1 0.1");
    expected.push_back(on + " TLineSetState 4");
    EXPECT_EQ(cue, expected);
    EXPECT_EQ(engine->AirTimeline, engine->Current);
    EXPECT_NE(engine->BuildTimeline, engine->Current);
    EXPECT_EQ(WaitEnded(), kPlayIdle);
  }
  engine->StopPlayback();
  EXPECT_EQ(Play(), kPlayIdle);
  engine->CloseServer();
  EXPECT_EQ(Play(), kPlayNone);
  EXPECT_THAT(Undestroyed(sim.Journal()), IsEmpty());
}

struct FailureCase {
  const char* name;
  const char* settings;
  // The item: a file of the test media, or a project of one.
  const char* media;
  bool project;
  const char* label;  // the failed call, or null for the size check
  HRESULT result;
};

const FailureCase kFailures[] = {
    {"a missing movie", "", "missing.avi", false, "MovieOpenFile", HRESULT(0x80070002)},
    {"a missing project", "", "missing.tml", false, "ClipAddProject", HRESULT(0x80070002)},
    {"a failing ClipAddProject", "fail.ClipAddProject = 0x80004005", "clip-720x576.avi", true,
     "ClipAddProject", E_FAIL},
    {"no super clip", "fail.GetFilmSuperClip = 0x8007000E", "clip-720x576.avi", false,
     "GetFilmSuperClip", E_OUTOFMEMORY},
    {"a movie object that cannot be made", "fail.CreateMovie = 0x80040154", "clip-720x576.avi",
     false, "CreatePlayMovie", HRESULT(0x80040154)},
    {"a failing ClipAddMovie", "fail.ClipAddMovie = 0x80004005", "clip-720x576.avi", false,
     "ClipAddMovie", E_FAIL},
    {"a failing TLineReset", "fail.TLineReset = 0x80004005", "clip-720x576.avi", false,
     "TLineReset", E_FAIL},
    {"a failing TLineAddSuperClip", "fail.TLineAddSuperClip = 0x80004005", "clip-720x576.avi", true,
     "TLineAddSuperClip", E_FAIL},
    {"a failing prepared state", "fail.TLineSetState(2) = 0x80004005", "clip-720x576.avi", false,
     "TLineSetStatePrepared", E_FAIL},
    {"a movie 800 wide", "", "clip-800x576.avi", false, nullptr, S_OK},
    {"a movie 608 high", "", "clip-720x608.avi", false, nullptr, S_OK},
    {"a project 800 wide", "", "clip-800x576.avi", true, nullptr, S_OK},
};

TEST_F(PrepareTest, EachFailedBuildIsErrorWithTheTextOfItsCause) {
  Open();
  for (const FailureCase& c : kFailures) {
    SCOPED_TRACE(c.name);
    sim.Configure(c.settings);
    sim.ClearJournal();
    std::string item = c.project ? Project("p.tml", Media(c.media)) : Media(c.media);
    if (std::string(c.media) == "missing.tml") item = folder.Path("missing.tml");
    ASSERT_EQ(Build(item), kPrepareError);
    std::string expected;
    if (c.label) {
      expected = PlayServerError(c.label, c.result);
    } else {
      std::string size = std::string(c.media).substr(5, 7);  // "800x576"
      expected = item + "\nFilm size too big,\nimage size " + size + ", screen size 720x576";
    }
    EXPECT_EQ(ErrorString(), expected);
    // The text answers from what the build left: the same the second time.
    EXPECT_EQ(ErrorString(), expected);
    EXPECT_FALSE(engine->BuiltFailed());
    // A build that fails keeps nothing of what it made, but what a timeline took.
    std::vector<mrvsim::JournalEntry> journal = sim.Journal();
    std::set<std::string> taken;
    for (const mrvsim::JournalEntry& e : journal)
      if (e.op == "TLineAddSuperClip" && e.result == "0x00000000") taken.insert(e.args[0]);
    for (const std::string& name : Undestroyed(journal))
      EXPECT_TRUE(taken.count(name) ||
                  (name.compare(0, 4, "clip") != 0 && name.compare(0, 5, "movie") != 0))
          << name;
  }
}

// The Play Server reads a movie's size from its header, where a size of 2^32 - 1 is -1 to it.
TEST_F(PrepareTest, ANegativeSizeFailsAsAnItemThatCannotBeOpened) {
  Open();
  std::ifstream in(Media("clip-720x576.avi"), std::ios::binary);
  std::string avi((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t header = avi.find("avih");
  ASSERT_NE(header, std::string::npos);
  const struct {
    const char* name;
    size_t at;  // in the main header: its width, or its height
  } cases[] = {{"a negative width", header + 8 + 32}, {"a negative height", header + 8 + 36}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string patched = avi;
    patched.replace(c.at, 4, "\xff\xff\xff\xff");
    sim.ClearJournal();
    EXPECT_EQ(Build(folder.Write("negative.avi", patched)), kPrepareError);
    EXPECT_EQ(ErrorString(), "Cannot load");
    EXPECT_THAT(PsCalls({"ClipAddMovie"}), IsEmpty());
  }
}

TEST_F(PrepareTest, ATextLongerThan256BytesIsCut) {
  Open();
  std::string project = Project(std::string(170, 'n') + ".tml", Media("clip-800x576.avi"));
  ASSERT_LT(project.size(), size_t(MAX_PATH));
  ASSERT_EQ(Build(project), kPrepareError);
  std::string whole = project + "\nFilm size too big,\nimage size 800x576, screen size 720x576";
  ASSERT_GT(whole.size(), 256u);
  EXPECT_EQ(ErrorString(), whole.substr(0, 256));
}

TEST_F(PrepareTest, BeforeAnyBuildTheTextIsCannotLoad) {
  Open();
  EXPECT_EQ(ErrorString(), "Cannot load");
}

TEST_F(PrepareTest, AfterASuccessfulBuildTheTextNamesTheLastCallWithResultZero) {
  Open();
  ASSERT_EQ(Build(Media("clip-720x576.avi")), kPrepareReady);
  EXPECT_EQ(ErrorString(), PlayServerError("TLineSetStatePrepared", S_OK));
}

TEST_F(PrepareTest, MovieInformationIsTakenFromTheValuesWhateverTheResult) {
  Open("result.MovieGetInfo = 0x80004005\nresult.ClipGetSize = 0x80004005");
  ASSERT_EQ(Build(Media("clip-352x288.avi")), kPrepareReady);
  EXPECT_DOUBLE_EQ(engine->GetDuration(), 2.0);
  EXPECT_EQ(engine->ItemWidth, 352);
  ASSERT_EQ(Build(Project("a.tml", Media("clip-800x576.avi"))), kPrepareError);
  EXPECT_EQ(engine->ItemWidth, 800);
}

TEST_F(PrepareTest, BothTimelinesAreAskedForBeforeEitherResultIsChecked) {
  Start("fail.CreateAVTimeline#1 = 0x8007000E");
  engine->InitServer(8);
  EXPECT_EQ(Play(), kPlayNone);
  EXPECT_EQ(Prepare(), kPrepareNone);
  std::vector<mrvsim::JournalEntry> journal = sim.Journal();
  EXPECT_THAT(CallsOf(journal, "ps", {"CreateAVTimeline"}), SizeIs(2));
  // The one that was made is given back with everything else.
  EXPECT_THAT(Undestroyed(journal), IsEmpty());
  // Closed: the text is the reporter's.
  EXPECT_EQ(ErrorString(), "CreateAVTimeline\nReturn code:\n" + ApiError(E_OUTOFMEMORY));
}

TEST_F(PrepareTest, CloseDuringABuildWaitsForIt) {
  Open("delay.TLineSetState(2) = 400");
  int threads = ThreadCount();
  sim.ClearJournal();
  engine->PreparePlayback(aStrd(Media("clip-720x576.avi").c_str()));
  EXPECT_EQ(Prepare(), kPreparePreparing);
  engine->CloseServer();
  EXPECT_FALSE(engine->Building());
  // The build's last call has come back before the opening's objects are released.
  std::vector<std::string> order;
  for (const mrvsim::JournalEntry& e : sim.Journal())
    if (e.op == "TLineSetState" ||
        (e.op == "Destroy" && (e.object == airName || e.object == buildName)))
      order.push_back(e.object + " " + e.op);
  EXPECT_THAT(order, ElementsAre(buildName + " TLineSetState", airName + " Destroy",
                                 buildName + " Destroy"));
  EXPECT_EQ(ThreadCount(), threads - 1);
}

TEST_F(PrepareTest, EveryOpeningsWorkerBuildsInAnApartmentOfItsOwn) {
  Open();
  ASSERT_EQ(Build(Media("clip-720x576.avi")), kPrepareReady);
  unsigned long first = *Threads(sim.Journal(), "MovieOpenFile").begin();
  // The second opening's worker creates its movie objects as well as the first did.
  engine->InitServer(32);
  sim.ClearJournal();
  ASSERT_EQ(Build(Media("clip-720x576.avi")), kPrepareReady);
  std::set<unsigned long> second = Threads(sim.Journal(), "MovieOpenFile");
  ASSERT_THAT(second, SizeIs(1));
  EXPECT_NE(*second.begin(), first);
  EXPECT_NE(*second.begin(), GetCurrentThreadId());
}

TEST_F(PrepareTest, ARequestTheWorkerCannotReceiveFailsInsteadOfPreparingForEver) {
  Open();
  // The worker is gone behind the engine's back.
  PostThreadMessageA(engine->ThreadId, WM_QUIT, 0, 0);
  ASSERT_EQ(WaitForSingleObject(engine->ThreadHandle, 10000), WAIT_OBJECT_0);
  engine->PreparePlayback(aStrd(Media("clip-720x576.avi").c_str()));
  EXPECT_EQ(Prepare(), kPrepareError);
  EXPECT_THAT(ErrorString(), ::testing::StartsWith("MrvPlayServer error\nPostThreadMessage\n"));
  // Close has nothing to wait for.
  engine->CloseServer();
  EXPECT_EQ(Prepare(), kPrepareNone);
}

}  // namespace
}  // namespace enginetest
