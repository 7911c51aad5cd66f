/*
 * Tests for the log window and its two entry points. Each fixture test makes one TLogForm, which
 * becomes the process's log window, turns every category on and points "Folder" at a file in a
 * scratch folder that does not exist yet. Tests write through LogWrite, then compare the pending
 * text, the memo's lines and the file's bytes. AsWritten gives the bytes a text-mode append leaves
 * in the file on this platform, so the same expectations hold everywhere. A test that deletes the
 * form itself sets it to null, and TearDown's delete of null then does nothing.
 */
#include "log/LogForm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Entries.h"
#include "log/Applog.h"
#include "shell/App.h"
#include "testing/ScriptedAnswerer.h"
#include "testing/TempDir.h"
#include "testing/Text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using mrvtest::ReadAll;
using mrvtest::Str;

// The sixteen switches as the "Categories" entry's text; element 0 is the master switch.
const char kAllOn[] = "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1";

// What a text-mode append makes of the bytes on this platform.
std::string AsWritten(const std::string& bytes) {
#ifdef _WIN32
  // On Windows each "\n" becomes "\r\n", as LogFileAppend writes it: "a\nb" becomes "a\r\nb".
  std::string out;
  for (char c : bytes) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
#else
  // Elsewhere the file gets the bytes unchanged.
  return bytes;
#endif
}

// Windows sets the read-only attribute, which LogFileAppend refuses; POSIX sets mode 0444, which
// the superuser ignores, hence the skip in the failure test.
void SetReadOnly(const std::string& path, bool readOnly) {
#ifdef _WIN32
  SetFileAttributesA(path.c_str(), readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
#else
  chmod(path.c_str(), readOnly ? 0444 : 0644);
#endif
}

// The process's log window with every category on and "Folder" at a file of a scratch folder.
class LogFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // From here LogEnabled and LogWrite reach this form.
    form = new TLogForm;
    SetCategories(kAllOn);
    logFile = dir.Path("server.log");
    SetFolder(logFile);
  }
  void TearDown() override { delete form; }

  void SetCategories(const char* text) { SetEntryText(form->categories.node, text); }
  void SetFolder(const std::string& path) {
    SetEntryText(form->folder.node, aStrd(path.data(), static_cast<int32_t>(path.size())));
  }
  std::string Pending() const { return Str(form->pending.View()); }
  std::string Memo() const { return Str(form->memo.Text()); }

  mrvtest::TempDir dir;
  TLogForm* form = nullptr;
  std::string logFile;
};

TEST(LogEntryPoints, DoNothingWhileNoLogWindowExists) {
  ASSERT_EQ(nullptr, LogWindow());
  EXPECT_FALSE(LogEnabled(0));
  EXPECT_FALSE(LogEnabled(1));
  LogWrite(1, "\nno window");  // nothing to reach, nothing to crash
  // The form's destructor runs at the end of this test and clears LogWindow again.
  TLogForm form;
  EXPECT_EQ(&form, LogWindow());
  EXPECT_EQ(0, form.memo.LineCount()) << "a write before the window is not kept";
}

TEST_F(LogFormTest, CategoriesDecideWhatIsEnabled) {
  struct {
    const char* name;
    const char* categories;
    int32_t category;
    bool enabled;
  } cases[] = {
      {"master on, category 0", kAllOn, 0, true},
      {"master on, category 1", kAllOn, 1, true},
      {"master on, category 15, the last", kAllOn, 15, true},
      {"category 16 is out of range", kAllOn, 16, false},
      {"category -1 is out of range", kAllOn, -1, false},
      {"category 1000 is out of range", kAllOn, 1000, false},
      {"master off: category 0 is off", "0 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", 0, false},
      {"master off: category 1 is off though its switch is on", "0 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1",
       1, false},
      {"master off: category 15 is off", "0 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", 15, false},
      {"master off: category 16 stays out of range", "0 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", 16, false},
      {"master on, category 1 switched off", "1 0 1 1 1 1 1 1 1 1 1 1 1 1 1 1", 1, false},
      {"master on, category 15 switched off", "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 0", 15, false},
      {"any non-zero value is on", "7 -1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", 1, true},
  };
  // Each case checks that the entry point and the method agree, then that a write reaches the
  // pending text only when enabled.
  for (auto& c : cases) {
    SetCategories(c.categories);
    EXPECT_EQ(c.enabled, LogEnabled(c.category)) << c.name;
    EXPECT_EQ(c.enabled, form->Enabled(c.category)) << c.name;
    std::string memoBefore = Memo(), pendingBefore = Pending();
    LogWrite(c.category, "\nline of ", c.name);
    // The pending text keeps the pieces exactly; the memo is only checked for a change, since its
    // open-line rule reshapes the text.
    std::string expected = c.enabled ? std::string("\nline of ") + c.name : "";
    EXPECT_EQ(pendingBefore + expected, Pending()) << c.name;
    EXPECT_EQ(c.enabled, Memo() != memoBefore) << c.name;
  }
}

