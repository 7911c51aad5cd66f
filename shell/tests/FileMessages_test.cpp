// The file object's reports in the shell's own texts, through the message box.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/File.h"
#include "testing/ScriptedAnswerer.h"
#include "testing/TempDir.h"

namespace {

using mrvtest::ScriptedAnswerer;
using mrvtest::Shown;
using mrvtest::TempDir;

// The part a report shows before the system's text, which is the system's own wording.
void ExpectReport(const Shown& shown, const std::string& before, const char* title = "File error",
                  const char* icon = "x") {
  // Only the text up to 'API error ' is compared. File reports carry the 'x' icon and an empty
  // button list unless the caller says otherwise.
  EXPECT_EQ(0u, shown.text.find(before + "\nAPI error ")) << shown.text;
  EXPECT_EQ(title, shown.title);
  EXPECT_EQ(icon, shown.icon);
  EXPECT_EQ("", shown.buttons);
}

TEST(FileMessages, FailedOpensAreReportedWithTheirOperation) {
  TempDir dir;
  ScriptedAnswerer answerer;
  std::string missing = dir.Path("missing.avi");
  // The path lies in a folder that does not exist, so even creating the file fails.
  std::string noFolder = dir.Path() + mrvtest::kSeparator + "no" + mrvtest::kSeparator + "x.bin";
  aWinFile f;
  EXPECT_FALSE(f.Open(aStrd(missing.c_str()), 0));
  EXPECT_FALSE(f.Open(aStrd(missing.c_str()), kFileReadWrite));
  EXPECT_FALSE(f.Open(aStrd(noFolder.c_str()), kFileCreate | kFileDeleteOnClose));
  EXPECT_EQ(0, f.mode);  // the delete bit went with the failed open
  ASSERT_EQ(3u, answerer.shown.size());
  ExpectReport(answerer.shown[0], "Cannot open file for read\n" + missing);
  ExpectReport(answerer.shown[1], "Cannot open file for read/write\n" + missing);
  ExpectReport(answerer.shown[2], "Cannot create file\n" + noFolder);
  // The failed read-only open of a missing file carries code 2, the same code the ApiError tests
  // treat as not found.
  EXPECT_EQ(0u,
            answerer.shown[0].text.find("Cannot open file for read\n" + missing + "\nAPI error 2"));
}

// Reading 4 bytes at position 10 of a 12-byte file gets only 2. The failure closes the file, and
// the report lists the position, the file size, and the requested and actual counts.
TEST(FileMessages, ShortReadReportsPositionSizeAndCounts) {
  TempDir dir;
  ScriptedAnswerer answerer;
  std::string name = dir.Write("twelve.bin", "0123456789AB");
  aWinFile f;
  ASSERT_TRUE(f.Open(aStrd(name.c_str()), 0));
  ASSERT_TRUE(f.Seek(10));
  char buffer[4];
  EXPECT_FALSE(f.Read(buffer, 4));
  EXPECT_FALSE(f.isOpen);
  ASSERT_EQ(1u, answerer.shown.size());
  ExpectReport(answerer.shown[0], "Failed read file\n" + name +
                                      "\nposition 10, file size 12\nread size 4, actual read 2");
}

// The quiet open of a missing file leaves error 2 behind. The next successful open has to reset
// the error to 0, so the later short read reports code 0 rather than the stale one.
TEST(FileMessages, AShortReadIsNotBlamedOnAnEarlierOpensError) {
  TempDir dir;
  ScriptedAnswerer answerer;
  std::string name = dir.Write("twelve.bin", "0123456789AB");
  aWinFile f;
  EXPECT_FALSE(f.Open(aStrd(dir.Path("missing.avi").c_str()), kFileQuiet));
  EXPECT_EQ(2, f.error);
  ASSERT_TRUE(f.Open(aStrd(name.c_str()), 0));
  EXPECT_EQ(0, f.error);
  ASSERT_TRUE(f.Seek(10));
  char buffer[4];
  EXPECT_FALSE(f.Read(buffer, 4));
  ASSERT_EQ(1u, answerer.shown.size());
  const std::string& text = answerer.shown[0].text;
  size_t at = text.find("actual read 2\nAPI error 0");
  ASSERT_NE(std::string::npos, at) << text;
  // 'actual read 2\nAPI error 0' is 25 characters long. What comes after it is either the end of
  // the text or the ':' before the system wording, which rules out a longer code that merely
  // starts with 0.
  EXPECT_TRUE(text.size() == at + 25 || text[at + 25] == ':') << text;
}

TEST(FileMessages, FailedSeekAndFormatErrorsAreReported) {
  TempDir dir;
  ScriptedAnswerer answerer;
  std::string name = dir.Write("three.bin", "abc");
  aWinFile f;
  ASSERT_TRUE(f.Open(aStrd(name.c_str()), 0));
  // Read as a signed offset, this value is the most negative one, as the report's
  // -9223372036854775808 shows. The failed seek closes the file and leaves a non-zero error.
  EXPECT_FALSE(f.Seek(0x8000000000000000ull));  // beyond any signed file offset
  EXPECT_FALSE(f.isOpen);
  EXPECT_NE(0, f.error);
  ASSERT_TRUE(f.Open(aStrd(name.c_str()), 0));
  // FormatError returns false, sets error 13, closes the file and reports the given reason under
  // 'Invalid file format'.
  EXPECT_FALSE(f.FormatError("no RIFF header"));
  EXPECT_EQ(13, f.error);
  EXPECT_FALSE(f.isOpen);
  ASSERT_EQ(2u, answerer.shown.size());
  ExpectReport(answerer.shown[0],
               "Cannot seek file\n" + name + "\nposition -9223372036854775808, file size 3");
  ExpectReport(answerer.shown[1], "Invalid file format\n" + name + "\nno RIFF header");
}

// Creating over an existing file asks first, and the answer queued before each open is the
// operator's pick. kFileNoAsk and kFileQuiet both skip the question, so only two boxes appear in
// all.
TEST(FileMessages, ReplacingAsksTheOperatorAndNoKeepsTheFile) {
  TempDir dir;
  ScriptedAnswerer answerer;
  std::string name = dir.Write("keep.tml", "precious");
  std::string question = "File already exist\n" + name + "\nDo you want to replace it?";
  {
    aWinFile f;
    answerer.Queue(0);  // No
    EXPECT_FALSE(f.Open(aStrd(name.c_str()), kFileCreate | kFileReadWrite | kFileDeleteOnClose));
    EXPECT_FALSE(f.isOpen);
  }  // closing must not delete what the operator kept
  EXPECT_EQ("precious", mrvtest::ReadAll(name));
  {
    aWinFile f;
    answerer.Queue(1);  // Yes
    EXPECT_TRUE(f.Open(aStrd(name.c_str()), kFileCreate | kFileReadWrite));
  }
  // After Yes, the create left the file empty.
  EXPECT_EQ("", mrvtest::ReadAll(name));
  {
    aWinFile f;
    EXPECT_TRUE(f.Open(aStrd(name.c_str()), kFileCreate | kFileReadWrite | kFileNoAsk));
    EXPECT_TRUE(f.Open(aStrd(name.c_str()), kFileCreate | kFileReadWrite | kFileQuiet));
  }
  ASSERT_EQ(2u, answerer.shown.size());
  for (auto& shown : answerer.shown)
    EXPECT_EQ((Shown{question, "Creating file", "", "Yes|No"}), shown);
}

TEST(FileMessages, AFailedDeleteOnCloseIsReportedUnlessQuiet) {
  TempDir dir;
  ScriptedAnswerer answerer;
  std::string name = dir.Path("held.tmp");
  // The test runs once loud and once quiet; only the loud round may raise a box, so exactly one
  // report is expected in total.
  for (int32_t quiet : {0, static_cast<int32_t>(kFileQuiet)}) {
    aWinFile f;
    ASSERT_TRUE(f.Open(aStrd(name.c_str()), kFileCreate | kFileNoAsk | kFileDeleteOnClose | quiet));
#ifdef _WIN32
    // A second reader without delete sharing makes the delete fail.
    FILE* held = std::fopen(name.c_str(), "rb");
    ASSERT_TRUE(held);
    f.Close(true);
    std::fclose(held);
#else
    // Here an open file can be removed, so removing it first makes the delete on close fail.
    std::remove(name.c_str());
    f.Close(true);
#endif
    EXPECT_NE(0, f.error);
    // After Close, the mode holds only the quiet bit, when one was given.
    EXPECT_EQ(quiet, f.mode);
  }
  ASSERT_EQ(1u, answerer.shown.size());
  ExpectReport(answerer.shown[0], "Cannot delete file\n" + name);
}

TEST(FileMessages, ShortReadsAnywhereReportWhatTheFileHadLeft) {
  TempDir dir;
  // The file is 3 times 4096 plus 123 bytes long. Each round reads at the start, then seeks 3 and
  // 1 bytes before the end, to the end, and 10 bytes past it. Every 4-byte read there is short,
  // and the report must give 3, 1, 0 and 0 bytes actually read.
  std::string bytes(3 * 4096 + 123, 'b');
  std::string name = dir.Write("window.bin", bytes);
  const uint64_t end = bytes.size();
  aWinFile f;
  ScriptedAnswerer answerer;
  for (uint64_t at : {end - 3, end - 1, end, end + 10}) {
    ASSERT_TRUE(f.Open(aStrd(name.c_str()), 0));
    char b[8];
    ASSERT_TRUE(f.Read(b, 8));  // a window at the start
    ASSERT_TRUE(f.Seek(at));
    EXPECT_FALSE(f.Read(b, 4));
    EXPECT_FALSE(f.isOpen);
    int64_t left = at < end ? static_cast<int64_t>(end - at) : 0;
    ASSERT_FALSE(answerer.shown.empty());
    EXPECT_NE(std::string::npos,
              answerer.shown.back().text.find("read size 4, actual read " + std::to_string(left)))
        << answerer.shown.back().text;
  }
  EXPECT_EQ(4u, answerer.shown.size());
}

}  // namespace
