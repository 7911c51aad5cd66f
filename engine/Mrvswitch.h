#pragma once
// The timeline switcher: the Play Server connection, board 0 and the one timeline that is cued or
// on air, moved between prepared, paused and playing with the board's mixer routed around it.
// Main thread only.

#include <cstdint>

#include "board/Mrvalpha.h"
#include "board/Mrvmixer.h"
#include "engine/Mrvplayserverlib_tlb.h"
#include "foundation/Strings.h"

// TimelineState values.
enum {
  kTimelineNone = 0,
  kTimelinePrepared = 1,
  kTimelinePaused = 2,
  kTimelinePlaying = 3,
};

// Play Server timeline states (TLineSetState).
enum {
  kTLinePrepared = 2,
  kTLinePaused = 3,
  kTLinePlaying = 4,
};

// How an item left the air.
enum aAirEnd : int32_t {
  kAirRanOut = 0,   // its timeline ran out
  kAirStopped = 1,  // StopPlayback
  kAirNext = 2,     // the next item was loaded in its place
  kAirClosed = 3,   // the engine closed
};

// Told what goes on and off air, for a record of what was aired. The switcher calls it only where
// an observer is installed; without one the engine makes exactly the calls it made before.
// Main thread only, like the engine.
class aAirObserver {
 public:
  // name is about to be built on timeline (what it holds until it is built again).
  virtual void Building(IMrvPlayTimeline* timeline, aStrd name) = 0;
  // timeline started playing; duration is that of the build that ended last, which is the
  // timeline's own when it was just built.
  virtual void OnAir(IMrvPlayTimeline* timeline, double duration) = 0;
  // timeline, which had started playing, is no longer on air; the first call after OnAir counts.
  virtual void OffAir(IMrvPlayTimeline* timeline, aAirEnd end) = 0;
  // The engine closed: its timelines are gone (a new opening makes new ones).
  virtual void Closed() = 0;

 protected:
  ~aAirObserver() {}
};

class aMirvaneSwitcher {
 public:
  aMirvaneSwitcher();
  // Runs Close, then drops every reference.
  ~aMirvaneSwitcher();

  // Connects to the Play Server (created on this thread, whose apartment it enters), checks its
  // readiness, takes board 0, attaches the alpha table, reads the screen size and opens the
  // mixer. The values that come back decide, not the call results. Fails silently, leaving no
  // API-error text; a later Open tries again from the start. true at once when already open.
  bool Open();
  // Stops the current timeline, restores the mixer mode that the first cue changed, detaches the
  // alpha table, closes the mixer and releases the timeline, board and Play Server. Nothing when
  // not open.
  void Close();

  // Makes timeline current in the prepared state (stopping the one before); the switcher holds a
  // reference of its own.
  void Load(IMrvPlayTimeline* timeline, int32_t mode, int32_t width, int32_t height);
  // Stops a paused or playing current timeline (back to prepared); nothing otherwise. end is
  // what the observer is told for a playing one (ran out instead, when it had).
  void SetTimelinePrepared(aAirEnd end = kAirStopped);
  // Cues a prepared current timeline: the board's routing is captured on the first cue after each
  // Open, the picture is placed centred on even offsets, the timeline paused and the board routed.
  void SetTimelinePaused(int32_t fade);
  // Starts the current timeline (cueing it first when only prepared) at speed per cent.
  void SetTimelinePlaying(int32_t fade, int32_t speed);
  // Whether the playing timeline still runs (activity above 0.01); once it has run out the mixer
  // is told that nothing plays. TimelineState stays playing.
  bool IsTimelinePlaying();
  // true for result 0; otherwise the failure is recorded as the API-error text under label.
  bool CheckResult(HRESULT result, const char* label);

  // The placement offset of an item of size item on a screen of size screen: centred, truncated
  // toward zero, then made even by clearing the low bit (-25 gives -26).
  static int32_t PlacementOffset(int32_t screen, int32_t item);

  uint8_t Opened;
  IMrvPlayServer* PlayServer;
  IMrvBoard* Board;
  MirvaneAlphaLut AlphaLut;
  aMirvaneMixer Mixer;
  int32_t ScreenWidth;
  int32_t ScreenHeight;
  IMrvPlayTimeline* Current;
  int32_t SwitchMode;
  int32_t TimelineState;
  int32_t CurrentWidth;
  int32_t CurrentHeight;
  // 0 until the first cue after Open captures the board's routing; then 1, 2, 5, 6 or 7.
  int32_t RoutingState;
  // Null (the default): nothing is told.
  aAirObserver* AirObserver;

 private:
  void CaptureRouting();
  aMirvaneSwitcher(const aMirvaneSwitcher&) = delete;
  aMirvaneSwitcher& operator=(const aMirvaneSwitcher&) = delete;
};
