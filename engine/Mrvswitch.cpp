// The timeline switcher: Play Server connection, the current timeline's states and the board
// routing around them.
#include "engine/Mrvswitch.h"

#include "board/Mrvinter.h"
#include "shell/ApiError.h"

// Starts closed and holding nothing, with RoutingState 0 so that the first cue after an Open
// captures the board's routing.
aMirvaneSwitcher::aMirvaneSwitcher()
    : Opened(0),
      PlayServer(nullptr),
      Board(nullptr),
      ScreenWidth(0),
      ScreenHeight(0),
      Current(nullptr),
      SwitchMode(0),
      TimelineState(kTimelineNone),
      CurrentWidth(0),
      CurrentHeight(0),
      RoutingState(0),
      AirObserver(nullptr) {}

// Close does nothing unless opened, and Load does not check Opened, so these releases drop a
// timeline or connection still held outside an open state.
aMirvaneSwitcher::~aMirvaneSwitcher() {
  Close();
  ReleaseRef(Current);
  ReleaseRef(Board);
  ReleaseRef(PlayServer);
}

bool aMirvaneSwitcher::Open() {
  if (Opened) return true;
  // Whatever an earlier attempt left is dropped first, so a retried Open begins from nothing.
  ReleaseRef(Current);
  ReleaseRef(Board);
  ReleaseRef(PlayServer);
  if (CreatePlayServer(&PlayServer) != S_OK) return false;
  // The values that come back decide: a call may fail and still have answered.
  long ready = 0;
  // The call's result is ignored: ready stays 0 unless the server writes it, so a call that fails
  // without answering counts as not ready.
  PlayServer->GetReady(&ready);
  bool ok = ready != 0;
  if (ok) {
    PlayServer->GetBoard(0, &Board);
    // Board may stay null; the opening then goes on without an alpha table, and only the screen
    // size decides.
    if (Board) {
      Board->AddRef();  // Attach releases the reference it is handed
      AlphaLut.Attach(Board);
    }
    long width = 0, height = 0;
    PlayServer->GetScreenSize(0, &width, &height, 0);
    ScreenWidth = width;
    ScreenHeight = height;
    // A zero width or height fails the opening, including a size the call never wrote.
    ok = width != 0 && height != 0;
  }
  if (!ok) {
    // Nothing of a failed opening is kept: the next one starts afresh.
    AlphaLut.Detach();
    ReleaseRef(Board);
    ReleaseRef(PlayServer);
    return false;
  }
  // The mixer opens only after every check, so a failed Open leaves no mixer to close.
  Mixer.Open();
  Opened = 1;
  return true;
}

void aMirvaneSwitcher::Close() {
  if (!Opened) return;
  // This must run before Opened is cleared, since SetTimelinePrepared does nothing once it is 0.
  SetTimelinePrepared(kAirClosed);
  Opened = 0;
  MirvaneInterface* binding = MirvaneBinding;
  if (binding) {
    // RoutingState 1 sets mixer mode 0, and 2 or 3 set mode 1; 5, 6 and 7 leave the mode as it is.
    if (RoutingState == 1) binding->SetMixerMode(0);
    if (RoutingState == 2 || RoutingState == 3) binding->SetMixerMode(1);
  }
  AlphaLut.Detach();
  Mixer.Close();
  ReleaseRef(Current);
  ReleaseRef(Board);
  ReleaseRef(PlayServer);
  RoutingState = 0;
  SwitchMode = 0;
  TimelineState = kTimelineNone;
  if (AirObserver) AirObserver->Closed();
}

void aMirvaneSwitcher::Load(IMrvPlayTimeline* timeline, int32_t mode, int32_t width,
                            int32_t height) {
  SetTimelinePrepared(kAirNext);
  AssignRef(Current, timeline);
  SwitchMode = mode;
  TimelineState = kTimelinePrepared;
  CurrentWidth = width;
  CurrentHeight = height;
}

void aMirvaneSwitcher::SetTimelinePrepared(aAirEnd end) {
  if (!Opened || !Current) return;
  if (TimelineState != kTimelinePaused && TimelineState != kTimelinePlaying) return;
  // Only a playing timeline is reported, so a paused one leaves the air without the observer
  // hearing of it.
  if (AirObserver && TimelineState == kTimelinePlaying) {
    // An item that ran out a moment ago ran out, whatever ends it now.
    double activity = 0.0;
    Current->TLineGetActivity(&activity);
    // For example, an activity of 0.005 reports kAirRanOut even when Close is what stops it.
    AirObserver->OffAir(Current, activity > 0.01 ? end : kAirRanOut);
  }
  Mixer.MarkPlaying(false);
  CheckResult(Current->TLineSetState(kTLinePrepared), "TLineSetStatePrepared");
  TimelineState = kTimelinePrepared;
}

