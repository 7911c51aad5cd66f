// The timeline switcher against the simulated Play Server and driver: opening, placement, the
// board's routing around the first cue and its restore at close, the timeline state moves.
#include "engine/tests/EngineTest.h"

namespace enginetest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

class SwitcherTest : public EngineTest {};

TEST_F(SwitcherTest, OpenAsksReadinessBoardZeroAndScreenSizeThenMakesTwoTimelines) {
  Open();
  EXPECT_THAT(PsCalls({"Create", "GetReady", "GetBoard", "CreateFifo", "GetScreenSize",
                       "CreateAVTimeline"}),
              ElementsAre("Create", "GetReady", "GetBoard 0", "CreateFifo 32768 32768 0",
                          "GetScreenSize 0 0", "CreateAVTimeline 0 4194304 12582912 8388608 0",
                          "CreateAVTimeline 0 4194304 12582912 8388608 0"));
  EXPECT_EQ(engine->ScreenWidth, 720);
  EXPECT_EQ(engine->ScreenHeight, 576);
  EXPECT_TRUE(engine->AlphaLut.Attached);
}

struct OpenCase {
  const char* name;
  const char* settings;
  bool opens;
  int attempts;  // creations of the Play Server asked for
};

// The values that come back decide, not the call results; a Play Server that refuses the full
// context set with E_INVALIDARG is asked once more, any other refusal is final.
const OpenCase kOpenCases[] = {
    {"a readiness call that fails but answers 1 opens", "result.GetReady = 0x80004005", true, 1},
    {"a readiness call that answers nothing fails", "fail.GetReady = 0x80004005", false, 1},
    {"a readiness of 0 fails", "ready = 0", false, 1},
    {"a screen size call that fails but answers the size opens",
     "result.GetScreenSize = 0x80004005", true, 1},
    {"a screen width of 0 fails", "screen.width = 0", false, 1},
    {"a screen height of 0 fails", "screen.height = 0", false, 1},
    {"a board that cannot be had does not matter", "fail.GetBoard = 0x80004005", true, 1},
    {"no Play Server fails", "fail.CreateServer = 0x80040154", false, 1},
    {"a Play Server refusing the first context set opens on the second",
     "fail.CreateServer#1 = 0x80070057", true, 2},
    {"a Play Server refusing both context sets fails", "fail.CreateServer = 0x80070057", false, 2},
    {"another refusal of the first attempt is final", "fail.CreateServer#1 = 0x80040154", false, 1},
};

TEST_F(SwitcherTest, OpeningDependsOnTheValuesNotTheResults) {
  for (const OpenCase& c : kOpenCases) {
    SCOPED_TRACE(c.name);
    Start(c.settings);
    // A failed opening leaves no text of its own: the one before stays.
    ReportApiError(5, "before", "test");
    std::string before = Str(ApiErrorText());
    engine->InitServer(32);
    EXPECT_EQ(Play(), c.opens ? kPlayIdle : kPlayNone);
    EXPECT_EQ(Prepare(), c.opens ? kPrepareIdle : kPrepareNone);
    EXPECT_EQ(bool(engine->Opened), c.opens);
    if (!c.opens) EXPECT_EQ(ErrorString(), before);
    std::vector<mrvsim::JournalEntry> journal = sim.Journal();
    EXPECT_EQ(
        CallsOf(journal, "ps", {"Create"}).size() + CallsOf(journal, "ps", {"CreateServer"}).size(),
        size_t(c.attempts));
    engine->CloseServer();
    EXPECT_THAT(Undestroyed(sim.Journal()), IsEmpty());
    engine.reset();
    binding.reset();
    sim.ClearJournal();
  }
}

TEST_F(SwitcherTest, OpenAfterAFailedOpenSucceedsOnceThePlayServerIsThere) {
  Start("fail.CreateServer = 0x80040154");
  engine->InitServer(32);
  EXPECT_EQ(Play(), kPlayNone);
  sim.Configure("");
  engine->InitServer(32);
  EXPECT_EQ(Play(), kPlayIdle);
  EXPECT_EQ(Prepare(), kPrepareIdle);
}

