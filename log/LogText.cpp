// The log's memo lines and pending text, each kept within its bounds.

#include "log/LogText.h"

#include <cstring>

void ReserveFor(aStringMaker* text, int32_t more) {
  int64_t needed = static_cast<int64_t>(text->length) + more;
  if (needed <= text->capacity || text->step == 0) return;
  int32_t half = text->capacity / 2;
  if (half > text->step) text->step = half;
}

void JoinPieces(aString* out, const aStrd* pieces, int32_t count) {
  out->Clear();
  int64_t total = 0;
  for (int32_t i = 0; i < count; ++i) total += pieces[i].length;
  if (total > INT32_MAX / 2) total = INT32_MAX / 2;
  ReserveFor(out, static_cast<int32_t>(total));
  for (int32_t i = 0; i < count; ++i) out->Append(pieces[i]);
}

// --- the memo --------------------------------------------------------------------------------

aLogMemo::aLogMemo() : text(80, 80), started(false), closed(0), openStart(0) {}

void aLogMemo::Clear() {
  text.Clear();
  started = false;
  closed = 0;
  openStart = 0;
}

aStrd aLogMemo::Line(int32_t index) const {
  if (index < 0 || index >= LineCount()) return aStrd();
  int32_t start = 0;
  for (int32_t i = 0; i < index; ++i) {
    const void* end = std::memchr(text.data + start, '\n', text.length - start);
    start = static_cast<int32_t>(static_cast<const char*>(end) - text.data) + 1;
  }
  const void* end = std::memchr(text.data + start, '\n', text.length - start);
  int32_t stop =
      end ? static_cast<int32_t>(static_cast<const char*>(end) - text.data) : text.length;
  return aStrd(text.data + start, stop - start);
}

aLogMemo::aChange aLogMemo::Append(aStrd in) {
  aChange change = {false, 0, 0, text.length};
  int32_t oldLength = text.length;
  started = true;
  int32_t pos = 0;
  while (pos < in.length) {
    const void* nl = std::memchr(in.data + pos, '\n', in.length - pos);
    int32_t stop = nl ? static_cast<int32_t>(static_cast<const char*>(nl) - in.data) : in.length;
    // The open line shows what fits the bound once ended; the rest of a longer line is not shown.
    int32_t room = kMaxBytes - 1 - (text.length - openStart);
    int32_t take = stop - pos < room ? stop - pos : room;
    if (take > 0) {
      ReserveFor(&text, take + 1);
      int32_t at = text.length;
      text.Append(aStrd(in.data + pos, take));
      for (int32_t i = at; i < text.length; ++i)
        if (text.data[i] == '\0') text.data[i] = ' ';
    }
    if (!nl) break;
    if (text.length > openStart) {  // an empty piece before a "\n" adds nothing
      ReserveFor(&text, 1);
      text.Append('\n');
      ++closed;
      openStart = text.length;
    }
    pos = stop + 1;
    int32_t bytes, lines;
    if (DropOldest(&bytes, &lines)) {
      change.removedBytes += bytes;
      change.removedLines += lines;
    }
  }
  int32_t bytes, lines;
  if (DropOldest(&bytes, &lines)) {
    change.removedBytes += bytes;
    change.removedLines += lines;
  }
  if (change.removedBytes > oldLength) {
    // Lines this call added went too: the window starts again from the text.
    change.reset = true;
    change.removedBytes = change.removedLines = change.addedFrom = 0;
  } else {
    change.addedFrom = oldLength - change.removedBytes;
  }
  return change;
}

bool aLogMemo::DropOldest(int32_t* bytes, int32_t* lines) {
  *bytes = *lines = 0;
  if (closed + 1 <= kMaxLines && text.length <= kMaxBytes) return false;
  // Down to three quarters of both bounds at once; the open line always stays.
  int32_t keepLines = kMaxLines - kMaxLines / 4;
  int32_t keepBytes = kMaxBytes - kMaxBytes / 4;
  int32_t cut = 0, cutLines = 0;
  while (cutLines < closed &&
         (closed - cutLines + 1 > keepLines || text.length - cut > keepBytes)) {
    const void* nl = std::memchr(text.data + cut, '\n', openStart - cut);
    cut = static_cast<int32_t>(static_cast<const char*>(nl) - text.data) + 1;
    ++cutLines;
  }
  if (cut == 0) return false;
  std::memmove(text.data, text.data + cut, text.length - cut);
  text.length -= cut;
  openStart -= cut;
  closed -= cutLines;
  *bytes = cut;
  *lines = cutLines;
  return true;
}

// --- the pending text ------------------------------------------------------------------------

void aLogPending::DropFront(int32_t count) {
  if (count <= 0) return;
  if (count > text.length) count = text.length;
  std::memmove(text.data, text.data + count, text.length - count);
  text.length -= count;
}

void aLogPending::Append(aStrd bytes) {
  if (bytes.length <= 0) return;
  if (bytes.length > kMaxBytes) {
    // Only the newest kMaxBytes of it can stay: everything before goes.
    dropped += text.length + (bytes.length - kMaxBytes);
    text.Clear();
    bytes = aStrd(bytes.data + bytes.length - kMaxBytes, kMaxBytes);
  }
  if (text.length + static_cast<int64_t>(bytes.length) > kMaxBytes) {
    // Free a quarter of the bound beyond what the new bytes need, whole lines where possible.
    int64_t need = text.length + static_cast<int64_t>(bytes.length) - (kMaxBytes - kMaxBytes / 4);
    int32_t cut = need >= text.length ? text.length : static_cast<int32_t>(need);
    if (cut > 0 && cut < text.length) {
      const void* nl = std::memchr(text.data + cut - 1, '\n', text.length - cut + 1);
      if (nl) cut = static_cast<int32_t>(static_cast<const char*>(nl) - text.data) + 1;
    }
    std::memmove(text.data, text.data + cut, text.length - cut);
    text.length -= cut;
    dropped += cut;
  }
  ReserveFor(&text, bytes.length);
  text.Append(bytes);
}