TEST_F(LogFormTest, LogWriteJoinsTenPiecesAndFollowsTheMemoRule) {
  // "a" stays open; "b\nc" joins it, so "ab" is closed and "c" is the open line.
  LogWrite(1, "a");
  LogWrite(1, "b", "\n", "c");
  EXPECT_EQ("ab\nc", Memo());
  // The "\n" closes "c" and leaves an empty open line: three lines, the last empty.
  LogWrite(1, "\n");
  EXPECT_EQ(3, form->memo.LineCount());
  EXPECT_EQ("", Str(form->memo.Line(2)));
  LogWrite(1, "0", "1", "2", "3", "4", "5", "6", "7", "8", "9");
  EXPECT_EQ("ab\nc\n0123456789", Memo());
  EXPECT_EQ("ab\nc\n0123456789", Pending());
  // Bytes above 127 and a NUL reach the pending text as they are; the memo shows a blank.
  LogWrite(1, aStrd("\n\xE9\0\xFF", 4));
  // 15 earlier bytes, the "\n" and the three written bytes make 19.
  EXPECT_EQ(std::string("ab\nc\n0123456789\n\xE9\0\xFF", 19), Pending());
  // Only the memo turns the NUL into a blank.
  EXPECT_EQ("\xE9 \xFF", Str(form->memo.Line(form->memo.LineCount() - 1)));
}

TEST_F(LogFormTest, SaveAppendsThePendingTextAndEmptiesIt) {
  std::string before = "kept from an earlier run\n";
  dir.Write("server.log", before);
  LogWrite(1, "\nMixer: play ", aStrd("\xE9\0x", 3));
  LogWrite(1, "\nMixer: stop\n");
  std::string pending = Pending();
  EXPECT_TRUE(form->SaveLog());
  EXPECT_EQ(before + AsWritten(pending), ReadAll(logFile));
  EXPECT_EQ("", Pending());
  // The first write's leading "\n" would end an empty open line and adds nothing, so the memo
  // lacks it while the file has it.
  EXPECT_EQ(std::string("Mixer: play \xE9 x\nMixer: stop\n"), Memo()) << "the memo stays";
  // Nothing pending: the file is not touched.
  SetReadOnly(logFile, true);
  // With nothing pending SaveLog returns true before opening anything, so the read-only file does
  // not matter.
  EXPECT_TRUE(form->SaveLog());
  SetReadOnly(logFile, false);
  EXPECT_EQ(before + AsWritten(pending), ReadAll(logFile));
  // The next lines follow.
  LogWrite(1, "next\n");
  EXPECT_TRUE(form->SaveLog());
  EXPECT_EQ(before + AsWritten(pending + "next\n"), ReadAll(logFile));
}

TEST_F(LogFormTest, TheEndSavesWhatTheTimerHasNotYet) {
  LogWrite(1, "\nlast words before the end");
  // The destructor stops the timer and saves once more; setting form to null leaves TearDown
  // nothing to delete.
  delete form;
  form = nullptr;
  EXPECT_EQ(AsWritten("\nlast words before the end"), ReadAll(logFile));
}

