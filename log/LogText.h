#pragma once
// The two texts of the operator log: the memo's lines as the window shows them, and the pending
// text that the next save appends to the log file. Both are bounded, so a server that runs for
// weeks with a log file it cannot write keeps a steady size: the oldest lines go first.

#include <cstdint>

#include "foundation/Strings.h"

// The memo's lines. The memo always ends in an open line, on which fragments of successive
// writes collect until a "\n" ends it; a "\n" that would end an empty line adds nothing.
class aLogMemo {
 public:
  // Bounds: the lines kept (the open one included), their bytes, and the bytes one line shows;
  // a longer line shows its first kLineBytes bytes (the pending text keeps them all).
  static const int32_t kMaxLines = 2000;
  static const int32_t kMaxBytes = 512 * 1024;
  static const int32_t kLineBytes = 4096;

  aLogMemo();

  // What one Append changed, for a window that mirrors the lines: the oldest lines removed
  // (their bytes, each line's "\n" included, and their count), then the bytes added at the end,
  // as the lines' text has them ("\n" between lines).
  struct aChange {
    int32_t removedBytes;
    int32_t removedLines;
    int32_t addedFrom;  // offset in Text() where the added bytes start
  };

  // Joins the memo's open line with text and splits again at every "\n": each non-empty piece
  // before a "\n" becomes a line, empty pieces add nothing, the part after the last "\n" is the
  // new open line (empty when text ends in "\n").
  aChange Append(aStrd text);
  void Clear();

  // Lines, the open one last; 0 before the first Append.
  int32_t LineCount() const { return lines; }
  aStrd Line(int32_t index) const;  // O(lines): for tests and the window's first fill
  // The lines joined by "\n", the open line last.
  aStrd Text() const { return text.View(); }

 private:
  void DropOldest();

  aString text;
  int32_t lines;
  int32_t openStart;  // offset of the open line in text
};

// Everything logged since the last successful save. Past kMaxBytes the oldest whole lines are
// dropped (a line longer than the rest of the bound is cut at its front).
class aLogPending {
 public:
  static const int32_t kMaxBytes = 4 * 1024 * 1024;

  aLogPending() : text(80, 80) {}

  void Append(aStrd bytes);
  void Clear() { text.Clear(); }
  aStrd View() const { return text.View(); }
  int32_t Length() const { return text.length; }
  // Bytes dropped to keep the bound, since the start.
  int64_t Dropped() const { return dropped; }

 private:
  aString text;
  int64_t dropped = 0;
};

// The concatenation of up to ten pieces, built in storage of its own.
void JoinPieces(aString* out, const aStrd* pieces, int32_t count);
