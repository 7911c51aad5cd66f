// The engine as clients see it, against the simulators: the state rules, the outcome flags read
// in the right order, calls nested inside a message, and the worker of every opening ending.
#include <algorithm>
#include <functional>

#include "engine/tests/EngineTest.h"

namespace enginetest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

class ServPrepareTest : public EngineTest {};

TEST_F(ServPrepareTest, BeforeInitServerTheStatesAreNoneAndRequestsDoNothing) {
  ShowApiErrors = true;
  Start();
  EXPECT_EQ(Engine, engine.get());
  // Failures are recorded for GetErrorString, never shown.
  EXPECT_FALSE(ShowApiErrors);
  engine->PreparePlayback("clip.avi");
  engine->StartPlayback();
  engine->StopPlayback();
  EXPECT_EQ(Play(), kPlayNone);
  EXPECT_EQ(Prepare(), kPrepareNone);
  EXPECT_THAT(PsCalls(), IsEmpty());
  engine.reset();
  EXPECT_EQ(Engine, nullptr);
}

TEST_F(ServPrepareTest, StartPlaybackIsTakenOnlyInReady) {
  Open("delay.TLineReset = 1000\nclock.scale = 0");
  engine->StartPlayback();  // Idle
  EXPECT_EQ(Play(), kPlayIdle);
  engine->PreparePlayback(aStrd(Media("clip-720x576.avi").c_str()));
  engine->StartPlayback();  // Preparing
  EXPECT_EQ(Play(), kPlayIdle);
  ASSERT_EQ(WaitPrepared(), kPrepareReady);
  ASSERT_EQ(Build(Media("missing.avi")), kPrepareError);
  engine->StartPlayback();  // Error
  EXPECT_EQ(Play(), kPlayIdle);
  EXPECT_THAT(PsCalls({"TLineSetState"}), ElementsAre("TLineSetState 2"));
}

TEST_F(ServPrepareTest, StopPlaybackEndsTheItemAtTheNextGetState) {
  Open("clock.scale = 0");
  ASSERT_EQ(Build(Media("clip-720x576.avi")), kPrepareReady);
  engine->StartPlayback();
  EXPECT_EQ(Play(), kPlayPlaying);
  sim.ClearJournal();
  engine->StopPlayback();
  EXPECT_THAT(PsCalls({"TLineSetState"}), ElementsAre("TLineSetState 2"));
  EXPECT_EQ(engine->PlayState, kPlayPlaying);
  EXPECT_EQ(Play(), kPlayIdle);
  EXPECT_EQ(Prepare(), kPrepareReady);
}

TEST_F(ServPrepareTest, ASecondStartWithoutPrepareStartsTheOtherTimeline) {
  Open("clock.scale = 0");
  ASSERT_EQ(Build(Media("clip-720x576.avi")), kPrepareReady);
  engine->StartPlayback();
  sim.ClearJournal();
  engine->StartPlayback();
  EXPECT_EQ(engine->PlayState, kPlayPlaying);
  // The first item went on the build timeline; the second start stops it and starts the other
  // one, never built.
  std::vector<std::string> states;
  for (const mrvsim::JournalEntry& e : sim.Journal())
    if (e.op == "TLineSetState") states.push_back(e.object + " " + e.args[0]);
  EXPECT_THAT(states, ElementsAre(buildName + " 2", airName + " 3", airName + " 4"));
  // Nothing on it: it has run out at once.
  EXPECT_EQ(Play(), kPlayIdle);
}

TEST_F(ServPrepareTest, PreparePlaybackWhilePreparingIsDropped) {
  Open("delay.GetFilmSuperClip = 1000");
  engine->PreparePlayback(aStrd(Media("clip-720x576.avi").c_str()));
  engine->PreparePlayback(aStrd(Media("missing.avi").c_str()));
  EXPECT_EQ(Prepare(), kPreparePreparing);
  EXPECT_EQ(WaitPrepared(), kPrepareReady);
  EXPECT_THAT(PsCalls({"MovieOpenFile"}),
              ElementsAre("MovieOpenFile " + Media("clip-720x576.avi")));
}

