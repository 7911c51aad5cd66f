/*
 * Tests for the log text types, each driven through its public calls only. aLogMemo collects
 * written fragments into lines, with the last line always open. It drops its oldest lines once it
 * passes kMaxLines or kMaxBytes. Each Append reports what it removed and where the new text
 * starts, so a copy can follow along. aLogPending keeps only the newest bytes within its own
 * kMaxBytes and counts what it dropped. JoinPieces replaces its output with the pieces laid end to
 * end.
 */
#include "log/LogText.h"
#include "testing/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mrvtest::Str;

// Reads the memo back through LineCount and Line so that a whole expected vector can be compared
// at once.
std::vector<std::string> Lines(const aLogMemo& memo) {
  std::vector<std::string> lines;
  for (int32_t i = 0; i < memo.LineCount(); ++i) lines.push_back(Str(memo.Line(i)));
  return lines;
}

// Passes the length explicitly, so embedded NUL bytes and bytes above 127 reach Append unchanged.
aStrd V(const std::string& s) { return aStrd(s.data(), static_cast<int32_t>(s.size())); }

TEST(aLogMemo, JoinsTheOpenLineAndSplitsAtLineEnds) {
  struct {
    const char* name;
    std::vector<std::string> writes;
    std::vector<std::string> lines;  // the open line last
  } cases[] = {
      {"nothing written: no lines", {}, {}},
      {"fragments collect on the open line", {"a", "b"}, {"ab"}},
      {"a, then b with a line end and c", {"a", "b\nc"}, {"ab", "c"}},
      {"a line end after that opens an empty line", {"a", "b\nc", "\n"}, {"ab", "c", ""}},
      {"two line ends in a row add no empty line", {"x", "\n\ny"}, {"x", "y"}},
      {"a line end at the very start adds nothing", {"\nfirst"}, {"first"}},
      {"a text ending in a line end leaves an empty open line", {"one\ntwo\n"}, {"one", "two", ""}},
      {"line ends alone never make empty lines", {"\n", "\n\n", "\n"}, {""}},
      {"an empty write changes nothing but starts the memo", {""}, {""}},
      {"the open line ended by the next write", {"par", "tial\nnext"}, {"partial", "next"}},
      {"bytes above 127 stay", {"caf\xE9\n\xFF"}, {"caf\xE9", "\xFF"}},
      {"a NUL shows as a blank", {std::string("a\0b\n", 4)}, {"a b", ""}},
  };
  for (auto& c : cases) {
    aLogMemo memo;
    for (auto& w : c.writes) memo.Append(V(w));
    EXPECT_EQ(c.lines, Lines(memo)) << c.name;
    std::string joined;
    // The expected Text is the lines joined by single line ends with none after the last; for
    // example {"ab", "c", ""} gives "ab\nc\n".
    for (size_t i = 0; i < c.lines.size(); ++i) joined += (i ? "\n" : "") + c.lines[i];
    EXPECT_EQ(joined, Str(memo.Text())) << c.name;
  }
}

TEST(aLogMemo, KeepsItsBoundsOldestLinesFirst) {
  aLogMemo memo;
  // Three times the line bound makes sure the memo has dropped lines many times over.
  const int32_t total = aLogMemo::kMaxLines * 3;
  aLogMemo::aChange change = {};
  for (int32_t i = 0; i < total; ++i) change = memo.Append(V("line " + std::to_string(i) + "\n"));
  EXPECT_LE(memo.LineCount(), aLogMemo::kMaxLines);
  // Only a range is required: the memo may trim in batches, keeping anything from three quarters
  // of the bound up to the bound.
  EXPECT_GE(memo.LineCount(), aLogMemo::kMaxLines * 3 / 4);
  // The newest lines stay, in order, and the open line is still last and empty.
  int32_t n = memo.LineCount();
  EXPECT_EQ("", Str(memo.Line(n - 1)));
  EXPECT_EQ("line " + std::to_string(total - 1), Str(memo.Line(n - 2)));
  // With n lines, the last one is the empty open line, so the first kept full line is total - (n -
  // 1); for example with total 10 and n 4 the lines are 7, 8, 9 and "".
  EXPECT_EQ("line " + std::to_string(total - n + 1), Str(memo.Line(0)));

  // Long lines: the byte bound holds too, and a line within it shows whole.
  std::string big(100000, 'x');
  for (int32_t i = 0; i < 200; ++i) memo.Append(V(big + "\n"));
  EXPECT_LE(memo.Text().length, aLogMemo::kMaxBytes);
  EXPECT_EQ(big, Str(memo.Line(memo.LineCount() - 2)));
  // Two megabytes without a line end fill the open line up to the bound and no further.
  memo.Append(V(std::string(1 << 20, 'y')));
  memo.Append(V(std::string(1 << 20, 'y')));
  memo.Append(V("z"));
  // The open line stops at kMaxBytes - 1 bytes, and every earlier line has gone to make room for
  // it, so only one line is left.
  EXPECT_EQ(std::string(aLogMemo::kMaxBytes - 1, 'y'), Str(memo.Line(memo.LineCount() - 1)));
  EXPECT_EQ(1, memo.LineCount());
}

