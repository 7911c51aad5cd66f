#pragma once
// The two texts of the operator log: the memo's lines as the window shows them, and the pending
// text that the next save appends to the log file. Both are bounded, so a server that runs for
// weeks with a log file it cannot write keeps a steady size: the oldest lines go first. Past a
// bound, a quarter of it is freed at once, so that keeping the bound costs little per line.
// Main thread only.

#include <cstdint>

#include "foundation/Strings.h"

// The memo's lines. The memo always ends in an open line, on which fragments of successive
// writes collect until a "\n" ends it; a "\n" that would end an empty line adds nothing.
class aLogMemo {
 public:
  // Bounds: the lines kept (the open one included) and their bytes. The open line is never
  // dropped, so a longer line shows its first kMaxBytes - 1 bytes, which with its "\n" still fit
  // (the pending text keeps them all): a writer that never ends its line cannot grow the memo
  // without bound.
  static constexpr int32_t kMaxLines = 2000;
  static constexpr int32_t kMaxBytes = 512 * 1024;

  aLogMemo();

  // What one Append changed, for a window that mirrors the lines. Either reset (the window
  // shows Text() anew), or: the oldest lines were removed (their bytes, each line's "\n"
  // included, and their count), then the bytes from addedFrom to the end of Text() were added.
  struct aChange {
    bool reset;
    int32_t removedBytes;
    int32_t removedLines;
    int32_t addedFrom;
  };

  // Joins the memo's open line with text and splits again at every "\n": each non-empty piece
  // before a "\n" becomes a line, empty pieces add nothing, the part after the last "\n" is the
  // new open line (empty when text ends in "\n"). A NUL shows as a blank: the window's text ends
  // at a NUL, and what follows it must still show.
  aChange Append(aStrd text);
  void Clear();

  // Lines, the open one last; 0 before the first Append.
  int32_t LineCount() const { return started ? closed + 1 : 0; }
  aStrd Line(int32_t index) const;  // O(lines): for tests and the window's first fill
  // The lines joined by "\n", the open line last.
  aStrd Text() const { return text.View(); }

 private:
  // Removes the oldest lines while a bound is passed; false when nothing was removed.
  bool DropOldest(int32_t* bytes, int32_t* lines);

  aString text;
  bool started;
  int32_t closed;     // lines ended by a "\n"
  int32_t openStart;  // offset of the open line in text
};

// Everything logged since the last successful save. Past kMaxBytes the oldest whole lines are
// dropped (a line longer than the rest of the bound is cut at its front), so the newest bytes
// always stay.
class aLogPending {
 public:
  static constexpr int32_t kMaxBytes = 4 * 1024 * 1024;

  aLogPending() : text(80, 80) {}

  void Append(aStrd bytes);
  void Clear() { text.Clear(); }
  // Removes the first count bytes (those a save has written), all of them when count is more.
  void DropFront(int32_t count);
  aStrd View() const { return text.View(); }
  int32_t Length() const { return text.length; }
  // Bytes dropped to keep the bound, since the start.
  int64_t Dropped() const { return dropped; }

 private:
  aString text;
  int64_t dropped = 0;
};

// Grows a builder by half its size at a time instead of its fixed step, so that appending n
// bytes one line at a time costs O(n) copying.
void ReserveFor(aStringMaker* text, int32_t more);

// The concatenation of count pieces into *out (cleared first).
void JoinPieces(aString* out, const aStrd* pieces, int32_t count);