// The outcome of one build never stands for another: a new request starts without the Failed
// flag of the build before, so it is not reported Error before it has been built.
TEST_F(ServPrepareTest, ANewRequestAfterErrorIsNotReportedFailedBeforeItIsBuilt) {
  Open("delay.TLineReset = 1000");
  ASSERT_EQ(Build(Media("missing.avi")), kPrepareError);
  // No GetErrorString: the client prepares again at once.
  engine->PreparePlayback(aStrd(Media("clip-720x576.avi").c_str()));
  EXPECT_EQ(Prepare(), kPreparePreparing);
  // While this one is still Preparing, a third request is dropped, so what turns Ready is the
  // item asked for, and it is the one that airs.
  engine->PreparePlayback(aStrd(Media("clip-352x288.avi").c_str()));
  EXPECT_EQ(WaitPrepared(), kPrepareReady);
  sim.ClearJournal();
  engine->StartPlayback();
  EXPECT_THAT(PsCalls({"TLineSetPlacement"}), ElementsAre("TLineSetPlacement 0 0 720 576"));
}

TEST_F(ServPrepareTest, GetErrorStringWhileABuildRunsLeavesItsOutcomeToGetState) {
  Open("delay.MovieOpenFile = 1000");
  ASSERT_EQ(Build(Media("clip-800x576.avi")), kPrepareError);
  std::string sizeText = ErrorString();
  engine->PreparePlayback(aStrd(Media("missing.avi").c_str()));
  // The build runs: the text is still that of the one before.
  EXPECT_EQ(ErrorString(), sizeText);
  EXPECT_EQ(WaitPrepared(), kPrepareError);
  EXPECT_EQ(ErrorString(), PlayServerError("MovieOpenFile", HRESULT(0x80070002)));
}

TEST_F(ServPrepareTest, GetErrorStringAfterAFailedBuildButBeforeGetStateKeepsTheError) {
  Open();
  engine->PreparePlayback(aStrd(Media("missing.avi").c_str()));
  while (engine->Building()) Sleep(1);
  EXPECT_EQ(ErrorString(), PlayServerError("MovieOpenFile", HRESULT(0x80070002)));
  EXPECT_EQ(Prepare(), kPrepareError);
}

TEST_F(ServPrepareTest, TheDurationIsThatOfTheLastFinishedBuild) {
  Open("delay.TLineReset = 1000");
  ASSERT_EQ(Build(Media("clip-720x576.avi")), kPrepareReady);
  EXPECT_DOUBLE_EQ(engine->GetDuration(), 2.0);
  engine->PreparePlayback(aStrd(Project("five.tml", Media("clip-720x576.avi"), 5000).c_str()));
  // The worker has read the new duration by now, but the build has not finished.
  while (PsCalls({"ClipGetDuration"}).empty()) Sleep(1);
  EXPECT_DOUBLE_EQ(engine->GetDuration(), 2.0);
  ASSERT_EQ(WaitPrepared(), kPrepareReady);
  EXPECT_DOUBLE_EQ(engine->GetDuration(), 5.0);
}

TEST_F(ServPrepareTest, InitServerTwiceStopsTheItemOnAirAndOpensAfresh) {
  Open("clock.scale = 0");
  ASSERT_EQ(Build(Media("clip-720x576.avi")), kPrepareReady);
  engine->StartPlayback();
  int threads = ThreadCount();
  sim.ClearJournal();
  engine->InitServer(32);
  EXPECT_EQ(Play(), kPlayIdle);
  EXPECT_EQ(Prepare(), kPrepareIdle);
  std::vector<mrvsim::JournalEntry> journal = sim.Journal();
  std::vector<std::string> order;
  for (const mrvsim::JournalEntry& e : journal)
    if (e.op == "TLineSetState" || e.op == "Create" || (e.op == "Destroy" && e.object[0] != 'c'))
      order.push_back(e.object + " " + e.op);
  // The timeline that is not on air goes first, then the one on air is stopped and goes with the
  // rest; only then is a new Play Server made.
  EXPECT_THAT(order, ElementsAre(airName + " Destroy", buildName + " TLineSetState",
                                 ::testing::StartsWith("fifo"), buildName + " Destroy",
                                 ::testing::StartsWith("server"), ::testing::StartsWith("board"),
                                 ::testing::EndsWith(" Create")));
  EXPECT_EQ(ThreadCount(), threads);
}