void aMirvaneSwitcher::CaptureRouting() {
  MirvaneInterface* binding = MirvaneBinding;
  if (!binding) {
    // No board binding at all: route nothing and restore nothing.
    RoutingState = 6;
    return;
  }
  // Channel B is claimed and the mode and blend are refreshed before they are read, so the capture
  // reflects the board as it is now.
  binding->ClaimUnit(kUnitChannelB, true);
  binding->RefreshMixerMode();
  binding->RefreshBlend();
  // Mode 0 gives 1, mode 1 gives 2 and mode 3 gives 7; any other mode gives 6 when blend is set
  // and 5 otherwise.
  switch (binding->MixerMode) {
    case 0:
      RoutingState = 1;
      break;
    case 1:
      RoutingState = 2;
      break;
    case 3:
      RoutingState = 7;
      break;
    default:
      RoutingState = binding->Blend ? 6 : 5;
      break;
  }
  binding->RefreshMixerA();
  binding->RefreshMixerB();
  if ((RoutingState == 2 || RoutingState == 6) && binding->MixerA == 4) binding->SetMixerA(0);
  if ((RoutingState == 1 || RoutingState == 5 || RoutingState == 7) && binding->MixerB == 4)
    binding->SetMixerB(0);
}

int32_t aMirvaneSwitcher::PlacementOffset(int32_t screen, int32_t item) {
  // In 64 bits the difference cannot overflow, and half of it always fits 32 bits again.
  int64_t centred = (static_cast<int64_t>(screen) - item) / 2;
  return static_cast<int32_t>(centred & ~int64_t(1));
}

void aMirvaneSwitcher::SetTimelinePaused(int32_t fade) {
  if (!Opened || !Current || TimelineState != kTimelinePrepared) return;
  if (RoutingState == 0) CaptureRouting();
  MirvaneInterface* binding = MirvaneBinding;
  Mixer.SetVideoActive(0);
  // States 7 and 5 become 2 here, so the routing step below sets mode 1 for them too.
  if (RoutingState == 7) {
    if (binding) binding->SetMixerMode(1);
    RoutingState = 2;
  }
  if (RoutingState == 5) {
    if (binding) binding->SetWindow(2, false);
    RoutingState = 2;
  }
  Current->TLineSetPlacement(PlacementOffset(ScreenWidth, CurrentWidth),
                             PlacementOffset(ScreenHeight, CurrentHeight), CurrentWidth,
                             CurrentHeight);
  // A failed call is only recorded; TimelineState still becomes paused.
  CheckResult(Current->TLineSetState(kTLinePaused), "TLineSetStatePaused");
  if (binding) binding->SetWindow(2, false);
  if (RoutingState == 2) {
    if (binding) binding->SetMixerMode(1);
  } else if (RoutingState == 1) {
    // Only state 1 fades, and only once: it becomes 2, so every later cue until Close sets mode 1
    // instead.
    AlphaLut.FadeOpaqueToClear(fade);
    // The fade's message box runs the message loop: a Close there leaves nothing to move on.
    if (!Opened) return;
    RoutingState = 2;
  }
  TimelineState = kTimelinePaused;
}

void aMirvaneSwitcher::SetTimelinePlaying(int32_t fade, int32_t speed) {
  if (!Opened || !Current) return;
  if (TimelineState == kTimelinePrepared) SetTimelinePaused(fade);
  // A cue that did not reach paused ends here, for example after a Close during its fade.
  if (TimelineState != kTimelinePaused) return;
  Mixer.MarkPlaying(true);
  Current->TLineSetStart(0, 0);
  // A speed of 100 gives rate 1.0; a speed of 0 leaves the rate unchanged.
  if (speed != 0) Current->TLineSetRate(speed * 0.01, 0.1);
  CheckResult(Current->TLineSetState(kTLinePlaying), "TLineSetStatePlaying");
  TimelineState = kTimelinePlaying;
}

bool aMirvaneSwitcher::IsTimelinePlaying() {
  if (!Opened || !Current || TimelineState != kTimelinePlaying) return false;
  double activity = 0.0;
  Current->TLineGetActivity(&activity);
  if (activity > 0.01) return true;
  // TimelineState stays playing, so each later poll tells the observer kAirRanOut again.
  Mixer.MarkPlaying(false);
  if (AirObserver) AirObserver->OffAir(Current, kAirRanOut);
  return false;
}

bool aMirvaneSwitcher::CheckResult(HRESULT result, const char* label) {
  return ReportApiError(result, label, "Mirvane Server Error");
}
