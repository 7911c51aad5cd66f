#pragma once
// The playback engine as the automation clients see it: the play, prepare and driver states, the
// rules deciding which request is taken in which state, and the queries that need no Play Server
// state. One per process, owned by the hidden main form; main thread only.

#include <cstdint>

#include "engine/Mrvprepare.h"
#include "foundation/Strings.h"

// The values of the automation contract's TMrvAirPlayState, TMrvAirPrepareState and
// TMrvAirDriverState (the server's type library defines the same numbers under those names).
enum aPlayState : int32_t {
  kPlayNone = 0,
  kPlayIdle = 1,
  kPlayPlaying = 2,
  kPlayPause = 3,  // in the contract only; never reported
};
enum aPrepareState : int32_t {
  kPrepareNone = 0,
  kPrepareIdle = 1,
  kPreparePreparing = 2,
  kPrepareReady = 3,
  kPrepareError = 4,
};
enum aDriverState : uint32_t {
  kDriverNone = 0,
  kDriverBusy = 1,
  kDriverOk = 2,
};

class MrvServPrepare : public aMirvanePrepare {
 public:
  // Sets the engine pointer to this object, the states to None, asks the board binding for the
  // driver state (None unconnected, else Ok when every unit could be claimed, else Busy) and turns
  // ShowApiErrors off, so failures are only recorded in ApiErrorText.
  MrvServPrepare();
  // Clears the engine pointer first, then runs CloseServer.
  ~MrvServPrepare();

  // The state-changing requests. A request that arrives while another engine call is still
  // running (a message box inside it runs the message loop, which can deliver a second client's
  // call) changes nothing.
  //
  // Closes, then opens with MemMg; both states Idle on success, None otherwise.
  void InitServer(int32_t MemMg);
  // Both states None.
  void CloseServer();
  // Taken in prepare state Idle, Ready or Error (also while an item plays): Preparing, and the
  // worker builds name on the timeline not on air. Otherwise nothing.
  void PreparePlayback(aStrd name);
  // Taken in prepare state Ready: starts the built item; play state Playing, prepare stays Ready.
  void StartPlayback();
  // Taken in play state Playing: stops the timeline; the next GetState reports Idle.
  void StopPlayback();

  // First Playing falls back to Idle when the timeline has run out; then Preparing becomes Ready
  // or Error once the build has finished; then both are reported.
  void GetState(aPlayState* play, aPrepareState* prepare);
  // Duration in seconds of the last finished build (not cleared by a new request).
  double GetDuration();
  // While open, the worker's description of the last finished build (a Preparing state whose
  // build has finished is resolved first, so the outcome is not lost); while closed, the
  // API-error text (empty when nothing failed). Valid until the next engine call.
  aStrd GetErrorString();
  // Playing time of a ".tml" project or an ".avi" file; -1.0 when it cannot be found. Needs no
  // open engine. The file work runs on a helper thread while this one answers other calls (a
  // client's GetState meanwhile is answered; another engine call runs as it would otherwise).
  double GetItemDuration(aStrd name);
  // The folder's ".tml" and ".avi" files, sorted, each followed by CR LF, into text (replaced).
  // Needs no open engine; the listing runs as GetItemDuration's file work does.
  void GetFileList(aStrd folder, aString& text);
  // Busy is tried again (Ok once every unit could be claimed); None and Ok stay. Written to
  // *state when state is not null; the state is returned either way.
  aDriverState GetDriverState(aDriverState* state = nullptr);

  aPlayState PlayState;
  aPrepareState PrepareState;
  aDriverState DriverState;

 private:
  friend class aEngineCall;
  void ResolvePreparing();
  int32_t depth;
};

// One state-changing engine call in progress: marks the engine busy for its scope, so that a call
// arriving through a nested message loop is refused, and gives the mark back however the scope
// ends, an exception included (a mark left behind would refuse every later call for good).
class aEngineCall {
 public:
  explicit aEngineCall(MrvServPrepare& engine) : engine_(engine), entered_(engine.depth == 0) {
    if (entered_) ++engine_.depth;
  }
  ~aEngineCall() {
    if (entered_) --engine_.depth;
  }
  // false when another call was already running: this one must change nothing.
  bool Entered() const { return entered_; }

 private:
  MrvServPrepare& engine_;
  bool entered_;
  aEngineCall(const aEngineCall&) = delete;
  aEngineCall& operator=(const aEngineCall&) = delete;
};

// The one engine of the process, set by its constructor and cleared first by its destructor;
// null before and after. The automation objects read it.
extern MrvServPrepare* Engine;