TEST_F(ServPrepareTest, AHundredOpeningsEndWithTheThreadsTheyStartedWith) {
  Start();
  // COM's own threads come with the first opening.
  engine->InitServer(32);
  engine->CloseServer();
  int threads = ThreadCount();
  for (int i = 0; i < 100; ++i) engine->InitServer(32);
  EXPECT_EQ(Prepare(), kPrepareIdle);
  // Failed openings too.
  sim.Configure("ready = 0");
  for (int i = 0; i < 20; ++i) engine->InitServer(32);
  EXPECT_EQ(Prepare(), kPrepareNone);
  sim.Configure("fail.CreateAVTimeline = 0x8007000E");
  for (int i = 0; i < 20; ++i) engine->InitServer(32);
  EXPECT_EQ(Prepare(), kPrepareNone);
  EXPECT_EQ(ThreadCount(), threads);
  EXPECT_THAT(Undestroyed(sim.Journal()), IsEmpty());
}

// A message box inside an engine call runs the message loop, through which another client's call
// can arrive. Such a call changes nothing, so the outer call never finds its objects gone.
struct Nested {
  MrvServPrepare* engine;
  void (*call)(MrvServPrepare*);
};

void RunNested(void* data) {
  Nested* nested = static_cast<Nested*>(data);
  nested->call(nested->engine);
}

TEST_F(ServPrepareTest, AnInitServerInsideTheOpeningsMessageChangesNothing) {
  Start();
  Nested nested = {engine.get(), [](MrvServPrepare* e) { e->InitServer(32); }};
  answers.OnShow(RunNested, &nested);
  engine->InitServer(32);
  ASSERT_THAT(answers.shown, SizeIs(1));  // the audio mixer's
  EXPECT_EQ(Prepare(), kPrepareIdle);
  EXPECT_THAT(PsCalls({"Create"}), ElementsAre("Create"));
  EXPECT_THAT(PsCalls({"CreateAVTimeline"}), SizeIs(2));
  EXPECT_EQ(Build(Media("clip-720x576.avi")), kPrepareReady);
  engine->CloseServer();
  EXPECT_THAT(Undestroyed(sim.Journal()), IsEmpty());
}

TEST_F(ServPrepareTest, ACloseServerInsideTheCuesMessageChangesNothing) {
  // Mixer mode 0 makes the first cue fade through the keyer's FIFO; one too small for a table
  // makes it speak ("no mem") in the middle of StartPlayback.
  Open("board.vdc_mixer_blender_get = 0\nfifo.capacity = 16\nclock.scale = 0");
  ASSERT_EQ(Build(Media("clip-720x576.avi")), kPrepareReady);
  answers.shown.clear();
  Nested nested = {engine.get(), [](MrvServPrepare* e) { e->CloseServer(); }};
  answers.OnShow(RunNested, &nested);
  engine->StartPlayback();
  ASSERT_THAT(answers.shown, ::testing::Not(IsEmpty()));
  EXPECT_EQ(answers.shown[0].title, "no mem");
  answers.shown.clear();
  EXPECT_EQ(Play(), kPlayPlaying);
  EXPECT_TRUE(engine->Opened);
  EXPECT_THAT(PsCalls({"TLineSetState"}), ::testing::Contains("TLineSetState 4"));
  engine->CloseServer();
  EXPECT_EQ(Play(), kPlayNone);
}

// Below the engine's guard the switcher itself can be closed inside the fade's message: the
// transition that showed it then neither turns the keyer on nor moves the closed switcher on.
TEST_F(ServPrepareTest, ASwitcherClosedInsideTheCuesMessageLeavesTheKeyerOff) {
  Open("board.vdc_mixer_blender_get = 0\nfifo.capacity = 16\nclock.scale = 0");
  ASSERT_EQ(Build(Media("clip-720x576.avi")), kPrepareReady);
  answers.shown.clear();
  Nested nested = {engine.get(), [](MrvServPrepare* e) { e->aMirvanePrepare::Close(); }};
  answers.OnShow(RunNested, &nested);
  sim.ClearJournal();
  engine->Cue(0);
  ASSERT_THAT(answers.shown, ::testing::Not(IsEmpty()));
  EXPECT_EQ(answers.shown[0].title, "no mem");
  EXPECT_FALSE(engine->Opened);
  EXPECT_EQ(engine->RoutingState, 0);
  EXPECT_EQ(engine->TimelineState, kTimelineNone);
  std::vector<std::string> keyer = CallsOf(sim.Journal(), "drv", {"vdc_key_mode_set"});
  ASSERT_THAT(keyer, ::testing::Not(IsEmpty()));
  EXPECT_EQ(keyer.back(), "vdc_key_mode_set 0");
  EXPECT_THAT(Undestroyed(sim.Journal()), IsEmpty());
  answers.shown.clear();
}

