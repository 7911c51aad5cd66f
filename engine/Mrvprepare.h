#pragma once
// The preparation worker: two Play Server timelines used in turn, a worker thread that builds the
// next item on the one not on air, the flags through which it reports back, the cue-and-play step
// that hands the built timeline to the switcher, and the text of the last failure.
//
// The worker never uses the main thread's references: the main thread marshals them for it and it
// unmarshals its own in its apartment, so any hosting of the Play Server works (a free-threaded
// object comes back as the same pointer, an apartment one or another process's as a proxy). Where
// its calls need the main thread, the main thread keeps COM's messages flowing while it waits for
// the worker.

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

// Waits for any of the handles, COM's calls and messages flowing meanwhile (the worker's calls to
// an apartment object of this thread come that way, and so do other clients' calls); the index
// as WAIT_OBJECT_0 + i, or WAIT_TIMEOUT after ms. A thread in no apartment waits plainly.
DWORD WaitFlowing(DWORD count, HANDLE* handles, DWORD ms);

// How long Close waits for a running build before it gives the build up (milliseconds).
enum { kBuildTimeLimit = 10000 };

// One worker thread and everything it touches: the request the main thread writes while Busy is
// clear, the record the worker writes while Busy is set, and the marshalled Play Server and the
// opening's two timelines, which the worker takes when it starts. Owned by the engine; one given up
// is kept until its thread has ended, since the thread still writes to it.
struct aBuildWorker {
  aBuildWorker();
  HANDLE thread;
  DWORD id;
  HANDLE queueReady;
  IStream* streams[3];  // Play Server, timeline 0, timeline 1
  // The request.
  BSTR nameW;
  uint8_t isProject;
  int32_t timeline;  // 0 or 1
  int32_t maxHeight;
  // Written by the worker last-to-first: results, then Ready or Failed, then Busy cleared, all
  // release; the main thread reads Busy first.
  std::atomic<uint8_t> Ready;
  std::atomic<uint8_t> Busy;
  std::atomic<uint8_t> Failed;
  uint8_t finished;  // a build has ended since the worker started
  int32_t width;
  int32_t height;
  const char* lastCall;
  HRESULT lastResult;
  double duration;
  aBuildWorker* next;  // in the list of workers given up
};

class aMirvanePrepare : public aMirvaneSwitcher {
 public:
  aMirvanePrepare();
  // Runs Close; a worker given up whose thread still runs is left to the process's end.
  ~aMirvanePrepare();

  // Opens the switcher, creates the two timelines with n MiB, 3n MiB and 2n MiB, n =
  // (clamp(MemMg, 8, 64) + 7) / 8, and starts the worker (its queue exists when Open returns, it
  // has entered an apartment of its own and taken its references). On failure everything taken
  // is given back, the worker included; a failed thread or timeline creation leaves its reason in
  // ApiErrorText. true at once when already open.
  bool Open(int32_t MemMg);
  // Waits for a running build, at most BuildTimeLimit ms, COM's messages flowing meanwhile; ends
  // the worker (WM_QUIT, then waits for it), releases both timelines and the item name and closes
  // the switcher. A build over the limit is given up: its worker is kept until its thread ends,
  // and the failure is recorded for ErrorText and ApiErrorText under "BuildTimeLimit" with
  // ERROR_TIMEOUT. Nothing when not open.
  void Close();
  // Requests a build of name on the timeline not on air and returns at once. Nothing when not open
  // or while a build runs. Clears Ready, Failed and Cued. A request the worker cannot be sent fails
  // the build at once (Failed, Busy clear) under the label "PostThreadMessage". A name that
  // names a device (foundation/PathInfo.h) fails at once as "Cannot load", unseen by the Play
  // Server.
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

  // Busy read with acquire; a true answer stays true until the worker is done with the record.
  // Once false, the record of the build that ended is the engine's (ItemWidth and the rest).
  bool Building();
  // The build's outcome flags, read with acquire after Building().
  bool BuiltReady();
  bool BuiltFailed();
  // Duration of the last finished build (kept from the build before while one runs).
  double ItemDurationSeen();

  IMrvPlayTimeline* AirTimeline;
  IMrvPlayTimeline* BuildTimeline;
  // The last finished build's record, as the main thread took it from the worker.
  int32_t ItemWidth;
  int32_t ItemHeight;
  const char* LastCall;
  HRESULT LastResult;
  double Duration;
  // The current worker's thread, null while there is none.
  HANDLE ThreadHandle;
  DWORD ThreadId;
  aString ItemName;
  int32_t ItemKind;
  uint8_t IsProject;
  uint8_t Cued;
  // Close's limit for a running build, in milliseconds (kBuildTimeLimit).
  DWORD BuildTimeLimit;

 private:
  static DWORD WINAPI WorkerMain(void* worker);
  // The worker's step for one request; worker thread only.
  static void BuildItem(aBuildWorker& w, IMrvPlayServer* server, IMrvPlayTimeline* timeline,
                        HRESULT taken);
  bool StartWorker();
  // Ends the worker within limit ms; false when it was given up instead.
  bool EndWorker(DWORD limit);
  // Frees the workers given up whose threads have ended.
  void ReapWorkers();
  void Collect();
  // The record as the main thread last saw it finished.
  void TakeRecord();
  aBuildWorker* worker;
  aBuildWorker* givenUp;
  int32_t buildIndex;  // which of the worker's timelines (0 Air, 1 Build at Open) BuildTimeline is
  int32_t seenWidth;
  int32_t seenHeight;
  const char* seenCall;
  HRESULT seenResult;
  double seenDuration;
  aString seenName;
};
