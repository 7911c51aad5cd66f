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

namespace {

// One piece of slow file work for a helper thread.
struct aFileWork {
  aStrd name;
  aString* text;  // the listing's, or null for a duration
  double seconds;
};

DWORD WINAPI FileWorkMain(void* data) {
  aFileWork* work = static_cast<aFileWork*>(data);
  // The catalogue throws nothing and uses no temporary texts, so it may run on any thread.
  if (work->text)
    FileListText(work->name, *work->text);
  else
    work->seconds = ItemDuration(work->name);
  return 0;
}

// Runs the work on a thread of its own while this thread answers COM's calls and messages, so
// that a slow listing or project holds no other client; on this thread when no thread can be made.
void RunOffApartment(aFileWork& work) {
  HANDLE thread = CreateThread(nullptr, 0, FileWorkMain, &work, 0, nullptr);
  if (!thread) {
    FileWorkMain(&work);
    return;
  }
  while (WaitFlowing(1, &thread, INFINITE) != WAIT_OBJECT_0) {
  }
  CloseHandle(thread);
}

}  // namespace

double MrvServPrepare::GetItemDuration(aStrd name) {
  aFileWork work = {name, nullptr, -1.0};
  RunOffApartment(work);
  return work.seconds;
}

void MrvServPrepare::GetFileList(aStrd folder, aString& text) {
  text.Clear();
  aFileWork work = {folder, &text, 0.0};
  RunOffApartment(work);
}

aDriverState MrvServPrepare::GetDriverState(aDriverState* state) {
  MirvaneInterface* binding = MirvaneBinding;
  if (DriverState == kDriverBusy && binding && binding->ClaimAllUnits(true))
    DriverState = kDriverOk;
  if (state) *state = DriverState;
  return DriverState;
}