TEST_F(ServPrepareTest, GetErrorStringWhileClosedGivesTheFailedOpeningsText) {
  Start("fail.CreateAVTimeline = 0x80004005");
  engine->InitServer(32);
  EXPECT_EQ(ErrorString(), "CreateAVTimeline\nReturn code:\n" + ApiError(E_FAIL));
}

TEST_F(ServPrepareTest, TheDriverStateIsBusyUntilEveryUnitCanBeClaimedThenOkForGood) {
  Start("units.held = 3");
  EXPECT_EQ(engine->GetDriverState(), kDriverBusy);
  EXPECT_EQ(engine->GetDriverState(), kDriverBusy);
  sim.Configure("");
  aDriverState state = kDriverNone;
  EXPECT_EQ(engine->GetDriverState(&state), kDriverOk);
  EXPECT_EQ(state, kDriverOk);
  sim.Configure("units.held = 3");
  EXPECT_EQ(engine->GetDriverState(), kDriverOk);
}

TEST_F(ServPrepareTest, WithoutADriverTheDriverStateIsNoneForGood) {
  answers.Queue(2);  // "No" to another driver version: the binding stays unconnected
  Start("version = 0x500");
  ASSERT_FALSE(binding->Connected);
  EXPECT_EQ(engine->GetDriverState(), kDriverNone);
  sim.Configure("");
  EXPECT_EQ(engine->GetDriverState(), kDriverNone);
  // The Play Server is reached all the same; the board is left alone.
  engine->InitServer(32);
  EXPECT_EQ(Prepare(), kPrepareIdle);
}

TEST_F(ServPrepareTest, ItemDurationsNeedNoOpenEngine) {
  Start();
  std::string movie = Media("clip-720x576.avi");
  std::string upper = movie.substr(0, movie.size() - 3) + "AVI";
  EXPECT_DOUBLE_EQ(engine->GetItemDuration(aStrd(upper.c_str())), 2.0);
  EXPECT_DOUBLE_EQ(engine->GetItemDuration(aStrd(Project("a.TML", movie, 3000).c_str())), 3.0);
  EXPECT_DOUBLE_EQ(engine->GetItemDuration(aStrd(folder.Path("none.tml").c_str())), -1.0);
  EXPECT_DOUBLE_EQ(engine->GetItemDuration(aStrd(movie.c_str(), int32_t(movie.size()) - 1)), -1.0);
  aString list(80, 80);
  std::string path = folder.Folder();
  engine->GetFileList(aStrd(path.c_str()), list);
  EXPECT_EQ(Str(list.View()), "a.TML\r\n");
}

// Opening a device can wait for ever (a serial port, a pipe nobody writes to): no reader and no
// build may open one, so that no client can freeze the server with a name.
TEST_F(ServPrepareTest, DeviceNamesAreRefusedByEveryReaderAndEveryBuild) {
  Open("clock.scale = 100");
  // Pipes with a server, named like items: opened, each would be read for ever.
  std::string pipes = "\\\\.\\pipe\\";
  std::string id = std::to_string(GetCurrentProcessId());
  std::vector<HANDLE> servers;
  for (const char* ext : {".avi", ".tml"}) {
    std::string name = pipes + "mrv" + id + ext;
    servers.push_back(
        CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 8, 0, 0, 0, nullptr));
    ASSERT_NE(servers.back(), INVALID_HANDLE_VALUE);
  }
  const std::string names[] = {
      "COM1.avi",
      "LPT1.avi",
      "CON",
      "nul.tml",
      "COM1.tml",
      "\\\\?\\C:\\",
      pipes + "mrv" + id + ".avi",
      pipes + "mrv" + id + ".tml",
      folder.Path("COM1.avi"),
      folder.Path("com2 .tml"),
      folder.Path("AUX.avi. "),
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_DOUBLE_EQ(engine->GetItemDuration(aStrd(name.c_str())), -1.0);
    EXPECT_EQ(Build(name), kPrepareError);
    EXPECT_EQ(ErrorString(), "Cannot load");
  }
  EXPECT_THAT(PsCalls({"MovieOpenFile", "ClipAddProject"}), IsEmpty());
  aString list(80, 80);
  engine->GetFileList(aStrd(pipes.c_str()), list);
  EXPECT_EQ(Str(list.View()), "");
  // Nothing was left waiting: the next item plays.
  ASSERT_EQ(Build(Media("clip-720x576.avi")), kPrepareReady);
  engine->StartPlayback();
  EXPECT_EQ(Play(), kPlayPlaying);
  EXPECT_EQ(WaitEnded(), kPlayIdle);
  for (HANDLE server : servers) CloseHandle(server);
}