TEST_F(LogFormTest, SaveCreatesAMissingFile) {
  // Category 0, the master switch, is also a category of its own.
  LogWrite(0, "first line\n");
  EXPECT_TRUE(form->SaveLog());
  EXPECT_EQ(AsWritten("first line\n"), ReadAll(logFile));
}

TEST_F(LogFormTest, SaveWithTheMasterSwitchOffDoesNothing) {
  LogWrite(1, "kept\n");
  // The master switch goes off after the write: the save returns true, creates no file and keeps
  // the pending text.
  SetCategories("0 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1");
  EXPECT_TRUE(form->SaveLog());
  EXPECT_FALSE(mrvtest::Exists(logFile));
  EXPECT_EQ("kept\n", Pending());
  EXPECT_EQ("kept\n", Memo()) << "no failure line either";
}

// Where the file cannot be written the pending text stays, with one failure line, however often
// the save runs; the first save that succeeds writes it all.
TEST_F(LogFormTest, AFailedSaveKeepsThePendingTextAndSaysSoOnce) {
  std::string readOnly = dir.Write("read-only.log", "old\n");
  SetReadOnly(readOnly, true);
  struct {
    const char* name;
    std::string folder;
  } cases[] = {
      {"the default: the program's folder", Str(App().Folder())},
      {"a folder", dir.Path()},
      {"a read-only file", readOnly},
      {"a file in a folder that does not exist", dir.Path() + "/missing/server.log"},
      {"a name of 300 bytes", dir.Path() + "/" + std::string(300, 'n') + ".log"},
      {"a name with a NUL inside", logFile + std::string("\0.other", 7)},
#ifdef _WIN32
      {"a device", "NUL"},
      {"a console device", "CON"},
#else
      {"a device", "/dev/null"},
#endif
  };
  // Each case first saves to logFile successfully, which clears the failing state, so every case's
  // failure is told anew.
  for (auto& c : cases) {
#ifndef _WIN32
    // The superuser writes read-only files all the same.
    if (c.folder == readOnly && geteuid() == 0) continue;
#endif
    SetFolder(logFile);
    LogWrite(1, "\nline one");
    ASSERT_TRUE(form->SaveLog()) << c.name;
    ASSERT_EQ("", Pending());
    // Only this case's lines are in the memo from here on.
    form->memo.Clear();
    SetFolder(c.folder);
    LogWrite(1, "\nline two");
    EXPECT_FALSE(form->SaveLog()) << c.name;
    // The line SaveLog adds: "\n", the message text and the failing path.
    std::string failure = "\nFailed to save log: " + c.folder;
    std::string shown = "line two" + failure;
    // A NUL inside the path shows as a blank in the memo, as any NUL does.
    for (char& ch : shown) ch = ch == '\0' ? ' ' : ch;
    EXPECT_EQ("\nline two" + failure, Pending()) << c.name;
    EXPECT_EQ(shown, Memo()) << c.name;
    // Same path, no success in between: these failures add no further line.
    EXPECT_FALSE(form->SaveLog()) << c.name;
    EXPECT_FALSE(form->SaveLog()) << c.name;
    EXPECT_EQ("\nline two" + failure, Pending()) << c.name << ": the failure is told once";
    LogWrite(1, "\nline three");
    // A writable file again: everything kept is written, and a later failure is told again.
    SetFolder(logFile);
    std::string before = ReadAll(logFile);
    EXPECT_TRUE(form->SaveLog()) << c.name;
    // The kept text, failure line included, reaches the file once the path is writable.
    EXPECT_EQ(before + AsWritten("\nline two" + failure + "\nline three"), ReadAll(logFile))
        << c.name;
    EXPECT_EQ("", Pending()) << c.name;
  }
  SetReadOnly(readOnly, false);
  // The read-only file was never written.
  EXPECT_EQ("old\n", ReadAll(readOnly));
}