// A copy of the memo's text that follows only the changes, as the window does.
TEST(aLogMemo, ChangesTellAMirrorWhatToRemoveAndAdd) {
  aLogMemo memo;
  std::string mirror;
  int resets = 0;
  for (int32_t i = 0; i < aLogMemo::kMaxLines * 2; ++i) {
    // Every seventh write is a fragment without a line end, so the open line grows across several
    // writes.
    std::string text = i % 7 == 0 ? "frag" : "line " + std::to_string(i) + "\n";
    if (i % 500 == 499) {
      // One write of many lines: more than the bound, so the window starts again.
      text.clear();
      for (int32_t k = 0; k < aLogMemo::kMaxLines + 10; ++k) text += "bulk\n";
    }
    aLogMemo::aChange change = memo.Append(V(text));
    if (change.reset) {
      mirror = Str(memo.Text());
      ++resets;
      continue;
    }
    // The removed bytes come off the front of the mirror and must hold exactly removedLines line
    // ends.
    ASSERT_LE(change.removedBytes, static_cast<int32_t>(mirror.size()));
    int32_t ends = 0;
    for (int32_t k = 0; k < change.removedBytes; ++k) ends += mirror[k] == '\n';
    EXPECT_EQ(change.removedLines, ends);
    mirror.erase(0, change.removedBytes);
    // After the removal, the mirror's length must equal addedFrom, the point from which the memo's
    // text is new.
    ASSERT_EQ(static_cast<int32_t>(mirror.size()), change.addedFrom);
    mirror += Str(memo.Text()).substr(change.addedFrom);
    ASSERT_EQ(Str(memo.Text()), mirror) << "after write " << i;
  }
  EXPECT_EQ(8, resets);  // every bulk write, and nothing else
}

TEST(aLogPending, KeepsTheNewestBytesWithinItsBound) {
  struct {
    const char* name;
    std::vector<std::string> writes;
    std::string expectedTail;
    bool wholeLines;  // the kept text starts right after a line end of the input
  } cases[] = {
      {"small writes are kept byte for byte",
       {"a", "b\n", std::string("\0\xFF", 2)},
       std::string("ab\n\0\xFF", 5),
       true},
      {"past the bound the oldest whole lines go",
       std::vector<std::string>(aLogPending::kMaxBytes / 1000 + 10, std::string(999, 'p') + "\n"),
       std::string(999, 'p') + "\n", true},
      {"a write larger than the bound keeps its newest bytes",
       {"old\n", std::string(aLogPending::kMaxBytes, 'q') + "tail"},
       "tail",
       false},
  };
  for (auto& c : cases) {
    aLogPending pending;
    int64_t written = 0;
    for (auto& w : c.writes) {
      pending.Append(V(w));
      written += w.size();
    }
    std::string kept = Str(pending.View());
    EXPECT_LE(pending.Length(), aLogPending::kMaxBytes) << c.name;
    // Every byte written is either still kept or counted as dropped; none goes uncounted.
    EXPECT_EQ(written, pending.Dropped() + pending.Length()) << c.name;
    ASSERT_GE(kept.size(), c.expectedTail.size()) << c.name;
    EXPECT_EQ(c.expectedTail, kept.substr(kept.size() - c.expectedTail.size())) << c.name;
    // In the second case each line is 999 'p' bytes plus a line end, so 1000 bytes in all.
    // Dropping whole lines therefore leaves a length that is a multiple of 1000 and text that
    // starts with 'p'.
    if (c.wholeLines && pending.Dropped() > 0) {
      EXPECT_EQ('p', kept[0]) << c.name;
      EXPECT_EQ(0, pending.Length() % 1000) << c.name;
    }
  }
}

TEST(aLogPending, ALongLineIsCutAtItsFront) {
  aLogPending pending;
  // Ten bytes short of the bound, with no line end. The next 17 bytes go over the bound by 7, and
  // there is no line end to cut at.
  std::string line(aLogPending::kMaxBytes - 10, 'a');
  pending.Append(V(line));
  pending.Append(V("0123456789ABCDEF\n"));
  std::string kept = Str(pending.View());
  EXPECT_LE(pending.Length(), aLogPending::kMaxBytes);
  EXPECT_EQ("0123456789ABCDEF\n", kept.substr(kept.size() - 17));
  EXPECT_EQ('a', kept[0]);
  EXPECT_EQ(static_cast<int64_t>(line.size()) + 17, pending.Dropped() + pending.Length());
  pending.Clear();
  EXPECT_EQ(0, pending.Length());
}

TEST(JoinPieces, ConcatenatesWithNothingBetween) {
  // The pieces include an empty one and one with an embedded NUL given by length. The "old" text
  // already in out must be replaced, not added to.
  aStrd pieces[4] = {"\nMixer ", "", "on", aStrd("\0x", 2)};
  aString out(0, 80);
  out.Assign("old");
  JoinPieces(&out, pieces, 4);
  EXPECT_EQ(std::string("\nMixer on\0x", 11), Str(out.View()));
}

}  // namespace
