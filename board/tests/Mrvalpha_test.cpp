// The alpha table against the simulated Play Server's play service and the simulated driver:
// attaching, the tables and frames a fade queues, the FIFO's answers, and the transitions.
#include "board/Mrvalpha.h"

#include <climits>
#include <functional>

#include "board/Mrvdhsrvlib.h"
#include "board/tests/BoardTest.h"
#include "shell/ApiError.h"

namespace {

using boardtest::BoardTest;
using mrvtest::Shown;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// The journal's hex of a table that holds one level everywhere.
std::string Flat(int level) {
  // Each of the 256 entries is written as two lowercase hex digits, so a flat table is 512
  // characters of one repeated pair.
  char two[3];
  snprintf(two, sizeof two, "%02x", level);
  std::string hex;
  for (int i = 0; i < 256; ++i) hex += two;
  return hex;
}

// The FIFO calls of one frame of a fade: a table per field, then the end of the frame.
std::vector<std::string> Frame(int frame, const std::string& first, const std::string& second) {
  // The third argument is 14 for a 256-byte table of field 0 or 1, and 4 with no data for the
  // frame's end; the frame number comes first.
  std::string f = std::to_string(frame);
  return {"AddData " + f + " 0 14 256 " + first, "AddData " + f + " 1 14 256 " + second,
          "AddData " + f + " 0 4 0 null"};
}

class AlphaLut : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    // The Play Server is created in-process through COM, so the apartment must exist before
    // CoCreateInstance; TearDown releases the server before leaving the apartment.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    // The flag is saved so TearDown can restore it for other tests.
    showApiErrors = ShowApiErrors;
    ShowApiErrors = false;  // as the engine runs: reports are recorded, not shown
    CLSID clsid;
    ASSERT_EQ(S_OK, CLSIDFromProgID(L"Mrvplayserverlib.MrvPlayServer", &clsid));
    ASSERT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                     reinterpret_cast<void**>(&server)));
  }
  void TearDown() override {
    if (server) server->Release();
    ShowApiErrors = showApiErrors;
    CoUninitialize();
    BoardTest::TearDown();
  }

  // The Play Server's board object with one reference for the caller, asked for through the
  // server's dispatch interface (GetBoard is its member 4).
  IUnknown* Board() {
    IDispatch* board = nullptr;
    VARIANTARG args[2];
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    args[0].vt = VT_BYREF | VT_DISPATCH;  // out board, the last argument first
    args[0].ppdispVal = &board;
    args[1].vt = VT_I4;
    args[1].lVal = 0;
    DISPPARAMS params = {args, nullptr, 2, 0};
    HRESULT hr = server->Invoke(4, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr,
                                nullptr, nullptr);
    EXPECT_EQ(S_OK, hr);
    // On failure board stays null, since it was initialised that way.
    return board;
  }

  // The play-service calls so far, as "op args".
  std::vector<std::string> Ps() const {
    // Destroy entries are left out here and gathered by Destroyed, so the call lists do not depend
    // on which objects have been released.
    std::vector<std::string> calls;
    for (const mrvsim::JournalEntry& e : sim.Journal())
      if (e.source == "ps" && e.op != "Destroy") calls.push_back(e.Call());
    return calls;
  }
  std::vector<std::string> Destroyed() const {
    std::vector<std::string> names;
    for (const mrvsim::JournalEntry& e : sim.Journal())
      if (e.source == "ps" && e.op == "Destroy") names.push_back(e.object);
    return names;
  }
  // The FIFO's queued frames and free bytes, as it answers now.
  std::pair<LONG, LONG> Queued(IMrvFifo* fifo) {
    // A request for 0 bytes only reads the FIFO's answers: frames is the fourth, and capacity
    // minus free bytes is what is queued; a -1 shows an answer the call did not fill.
    LONG freeBytes = -1, capacity = -1, room = -1, frames = -1;
    EXPECT_EQ(S_OK, fifo->RequestSpace(0, 0, &freeBytes, &capacity, &room, &frames));
    return {frames, capacity - freeBytes};
  }

  IDispatch* server = nullptr;
  bool showApiErrors = true;
};

