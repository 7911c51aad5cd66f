#pragma once
// The preparation worker: two Play Server timelines used in turn, a worker thread that builds the
// next item on the one not on air, the flags through which it reports back, the cue-and-play step
// that hands the built timeline to the switcher, and the text of the last failure.

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "engine/Mrvswitch.h"
#include "foundation/Strings.h"

// The request the worker builds on (the first user message number).
enum { kBuildRequest = 0x0400 };
// The only item kind the server asks for: a project or movie clip that must fit the screen.
enum { kItemClip = 3 };
// Widest picture an item may have, whatever the screen's width.
enum { kMaxItemWidth = 768 };

class aMirvanePrepare : public aMirvaneSwitcher {
 public:
  aMirvanePrepare();
  // Runs Close.
  ~aMirvanePrepare();

  // Starts the worker (its queue exists when Open returns, and it has entered an apartment of its
  // own), opens the switcher and creates the two timelines with n MiB, 3n MiB and 2n MiB, n =
  // (clamp(MemMg, 8, 64) + 7) / 8. On failure everything taken is given back, the worker included;
  // a failed thread or timeline creation leaves its reason in ApiErrorText. true at once when
  // already open.
  bool Open(int32_t MemMg);
  // Waits for a running build, ends the worker (WM_QUIT, then waits for it), releases both
  // timelines and the item name and closes the switcher. Nothing when not open.
  void Close();
  // Requests a build of name on the timeline not on air and returns at once. Nothing when not open
  // or while a build runs. Clears Ready, Failed and Cued. A request the worker cannot be sent fails
  // the build at once (Failed, Busy clear) under the label "PostThreadMessage".
  void Prepare(aStrd name, int32_t kind);
  // Hands the built timeline to the switcher, paused; nothing unless built and not yet cued.
  void Cue(int32_t fade);
  // Cues when needed and starts the built timeline, then rotates the timelines: the one just
  // started becomes AirTimeline, the one on air before becomes BuildTimeline. Ready stays set.
  void Play(int32_t fade, int32_t speed);
  // Describes the last finished build (a temporary text of at most 256 bytes): the last tested
  // Play Server call and its result, "Cannot load" (an item of no size or a negative one), or the
  // name and the "wrongsize" text. While a build runs it describes the build before, and leaves
  // Failed alone; otherwise it clears Failed.
  aStrd ErrorText();
  // The worker's step for one request; worker thread only.
  void BuildItem();

  // Busy read with acquire; a true answer stays true until the worker is done with the record.
  bool Building() const { return Busy.load(std::memory_order_acquire) != 0; }
  // The build's outcome flags, read with acquire (meaningful once Building() is false).
  bool BuiltReady() const { return Ready.load(std::memory_order_acquire) != 0; }
  bool BuiltFailed() const { return Failed.load(std::memory_order_acquire) != 0; }
  // Duration of the last finished build (kept from the build before while one runs).
  double ItemDurationSeen();

  IMrvPlayTimeline* AirTimeline;
  IMrvPlayTimeline* BuildTimeline;
  // Written by the worker last-to-first: results, then Ready or Failed, then Busy cleared, all
  // release; the main thread reads Busy first.
  std::atomic<uint8_t> Ready;
  std::atomic<uint8_t> Busy;
  std::atomic<uint8_t> Failed;
  // The worker's record of a build; the main thread reads it only while Busy is clear.
  int32_t ItemWidth;
  int32_t ItemHeight;
  const char* LastCall;
  HRESULT LastResult;
  double Duration;
  HANDLE ThreadHandle;
  DWORD ThreadId;
  BSTR ItemNameW;
  aString ItemName;
  int32_t ItemKind;
  uint8_t IsProject;
  uint8_t Cued;

 private:
  static DWORD WINAPI WorkerMain(void* self);
  void EndWorker();
  // The record as the main thread last saw it finished.
  void TakeRecord();
  int32_t seenWidth;
  int32_t seenHeight;
  const char* seenCall;
  HRESULT seenResult;
  double seenDuration;
  aString seenName;
  HANDLE queueReady;
};
