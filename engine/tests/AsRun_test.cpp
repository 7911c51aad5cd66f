// The as-run record: its lines and fields, the file that cannot be written, the lines that wait,
// and a whole round against the simulators with the end of an item seen while nobody polls.
#include "engine/AsRun.h"

#include <regex>
#include <sstream>

#include "engine/tests/EngineTest.h"
#include "log/LogForm.h"

namespace enginetest {
namespace {

using mrvtest::ReadAll;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Clocks the test moves by hand.
SYSTEMTIME wallClock;
double monotonicClock;
void WallClock(SYSTEMTIME* now) { *now = wallClock; }
double MonotonicClock() { return monotonicClock; }

// Timelines are identities only: the record never calls them.
IMrvPlayTimeline* const kFirst = reinterpret_cast<IMrvPlayTimeline*>(0x1000);
IMrvPlayTimeline* const kSecond = reinterpret_cast<IMrvPlayTimeline*>(0x2000);

const std::string kHeader = "time,event,item,kind,duration,timeline,aired,ended\r\n";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back("torn: " + text.substr(start));
  return lines;
}

// Runs the thread's messages (the record's timer) until done() or ms have passed.
template <class Done>
bool PumpUntil(DWORD ms, Done done) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < ms;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    if (done()) return true;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
  }
  return done();
}

TEST(AsRunFields, CsvQuotingTimeAndSeconds) {
  struct {
    const char* name;
    const char* field;
    const char* written;
  } fields[] = {
      {"a plain path stays as it is", "Z:\\media\\clip.avi", "Z:\\media\\clip.avi"},
      {"a comma is quoted", "a,b.avi", "\"a,b.avi\""},
      {"a quote is doubled inside quotes", "say \"hi\".tml", "\"say \"\"hi\"\".tml\""},
      {"a line break is quoted", "two\r\nlines", "\"two\r\nlines\""},
      {"an empty field is empty", "", ""},
  };
  for (auto& f : fields) {
    aString line(0, 80);
    AppendCsvField(&line, f.field);
    EXPECT_EQ(f.written, line.View()) << f.name;
  }
  SYSTEMTIME t = {};
  t.wYear = 2026, t.wMonth = 12, t.wDay = 3, t.wHour = 4, t.wMinute = 5, t.wSecond = 9;
  t.wMilliseconds = 12;
  aString time(0, 80);
  AppendIsoTime(&time, t);
  EXPECT_EQ("2026-12-03T04:05:09.012", time.View());
  struct {
    double seconds;
    const char* written;
  } seconds[] = {
      {2.04, "2.040"}, {0.0005, "0.001"}, {1234.5678, "1234.568"}, {1e300 * 1e300, "0.000"}};
  for (auto& s : seconds) {
    aString text(0, 80);
    AppendSeconds(&text, s.seconds);
    EXPECT_EQ(s.written, text.View()) << s.seconds;
  }
}

// The record alone, driven as the engine drives it, with clocks of the test's own and the
// process's log window to see what it says.
class AsRunRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wallClock = SYSTEMTIME{};
    wallClock.wYear = 2026, wallClock.wMonth = 12, wallClock.wDay = 13, wallClock.wHour = 14;
    wallClock.wMinute = 5, wallClock.wSecond = 9, wallClock.wMilliseconds = 120;
    monotonicClock = 1000.0;
    record.localTime = WallClock;
    record.monotonicSeconds = MonotonicClock;
    file = dir.Path("asrun.csv");
    SetPath(file);
  }
  void SetPath(const std::string& path) { record.SetPath(aStrd(path.c_str())); }
  // One item on and off air: two lines.
  void Item(IMrvPlayTimeline* timeline, const char* name) {
    record.Building(timeline, name);
    record.OnAir(timeline, 2.0);
    monotonicClock += 2.0;
    record.OffAir(timeline, kAirRanOut);
  }
  std::string Log() { return Str(log.pending.View()); }

  TLogForm log;
  mrvtest::TempDir dir;
  std::string file;
  aAsRunRecord record;
};

