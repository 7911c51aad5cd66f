// The as-run record: its lines, the file they are appended to, the lines that wait, the watcher.
#include "engine/AsRun.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/Mrvservprepare.h"
#include "foundation/PathInfo.h"
#include "log/Applog.h"
#include "shell/ApiError.h"

// Written only in front of the first bytes of a file that is empty or new, so a file renamed or
// deleted between writes gets a header again.
const char kAsRunHeader[] = "time,event,item,kind,duration,timeline,aired,ended\r\n";

namespace {

// The one record whose timer runs (one per process; the last made).
aAsRunRecord* watcher = nullptr;

// The timer has no window, so this global decides which record gets the tick: the one made last,
// until its destructor clears it.
void CALLBACK WatchTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (watcher) watcher->Tick();
}

void SystemLocalTime(SYSTEMTIME* now) { GetLocalTime(now); }

// The frequency is read once and kept in the static; dividing the counter by it gives seconds.
double SystemMonotonicSeconds() {
  static LARGE_INTEGER frequency = {};
  if (frequency.QuadPart == 0) QueryPerformanceFrequency(&frequency);
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return double(now.QuadPart) / double(frequency.QuadPart);
}

// With ending set, a closed engine is reported as the server ending; a value not listed gives an
// empty field.
const char* EndText(aAirEnd end, bool ending) {
  switch (end) {
    case kAirRanOut:
      return "ran out";
    case kAirStopped:
      return "stopped";
    case kAirNext:
      return "next";
    case kAirClosed:
      return ending ? "server ended" : "closed";
  }
  return "";
}

}  // namespace

// The first loop stops at the first character that needs quoting; then every quote is doubled, so
// a"b becomes "a""b".
void AppendCsvField(aStringMaker* line, aStrd field) {
  bool quote = false;
  for (int32_t i = 0; i < field.length && !quote; i++) {
    char c = field.data[i];
    quote = c == ',' || c == '"' || c == '\r' || c == '\n';
  }
  if (!quote) {
    line->Append(field);
    return;
  }
  line->Append('"');
  for (int32_t i = 0; i < field.length; i++) {
    if (field.data[i] == '"') line->Append('"');
    line->Append(field.data[i]);
  }
  line->Append('"');
}

void AppendIsoTime(aStringMaker* line, const SYSTEMTIME& t) {
  char text[40];
  snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u.%03u", unsigned(t.wYear),
           unsigned(t.wMonth), unsigned(t.wDay), unsigned(t.wHour), unsigned(t.wMinute),
           unsigned(t.wSecond), unsigned(t.wMilliseconds));
  line->Append(text);
}

// For example 2.04 becomes "2.040"; an infinite or NaN duration is written as "0.000".
void AppendSeconds(aStringMaker* line, double seconds) {
  // A duration the Play Server made up (infinite, not a number) is no number for a spreadsheet.
  if (!std::isfinite(seconds)) seconds = 0.0;
  char text[40];
  snprintf(text, sizeof text, "%.3f", seconds);
  line->Append(text);
}

// OPEN_ALWAYS creates a missing file, and the pointer is then moved to the end by hand, since the
// handle is opened for writing only and not in append mode.
bool AsRunFileAppend(aStrd path, aStrd header, aStrd bytes, aString* why) {
  aString name(0, 80);
  name.Assign(path);
  // Every sharing mode: a reader may hold the file, and may rename or delete it.
  HANDLE file = CreateFileA(name.CStr(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    why->Assign(ApiCodeText(int32_t(GetLastError())).TrimRight());
    return false;
  }
  bool ok = false;
  LARGE_INTEGER size = {};
  // A folder or a device opens without error, so only a disk file is accepted.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    // NUL would swallow the lines, CON would show them to nobody.
    why->Assign("not a file on a disk");
  } else if (!GetFileSizeEx(file, &size) || !SetFilePointerEx(file, size, nullptr, FILE_BEGIN)) {
    why->Assign(ApiCodeText(int32_t(GetLastError())).TrimRight());
  } else {
    aString text(0, 4096);
    if (size.QuadPart == 0) text.Append(header);
    text.Append(bytes);
    DWORD written = 0;
    // Success needs the whole text written and flushed; a short write counts as a failure.
    ok = WriteFile(file, text.data, DWORD(text.length), &written, nullptr) &&
         written == DWORD(text.length) && FlushFileBuffers(file);
    if (!ok) {
      why->Assign(ApiCodeText(int32_t(GetLastError())).TrimRight());
      // Whatever part of the write arrived goes again: a line is whole or not there.
      SetFilePointerEx(file, size, nullptr, FILE_BEGIN);
      SetEndOfFile(file);
    }
  }
  CloseHandle(file);
  return ok;
}

