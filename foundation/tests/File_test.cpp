// The file object: exact reads, the read-ahead window, positions past 4 GiB, delete on close,
// and how a failure speaks through the installed speech (the shell's texts: shell/tests).
#include "foundation/File.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "testing/TempDir.h"

namespace {

using mrvtest::TempDir;

const uint64_t k5GiB = 5ull << 30;

#ifdef _WIN32
const int32_t kInvalidNameError = 123;  // ERROR_INVALID_NAME
#else
const int32_t kInvalidNameError = 22;  // EINVAL
#endif

// A speech of the test's own in place of the shell's: texts are "T<number>", codes "code <n>";
// every message is recorded and answered with `answer`.
struct SpeechRecorder {
  struct Said {
    std::string text, title, icon, buttons;
  };
  static std::vector<Said> said;
  static int answer;

  SpeechRecorder() : previous(SetFileSpeech(&speech)) {
    said.clear();
    answer = 0;
  }
  ~SpeechRecorder() { SetFileSpeech(previous); }

  static aStrd Text(aFileText which) {
    static std::string texts[kFileTextCount];
    texts[which] = "T" + std::to_string(static_cast<int>(which));
    if (which == kFileTextReadP) texts[which] += " %1 %2 %3 %4";
    if (which == kFileTextAskReplace) texts[which] += " %1?";
    return aStrd(texts[which].c_str());
  }
  static std::string S(aStrd v) { return std::string(v.data ? v.data : "", v.length); }
  static int Show(aStrd text, aStrd title, aStrd icon, aStrd buttons) {
    said.push_back({S(text), S(title), S(icon), S(buttons)});
    return answer;
  }
  static aStrd CodeText(int32_t code) {
    static std::string text;
    text = "code " + std::to_string(code);
    return aStrd(text.c_str());
  }