TEST_F(AsRunRecordTest, ARoundGivesOneLinePerEventWithAiredTimeFromTheMonotonicClock) {
  record.Building(kFirst, "Z:\\media\\a,b.avi");
  record.OnAir(kFirst, 2.04);
  monotonicClock += 2.04;
  record.OffAir(kFirst, kAirRanOut);
  record.Building(kSecond, "Z:\\media\\show.TML");
  record.OnAir(kSecond, 3.5);
  // The wall clock set back an hour while the item plays: the aired time does not see it.
  wallClock.wHour = 13;
  monotonicClock += 1.25;
  record.OffAir(kSecond, kAirStopped);
  record.OffAir(kSecond, kAirStopped);  // not on air any more: nothing
  // Started again without a new build: its own item and duration, not the last build's.
  record.OnAir(kFirst, 9.9);
  monotonicClock += 0.5;
  record.OffAir(kFirst, kAirNext);
  record.OnAir(kSecond, 9.9);
  record.SetEnding();
  record.OffAir(kSecond, kAirClosed);
  record.Closed();
  // After a new opening the timelines are numbered afresh, and one never built has no item.
  record.OnAir(kSecond, 0.0);
  record.OffAir(kSecond, kAirRanOut);
  EXPECT_THAT(Lines(ReadAll(file)),
              ElementsAre("time,event,item,kind,duration,timeline,aired,ended",
                          "2026-12-13T14:05:09.120,on air,\"Z:\\media\\a,b.avi\",movie,2.040,1,,",
                          "2026-12-13T14:05:09.120,off air,\"Z:\\media\\a,b.avi\",movie,2.040,1,"
                          "2.040,ran out",
                          "2026-12-13T14:05:09.120,on air,Z:\\media\\show.TML,project,3.500,2,,",
                          "2026-12-13T13:05:09.120,off air,Z:\\media\\show.TML,project,3.500,2,"
                          "1.250,stopped",
                          "2026-12-13T13:05:09.120,on air,\"Z:\\media\\a,b.avi\",movie,2.040,1,,",
                          "2026-12-13T13:05:09.120,off air,\"Z:\\media\\a,b.avi\",movie,2.040,1,"
                          "0.500,next",
                          "2026-12-13T13:05:09.120,on air,Z:\\media\\show.TML,project,3.500,2,,",
                          "2026-12-13T13:05:09.120,off air,Z:\\media\\show.TML,project,3.500,2,"
                          "0.000,server ended",
                          "2026-12-13T13:05:09.120,on air,,,0.000,1,,",
                          "2026-12-13T13:05:09.120,off air,,,0.000,1,0.000,ran out"));
  EXPECT_EQ("", Log());
}

TEST_F(AsRunRecordTest, AnExistingFileIsAppendedToAndARenamedOrDeletedOneStartsAfresh) {
  dir.Write("asrun.csv", kHeader + "kept,from,before\r\n");
  Item(kFirst, "one.avi");
  ASSERT_THAT(Lines(ReadAll(file)), ::testing::SizeIs(4));
  EXPECT_EQ(kHeader + "kept,from,before\r\n", ReadAll(file).substr(0, kHeader.size() + 18));
  std::string renamed = dir.Path("asrun-old.csv");
  ASSERT_TRUE(MoveFileA(file.c_str(), renamed.c_str()));
  Item(kFirst, "two.avi");
  ASSERT_TRUE(DeleteFileA(renamed.c_str()));
  EXPECT_THAT(Lines(ReadAll(file)),
              ElementsAre(kHeader.substr(0, kHeader.size() - 2), HasSubstr(",on air,two.avi,"),
                          HasSubstr(",off air,two.avi,")));
  DeleteFileA(file.c_str());
  Item(kFirst, "three.avi");
  EXPECT_THAT(Lines(ReadAll(file)), ::testing::SizeIs(3));
  EXPECT_EQ(0, record.Waiting());
}