TEST_F(AlphaLut, AttachMakesAFifoAndReleasesTheBoard) {
  MirvaneAlphaLut lut;
  EXPECT_EQ(0, lut.Attached);
  EXPECT_EQ(nullptr, lut.Fifo);
  IUnknown* board = Board();
  ASSERT_NE(nullptr, board);
  board->AddRef();  // one reference of our own, to count with
  // before is the count that includes Board's reference and the test's own; reading it through
  // AddRef minus one leaves the count unchanged once Release follows.
  ULONG before = board->AddRef() - 1;
  board->Release();
  sim.ClearJournal();

  EXPECT_TRUE(lut.Attach(board));
  EXPECT_EQ(1, lut.Attached);
  ASSERT_NE(nullptr, lut.Fifo);
  // Attach asks the board for its play interface, then creates a FIFO of 32768 bytes and
  // configures it, in this order.
  EXPECT_THAT(Ps(), ElementsAre("QueryInterface IMrvPlay", "CreateFifo 32768 32768 0",
                                "ConfigureFifo 0 0"));
  std::string fifoName;
  // The FIFO's name is CreateFifo's first out value, so Destroyed can be checked against it after
  // Detach.
  for (const mrvsim::JournalEntry& e : sim.Journal())
    if (e.op == "CreateFifo" && !e.outs.empty()) fifoName = e.outs[0];
  EXPECT_EQ(before - 1, board->AddRef() - 1);  // Attach released the reference it was given
  board->Release();

  // Attached again: the first FIFO stays, the second board reference is released.
  IMrvFifo* first = lut.Fifo;
  board->AddRef();
  sim.ClearJournal();
  EXPECT_TRUE(lut.Attach(board));
  EXPECT_EQ(first, lut.Fifo);
  EXPECT_TRUE(Ps().empty());
  EXPECT_EQ(before - 1, board->AddRef() - 1);
  // The first Release undoes the counting AddRef, and the second drops the test's own reference.
  board->Release();
  board->Release();

  lut.Detach();
  EXPECT_EQ(0, lut.Attached);
  EXPECT_EQ(nullptr, lut.Fifo);
  EXPECT_THAT(Destroyed(), ElementsAre(fifoName));
  lut.Detach();  // nothing more
}

TEST_F(AlphaLut, AFailedAttachStaysDetachedAndReportsTheCall) {
  struct {
    const char* name;
    const char* settings;
    const char* context;
    std::vector<std::string> calls;
  } cases[] = {
      {"no play service",
       "fail.QueryInterface = 0x80004002\n",
       "get IMrvPlay",
       {"QueryInterface IMrvPlay"}},
      {"no FIFO",
       "fail.CreateFifo = 0x8007000E\n",
       "CreateFifo",
       {"QueryInterface IMrvPlay", "CreateFifo 32768 32768 0"}},
  };
  // Each case makes one chosen call fail through the simulator's settings; Attach must stop at
  // that call and leave no FIFO.
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    MirvaneAlphaLut lut;
    // Attached and detached before: a failed Attach must not find the old FIFO again.
    ASSERT_TRUE(lut.Attach(Board()));
    lut.Detach();
    sim.Configure(c.settings);
    IUnknown* board = Board();
    sim.ClearJournal();
    EXPECT_FALSE(lut.Attach(board));
    EXPECT_EQ(0, lut.Attached);
    EXPECT_EQ(nullptr, lut.Fifo);
    EXPECT_THAT(Ps(), ElementsAreArray(c.calls));
    // The recorded report must name the failed step, such as "get IMrvPlay" for the interface
    // query.
    EXPECT_THAT(std::string(ApiErrorText().data, ApiErrorText().length), HasSubstr(c.context));
    sim.Configure("");
    sim.ClearJournal();
    // Fades on a detached table make no play-service call and show no message.
    lut.FadeClear(40);
    lut.FadeTo(10, 20, 1000);
    EXPECT_TRUE(Ps().empty());
    EXPECT_TRUE(answers.shown.empty());
  }
}

