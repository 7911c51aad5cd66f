// The playback engine's client-visible states and the rules for each request.
#include "engine/Mrvservprepare.h"

#include "board/Mrvinter.h"
#include "catalogue/Catalogue.h"
#include "shell/ApiError.h"

MrvServPrepare* Engine = nullptr;

MrvServPrepare::MrvServPrepare()
    : PlayState(kPlayNone), PrepareState(kPrepareNone), DriverState(kDriverNone), depth(0) {
  Engine = this;
  MirvaneInterface* binding = MirvaneBinding;
  if (binding && binding->Connected)
    DriverState = binding->ClaimAllUnits(true) ? kDriverOk : kDriverBusy;
  ShowApiErrors = false;
}

MrvServPrepare::~MrvServPrepare() {
  // No automation call may reach an engine that is going.
  if (Engine == this) Engine = nullptr;
  aMirvanePrepare::Close();
  PlayState = kPlayNone;
  PrepareState = kPrepareNone;
}

void MrvServPrepare::InitServer(int32_t MemMg) {
  aEngineCall call(*this);
  if (!call.Entered()) return;
  aMirvanePrepare::Close();
  PlayState = kPlayNone;
  PrepareState = kPrepareNone;
  if (Open(MemMg)) {
    PlayState = kPlayIdle;
    PrepareState = kPrepareIdle;
  }
}

void MrvServPrepare::CloseServer() {
  aEngineCall call(*this);
  if (!call.Entered()) return;
  aMirvanePrepare::Close();
  PlayState = kPlayNone;
  PrepareState = kPrepareNone;
}

void MrvServPrepare::PreparePlayback(aStrd name) {
  aEngineCall call(*this);
  if (!call.Entered()) return;
  // A build still running is never taken over by a request it did not come from: such a request
  // changes nothing (Ready and Error are only reported once the build has ended, so this is rare).
  bool accepts = PrepareState == kPrepareIdle || PrepareState == kPrepareReady ||
                 PrepareState == kPrepareError;
  if (accepts && Opened && !Building()) {
    Prepare(name, kItemClip);
    PrepareState = kPreparePreparing;
  }
}

void MrvServPrepare::StartPlayback() {
  aEngineCall call(*this);
  if (!call.Entered()) return;
  if (PrepareState == kPrepareReady) {
    Play(0, 100);
    PlayState = kPlayPlaying;
  }
}

void MrvServPrepare::StopPlayback() {
  aEngineCall call(*this);
  if (!call.Entered()) return;
  if (PlayState == kPlayPlaying) SetTimelinePrepared();
}

void MrvServPrepare::ResolvePreparing() {
  // Busy first: the outcome flags and the record are the worker's until it has cleared it.
  if (PrepareState != kPreparePreparing || Building()) return;
  if (BuiltReady())
    PrepareState = kPrepareReady;
  else if (BuiltFailed())
    PrepareState = kPrepareError;
}

void MrvServPrepare::GetState(aPlayState* play, aPrepareState* prepare) {
  {
    aEngineCall call(*this);
    if (call.Entered()) {
      if (PlayState == kPlayPlaying && !IsTimelinePlaying()) PlayState = kPlayIdle;
      ResolvePreparing();
    }
  }
  if (play) *play = PlayState;
  if (prepare) *prepare = PrepareState;
}

double MrvServPrepare::GetDuration() { return ItemDurationSeen(); }

aStrd MrvServPrepare::GetErrorString() {
  if (!Opened) return ApiErrorText();
  // The text clears Failed: an outcome not yet turned into Error would be lost with it.
  {
    aEngineCall call(*this);
    if (call.Entered()) ResolvePreparing();
  }
  return ErrorText();
}

double MrvServPrepare::GetItemDuration(aStrd name) { return ItemDuration(name); }

void MrvServPrepare::GetFileList(aStrd folder, aString& text) {
  text.Clear();
  FileListText(folder, text);
}

aDriverState MrvServPrepare::GetDriverState(aDriverState* state) {
  MirvaneInterface* binding = MirvaneBinding;
  if (DriverState == kDriverBusy && binding && binding->ClaimAllUnits(true))
    DriverState = kDriverOk;
  if (state) *state = DriverState;
  return DriverState;
}