struct PlacementCase {
  const char* name;
  int32_t width, height, x, y;
};

// Centred on a 720 x 576 screen, each offset truncated toward zero and then made even.
const PlacementCase kPlacements[] = {
    {"wider than the screen by 48 sits 24 to the left", 768, 576, -24, 0},
    {"a quarter picture is centred", 352, 288, 184, 144},
    {"one pixel smaller sits at the origin", 719, 575, 0, 0},
    {"wider by 51 gives -25, made even to -26", 771, 576, -26, 0},
    {"taller by 53 gives -26", 720, 629, 0, -26},
    {"odd positive offsets lose their low bit", 350, 286, 184, 144},
    {"the largest size does not overflow", INT32_MAX, INT32_MAX, -1073741464, -1073741536},
    {"the most negative size does not overflow", INT32_MIN, INT32_MIN, 1073742184, 1073742112},
};

TEST_F(SwitcherTest, TheCuePlacesThePictureCentredOnEvenOffsets) {
  Open();
  for (const PlacementCase& c : kPlacements) {
    SCOPED_TRACE(c.name);
    sim.ClearJournal();
    engine->Load(engine->AirTimeline, 1, c.width, c.height);
    engine->SetTimelinePaused(0);
    EXPECT_THAT(PsCalls({"TLineSetPlacement"}),
                ElementsAre("TLineSetPlacement " + std::to_string(c.x) + " " + std::to_string(c.y) +
                            " " + std::to_string(c.width) + " " + std::to_string(c.height)));
    engine->SetTimelinePrepared();
  }
}

TEST_F(SwitcherTest, StateMovesThatFindNothingToDoCallNothing) {
  Open();
  engine->Load(engine->AirTimeline, 1, 720, 576);
  sim.ClearJournal();
  // Only prepared: nothing to stop.
  engine->SetTimelinePrepared();
  EXPECT_THAT(PsCalls(), IsEmpty());

  engine->SetTimelinePlaying(0, 100);
  EXPECT_THAT(
      PsCalls({"TLineSetState", "TLineSetStart", "TLineSetRate"}),
      ElementsAre("TLineSetState 3", "TLineSetStart 0 0", "TLineSetRate 1 0.1", "TLineSetState 4"));
  EXPECT_EQ(engine->TimelineState, kTimelinePlaying);
  sim.ClearJournal();
  // Already playing.
  engine->SetTimelinePlaying(0, 100);
  EXPECT_THAT(PsCalls(), IsEmpty());

  engine->SetTimelinePrepared();
  EXPECT_THAT(PsCalls(), ElementsAre("TLineSetState 2"));
  EXPECT_EQ(engine->TimelineState, kTimelinePrepared);
}

TEST_F(SwitcherTest, AFailedStateCallIsRecordedAndTheSwitcherMovesOn) {
  Open("clock.scale = 0");
  ASSERT_EQ(Build(Media("clip-720x576.avi")), kPrepareReady);
  sim.Configure("clock.scale = 0\nfail.TLineSetState(4) = 0x80004005");
  engine->StartPlayback();
  EXPECT_EQ(engine->TimelineState, kTimelinePlaying);
  EXPECT_EQ(Str(ApiErrorText()), "TLineSetStatePlaying\nReturn code:\n" + ApiError(E_FAIL));
  // The timeline never ran: the first poll finds it ended.
  EXPECT_EQ(Play(), kPlayIdle);
}

TEST_F(SwitcherTest, ATimelineStillRunsOnlyAboveOnePercentActivity) {
  Open("clock.scale = 0");  // the item never runs out
  ASSERT_EQ(Build(Media("clip-720x576.avi")), kPrepareReady);
  engine->StartPlayback();
  sim.Configure("clock.scale = 0\nactivity = 0.02");
  EXPECT_TRUE(engine->IsTimelinePlaying());
  EXPECT_TRUE(engine->Mixer.Playing);
  EXPECT_EQ(Play(), kPlayPlaying);
  sim.Configure("clock.scale = 0\nactivity = 0.01");
  EXPECT_FALSE(engine->IsTimelinePlaying());
  // The mixer learns that nothing plays; the timeline itself stays where it was.
  EXPECT_FALSE(engine->Mixer.Playing);
  EXPECT_EQ(engine->TimelineState, kTimelinePlaying);
  EXPECT_EQ(Play(), kPlayIdle);
}