TEST_F(AsRunRecordTest, APathThatCannotBeWrittenKeepsTheLinesWaitingAndSaysWhyOnce) {
  // A read-only file is not among them: Wine maps the attribute to permission bits, which do not
  // stop root, as which these tests run.
  struct {
    const char* name;
    std::string path;
  } cases[] = {
      {"a folder", dir.Path("")},
      {"a folder that does not exist", dir.Path("missing\\asrun.csv")},
      {"the device NUL", "NUL"},
      {"the device CON", "CON"},
      {"a drive that does not exist", "Q:\\asrun.csv"},
      {"a share that is not there", "\\\\nohost\\noshare\\asrun.csv"},
  };
  for (auto& c : cases) {
    SetPath(c.path);
    std::string logBefore = Log();
    Item(kFirst, "one.avi");
    Item(kFirst, "two.avi");
    EXPECT_EQ(4, record.Waiting()) << c.name;
    std::string said = Log().substr(logBefore.size());
    EXPECT_THAT(said, HasSubstr("As-run record: cannot write " + c.path)) << c.name;
    EXPECT_EQ(said.find('\n', 1), std::string::npos) << c.name << ": one line, not " << said;
    // It waits with the retry timer, not with a watcher.
    EXPECT_EQ(aAsRunRecord::kRetry, record.WatchPeriod()) << c.name;
    SetPath(file);
    record.Tick();
    EXPECT_EQ(0, record.Waiting()) << c.name;
    DeleteFileA(file.c_str());
  }
}

TEST_F(AsRunRecordTest, WaitingLinesAreWrittenOldestFirstOnceTheFileCanBeWrittenAgain) {
  std::string folder = dir.Path("later");
  file = folder + "\\asrun.csv";
  SetPath(file);
  Item(kFirst, "one.avi");
  Item(kSecond, "two.avi");
  EXPECT_EQ(4, record.Waiting());
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  // Nothing plays: the retry timer writes them.
  ASSERT_TRUE(PumpUntil(5000, [&] { return record.Waiting() == 0; }));
  EXPECT_EQ(0u, record.WatchPeriod()) << "the timer ends with the last waiting line";
  EXPECT_THAT(Lines(ReadAll(file)),
              ElementsAre(HasSubstr("time,event"), HasSubstr("on air,one.avi"),
                          HasSubstr("off air,one.avi"), HasSubstr("on air,two.avi"),
                          HasSubstr("off air,two.avi")));
  EXPECT_THAT(Log(), HasSubstr("As-run record: 4 waiting lines written to " + file));
}

TEST_F(AsRunRecordTest,
       AReaderHoldingTheFileSharedReadsWhileLinesArriveOneHoldingItAloneDelaysThem) {
  Item(kFirst, "one.avi");
  HANDLE reader = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  Item(kFirst, "two.avi");
  char buffer[4096];
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(reader, buffer, sizeof buffer, &got, nullptr));
  EXPECT_THAT(Lines(std::string(buffer, got)), ::testing::SizeIs(5));
  CloseHandle(reader);

  HANDLE alone = CreateFileA(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(alone, INVALID_HANDLE_VALUE);
  Item(kFirst, "three.avi");
  EXPECT_EQ(2, record.Waiting());
  CloseHandle(alone);
  Item(kFirst, "four.avi");
  EXPECT_EQ(0, record.Waiting());
  EXPECT_THAT(Lines(ReadAll(file)), ::testing::SizeIs(9));
}

TEST_F(AsRunRecordTest, TheWaitingLinesAreBoundedAndTheOldestGo) {
  SetPath(dir.Path("missing\\asrun.csv"));
  int32_t items = aAsRunRecord::kMaxWaiting / 2 + 3;
  for (int32_t i = 0; i < items; i++) Item(kFirst, i == 0 ? "first.avi" : "later.avi");
  EXPECT_EQ(aAsRunRecord::kMaxWaiting, record.Waiting());
  EXPECT_EQ(6, record.Dropped());
  SetPath(file);
  Item(kFirst, "last.avi");
  std::vector<std::string> lines = Lines(ReadAll(file));
  ASSERT_EQ(size_t(aAsRunRecord::kMaxWaiting + 3), lines.size());
  EXPECT_THAT(lines[1], HasSubstr("on air,later.avi"));
  EXPECT_THAT(lines.back(), HasSubstr("off air,last.avi"));
  EXPECT_THAT(Log(), HasSubstr("the oldest are dropped"));
  EXPECT_THAT(Log(), HasSubstr("the oldest 6 dropped"));
}

