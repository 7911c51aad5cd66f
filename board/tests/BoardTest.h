// What the board's tests against the simulated driver and play service share: a settings file,
// journal and board of the test's own, a scripted answerer for every message, and the driver
// calls of the journal.
#pragma once

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/Mrvinter.h"
#include "testing/ScriptedAnswerer.h"
#include "sim/JournalReader.h"
#include "testing/Process.h"
#include "testing/TempDir.h"

namespace boardtest {

using mrvtest::Shown;

class BoardTest : public ::testing::Test {
 protected:
  // A test that unloaded the library, or a binding's destructor, leaves it unloaded: every test
  // starts with it loaded under its own settings, and with an empty journal.
  void SetUp() override {
    LoadDriverLibrary();
    sim.ClearJournal();
  }
  void TearDown() override { LoadDriverLibrary(); }

  // The driver calls so far, as "entry arguments".
  std::vector<std::string> Drv() const { return mrvsim::Calls(sim.Journal(), "drv"); }
  // The same with their answers, "entry arguments = answer".
  std::vector<std::string> DrvAnswers() const {
    std::vector<std::string> calls;
    for (const mrvsim::JournalEntry& e : sim.Journal())
      if (e.source == "drv") calls.push_back(e.Call() + " = " + e.result);
    return calls;
  }

  mrvtest::TempDir sim{mrvtest::kForSimulators};
  mrvtest::ScriptedAnswerer answers;
};

// A process that holds a unit of the simulated board until Release (or its end).
class UnitHolder {
 public:
  explicit UnitHolder(int unit) {
    std::string tag = std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++Serial());
    std::string heldName = "mrvboard-held-" + tag, releaseName = "mrvboard-release-" + tag;
    held_ = CreateEventA(nullptr, TRUE, FALSE, heldName.c_str());
    release_ = CreateEventA(nullptr, TRUE, FALSE, releaseName.c_str());
    std::string line = std::string("\"") + MRVSIM_CLIENT_EXE + "\" \"" + MRVSIM_DRIVER_DLL +
                       "\" hold " + std::to_string(unit) + " " + heldName + " " + releaseName;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    started_ = CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                              &process_) != 0;
    if (started_) {
      HANDLE both[2] = {held_, process_.hProcess};
      holding_ = WaitForMultipleObjects(2, both, FALSE, 60000) == WAIT_OBJECT_0;
    }
  }
  ~UnitHolder() {
    Release();
    if (started_) {
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
    CloseHandle(held_);
    CloseHandle(release_);
  }
  bool Holding() const { return holding_; }
  // Lets the holder end and waits for it.
  void Release() {
    SetEvent(release_);
    if (started_) WaitForSingleObject(process_.hProcess, 60000);
  }

 private:
  static int& Serial() {
    static int serial = 0;
    return serial;
  }
  HANDLE held_, release_;
  PROCESS_INFORMATION process_ = {};
  bool started_ = false;
  bool holding_ = false;
};

using mrvtest::RunProgram;

}  // namespace boardtest