#ifndef _WIN32
// A file that opens but takes only part of the bytes (here: the size limit of the process): the
// pending text keeps what the file did not take, which a later save writes, each byte once.
TEST_F(LogFormTest, AWriteThatFailsAfterTheOpenKeepsThePendingText) {
  std::string lines;
  for (int i = 0; i < 100; ++i) lines += "\nMixer: line " + std::to_string(i) + " of the run";
  LogWrite(1, aStrd(lines.data(), static_cast<int32_t>(lines.size())));
  // With SIGXFSZ ignored a write past the size limit fails with an error instead of ending the
  // process.
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit limit = {}, saved = {};
  getrlimit(RLIMIT_FSIZE, &saved);
  limit = saved;
  // A limit of 1000 bytes: the first save writes exactly 1000 bytes of the lines (no conversion on
  // POSIX), then its write fails.
  limit.rlim_cur = 1000;
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limit));
  bool saved1 = form->SaveLog();
  // The file is already at the limit, so this save writes nothing and, failing at the same path
  // again, adds no line.
  bool saved2 = form->SaveLog();
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_FALSE(saved1);
  EXPECT_FALSE(saved2);
  std::string failure = "\nFailed to save log: " + logFile;
  // The pending text is what followed byte 1000, then the failure line the first failing save
  // added.
  EXPECT_EQ(lines.substr(1000) + failure, Pending()) << "the rest kept, the failure told once";
  EXPECT_EQ(1000u, ReadAll(logFile).size());
  EXPECT_TRUE(form->SaveLog());
  // With the limit restored every byte reaches the file exactly once.
  EXPECT_EQ(lines + failure, ReadAll(logFile));
}
#endif

TEST_F(LogFormTest, AMegabyteLineIsLoggedAndSaved) {
  // One mebibyte is past the memo's 512 KiB bound but within the pending text's 4 MiB.
  std::string big(1 << 20, 'm');
  big[1000] = '\0';
  big[2000] = '\xC8';
  LogWrite(1, aStrd(big.data(), static_cast<int32_t>(big.size())), "\n");
  EXPECT_EQ(big + "\n", Pending());
  // The memo shows the line's first kMaxBytes - 1 bytes; the pending text keeps all of it.
  EXPECT_EQ(aLogMemo::kMaxBytes - 1, form->memo.Line(0).length);
  EXPECT_TRUE(form->SaveLog());
  EXPECT_EQ(AsWritten(big + "\n"), ReadAll(logFile));
}

TEST_F(LogFormTest, TheCloseButtonSitsWhereThePanelPutsIt) {
  // Without a window the client area is what the frame leaves of 275 x 494: 267 x 467.
  EXPECT_EQ(267, form->ClientWidth(-1));
  EXPECT_EQ(467, form->ClientHeight(-1));
  // The panel is 27 high at the bottom: 467 - 27 = 440.
  EXPECT_EQ((TARect{0, 440, 267, 467}), form->APanel1.BoundsRect());
  // 84 x 23 at the panel's right inside its border of 2: right 267 - 2 = 265, left 265 - 84 = 181.
  EXPECT_EQ((TARect{181, 2, 265, 25}), form->AStateButton1.BoundsRect());
  EXPECT_EQ((TARect{0, 0, 267, 440}), form->LogMemo.BoundsRect());
  EXPECT_EQ("Close", Str(form->AStateButton1.Caption.View()));
  EXPECT_EQ(" (Enter,Escape)", Str(form->AStateButton1.Hint.View()));
  EXPECT_TRUE(form->AStateButton1.Border) << "the default button has its frame";
  EXPECT_EQ(bvRaised, form->AStateButton1.Bevel);
  // A wider window keeps the button at the right edge.
  form->SetNormalRect(aFormRect{719, 162, 719 + 408, 162 + 327});
  // 408 - 8 = 400 wide, 327 - 27 = 300 high; the panel's top is 300 - 27 = 273 and the button's
  // left 398 - 84 = 314.
  EXPECT_EQ((TARect{0, 273, 400, 300}), form->APanel1.BoundsRect());
  EXPECT_EQ((TARect{314, 2, 398, 25}), form->AStateButton1.BoundsRect());
  EXPECT_EQ((TARect{0, 0, 400, 273}), form->LogMemo.BoundsRect());
}