// Another client's call, as COM delivers it to this thread: a message sent from another thread,
// answered only where this thread waits with messages flowing. The call runs once, inside the
// wait of whatever this thread does next.
class CallDuringWait {
 public:
  explicit CallDuringWait(std::function<void()> call) : call_(std::move(call)) {
    WNDCLASSA c = {};
    c.lpfnWndProc = Proc;
    c.hInstance = GetModuleHandleA(nullptr);
    c.lpszClassName = "MrvCallDuringWait";
    RegisterClassA(&c);
    window_ = CreateWindowExA(0, c.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              c.hInstance, nullptr);
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    sender_ = CreateThread(nullptr, 0, Send, window_, 0, nullptr);
    Sleep(200);  // the message is waiting before this thread goes on
  }
  ~CallDuringWait() {
    // Answered here at the latest, so the sender ends.
    MSG msg;
    while (WaitForSingleObject(sender_, 10) == WAIT_TIMEOUT)
      PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    CloseHandle(sender_);
    DestroyWindow(window_);
  }
  bool ran = false;

 private:
  static DWORD WINAPI Send(void* window) {
    SendMessageA(static_cast<HWND>(window), WM_APP, 0, 0);
    return 0;
  }
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<CallDuringWait*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message != WM_APP || !self) return DefWindowProcA(window, message, w, l);
    self->ran = true;
    self->call_();
    return 0;
  }
  std::function<void()> call_;
  HWND window_;
  HANDLE sender_;
};

// A slow listing holds no other client: while its file work runs, the thread answers another
// client's call, and an engine call then runs as it would without the listing, not refused as a
// nested one.
TEST_F(ServPrepareTest, AnEngineCallArrivingDuringASlowListingIsCarriedOut) {
  Start();
  EnterPlayServerApartment();  // the server's main thread is in one from its start
  for (int i = 0; i < 2000; ++i) folder.Write("f" + std::to_string(i) + ".avi", std::string());
  aPrepareState during = kPrepareNone;
  aString list(80, 80);
  std::string path = folder.Folder();
  {
    CallDuringWait other([&] {
      engine->InitServer(32);
      during = Prepare();
    });
    EXPECT_FALSE(other.ran);
    engine->GetFileList(aStrd(path.c_str()), list);
    EXPECT_TRUE(other.ran) << "nothing was answered while the listing ran";
  }
  EXPECT_EQ(during, kPrepareIdle) << "the InitServer that arrived was refused";
  EXPECT_EQ(Prepare(), kPrepareIdle);
  EXPECT_EQ(std::count(list.data, list.data + list.length, '\n'), 2000);
}

// A build that hangs holds CloseServer no longer than the limit; a second client's InitServer and
// GetState meanwhile are answered (the InitServer, nested in the close, changes nothing).
TEST_F(ServPrepareTest, ClientsCallingWhileCloseWaitsForAHangingBuildAreAnsweredWithinTheLimit) {
  Open("delay.TLineReset#1 = 2500");
  engine->BuildTimeLimit = 800;
  engine->PreparePlayback(aStrd(Media("clip-720x576.avi").c_str()));
  while (PsCalls({"ClipAddMovie"}).empty()) Sleep(1);
  aPlayState play = kPlayIdle;
  aPrepareState prepare = kPrepareIdle;
  DWORD start;
  {
    CallDuringWait other([&] {
      engine->InitServer(32);
      engine->GetState(&play, &prepare);
    });
    start = GetTickCount();
    engine->CloseServer();
    EXPECT_TRUE(other.ran) << "the second client waited for the close";
  }
  EXPECT_LT(GetTickCount() - start, 2000u);
  EXPECT_EQ(prepare, kPreparePreparing) << "the nested InitServer changed the states";
  EXPECT_EQ(Prepare(), kPrepareNone);
  EXPECT_EQ(ErrorString(),
            "BuildTimeLimit\nReturn code:\n" + ApiError(HRESULT_FROM_WIN32(ERROR_TIMEOUT)));
  engine->InitServer(32);
  EXPECT_EQ(Build(Media("clip-720x576.avi")), kPrepareReady);
}

}  // namespace
}  // namespace enginetest