// The record installed in the engine, against the simulators.
class AsRunEngineTest : public EngineTest {
 protected:
  void OpenWithRecord(const std::string& settings) {
    file = folder.Path("asrun.csv");
    record.SetPath(aStrd(file.c_str()));
    Open(settings);
    engine->AirObserver = &record;
  }
  // The file's lines without their time, the fields from "event" on.
  std::vector<std::string> Events() {
    std::vector<std::string> events;
    std::regex time("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3},(.*)$");
    std::smatch m;
    for (const std::string& line : Lines(ReadAll(file))) {
      std::string event = std::regex_match(line, m, time) ? std::string(m[1]) : "no time: " + line;
      // The aired time varies: its form does not.
      event = std::regex_replace(event, std::regex(",\\d+\\.\\d{3},([a-z ]+)$"), ",A,$1");
      events.push_back(event);
    }
    return events;
  }
  void TearDown() override {
    engine.reset();  // before the record it tells
    EngineTest::TearDown();
  }

  std::string file;
  aAsRunRecord record;
};

TEST_F(AsRunEngineTest, EveryWayAnItemLeavesTheAirIsRecorded) {
  OpenWithRecord("clock.scale = 0");
  std::string clip = Media("clip-720x576.avi");
  std::string show = Project("show.tml", Media("clip-720x576.avi"), 3000);
  ASSERT_EQ(Build(clip), kPrepareReady);
  engine->StartPlayback();
  ASSERT_EQ(Build(show), kPrepareReady);
  engine->StartPlayback();  // the clip goes: next
  engine->StopPlayback();
  EXPECT_EQ(Play(), kPlayIdle);
  engine->StartPlayback();  // the other timeline again: the clip, its own duration
  engine->InitServer(32);   // closed
  ASSERT_EQ(Build(clip), kPrepareReady);
  engine->StartPlayback();
  record.SetEnding();
  engine.reset();
  EXPECT_THAT(Events(), ElementsAre("no time: time,event,item,kind,duration,timeline,aired,ended",
                                    "on air," + clip + ",movie,2.000,1,,",
                                    "off air," + clip + ",movie,2.000,1,A,next",
                                    "on air," + show + ",project,3.000,2,,",
                                    "off air," + show + ",project,3.000,2,A,stopped",
                                    "on air," + clip + ",movie,2.000,1,,",
                                    "off air," + clip + ",movie,2.000,1,A,closed",
                                    "on air," + clip + ",movie,2.000,1,,",
                                    "off air," + clip + ",movie,2.000,1,A,server ended"));
}

TEST_F(AsRunEngineTest, AnItemThatRunsOutIsSeenWithinAFrameWhileNobodyPolls) {
  OpenWithRecord("");
  ASSERT_EQ(Build(Media("clip-720x576.avi")), kPrepareReady);
  engine->StartPlayback();
  EXPECT_EQ(aAsRunRecord::kWatchFar, record.WatchPeriod());
  ASSERT_TRUE(PumpUntil(10000, [&] { return engine->PlayState != kPlayPlaying; }))
      << "the end was not seen without a client's poll";
  std::vector<std::string> lines = Lines(ReadAll(file));
  ASSERT_EQ(3u, lines.size());
  std::smatch m;
  ASSERT_TRUE(std::regex_search(lines[2], m, std::regex(",(\\d+\\.\\d{3}),ran out$"))) << lines[2];
  double aired = std::stod(m[1]);
  // A frame at most after the 2 s item ends; the slack is for a machine under load.
  EXPECT_GE(aired, 1.99);
  EXPECT_LT(aired, 2.0 + 0.040 + 0.060);
  EXPECT_EQ(0u, record.WatchPeriod()) << "the watcher ends with the item";
  EXPECT_EQ(engine->PlayState, kPlayIdle);
  EXPECT_EQ(Prepare(), kPrepareReady);
}

}  // namespace
}  // namespace enginetest
