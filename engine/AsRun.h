#pragma once
// The as-run record: one CSV line for each item that goes on or off air, appended to a file that
// a traffic system or a spreadsheet reads, and a watcher that notices the end of an item within a
// frame while no client polls. Installed as the engine's air observer only while a path is set;
// without one the engine calls nothing of it. Main thread only.
//
// The file (RFC 4180, lines ending in CR LF) starts with the header
//   time,event,item,kind,duration,timeline,aired,ended
// time: local time to the millisecond, 2026-12-13T14:05:09.120; event: "on air" or "off air";
// item: the path as the client gave it; kind: "movie" or "project" (empty for a timeline never
// built); duration: seconds reported by the build (three decimals); timeline: 1 or 2, in the order
// the engine's two timelines were first used since it opened; aired: seconds on air, measured on
// a monotonic clock (three decimals), and ended: "ran out", "stopped", "next", "closed" or
// "server ended", both on off-air lines only.
//
// Each line is written and flushed before the call that caused it returns, in one write that is
// undone if it falls short, so a reader or a process killed a moment later never sees a torn
// line. The file is opened for each write with every sharing mode, so readers may hold it open,
// and a file renamed or deleted meanwhile is started afresh (with the header) at the path. A
// line that cannot be written waits, oldest first, at most kMaxWaiting of them (the oldest go
// when more arrive), and is written before any newer line once the file can be written again: at
// the next line, or by a retry every second. One operator log line says why they wait, one that
// they were written.

#include <windows.h>

#include <cstdint>

#include "engine/Mrvswitch.h"
#include "foundation/Strings.h"

class aAsRunRecord : public aAirObserver {
 public:
  static constexpr int32_t kMaxWaiting = 10000;
  // Watcher periods, milliseconds: far from the item's expected end, near it (within a frame),
  // and the retry of waiting lines while nothing plays.
  static constexpr uint32_t kWatchFar = 250;
  static constexpr uint32_t kWatchNear = 20;
  static constexpr uint32_t kRetry = 1000;

  aAsRunRecord();
  // Stops the watcher; lines that still cannot be written are counted in the operator log.
  ~aAsRunRecord();

  // The file to append to; empty turns the record off (nothing is written, nothing watched).
  void SetPath(aStrd path);
  bool On() const { return path.length > 0; }
  aStrd Path() const { return path.View(); }
  // From here on an engine that closes is a server that ends: its off-air line says so.
  void SetEnding() { ending = true; }

  // aAirObserver.
  void Building(IMrvPlayTimeline* timeline, aStrd name) override;
  void OnAir(IMrvPlayTimeline* timeline, double duration) override;
  void OffAir(IMrvPlayTimeline* timeline, aAirEnd end) override;
  void Closed() override;

  // Writes the waiting lines if the file can be written now; true when none wait.
  bool Flush();
  int32_t Waiting() const { return waitingLines; }
  int32_t Dropped() const { return dropped; }
  // Whether the watcher's timer runs, and its period (0 when it does not).
  uint32_t WatchPeriod() const { return period; }
  // The timer's step: polls the engine's play state while an item is on air (GetState, which
  // tells OffAir when it has run out), retries waiting lines, and sets the next period.
  void Tick();

  // The clocks, as slots a test can fill: local wall time, and seconds on a clock that never goes
  // back.
  void (*localTime)(SYSTEMTIME* now);
  double (*monotonicSeconds)();

 private:
  struct aItem {
    IMrvPlayTimeline* timeline;  // identity only: no reference is held
    aString name;
    double duration;
    int32_t number;  // 1 or 2
    bool built;      // built since it last went on air: its duration is still to be taken
    bool known;      // something was built on it
    aItem()
        : timeline(nullptr), name(0, 80), duration(0.0), number(0), built(false), known(false) {}
  };
  aItem* Item(IMrvPlayTimeline* timeline);
  // The time and the item's fields, up to its timeline number.
  void StartLine(aStringMaker* line, const char* event, const aItem& item);
  void Write(aStrd line);
  bool Append(aStrd lines);
  void Schedule();
  void SetPeriod(uint32_t milliseconds);

  aString path;
  aItem items[2];
  int32_t used;       // items[0..used) are in use
  aItem* onAir;       // the item on air, or null
  double onAirSince;  // monotonic seconds
  aString waiting;    // whole lines, oldest first
  int32_t waitingLines;
  int32_t dropped;
  bool failing;
  bool ending;
  uint32_t period;
  UINT_PTR timer;
  aString why;

  aAsRunRecord(const aAsRunRecord&) = delete;
  aAsRunRecord& operator=(const aAsRunRecord&) = delete;
};

// The CSV field: as it is, or quoted (quotes doubled) when it holds a comma, a quote, CR or LF.
void AppendCsvField(aStringMaker* line, aStrd field);
// "2026-12-13T14:05:09.120".
void AppendIsoTime(aStringMaker* line, const SYSTEMTIME& time);
// Seconds with three decimals ("2.040", "-0.500").
void AppendSeconds(aStringMaker* line, double seconds);
extern const char kAsRunHeader[];

// Appends bytes to the file at path in one write, with the header first when the file is new or
// empty, and flushes it; a write that falls short is cut back off. false with the reason in why
// when the file cannot be opened, is not a file on a disk (a folder or a device), or the write or
// flush fails.
bool AsRunFileAppend(aStrd path, aStrd header, aStrd bytes, aString* why);