TEST_F(AlphaLut, AFadeFromOpaqueToClearQueuesTheInterpolatedTables) {
  struct {
    const char* name;
    int32_t ms, steps;
    std::vector<std::vector<std::string>> frames;
  } cases[] = {
      {"at once: the target alone", 0, 0, {Frame(1, Flat(0), Flat(0))}},
      // 25 frames a second: one step, its fields at 1 and 2 of a span of 2.
      {"40 ms", 40, 1, {Frame(1, Flat(127), Flat(0)), Frame(2, Flat(0), Flat(0))}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    MirvaneAlphaLut lut;
    ASSERT_TRUE(lut.Attach(Board()));
    // FadeOpaque(0) sets both levels to 255 first, so the fade below starts from opaque.
    lut.FadeOpaque(0);
    EXPECT_EQ(255, lut.Low);
    EXPECT_EQ(255, lut.High);
    sim.Configure("clock.scale = 0\n");  // the FIFO keeps what it was given
    sim.ClearJournal();

    lut.FadeClear(c.ms);
    EXPECT_EQ(255, lut.FromLow);
    EXPECT_EQ(255, lut.FromHigh);
    EXPECT_EQ(0, lut.Low);
    EXPECT_EQ(0, lut.High);
    EXPECT_EQ(c.steps, lut.Steps);
    // Each frame queues two 256-byte tables, 512 bytes, and there are steps plus one frames
    // because the target follows the interpolated ones; 40 ms at 25 fps is one step, so 1024
    // bytes.
    LONG bytes = (c.steps + 1) * 512;
    // Before feeding, the FIFO goes through states 1, reset, 0 and 1 and is asked for room for the
    // whole fade; after the frames it is set to state 2 and its state is read back.
    std::vector<std::string> expected = {"SetFifoState 1", "ResetFifo", "SetFifoState 0",
                                         "SetFifoState 1",
                                         "RequestSpace " + std::to_string(bytes) + " 0"};
    for (auto& calls : c.frames) expected.insert(expected.end(), calls.begin(), calls.end());
    expected.push_back("SetFifoState 2");
    expected.push_back("GetFifoState");
    EXPECT_THAT(Ps(), ElementsAreArray(expected));
    EXPECT_TRUE(answers.shown.empty());
    // With the clock stopped nothing plays, so the FIFO still holds every frame and byte.
    EXPECT_EQ(std::make_pair(static_cast<LONG>(c.frames.size()), bytes), Queued(lut.Fifo));
    sim.Configure("");
  }
}

TEST_F(AlphaLut, ALevelRangeGivesEachFieldItsOwnTable) {
  MirvaneAlphaLut lut;
  ASSERT_TRUE(lut.Attach(Board()));
  sim.ClearJournal();
  lut.FadeTo(0, 255, 40);  // from clear: field 0 halfway, field 1 at the target
  std::string identity, half;
  char two[3];
  for (int i = 0; i < 256; ++i) {
    snprintf(two, sizeof two, "%02x", i);
    identity += two;
    // This is the halfway level of entry i: for i = 255, 32896 / 256 truncates to 128.
    snprintf(two, sizeof two, "%02x", (i * 129 + 1) / 256);  // 0 to 128 over 0 to 255
    half += two;
  }
  std::vector<std::string> adds = mrvsim::Calls(sim.Journal(), "ps", "AddData");
  // Field 0 gets the halfway table and field 1 the target; the final frame holds the target in
  // both fields.
  std::vector<std::string> expected = Frame(1, half, identity);
  for (const std::string& call : Frame(2, identity, identity)) expected.push_back(call);
  EXPECT_THAT(adds, ElementsAreArray(expected));
}

TEST_F(AlphaLut, StepsFollowTheOutputStandardAndTheLimitsOfTheTime) {
  struct {
    int32_t standard;
    int32_t ms;
    int32_t steps;
  } cases[] = {
      {0, 40, 1},      {0, 100, 3},         {0, 200, 6},     {0, 1000, 25}, {1, 1000, 25},
      {3, 200, 6},     {5, 1000, 25},       {2, 100, 3},     {2, 1000, 30}, {4, 40, 2},
      {0, 0, 0},       {0, -5, 0},          {0, INT_MIN, 0}, {0, 5000, 25}, {0, INT_MAX, 25},
      {-77, 1000, 30}, {INT_MAX, 1000, 30},
  };
  // With the clock stopped the FIFO keeps every frame, and each fade resets it before asking for
  // room.
  sim.Configure("clock.scale = 0\n");
  // The binding is there so each row can set OutputStandard; the fade's steps must follow the
  // standard set here.
  MirvaneInterface binding;
  MirvaneAlphaLut lut;
  ASSERT_TRUE(lut.Attach(Board()));
  for (auto& c : cases) {
    SCOPED_TRACE("standard " + std::to_string(c.standard) + ", " + std::to_string(c.ms) + " ms");
    binding.OutputStandard = c.standard;
    sim.ClearJournal();
    // The starting level follows the time's lowest bit; only the steps and the frames are checked.
    lut.FadeTo(c.ms & 1, 200, c.ms);
    // Standard 4 runs at 29.97 fps, so 40 ms gives 1.1988, which truncates to 1, plus one: 2
    // steps.
    EXPECT_EQ(c.steps, lut.Steps);
    EXPECT_THAT(mrvsim::Calls(sim.Journal(), "ps", "RequestSpace"),
                ElementsAre("RequestSpace " + std::to_string((c.steps + 1) * 512) + " 0"));
    std::vector<std::string> ends;
    for (const mrvsim::JournalEntry& e : sim.Journal())
      if (e.op == "AddData" && e.args.size() > 2 && e.args[2] == "4") ends.push_back(e.args[0]);
    ASSERT_EQ(static_cast<size_t>(c.steps + 1), ends.size());
    for (int32_t s = 0; s <= c.steps; ++s) EXPECT_EQ(std::to_string(s + 1), ends[s]);
  }
}

TEST_F(AlphaLut, AFifoWithoutRoomGetsNothingAndTheOperatorSeesTheBytes) {
  MirvaneAlphaLut lut;
  ASSERT_TRUE(lut.Attach(Board()));
  lut.FadeOpaque(0);
  // 1000 bytes is less than the 1024 that the 40 ms fade asks for.
  sim.Configure("fifo.capacity = 1000\n");
  sim.ClearJournal();
  lut.FadeClear(40);
  EXPECT_THAT(answers.shown, ElementsAre(Shown{"1024", "no mem", "", ""}));
  // Nothing is added once the room is refused, and the FIFO is not started.
  EXPECT_THAT(Ps(), ElementsAre("SetFifoState 1", "ResetFifo", "SetFifoState 0", "SetFifoState 1",
                                "RequestSpace 1024 0"));
  // The levels moved all the same: the next fade starts from clear.
  EXPECT_EQ(0, lut.Low);
  EXPECT_EQ(0, lut.High);
  LONG state = -1;
  EXPECT_EQ(S_OK, lut.Fifo->GetFifoState(&state));
  // State 1 is where the FIFO was left before it asked for room.
  EXPECT_EQ(1, state);
}

// The message box runs the message loop, where the board may be closed: the transition whose fade
// spoke then leaves the keyer off.
TEST_F(AlphaLut, ADetachInsideAFadesMessageLeavesTheKeyerOff) {
  MirvaneInterface binding;
  for (int ms : {0, 200}) {
    SCOPED_TRACE(ms);
    MirvaneAlphaLut lut;
    ASSERT_TRUE(lut.Attach(Board()));
    // 16 bytes is already too little for the transition's first 512-byte request, so both times
    // end in the message.
    sim.Configure("fifo.capacity = 16\n");
    answers.shown.clear();
    // The answerer detaches the table while the message is up, as the message loop could.
    answers.OnShow([](void* data) { static_cast<MirvaneAlphaLut*>(data)->Detach(); }, &lut);
    sim.ClearJournal();
    lut.FadeOpaqueToClear(ms);
    EXPECT_THAT(answers.shown, ElementsAre(Shown{"512", "no mem", "", ""}));
    EXPECT_FALSE(lut.Attached);
    // The only key-mode call is 0: once the table is gone, the keyer is never switched to 8.
    EXPECT_THAT(mrvsim::Calls(sim.Journal(), "drv", "vdc_key_mode_set"),
                ElementsAre("vdc_key_mode_set 0"));
    sim.Configure("");
  }
}

TEST_F(AlphaLut, AFifoThatNeverRunsIsToldAndKeepsItsTables) {
  MirvaneAlphaLut lut;
  ASSERT_TRUE(lut.Attach(Board()));
  // With the FIFO never running, the 200 ms fade's seven frames stay queued and the operator is
  // told.
  sim.Configure("fifo.runs = 0\n");
  lut.FadeOpaque(200);
  EXPECT_THAT(answers.shown, ElementsAre(Shown{"no running", "", "", ""}));
  EXPECT_EQ(std::make_pair(7L, 7L * 512), Queued(lut.Fifo));
}

TEST_F(AlphaLut, AFailedCallIsReportedAndTheFeedingGoesOn) {
  struct {
    const char* name;
    const char* settings;
    const char* context;
    bool running;
  } cases[] = {
      {"the second end of frame", "fail.AddData(* * 4)#2 = 0x80004005\n", "AddEndData", true},
      {"one table", "fail.AddData(1 1) = 0x80004005\n", "AddData", true},
      {"starting the FIFO", "fail.SetFifoState(2) = 0x80004005\n", "setStateRunning", false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    MirvaneAlphaLut lut;
    ASSERT_TRUE(lut.Attach(Board()));
    sim.Configure(std::string("clock.scale = 0\n") + c.settings);
    sim.ClearJournal();
    answers.shown.clear();
    lut.FadeClear(200);
    std::vector<mrvsim::JournalEntry> journal = sim.Journal();
    int failed = 0, adds = 0;
    for (const mrvsim::JournalEntry& e : journal) {
      if (e.op == "AddData") ++adds;
      // Every journal entry with a nonzero result counts as failed; Destroy entries are left out,
      // as in Ps.
      if (e.result != "0x00000000" && e.op != "Destroy") ++failed;
    }
    EXPECT_EQ(1, failed);  // only the chosen call
    // 200 ms gives 6 steps, so 7 frames of three AddData calls each: one failed call does not stop
    // the feeding.
    EXPECT_EQ(7 * 3, adds);
    EXPECT_EQ("GetFifoState", mrvsim::Calls(journal, "ps").back());
    std::string report(ApiErrorText().data, ApiErrorText().length);
    // The report must begin with the failed step's name on a line of its own.
    EXPECT_EQ(0u, report.find(std::string(c.context) + "\n")) << report;
    // Only a failed start shows the operator "no running"; a failed add is only recorded.
    if (c.running)
      EXPECT_TRUE(answers.shown.empty());
    else
      EXPECT_THAT(answers.shown, ElementsAre(Shown{"no running", "", "", ""}));
  }
}

TEST_F(AlphaLut, ARunningFifoPlaysItsFramesAway) {
  MirvaneAlphaLut lut;
  ASSERT_TRUE(lut.Attach(Board()));
  // 25 frames a second a hundred times faster: the eight frames of a 250 ms fade last 3.2 ms.
  sim.Configure("clock.scale = 100\nfifo.capacity = 4096\n");
  lut.FadeOpaque(250);
  EXPECT_TRUE(answers.shown.empty());
  // 200 ms of waiting is far more than the 3.2 ms the frames need, so the FIFO must be empty.
  Sleep(200);
  EXPECT_EQ(std::make_pair(0L, 0L), Queued(lut.Fifo));

  // A clock that stands still plays nothing.
  sim.Configure("clock.scale = 0\nfifo.capacity = 4096\n");
  lut.FadeOpaque(250);
  Sleep(200);
  // 250 ms at 25 fps is 6.25, which truncates to 6, plus one: 7 steps and 8 frames of 512 bytes.
  EXPECT_EQ(std::make_pair(8L, 8L * 512), Queued(lut.Fifo));
}

TEST_F(AlphaLut, TransitionsSetTheMixerAroundTheFades) {
  MirvaneInterface binding;
  MirvaneAlphaLut lut;
  ASSERT_TRUE(lut.Attach(Board()));
  // The journal's shape of driver calls made under a unit: the unit registered, then the calls,
  // then registered again and unregistered.
  auto under = [](int unit, std::vector<std::string> calls) {
    std::string u = " " + std::to_string(unit);
    std::vector<std::string> all = {"vdc_register" + u};
    all.insert(all.end(), calls.begin(), calls.end());
    all.push_back("vdc_register" + u);
    all.push_back("vdc_unregister" + u);
    return all;
  };
  auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  // Turning the key on is key mode 8 under unit 3, then mixer mode 2 with blend on under unit 4.
  const std::vector<std::string> keyOn =
      join({under(3, {"vdc_key_mode_set 8"}),
            under(4, {"vdc_mixer_blender_set 3", "vdc_mixer_alpha_set 0", "vdc_key_off_set 0",
                      "vdc_key_blender_set 0", "vdc_mixer_border_set 1",
                      "vdc_mixer_border_alpha_set 1"})});
  const std::vector<std::string> mode0 = {"vdc_mixer_blender_set 0", "vdc_key_off_set 0",
                                          "vdc_key_blender_set 0", "vdc_mixer_border_set 1",
                                          "vdc_mixer_border_alpha_set 0"};
  // Mode 1 differs from mode 0 only in the blender value.
  std::vector<std::string> mode1 = mode0;
  mode1[0] = "vdc_mixer_blender_set 1";

  sim.ClearJournal();
  lut.CutToClear();
  // A cut sets mixer mode 1 under unit 4, turns unit 2 with no calls, then keys on; one 512-byte
  // frame is fed.
  EXPECT_THAT(Drv(), ElementsAreArray(join({under(4, mode1), under(2, {}), keyOn})));
  EXPECT_THAT(mrvsim::Calls(sim.Journal(), "ps", "RequestSpace"),
              ElementsAre("RequestSpace 512 0"));
  // Afterwards the binding mirrors mode 2 with blend on.
  EXPECT_EQ(2, binding.MixerMode);
  EXPECT_EQ(1, binding.Blend);

  sim.ClearJournal();
  lut.FadeOpaqueToClear(200);
  // The fade first shows opaque in mode 0, then closes window 4 under unit 2 before keying on; it
  // feeds the 512-byte opaque frame and then a 3584-byte fade of 6 steps.
  EXPECT_THAT(Drv(),
              ElementsAreArray(join({under(4, mode0), under(2, {}),
                                     under(2, {"vdc_input_set_enabled_window 4 0"}), keyOn})));
  EXPECT_THAT(mrvsim::Calls(sim.Journal(), "ps", "RequestSpace"),
              ElementsAre("RequestSpace 512 0", "RequestSpace 3584 0"));
  EXPECT_EQ(0, lut.Low);
  EXPECT_EQ(6, lut.Steps);

  // Detaching takes the keyer off the table: the mode is read back first.
  sim.ClearJournal();
  lut.Detach();
  EXPECT_THAT(Drv(), ElementsAreArray(join({{"vdc_mixer_blender_get", "vdc_mixer_alpha_get"},
                                            under(3, {"vdc_key_mode_set 0"})})));

  // Detached, the transitions still set the mixer but feed nothing.
  sim.ClearJournal();
  // With a time of 0 the transition still sets the mixer.
  lut.FadeOpaqueToClear(0);
  EXPECT_FALSE(Drv().empty());
  EXPECT_TRUE(Ps().empty());
}

TEST_F(AlphaLut, TheKeyerStaysInModeThreeWhenTheTableIsTakenOff) {
  MirvaneInterface binding;
  MirvaneAlphaLut lut;
  ASSERT_TRUE(lut.Attach(Board()));
  // Setting the board directly leaves the binding's mirror behind; EnableLutKey(false) must read
  // the mode back, find 3 and set no key mode.
  MirvaneDriver::vdc_mixer_blender_set(2);  // as another program would: mode 3
  MirvaneDriver::vdc_mixer_alpha_set(1);
  sim.ClearJournal();
  lut.EnableLutKey(false);
  EXPECT_EQ(3, binding.MixerMode);
  EXPECT_THAT(Drv(), ElementsAre("vdc_mixer_blender_get", "vdc_mixer_alpha_get"));
}

}  // namespace