// The clocks default to the system ones and may be replaced afterwards; making a record takes the
// global watcher slot from any earlier record.
aAsRunRecord::aAsRunRecord()
    : localTime(SystemLocalTime),
      monotonicSeconds(SystemMonotonicSeconds),
      path(0, 80),
      used(0),
      onAir(nullptr),
      onAirSince(0.0),
      waiting(0, 4096),
      waitingLines(0),
      dropped(0),
      failing(false),
      ending(false),
      period(0),
      timer(0),
      why(0, 80) {
  watcher = this;
}

// The timer is stopped before the last flush, so no tick arrives on a record being destroyed;
// lines that still fail are only counted in the log.
aAsRunRecord::~aAsRunRecord() {
  SetPeriod(0);
  if (watcher == this) watcher = nullptr;
  if (waitingLines > 0 && !Flush())
    LogWrite(0, "\nAs-run record: ", IntText(waitingLines), " lines not written to ", path.View());
}

// Turning the record off drops the item on air and stops the watcher; waiting lines are kept, but
// Flush refuses to write them until a path is set again.
void aAsRunRecord::SetPath(aStrd text) {
  path.Assign(text);
  if (!On()) {
    onAir = nullptr;
    SetPeriod(0);
  }
}

// A timeline already known keeps its slot and fields. A new one takes the next free slot, numbered
// 1 or 2 in order of first use. A third reuses the slot that is not on air and keeps that slot's
// number: with A on slot 1 on air and B on slot 2, C becomes number 2.
aAsRunRecord::aItem* aAsRunRecord::Item(IMrvPlayTimeline* timeline) {
  for (int32_t i = 0; i < used; i++)
    if (items[i].timeline == timeline) return &items[i];
  aItem* item = nullptr;
  if (used < 2) {
    item = &items[used++];
    item->number = used;
  } else {
    // A third timeline before the engine said it closed: it takes the place of the one not on air.
    item = onAir == &items[0] ? &items[1] : &items[0];
  }
  item->timeline = timeline;
  item->name.Clear();
  item->duration = 0.0;
  item->built = false;
  item->known = false;
  return item;
}

// built marks that the next OnAir must take the duration the build reported.
void aAsRunRecord::Building(IMrvPlayTimeline* timeline, aStrd name) {
  if (!On()) return;
  aItem* item = Item(timeline);
  item->name.Assign(name);
  item->duration = 0.0;
  item->built = true;
  item->known = true;
}

// Writes six fields: time, event, item, kind, duration and timeline number; kind stays empty for a
// timeline that nothing was built on.
void aAsRunRecord::StartLine(aStringMaker* line, const char* event, const aItem& item) {
  SYSTEMTIME now;
  localTime(&now);
  AppendIsoTime(line, now);
  line->Append(',');
  line->Append(event);
  line->Append(',');
  AppendCsvField(line, item.name.View());
  line->Append(',');
  if (item.known)
    line->Append(aPathInfo(item.name.View()).extension.EqualsNoCase(".tml") ? "project" : "movie");
  line->Append(',');
  AppendSeconds(line, item.duration);
  line->Append(',');
  line->Append(IntText(item.number));
}

// An item still on air is closed first with "next", so the file never shows two items on air at
// once. The duration is taken only once after each build, and the line ends with empty aired and
// ended fields.
void aAsRunRecord::OnAir(IMrvPlayTimeline* timeline, double duration) {
  if (!On()) return;
  if (onAir) OffAir(onAir->timeline, kAirNext);
  aItem* item = Item(timeline);
  if (item->built) {
    item->duration = duration;
    item->built = false;
  }
  onAir = item;
  onAirSince = monotonicSeconds();
  aString line(0, 160);
  StartLine(&line, "on air", *item);
  line.Append(",,\r\n");
  Write(line.View());
}