  const aFileSpeech speech = {Text, Show, CodeText};
  const aFileSpeech* previous;
};
std::vector<SpeechRecorder::Said> SpeechRecorder::said;
int SpeechRecorder::answer;

TEST(File, AReportJoinsOperationNameDetailAndCodeUnderItsTitle) {
  TempDir dir;
  SpeechRecorder speech;
  std::string name = dir.Write("twelve.bin", "0123456789AB");
  std::string missing = dir.Path("missing.avi");
  aWinFile f;
  EXPECT_FALSE(f.Open(aStrd(missing.c_str()), 0));
  ASSERT_TRUE(f.Open(aStrd(name.c_str()), 0));
  ASSERT_TRUE(f.Seek(10));
  char buffer[4];
  EXPECT_FALSE(f.Read(buffer, 4));
  ASSERT_EQ(2u, speech.said.size());
  EXPECT_EQ("T3\n" + missing + "\ncode 2", speech.said[0].text);
  EXPECT_EQ("T11\n" + name + "\nT12 10 12 4 2\ncode 0", speech.said[1].text);
  for (const SpeechRecorder::Said& s : speech.said) {
    EXPECT_EQ("T0", s.title);
    EXPECT_EQ("x", s.icon);
    EXPECT_EQ("", s.buttons);
  }
}

TEST(File, ReplacingAsksThroughTheSpeechAndOnlyYesReplaces) {
  TempDir dir;
  SpeechRecorder speech;
  std::string name = dir.Write("keep.tml", "precious");
  aWinFile f;
  EXPECT_FALSE(f.Open(aStrd(name.c_str()), kFileCreate | kFileReadWrite));
  EXPECT_EQ("precious", mrvtest::ReadAll(name));
  speech.answer = 1;
  EXPECT_TRUE(f.Open(aStrd(name.c_str()), kFileCreate | kFileReadWrite));
  f.Close(true);
  EXPECT_EQ("", mrvtest::ReadAll(name));
  ASSERT_EQ(2u, speech.said.size());
  EXPECT_EQ("T6 " + name + "?", speech.said[0].text);
  EXPECT_EQ("T1", speech.said[0].title);
  EXPECT_EQ("Yes|No", speech.said[0].buttons);
}

// Before the shell installs its speech (or in a program without the shell) a file says nothing:
// failures only close it, and a file is never replaced unasked.
TEST(File, WithoutSpeechFailuresOnlyCloseAndNothingIsReplaced) {
  TempDir dir;
  const aFileSpeech* previous = SetFileSpeech(nullptr);
  std::string name = dir.Write("keep.tml", "precious");
  aWinFile f;
  EXPECT_FALSE(f.Open(aStrd(name.c_str()), kFileCreate | kFileReadWrite));
  EXPECT_EQ("precious", mrvtest::ReadAll(name));
  ASSERT_TRUE(f.Open(aStrd(name.c_str()), 0));
  EXPECT_FALSE(f.FormatError("bad"));
  EXPECT_FALSE(f.isOpen);
  EXPECT_EQ(13, f.error);
  EXPECT_FALSE(f.Open(aStrd(dir.Path("missing").c_str()), 0));
  EXPECT_EQ(2, f.error);
  SetFileSpeech(previous);
}

TEST(File, ANumberThatCannotBeReadIsToldApartFromZero) {
  TempDir dir;
  std::string name = dir.Write("six.bin", std::string("\0\0\0\0ab", 6));
  aWinFile f;
  ASSERT_TRUE(f.Open(aStrd(name.c_str()), kFileQuiet));
  uint32_t value = 7;
  EXPECT_TRUE(f.ReadU32(&value));
  EXPECT_EQ(0u, value);
  value = 7;
  EXPECT_FALSE(f.ReadU32(&value));  // two bytes left
  EXPECT_EQ(7u, value);
  EXPECT_FALSE(f.isOpen);
}

TEST(File, QuietOpenOfMissingFileFailsClosedWithTheSystemError) {
  TempDir dir;
  SpeechRecorder speech;
  aWinFile f;
  EXPECT_FALSE(f.Open(aStrd(dir.Path("missing.avi").c_str()), kFileQuiet));
  EXPECT_FALSE(f.isOpen);
  EXPECT_EQ(2, f.error);  // not found, on both systems
  EXPECT_EQ(kFileQuiet, f.mode);
  EXPECT_FALSE(f.Read(nullptr, 0));
  EXPECT_FALSE(f.Seek(0));
  EXPECT_TRUE(speech.said.empty());
}

TEST(File, ExactReadsAdvanceAndShortReadClosesTheFile) {
  TempDir dir;
  std::string name = dir.Write("twelve.bin", std::string("\x01\x02\x03\x04"
                                                         "ABCDEFGH",
                                                         12));
  aWinFile f;
  ASSERT_TRUE(f.Open(aStrd(name.c_str()), kFileQuiet));
  EXPECT_EQ(12u, f.size);
  EXPECT_EQ(0x04030201u, f.ReadU32());
  EXPECT_EQ(4u, f.position);
  char buffer[8];
  ASSERT_TRUE(f.Read(buffer, 4));
  EXPECT_EQ(0, std::memcmp(buffer, "ABCD", 4));
  EXPECT_EQ(8u, f.position);

  ASSERT_TRUE(f.Seek(10));
  std::memset(buffer, 'z', sizeof buffer);
  EXPECT_FALSE(f.Read(buffer, 4));  // only 2 bytes remain
  EXPECT_EQ(0, std::memcmp(buffer, "GHzz", 4));
  EXPECT_FALSE(f.isOpen);
  EXPECT_EQ(10u, f.position);
  EXPECT_FALSE(f.Read(buffer, 1));
  EXPECT_EQ(0u, f.ReadU32());
}

// Reads of a read-only file go through a window read ahead; whatever the order of seeks and
// reads, the bytes, positions and short-read counts must be the file's own.
TEST(File, ReadsAndSeeksInAnyOrderGiveTheFilesBytes) {
  TempDir dir;
  std::string bytes(3 * 4096 + 123, 0);
  for (size_t i = 0; i < bytes.size(); i++) bytes[i] = static_cast<char>((i * 131 + i / 256) & 255);
  std::string name = dir.Write("window.bin", bytes);
  const uint64_t end = bytes.size();
  struct Step {
    uint64_t seek;  // where to read from
    int32_t count;
  };
  // Marching over a window's edge, back inside it, before it, larger than it, nothing, the end.
  std::vector<Step> steps = {
      {0, 4},       {4, 4},       {4092, 4}, {4094, 4},  {4098, 8},         {4090, 2},
      {0, 1},       {100, 5000},  {50, 4},   {5100, 4},  {8190, 0},         {8190, 12},
      {end - 4, 4}, {end - 4, 0}, {end, 0},  {1, 12000}, {end - 5000, 5000}};
  uint32_t random = 12345;
  for (int i = 0; i < 3000; i++) {
    random = random * 1103515245u + 12345u;
    uint64_t at = (random >> 8) % (end + 1);
    random = random * 1103515245u + 12345u;
    int32_t count = static_cast<int32_t>((random >> 8) % (i % 10 == 0 ? 9000 : 16));
    steps.push_back({at + count <= end ? at : end - count, count});
  }
  aWinFile f;
  ASSERT_TRUE(f.Open(aStrd(name.c_str()), kFileQuiet));
  std::string got;
  for (const Step& step : steps) {
    if (step.seek != f.position) ASSERT_TRUE(f.Seek(step.seek));
    got.assign(static_cast<size_t>(step.count), '?');
    ASSERT_TRUE(f.Read(&got[0], step.count)) << step.seek << " " << step.count;
    ASSERT_EQ(bytes.substr(step.seek, step.count), got) << step.seek << " " << step.count;
    ASSERT_EQ(step.seek + step.count, f.position);
  }
}

TEST(File, SkipPastTheEndSucceedsAndTheNextReadFails) {
  TempDir dir;
  std::string name = dir.Write("short.bin", "abc");
  aWinFile f;
  ASSERT_TRUE(f.Open(aStrd(name.c_str()), kFileQuiet));
  ASSERT_TRUE(f.Skip(100));
  EXPECT_EQ(100u, f.position);
  EXPECT_TRUE(f.isOpen);
  char c;
  EXPECT_FALSE(f.Read(&c, 1));
  EXPECT_FALSE(f.isOpen);
}

TEST(File, NegativeCountFailsWithoutTouchingTheBuffer) {
  TempDir dir;
  std::string name = dir.Write("n.bin", "abcdef");
  aWinFile f;
  ASSERT_TRUE(f.Open(aStrd(name.c_str()), kFileQuiet));
  char buffer[4] = {'q', 'q', 'q', 'q'};
  EXPECT_FALSE(f.Read(buffer, -1));
  EXPECT_EQ(0, std::memcmp(buffer, "qqqq", 4));
  EXPECT_FALSE(f.isOpen);
}

TEST(File, NameWithNulIsRefusedRatherThanCut) {
  TempDir dir;
  std::string name = dir.Write("real", "x");
  std::string withNul = name + std::string("\0.lng", 5);
  aWinFile f;
  EXPECT_FALSE(f.Open(aStrd(withNul.data(), static_cast<int32_t>(withNul.size())), kFileQuiet));
  EXPECT_EQ(kInvalidNameError, f.error);
  EXPECT_FALSE(FileExists(aStrd(withNul.data(), static_cast<int32_t>(withNul.size()))));
  EXPECT_TRUE(FileExists(aStrd(name.c_str())));
}

TEST(File, PositionsBeyondFourGiBReachTheSystem) {
  TempDir dir;
  std::string name = dir.Path("sparse.bin");
  {
    aWinFile w;
    ASSERT_TRUE(w.Open(aStrd(name.c_str()), kFileCreate | kFileReadWrite | kFileQuiet));
    ASSERT_TRUE(w.SeekRaw(k5GiB));
    int32_t put = 0;
    ASSERT_TRUE(w.WriteRaw("\x11\x22\x33\x44", 4, &put));
    EXPECT_EQ(4, put);
  }
  aWinFile f;
  ASSERT_TRUE(f.Open(aStrd(name.c_str()), kFileQuiet));
  EXPECT_EQ(k5GiB + 4, f.size);
  ASSERT_TRUE(f.Seek(k5GiB));
  EXPECT_EQ(0x44332211u, f.ReadU32());
  EXPECT_EQ(k5GiB + 4, f.position);
  // The low 32 bits alone would land on byte 0 (a hole of zeros), not on the value.
  ASSERT_TRUE(f.Seek(k5GiB + 1));
  unsigned char b = 0;
  ASSERT_TRUE(f.Read(&b, 1));
  EXPECT_EQ(0x22, b);
}

TEST(File, DeleteOnCloseRemovesTheFile) {
  TempDir dir;
  std::string name = dir.Path("scratch.tmp");
  aWinFile f;
  ASSERT_TRUE(
      f.Open(aStrd(name.c_str()), kFileCreate | kFileReadWrite | kFileQuiet | kFileDeleteOnClose));
  EXPECT_TRUE(FileExists(aStrd(name.c_str())));  // open and not shared: no fopen here
  EXPECT_FALSE(f.Close(true));
  EXPECT_FALSE(FileExists(aStrd(name.c_str())));
  EXPECT_EQ(kFileQuiet, f.mode);
}

TEST(File, DestroyingTheFileReleasesItsHandle) {
  TempDir dir;
  std::string name = dir.Write("locked.bin", "data");
  {
    aWinFile f;
    ASSERT_TRUE(f.Open(aStrd(name.c_str()), kFileReadWrite | kFileQuiet));
  }
  // Read/write opens share nothing: a handle left behind would refuse this one on Windows.
  aWinFile again;
  EXPECT_TRUE(again.Open(aStrd(name.c_str()), kFileReadWrite | kFileQuiet));
}

}  // namespace