TEST_F(LogFormTest, ScaleAndFontReachTheMemoThePanelAndTheButton) {
  SetEntryText(App().scale.node, "125");
  form->state.ApplyScale();
  // 275 x 494 scaled is 344 x 618, whose client area is 336 x 591; the panel's border stays.
  EXPECT_EQ((TARect{0, 557, 336, 591}), form->APanel1.BoundsRect());
  // The button's width 84 at 125 percent is 105: 334 - 105 = 229.
  EXPECT_EQ((TARect{229, 2, 334, 32}), form->AStateButton1.BoundsRect());
  EXPECT_EQ((TARect{0, 0, 336, 557}), form->LogMemo.BoundsRect());
  SetEntryText(App().scale.node, "100");
  form->state.ApplyScale();
  // Back at 100 percent the layout is the unscaled one again.
  EXPECT_EQ((TARect{0, 440, 267, 467}), form->APanel1.BoundsRect());
  EXPECT_EQ((TARect{181, 2, 265, 25}), form->AStateButton1.BoundsRect());

  SetEntryText(App().font.node, "\"Arial\",10,Bold");
  // ApplyFont calls TakeFont through state.onFont, which hands the form's font handle to all three
  // controls.
  form->state.ApplyFont();
  EXPECT_EQ("Arial", Str(form->font.face.View()));
  for (const TAControl* c : {static_cast<const TAControl*>(&form->APanel1),
                             static_cast<const TAControl*>(&form->AStateButton1),
                             static_cast<const TAControl*>(&form->LogMemo)})
    EXPECT_EQ(form->FontHandle(), c->font);
#ifdef _WIN32
  EXPECT_NE(nullptr, form->FontHandle()) << "the font exists without a window too";
#endif
  // The application's font entry outlives this form, so it is put back.
  SetEntryText(App().font.node, "-- Default --");
  form->state.ApplyFont();
}

TEST_F(LogFormTest, CloseEnterAndEscapeHideTheWindow) {
  struct {
    const char* name;
    int32_t key, shift;
    bool hides;
  } cases[] = {
      {"Enter", 13, 0, true},
      {"Escape", 27, 0, true},
      {"Enter with Shift", 13, kShiftShift, false},
      {"Escape with Ctrl", 27, kShiftCtrl, false},
      {"Enter with Alt", 13, kShiftAlt, false},
      {"Space", 32, 0, false},
  };
  for (auto& c : cases) {
    form->Show();
    ASSERT_TRUE(form->Visible());
    // ButtonKey maps the form's shift bits to the button's before DialogKey; only Enter and Escape
    // without a shift key hide the form.
    EXPECT_EQ(c.hides, form->state.OfferKey(c.key, c.shift)) << c.name;
    EXPECT_EQ(!c.hides, form->Visible()) << c.name;
  }
  form->Show();
  // A press and release inside the button is a click, and AStateButton1Click hides the form.
  form->AStateButton1.MouseDown(10, 10, 0);
  form->AStateButton1.MouseUp(10, 10, 0, true);
  EXPECT_FALSE(form->Visible()) << "a click on Close";
}

TEST_F(LogFormTest, TheCaptionIsATranslatableText) {
  // The constructor's caption starts with "#", which the shown caption drops.
  EXPECT_EQ("Program log-book", Str(form->Caption()));
  EXPECT_EQ("LogForm", Str(form->name.View()));
}

#ifdef _WIN32
TEST_F(LogFormTest, Timer1RunsFromTheStartAndStops) {
  // Win32 only: on POSIX LogTimerStart returns null, so Timer1Enabled is false there from the
  // start.
  EXPECT_TRUE(form->Timer1Enabled());
  form->SetTimer1Enabled(false);
  EXPECT_FALSE(form->Timer1Enabled());
  // SetTimer1Enabled returns early when the timer's state already matches, so only a change starts
  // or stops a timer.
  form->SetTimer1Enabled(true);
  EXPECT_TRUE(form->Timer1Enabled());
}
#endif

}  // namespace