// A timeline that is not the one on air is ignored, so a repeated or late report writes nothing; a
// clock that went back is written as zero seconds aired.
void aAsRunRecord::OffAir(IMrvPlayTimeline* timeline, aAirEnd end) {
  if (!onAir || onAir->timeline != timeline) return;
  aItem* item = onAir;
  onAir = nullptr;
  double aired = monotonicSeconds() - onAirSince;
  aString line(0, 160);
  StartLine(&line, "off air", *item);
  line.Append(',');
  AppendSeconds(&line, aired < 0.0 ? 0.0 : aired);
  line.Append(',');
  line.Append(EndText(end, ending));
  line.Append("\r\n");
  Write(line.View());
}

// No off-air line is written here; numbering starts again at 1 for the next opening, and the timer
// is rescheduled so waiting lines keep being retried.
void aAsRunRecord::Closed() {
  for (aItem& item : items) item = aItem();
  used = 0;
  onAir = nullptr;
  Schedule();
}

// When the queue is full and still cannot be written, the text up to and including the first
// newline is cut off; if there is no newline, all of it goes. Only the first drop in a run is
// logged. The new line is then written at once if possible.
void aAsRunRecord::Write(aStrd line) {
  if (waitingLines >= kMaxWaiting && !Flush()) {
    // The oldest waiting line goes: the bound holds, and the newest lines say what is on air.
    int32_t first = 0;
    while (first < waiting.length && waiting.data[first] != '\n') first++;
    first = first < waiting.length ? first + 1 : waiting.length;
    memmove(waiting.data, waiting.data + first, size_t(waiting.length - first));
    waiting.length -= first;
    waitingLines--;
    if (dropped++ == 0)
      LogWrite(0, "\nAs-run record: more than ", IntText(kMaxWaiting),
               " lines wait; the oldest are dropped");
  }
  waiting.Append(line);
  waitingLines++;
  Flush();
  Schedule();
}

// With nothing waiting this is true even while the record is off. Only the first failure in a run
// is logged, and the recovery message reports how many lines were dropped in between.
bool aAsRunRecord::Flush() {
  if (waitingLines == 0) return true;
  if (!On()) return false;
  if (!AsRunFileAppend(path.View(), kAsRunHeader, waiting.View(), &why)) {
    if (!failing) {
      failing = true;
      LogWrite(0, "\nAs-run record: cannot write ", path.View(), " (", why.View(),
               "); its lines wait and are written when it can be");
    }
    return false;
  }
  if (failing) {
    failing = false;
    LogWrite(0, "\nAs-run record: ", IntText(waitingLines), " waiting lines written to ",
             path.View(), dropped ? aStrd(", the oldest ") : aStrd(),
             dropped ? IntText(dropped) : aStrd(), dropped ? aStrd(" dropped") : aStrd());
  }
  waiting.Clear();
  waitingLines = 0;
  dropped = 0;
  return true;
}

void aAsRunRecord::Tick() {
  // GetState tells OffAir when the item has run out, as a client's poll would.
  if (onAir && Engine) Engine->GetState(nullptr, nullptr);
  if (waitingLines > 0) Flush();
  Schedule();
}

// For example, with a 10-second item and 9.5 seconds gone, 0.5 is left and the period is 20 ms;
// with 3 seconds left it is 250 ms. With nothing on air the timer runs only while lines wait and a
// path is set.
void aAsRunRecord::Schedule() {
  if (onAir) {
    // Polled often only near the expected end: an item runs at speed 1.
    double left = onAir->duration - (monotonicSeconds() - onAirSince);
    SetPeriod(left > 1.0 ? kWatchFar : kWatchNear);
  } else {
    SetPeriod(waitingLines > 0 && On() ? kRetry : 0);
  }
}

// A request for the current period changes nothing; otherwise the old timer is killed and a new
// one made, and if SetTimer fails the period stays 0, so the next call tries again.
void aAsRunRecord::SetPeriod(uint32_t milliseconds) {
  if (milliseconds == period) return;
  if (timer) KillTimer(nullptr, timer);
  timer = 0;
  period = 0;
  if (milliseconds == 0) return;
  timer = SetTimer(nullptr, 0, milliseconds, WatchTimer);
  if (timer) period = milliseconds;
}