// The board calls that route the picture: output mixer, keyer and input windows.
const std::vector<std::string> kRouting = {"vdc_mixer_blender_set", "vdc_mixer_alpha_set",
                                           "vdc_key_mode_set", "vdc_input_set_enabled_window"};

struct RoutingCase {
  const char* name;
  const char* board;  // the board's mixer as another program left it
  int32_t routing;    // RoutingState after the first cue
  std::vector<std::string> cue, later, close;
};

const RoutingCase kRoutingCases[] = {
    {"mode 3 (keyer): the cue sets mode 1, and so does Close",
     "board.vdc_mixer_blender_get = 2\nboard.vdc_mixer_alpha_get = 1",
     2,
     {"vdc_mixer_blender_set 1", "vdc_input_set_enabled_window 2 0", "vdc_mixer_blender_set 1"},
     {"vdc_input_set_enabled_window 2 0", "vdc_mixer_blender_set 1"},
     {"vdc_mixer_blender_set 1", "vdc_key_mode_set 0"}},
    {"mode 0: the cue cuts to a clear key, Close sets mode 1",
     "board.vdc_mixer_blender_get = 0",
     2,
     {"vdc_input_set_enabled_window 2 0", "vdc_mixer_blender_set 1", "vdc_key_mode_set 8",
      "vdc_mixer_blender_set 3", "vdc_mixer_alpha_set 0"},
     {"vdc_input_set_enabled_window 2 0", "vdc_mixer_blender_set 1"},
     {"vdc_mixer_blender_set 1", "vdc_key_mode_set 0"}},
    {"mode 2 without blend: the cue switches window 2 off and sets mode 1, so does Close",
     "board.vdc_mixer_blender_get = 2",
     2,
     {"vdc_input_set_enabled_window 2 0", "vdc_input_set_enabled_window 2 0",
      "vdc_mixer_blender_set 1"},
     {"vdc_input_set_enabled_window 2 0", "vdc_mixer_blender_set 1"},
     {"vdc_mixer_blender_set 1", "vdc_key_mode_set 0"}},
    {"mode 2 with blend: neither the cue nor Close touches the mode",
     "board.vdc_mixer_blender_get = 3",
     6,
     {"vdc_input_set_enabled_window 2 0"},
     {"vdc_input_set_enabled_window 2 0"},
     {"vdc_key_mode_set 0"}},
};

TEST_F(SwitcherTest, TheFirstCueRoutesTheBoardByItsModeAndCloseRestoresIt) {
  int serial = 0;
  for (const RoutingCase& c : kRoutingCases) {
    SCOPED_TRACE(c.name);
    // A board of its own: the simulated board keeps what the case before left on it.
    Open(std::string(c.board) + "\nboard = routing" + std::to_string(++serial));
    ASSERT_EQ(Build(Media("clip-720x576.avi")), kPrepareReady);
    sim.ClearJournal();
    engine->StartPlayback();
    EXPECT_EQ(engine->RoutingState, c.routing);
    EXPECT_THAT(CallsOf(sim.Journal(), "drv", kRouting), ElementsAreArray(c.cue));
    // The routing is captured once per opening: later cues only place, pause and route.
    ASSERT_EQ(Build(Media("clip-720x576.avi")), kPrepareReady);
    sim.ClearJournal();
    engine->StartPlayback();
    EXPECT_THAT(CallsOf(sim.Journal(), "drv", kRouting), ElementsAreArray(c.later));
    sim.ClearJournal();
    engine->CloseServer();
    EXPECT_THAT(CallsOf(sim.Journal(), "drv", kRouting), ElementsAreArray(c.close));
    EXPECT_EQ(engine->RoutingState, 0);
    engine.reset();
    binding.reset();
  }
}

}  // namespace
}  // namespace enginetest
