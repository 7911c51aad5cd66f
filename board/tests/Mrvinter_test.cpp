// The driver binding against the simulated library: connecting, the version question, the units
// and the entry table.
#include "board/Mrvinter.h"

#include <fstream>
#include <sstream>

#include "board/tests/BoardTest.h"

namespace {

using boardtest::BoardTest;
using boardtest::UnitHolder;
using mrvtest::Shown;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The fixture supplies the simulator (sim), the queued operator answers and the driver journal.
class Binding : public BoardTest {};

// The mirror's start-up on a board that reads 0 everywhere.
const std::vector<std::string> kPollsAndMirror = {"vdc_is_registered 6",
                                                  "vdc_is_registered 7",
                                                  "vdc_is_registered 8",
                                                  "vdc_is_registered 9",
                                                  "vdc_is_registered 0",
                                                  "vdc_is_registered 1",
                                                  "vdc_is_registered 2",
                                                  "vdc_is_registered 4",
                                                  "vdc_is_registered 5",
                                                  "vdc_is_registered 3",
                                                  "vdc_mixer_a_get",
                                                  "vdc_source_a_get",
                                                  "vdc_mixer_b_get",
                                                  "vdc_source_b_get",
                                                  "vdc_mixer_blender_get",
                                                  "vdc_mixer_blender_get",
                                                  "vdc_output_get_standart",
                                                  "vdc_key_blender_get",
                                                  "vdc_key_off_get",
                                                  "vdc_register 4",
                                                  "vdc_mixer_blender_set 0",
                                                  "vdc_key_off_set 0",
                                                  "vdc_key_blender_set 0",
                                                  "vdc_mixer_border_set 1",
                                                  "vdc_mixer_border_alpha_set 0",
                                                  "vdc_register 4",
                                                  "vdc_unregister 4"};

// The constructor asks for the version, then polls all ten units and runs the mirror start-up. The
// destructor unregisters all units and unloads the library.
TEST_F(Binding, ConnectsPollsTheUnitsAndAppliesTheMixerModeOnce) {
  {
    MirvaneInterface binding;
    EXPECT_TRUE(binding.Connected);
    // While a binding exists it is the global binding; destroying it clears that pointer again.
    EXPECT_EQ(&binding, MirvaneBinding);
    EXPECT_TRUE(answers.shown.empty());
    std::vector<std::string> expected = {"vdc_get_version"};
    expected.insert(expected.end(), kPollsAndMirror.begin(), kPollsAndMirror.end());
    EXPECT_THAT(Drv(), ElementsAreArray(expected));
    // The simulated board reads 0 everywhere, so the start-up polls leave every unit free.
    for (int32_t unit = 0; unit < kBoardUnits; ++unit) EXPECT_EQ(kUnitFree, binding.Units[unit]);
    // Clearing the journal here leaves only the destructor's calls to check.
    sim.ClearJournal();
  }
  EXPECT_THAT(Drv(), ElementsAre("vdc_unregister_all"));
  EXPECT_EQ(nullptr, DriverLibrary.handle);
  EXPECT_EQ(nullptr, MirvaneBinding);
}

// Any driver version other than the program's 00000431 raises a Yes/No/Cancel question. Answer 1
// connects, and answer 2 leaves the binding unconnected with the library unloaded.
TEST_F(Binding, AnotherVersionIsTheOperatorsChoice) {
  struct {
    const char* version;
    int answer;
    const char* shownVersion;
    bool connected;
  } cases[] = {
      {"0x432", 1, "00000432", true}, {"0x432", 2, "00000432", false},
      {"-1", 1, "FFFFFFFF", true},    {"0x7fffffff", 2, "7FFFFFFF", false},
      {"0", 1, "00000000", true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " answered " + std::to_string(c.answer));
    // The previous binding's destruction, or the No answer, unloaded the library, so each case
    // loads it again.
    LoadDriverLibrary();
    sim.Configure(std::string("version = ") + c.version + "\n");
    sim.ClearJournal();
    answers.shown.clear();
    answers.Queue(c.answer);
    {
      MirvaneInterface binding;
      EXPECT_EQ(c.connected, binding.Connected);
      EXPECT_EQ(c.connected, DriverLibrary.handle != nullptr);
      ASSERT_EQ(1u, answers.shown.size());
      EXPECT_EQ((Shown{std::string("Program interface version 00000431\nDriver report version ") +
                           c.shownVersion + ".\nConnect to driver anyway?",
                       "MIRVANE error", "!", "Yes|No|Cancel"}),
                answers.shown[0]);
      std::vector<std::string> calls = Drv();
      ASSERT_FALSE(calls.empty());
      EXPECT_EQ("vdc_get_version", calls[0]);
      // Unconnected, the polls and the mirror make no call.
      EXPECT_EQ(c.connected ? 1 + kPollsAndMirror.size() : 1u, calls.size());
    }
  }
}

// What a child program that built the binding wrote (see tests/helpers/BindingChild.cpp).
std::string ReadAll(const std::string& path) {
  // The file is read in binary so that the child's line endings compare exactly.
  std::ifstream in(path.c_str(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The child is told to answer Cancel. It writes each shown message as fields joined by '|', then
// "exit", and must end with exit code 0.
TEST_F(Binding, CancelEndsTheProcessWithCodeZeroThroughTheNormalExit) {
  sim.Configure("version = 0x432\n");
  std::string shownFile = sim.Path("shown.txt");
  // Both paths are quoted so the command line keeps them whole even if they contain spaces.
  DWORD code = boardtest::RunProgram(std::string("\"") + BOARD_BINDING_CHILD + "\" cancel \"" +
                                     shownFile + "\"");
  EXPECT_EQ(0u, code);
  EXPECT_EQ(
      "Program interface version 00000431\nDriver report version 00000432.\nConnect to driver "
      "anyway?|MIRVANE error|!|Yes|No|Cancel\n"
      "exit\n",
      ReadAll(shownFile));
  // The child's start-up load, then the question; no poll and no mirror after the answer.
  EXPECT_THAT(Drv(), ElementsAre("mrvdll_status", "vdc_get_version"));
}

// The child cannot find the library. It reports connected 0, a ClaimAllUnits result of 1 and every
// unit as 0, and the journal stays empty.
TEST_F(Binding, WithoutALibraryTheProgramRunsUnconnectedAndClaimsWithoutCalls) {
  std::string shownFile = sim.Path("shown.txt");
  DWORD code = boardtest::RunProgram(
      std::string("\"") + BOARD_NODRIVER_CHILD + "\" report \"" + shownFile + "\"",
      BOARD_NODRIVER_DIR);
  EXPECT_EQ(0u, code);
  EXPECT_EQ(
      "Device driver not connected|MIRVANE error|x|\n"
      "connected 0, claim all 1, units 0 0 0 0 0 0 0 0 0 0\n"
      "exit\n",
      ReadAll(shownFile));
  EXPECT_TRUE(Drv().empty());
}

TEST_F(Binding, ALibraryLackingEntryPointsConnectsAndItsStubsAnswerZero) {
  // As the static loader would have found it at start-up: loaded, two entries missing.
  UnloadDriverLibrary();
  // The library is opened by hand and then bound, so the two missing entries keep stubs while the
  // rest bind normally.
  DriverLibrary.handle = OpenDriverLibrary(MRVSIM_MISSING_DLL);
  ASSERT_NE(nullptr, DriverLibrary.handle);
  // BindEntryPoints returns false when any entry is missing. Each missing slot gets the stub for
  // its own argument count.
  EXPECT_FALSE(BindEntryPoints());
  EXPECT_EQ(DriverStub(1), DriverLibrary.entries[kEntry_vdc_key_mode_set]);
  EXPECT_EQ(DriverStub(0), DriverLibrary.entries[kEntry_vdc_output_get_standart]);
  // What the missing getter would have answered.
  reinterpret_cast<tDriverEntry1>(DriverLibrary.entries[kEntry_vdc_output_set_standart])(2);
  sim.ClearJournal();
  {
    MirvaneInterface binding;
    EXPECT_TRUE(binding.Connected);
    EXPECT_TRUE(answers.shown.empty());
    EXPECT_EQ(0, binding.OutputStandard);
    sim.ClearJournal();
    // SetKeyMode reports success with the stub. The stub writes nothing to the journal, so only
    // unit 3's claim and release appear.
    EXPECT_TRUE(binding.SetKeyMode(8));
    EXPECT_THAT(Drv(), ElementsAre("vdc_register 3", "vdc_register 3", "vdc_unregister 3"));
    EXPECT_FALSE(binding.RefreshOutputStandard());
  }
  // Destroying the binding unloads the library.
  EXPECT_EQ(nullptr, DriverLibrary.handle);
}

struct LibraryState {
  // Called when a message is shown, it records whether the library handle was already null at that
  // moment.
  static void CheckFreed(void* seen) {
    *static_cast<bool*>(seen) = DriverLibrary.handle == nullptr;
  }
};

// A status of 0 must unload the library before the operator sees the message.
TEST_F(Binding, StatusZeroFreesTheLibraryBeforeTellingTheOperator) {
  UnloadDriverLibrary();
  sim.Configure("status = 0\n");
  bool freedWhenShown = false;
  answers.OnShow(&LibraryState::CheckFreed, &freedWhenShown);
  MirvaneInterface binding;
  EXPECT_FALSE(binding.Connected);
  EXPECT_THAT(answers.shown,
              ElementsAre(Shown{"Device driver not connected", "MIRVANE error", "x", ""}));
  EXPECT_TRUE(freedWhenShown);
  EXPECT_THAT(Drv(), ElementsAre("mrvdll_status"));
  // Unconnected, a claim succeeds without the library.
  EXPECT_TRUE(binding.ClaimUnit(3, true));
  EXPECT_EQ(kUnitOurs, binding.Units[3]);
  EXPECT_TRUE(binding.ClaimAllUnits(true));
  EXPECT_THAT(Drv(), ElementsAre("mrvdll_status"));
}

// Unit 3 is held by a second process, so the start-up poll marks it foreign.
TEST_F(Binding, AUnitOfASecondProcessStaysForeignAndEveryOtherIsClaimed) {
  UnitHolder holder(3);
  ASSERT_TRUE(holder.Holding());
  MirvaneInterface binding;
  ASSERT_TRUE(binding.Connected);
  EXPECT_EQ(kUnitForeign, binding.Units[3]);
  sim.ClearJournal();

  // ClaimAllUnits tries every unit even after one fails, and returns false if any unit was
  // refused.
  EXPECT_FALSE(binding.ClaimAllUnits(true));
  // Each entry shows the driver's answer after " = ". Unit 3 is registered after unit 5 and is
  // refused with 0.
  EXPECT_THAT(DrvAnswers(),
              ElementsAre("vdc_register 0 = 1", "vdc_register 1 = 1", "vdc_register 2 = 1",
                          "vdc_register 4 = 1", "vdc_register 5 = 1", "vdc_register 3 = 0",
                          "vdc_register 6 = 1", "vdc_register 7 = 1", "vdc_register 8 = 1",
                          "vdc_register 9 = 1"));
  for (int32_t unit = 0; unit < kBoardUnits; ++unit)
    EXPECT_EQ(unit == 3 ? kUnitForeign : kUnitOurs, binding.Units[unit]) << unit;

  // The keyer's setter finds its unit taken and leaves the board alone.
  sim.ClearJournal();
  // The claim of unit 3 fails, so SetKeyMode returns false and never calls vdc_key_mode_set.
  EXPECT_FALSE(binding.SetKeyMode(8));
  EXPECT_THAT(Drv(), ElementsAre("vdc_register 3"));

  // Once the second process releases unit 3, ClaimAllUnits succeeds, and the setter reaches the
  // driver between two registrations.
  holder.Release();
  EXPECT_TRUE(binding.ClaimAllUnits(true));
  EXPECT_EQ(kUnitOurs, binding.Units[3]);
  sim.ClearJournal();
  EXPECT_TRUE(binding.SetKeyMode(8));
  EXPECT_THAT(Drv(), ElementsAre("vdc_register 3", "vdc_key_mode_set 8", "vdc_register 3"));
}

// PollUnit returns true only when a unit's state changes. Here unit 5 goes from ours to foreign
// once the driver stops granting it.
TEST_F(Binding, PollingFollowsTheDriver) {
  MirvaneInterface binding;
  ASSERT_TRUE(binding.ClaimUnit(5, true));
  EXPECT_FALSE(binding.PollUnit(5));  // still granted
  sim.Configure("units.held = 5\n");
  EXPECT_TRUE(binding.PollUnit(5));  // no longer granted
  EXPECT_EQ(kUnitForeign, binding.Units[5]);
  EXPECT_FALSE(binding.PollUnit(5));
  // An empty configuration removes the hold, so the unit can be claimed again.
  sim.Configure("");
  EXPECT_TRUE(binding.ClaimUnit(5, true));
  EXPECT_EQ(kUnitOurs, binding.Units[5]);
}

TEST_F(Binding, UnitNumbersOutsideTheBoardAreRefusedWithoutACall) {
  MirvaneInterface binding;
  sim.ClearJournal();
  // Only 0 to kBoardUnits-1 are accepted. 10 is the first unit past the end, and INT32_MIN checks
  // that the lowest int32_t value is refused too.
  for (int32_t unit : {-1, 10, 1000, INT32_MIN}) {
    EXPECT_FALSE(binding.ClaimUnit(unit, true)) << unit;
    EXPECT_FALSE(binding.ClaimUnit(unit, false)) << unit;
    EXPECT_FALSE(binding.PollUnit(unit)) << unit;
  }
  EXPECT_TRUE(Drv().empty());
}

TEST_F(Binding, GivingBackRegistersFirst) {
  MirvaneInterface binding;
  sim.ClearJournal();
  // Giving back a free unit registers it, then unregisters it, and reports success with the unit
  // still free.
  EXPECT_TRUE(binding.ClaimUnit(7, false));
  EXPECT_EQ(kUnitFree, binding.Units[7]);
  sim.Configure("units.held = 7\n");
  // When another holder has the unit, registration fails, the unit is marked foreign and no
  // unregister is sent.
  EXPECT_FALSE(binding.ClaimUnit(7, false));
  EXPECT_EQ(kUnitForeign, binding.Units[7]);
  EXPECT_THAT(Drv(), ElementsAre("vdc_register 7", "vdc_unregister 7", "vdc_register 7"));
}

TEST_F(Binding, AfterUnloadingEveryEntryIsAStubThatTouchesNothing) {
  EXPECT_TRUE(BindEntryPoints());
  UnloadDriverLibrary();
  // After unloading, every slot holds the stub for its argument count. The calls below answer 0
  // and write nothing to the journal.
  for (int32_t slot = 0; slot < kDriverEntryCount; ++slot)
    EXPECT_EQ(DriverStub(kDriverEntryArguments[slot]), DriverLibrary.entries[slot])
        << kDriverEntryNames[slot];
  EXPECT_EQ(0, MirvaneDriver::vdc_register(0));
  EXPECT_EQ(0, MirvaneDriver::mrvdll_status());
  EXPECT_EQ(0, MirvaneDriver::vdc_input_set_enabled_window(2, 1));
  EXPECT_TRUE(Drv().empty());
  // Unloading twice is harmless; loading again finds every entry.
  UnloadDriverLibrary();
  EXPECT_TRUE(LoadDriverLibrary());
  // Loading again replaces the stubs with the library's entries.
  EXPECT_NE(DriverStub(1), DriverLibrary.entries[kEntry_vdc_register]);
}

// If BindEntry cannot find a name, it stores the stub for the given argument count. If there is no
// stub for that count, such as 9, it uses the slot's own count instead.
TEST_F(Binding, AnEntryThatIsNotFoundGetsTheStubOfItsArgumentCount) {
  struct {
    int32_t slot;
    const char* name;
    int32_t count;
    bool found;
  } cases[] = {
      {kEntry_vdc_register, "vdc_register", 1, true},
      {kEntry_vdc_register, "no_such_entry", 1, false},
      {kEntry_vdc_GetGPIInfo, "no_such_entry", 5, false},
      {kEntry_vdc_GetGPIInfo, "no_such_entry", 6, false},
      {kEntry_vdc_get_version, "no_such_entry", 0, false},
      {kEntry_vdc_get_version, "no_such_entry", 9, false},  // no stub: the slot's own count
  };
  for (auto& c : cases) {
    EXPECT_EQ(c.found, BindEntry(c.slot, c.name, c.count)) << c.name << " " << c.count;
    if (!c.found) {
      aDriverProc stub =
          DriverStub(c.count) ? DriverStub(c.count) : DriverStub(kDriverEntryArguments[c.slot]);
      EXPECT_EQ(stub, DriverLibrary.entries[c.slot]) << c.name << " " << c.count;
    }
  }
  // Slot numbers outside 0 to kDriverEntryCount-1 are refused.
  EXPECT_FALSE(BindEntry(-1, "vdc_register", 1));
  EXPECT_FALSE(BindEntry(kDriverEntryCount, "vdc_register", 1));
  // Rebinding restores the real entries that the failed lookups replaced.
  EXPECT_TRUE(BindEntryPoints());
}

// Calls a slot with the arguments its entry takes, as the binding's callers do.
int32_t CallSlot(int32_t slot, const int32_t* a) {
  aDriverProc p = DriverLibrary.entries[slot];
  // The stored pointer is cast to the function type with the slot's argument count and called with
  // that many arguments.
  switch (kDriverEntryArguments[slot]) {
    case 0:
      return reinterpret_cast<tDriverEntry0>(p)();
    case 1:
      return reinterpret_cast<tDriverEntry1>(p)(a[0]);
    case 2:
      return reinterpret_cast<tDriverEntry2>(p)(a[0], a[1]);
    case 3:
      return reinterpret_cast<tDriverEntry3>(p)(a[0], a[1], a[2]);
    case 4:
      return reinterpret_cast<tDriverEntry4>(p)(a[0], a[1], a[2], a[3]);
    case 5:
      return reinterpret_cast<tDriverEntry5>(p)(a[0], a[1], a[2], a[3], a[4]);
    // Any count other than 0 to 5 is called with six arguments.
    default:
      return reinterpret_cast<tDriverEntry6>(p)(a[0], a[1], a[2], a[3], a[4], a[5]);
  }
}

// Each slot is called with 101 to 106. The journal must show the slot's own name with exactly its
// argument count of those values, so a slot bound to the wrong entry or called with the wrong
// count fails.
TEST_F(Binding, EverySlotReachesTheEntryOfItsNameWithItsArguments) {
  ASSERT_EQ(159, kDriverEntryCount);
  ASSERT_TRUE(BindEntryPoints());
  const int32_t args[6] = {101, 102, 103, 104, 105, 106};
  std::vector<std::string> expected;
  for (int32_t slot = 0; slot < kDriverEntryCount; ++slot) {
    CallSlot(slot, args);
    std::string call = kDriverEntryNames[slot];
    for (int32_t i = 0; i < kDriverEntryArguments[slot]; ++i) call += " " + std::to_string(args[i]);
    expected.push_back(call);
  }
  EXPECT_THAT(Drv(), ElementsAreArray(expected));

  // Stubs answer 0 for every argument count and reach nothing.
  UnloadDriverLibrary();
  sim.ClearJournal();
  // After unloading, each stub must answer 0 whatever its argument count, and no call may reach
  // the simulator.
  for (int32_t slot = 0; slot < kDriverEntryCount; ++slot)
    EXPECT_EQ(0, CallSlot(slot, args)) << kDriverEntryNames[slot];
  EXPECT_TRUE(Drv().empty());
}

}  // namespace
