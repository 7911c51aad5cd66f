// The process's forms against the simulators: an exception out of the message loop still closes
// the engine, gives back the board, saves the settings and the log, and ends with a failure code.
#include "server/Mrvairservmain.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <new>
#include <set>
#include <stdexcept>
#include <string>

#include "foundation/Entries.h"
#include "log/LogForm.h"
#include "shell/App.h"
#include "testing/ScriptedAnswerer.h"
#include "testing/TempDir.h"
#include "testing/Text.h"

namespace {

std::string ProgramKeyName() {
  aClNode* key = App().programKey.node;
  return key ? mrvtest::Str(key->key.text) : std::string();
}

bool ProgramKeyExists() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, ProgramKeyName().c_str(), 0, KEY_READ, &key) != 0)
    return false;
  RegCloseKey(key);
  return true;
}

// What the loop does before it throws: opens the engine and prepares an item, and has the log
// window write to logFile.
struct Loop {
  int throws;  // 1 a standard exception, 2 something else
  std::string logFile;
  bool opened = false;
};

void ThrowingLoop(void* data) {
  Loop* loop = static_cast<Loop*>(data);
  TLogForm* log = LogWindow();
  if (!log) throw std::logic_error("no log window");
  SetEntryText(log->categories.node, "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1");
  SetEntryText(log->folder.node,
               aStrd(loop->logFile.data(), static_cast<int32_t>(loop->logFile.size())));
  Engine->InitServer(32);
  aPlayState play;
  aPrepareState prepare;
  Engine->GetState(&play, &prepare);
  loop->opened = prepare == kPrepareIdle;
  if (loop->throws == 1) throw std::runtime_error("the loop's own failure");
  throw 42;
}

TEST(ServerForms, AnExceptionOutOfTheLoopStillEndsEverythingAndFails) {
  const struct {
    int throws;
    const char* logged;
  } cases[] = {{1, "the loop's own failure"}, {2, "unknown exception"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logged);
    mrvtest::TempDir sim(mrvtest::kForSimulators);
    mrvtest::TempDir folder;
    mrvtest::ScriptedAnswerer answers;  // the audio mixer's message (no mixer device here)
    RegDeleteTreeA(HKEY_CURRENT_USER, ProgramKeyName().c_str());
    Loop loop{c.throws, folder.Path("server.log")};

    EXPECT_EQ(kExitUnexpectedFailure, RunServerForms(ThrowingLoop, &loop));

    EXPECT_TRUE(loop.opened);
    EXPECT_EQ(Engine, nullptr);
    // The engine closed: every Play Server object it made is gone, the board's units given back.
    std::set<std::string> live;
    bool released = false;
    for (const mrvsim::JournalEntry& e : sim.Journal()) {
      if (e.source == "drv" && e.op == "vdc_unregister_all") released = true;
      if (e.source != "ps" || e.object == "-") continue;
      if (e.op == "Destroy")
        live.erase(e.object);
      else
        live.insert(e.object);
    }
    EXPECT_TRUE(live.empty()) << *live.begin();
    EXPECT_TRUE(released) << "the board's units were not given back";
    EXPECT_TRUE(ProgramKeyExists()) << "the settings were not saved";
    std::string text = mrvtest::ReadAll(loop.logFile);
    EXPECT_NE(text.find(std::string("Unexpected failure, server ends: ") + c.logged),
              std::string::npos)
        << text;
  }
  RegDeleteTreeA(HKEY_CURRENT_USER, ProgramKeyName().c_str());
}

TEST(ServerForms, ALoopThatEndsNormallyAnswersZero) {
  mrvtest::TempDir sim(mrvtest::kForSimulators);
  mrvtest::ScriptedAnswerer answers;
  EXPECT_EQ(0, RunServerForms([](void*) {}, nullptr));
  EXPECT_EQ(Engine, nullptr);
  RegDeleteTreeA(HKEY_CURRENT_USER, ProgramKeyName().c_str());
}

}  // namespace
