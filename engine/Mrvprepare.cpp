// The preparation worker: its thread, the build of one item, cue and play with the timeline
// rotation, and the text of the last failure.
#include "engine/Mrvprepare.h"

#include "foundation/PathInfo.h"
#include "shell/ApiError.h"
#include "shell/Messages.h"

#include <new>

namespace {

int32_t idWrongSize;
int32_t idWrongOpen;

void RegisterPrepareMessages() {
  idWrongSize =
      RegisterMessage("wrongsize", "Film size too big,\nimage size %1x%2, screen size %3x%4");
  idWrongOpen = RegisterMessage("wrongopen", "Cannot load");
  RegisterMessage("Error");
}

aMessageUnit prepareMessages("prepare", kMessageOrderPrepare, RegisterPrepareMessages);

const int32_t kMiB = 1 << 20;

// The labels of the worker's tested calls: constant texts, since the worker builds no texts.
const char kGetFilmSuperClip[] = "GetFilmSuperClip";
const char kClipAddProject[] = "ClipAddProject";
const char kCreatePlayMovie[] = "CreatePlayMovie";
const char kMovieOpenFile[] = "MovieOpenFile";
const char kClipAddMovie[] = "ClipAddMovie";
const char kTLineReset[] = "TLineReset";
const char kTLineAddSuperClip[] = "TLineAddSuperClip";
const char kTLineSetStatePrepared[] = "TLineSetStatePrepared";
const char kPostThreadMessage[] = "PostThreadMessage";
const char kUnmarshal[] = "CoGetInterfaceAndReleaseStream";
const char kBuildTimeLimitLabel[] = "BuildTimeLimit";

BSTR WideCopy(aStrd text) {
  if (text.length <= 0) return SysAllocStringLen(nullptr, 0);
  int wide = MultiByteToWideChar(CP_ACP, 0, text.data, text.length, nullptr, 0);
  BSTR copy = SysAllocStringLen(nullptr, wide);
  if (copy) MultiByteToWideChar(CP_ACP, 0, text.data, text.length, copy, wide);
  return copy;
}

}  // namespace

DWORD WaitFlowing(DWORD count, HANDLE* handles, DWORD ms) {
  DWORD index = 0;
  HRESULT hr = CoWaitForMultipleHandles(0, ms, count, handles, &index);
  if (hr == RPC_S_CALLPENDING) return WAIT_TIMEOUT;
  if (FAILED(hr)) {
    // Not in an apartment: a plain wait.
    return WaitForMultipleObjects(count, handles, FALSE, ms);
  }
  return WAIT_OBJECT_0 + index;
}

aBuildWorker::aBuildWorker()
    : thread(nullptr),
      id(0),
      queueReady(nullptr),
      streams{nullptr, nullptr, nullptr},
      nameW(nullptr),
      isProject(0),
      timeline(0),
      maxHeight(0),
      Ready(0),
      Busy(0),
      Failed(0),
      finished(0),
      width(0),
      height(0),
      lastCall(nullptr),
      lastResult(S_OK),
      duration(0.0),
      next(nullptr) {}

aMirvanePrepare::aMirvanePrepare()
    : AirTimeline(nullptr),
      BuildTimeline(nullptr),
      ItemWidth(0),
      ItemHeight(0),
      LastCall(nullptr),
      LastResult(S_OK),
      Duration(0.0),
      ThreadHandle(nullptr),
      ThreadId(0),
      ItemName(80, 80),
      ItemKind(0),
      IsProject(0),
      Cued(0),
      BuildTimeLimit(kBuildTimeLimit),
      worker(nullptr),
      givenUp(nullptr),
      buildIndex(1),
      seenWidth(0),
      seenHeight(0),
      seenCall(nullptr),
      seenResult(S_OK),
      seenDuration(0.0),
      seenName(80, 80) {}

aMirvanePrepare::~aMirvanePrepare() {
  Close();
  EndWorker(BuildTimeLimit);
  ReleaseRef(AirTimeline);
  ReleaseRef(BuildTimeline);
  ReapWorkers();
}

DWORD WINAPI aMirvanePrepare::WorkerMain(void* data) {
  aBuildWorker* w = static_cast<aBuildWorker*>(data);
  // Every worker its own apartment, before its first Play Server call; its own references,
  // unmarshalled there from what the main thread marshalled for it.
  bool entered = EnterPlayServerApartment();
  IMrvPlayServer* server = nullptr;
  IMrvPlayTimeline* timelines[2] = {nullptr, nullptr};
  void** targets[3] = {reinterpret_cast<void**>(&server), reinterpret_cast<void**>(&timelines[0]),
                       reinterpret_cast<void**>(&timelines[1])};
  const IID* iids[3] = {&IID_IMrvPlayServer, &IID_IMrvPlayTimeline, &IID_IMrvPlayTimeline};
  HRESULT taken = S_OK;
  for (int i = 0; i < 3; i++) {
    IStream* stream = w->streams[i];
    w->streams[i] = nullptr;
    HRESULT hr = stream ? CoGetInterfaceAndReleaseStream(stream, *iids[i], targets[i]) : E_POINTER;
    if (taken == S_OK) taken = hr;
  }
  MSG msg;
  PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // makes the queue
  SetEvent(w->queueReady);
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == kBuildRequest) BuildItem(*w, server, timelines[w->timeline & 1], taken);
  }
  ReleaseRef(timelines[0]);
  ReleaseRef(timelines[1]);
  ReleaseRef(server);
  if (entered) LeavePlayServerApartment();
  return 0;
}

bool aMirvanePrepare::StartWorker() {
  ReapWorkers();
  aBuildWorker* w = new (std::nothrow) aBuildWorker;
  HRESULT hr = w ? S_OK : E_OUTOFMEMORY;
  // The timelines as the worker numbers them: BuildTimeline is the one the next build takes.
  IUnknown* objects[3] = {PlayServer, AirTimeline, BuildTimeline};
  const IID* iids[3] = {&IID_IMrvPlayServer, &IID_IMrvPlayTimeline, &IID_IMrvPlayTimeline};
  buildIndex = 1;
  for (int i = 0; i < 3 && hr == S_OK; i++)
    hr = CoMarshalInterThreadInterfaceInStream(*iids[i], objects[i], &w->streams[i]);
  if (hr == S_OK) {
    w->maxHeight = ScreenHeight;
    w->queueReady = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    w->thread = w->queueReady ? CreateThread(nullptr, 0, WorkerMain, w, 0, &w->id) : nullptr;
    if (!w->thread) hr = HRESULT_FROM_WIN32(GetLastError());
  }
  if (hr == S_OK) {
    HANDLE started[2] = {w->queueReady, w->thread};
    WaitFlowing(2, started, INFINITE);
  }
  if (w) {
    // What a worker that never started did not take is given back here.
    for (IStream*& stream : w->streams) {
      if (!stream) continue;
      LARGE_INTEGER zero = {};
      stream->Seek(zero, STREAM_SEEK_SET, nullptr);
      CoReleaseMarshalData(stream);
      stream->Release();
      stream = nullptr;
    }
    if (w->queueReady) CloseHandle(w->queueReady);
    w->queueReady = nullptr;
  }
  if (hr != S_OK) {
    ReportApiError(int32_t(hr), "Thread create error", "Mirvane Server error");
    delete w;
    return false;
  }
  worker = w;
  ThreadHandle = w->thread;
  ThreadId = w->id;
  return true;
}

bool aMirvanePrepare::EndWorker(DWORD limit) {
  aBuildWorker* w = worker;
  if (!w) return true;
  // A build that runs finishes first: the quit request queues behind it. Asked again while the
  // thread lives, in case a request could not be queued.
  DWORD start = GetTickCount();
  bool ended = false;
  for (;;) {
    PostThreadMessageA(w->id, WM_QUIT, 0, 0);
    if (WaitFlowing(1, &w->thread, 20) != WAIT_TIMEOUT) {
      ended = true;
      break;
    }
    if (GetTickCount() - start >= limit) break;
  }
  worker = nullptr;
  ThreadHandle = nullptr;
  ThreadId = 0;
  if (!ended) {
    w->next = givenUp;
    givenUp = w;
    return false;
  }
  CloseHandle(w->thread);
  SysFreeString(w->nameW);
  delete w;
  return true;
}

void aMirvanePrepare::ReapWorkers() {
  for (aBuildWorker** at = &givenUp; *at;) {
    aBuildWorker* w = *at;
    if (WaitForSingleObject(w->thread, 0) != WAIT_OBJECT_0) {
      at = &w->next;
      continue;
    }
    *at = w->next;
    CloseHandle(w->thread);
    SysFreeString(w->nameW);
    delete w;
  }
}

bool aMirvanePrepare::Open(int32_t MemMg) {
  if (Opened) return true;
  EndWorker(BuildTimeLimit);
  if (!aMirvaneSwitcher::Open()) return false;
  int32_t mem = MemMg < 8 ? 8 : MemMg > 64 ? 64 : MemMg;
  int32_t n = (mem + 7) / 8;
  HRESULT air =
      PlayServer->CreateAVTimeline(0, n * kMiB, 3 * n * kMiB, 2 * n * kMiB, 0, &AirTimeline);
  HRESULT build =
      PlayServer->CreateAVTimeline(0, n * kMiB, 3 * n * kMiB, 2 * n * kMiB, 0, &BuildTimeline);
  if (air == S_OK && !AirTimeline) air = E_POINTER;
  if (build == S_OK && !BuildTimeline) build = E_POINTER;
  bool airOk = CheckResult(air, "CreateAVTimeline");
  bool buildOk = CheckResult(build, "CreateAVTimeline");
  if (!airOk || !buildOk || !StartWorker()) {
    Close();
    return false;
  }
  return true;
}

void aMirvanePrepare::Close() {
  if (!Opened) return;
  bool ended = EndWorker(BuildTimeLimit);
  ReleaseRef(AirTimeline);
  ReleaseRef(BuildTimeline);
  aMirvaneSwitcher::Close();
  Cued = 0;
  if (!ended) {
    // The build is given up: it fails, for the client and for the next opening's text.
    LastCall = kBuildTimeLimitLabel;
    LastResult = HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    ItemWidth = 0;
    ItemHeight = 0;
    ReportApiError(LastResult, kBuildTimeLimitLabel, "Mirvane Server error");
  }
}

void aMirvanePrepare::Collect() {
  aBuildWorker* w = worker;
  if (!w || !w->finished) return;
  ItemWidth = w->width;
  ItemHeight = w->height;
  LastCall = w->lastCall;
  LastResult = w->lastResult;
  Duration = w->duration;
}

bool aMirvanePrepare::Building() {
  aBuildWorker* w = worker;
  if (!w) return false;
  if (w->Busy.load(std::memory_order_acquire)) return true;
  Collect();
  return false;
}

bool aMirvanePrepare::BuiltReady() {
  return !Building() && worker && worker->Ready.load(std::memory_order_acquire);
}

bool aMirvanePrepare::BuiltFailed() {
  return !Building() && worker && worker->Failed.load(std::memory_order_acquire);
}

void aMirvanePrepare::TakeRecord() {
  seenWidth = ItemWidth;
  seenHeight = ItemHeight;
  seenCall = LastCall;
  seenResult = LastResult;
  seenDuration = Duration;
  seenName.Assign(ItemName.View());
}

void aMirvanePrepare::Prepare(aStrd name, int32_t kind) {
  aBuildWorker* w = worker;
  if (!Opened || !w || Building()) return;
  // What can throw (the copies) comes before any flag changes: an exception leaves the engine
  // as it was, never Busy for a build that was not requested.
  TakeRecord();
  uint8_t project = aPathInfo(name).extension.EqualsNoCase(".tml") ? 1 : 0;
  ItemName.Assign(name);
  SysFreeString(w->nameW);
  w->nameW = WideCopy(name);
  w->isProject = project;
  w->timeline = buildIndex;
  ItemKind = kind;
  IsProject = project;
  // A new request starts without the outcome of the one before: a Failed flag kept from an
  // earlier build would report this item failed before it was built.
  w->Ready.store(0, std::memory_order_relaxed);
  w->Failed.store(0, std::memory_order_relaxed);
  Cued = 0;
  w->Busy.store(1, std::memory_order_release);
  if (NamesDevice(name)) {
    // A device (a serial port, a pipe) is no item, and opening one could hold the Play Server for
    // ever: it fails here as an item that cannot be loaded.
    w->lastCall = nullptr;
    w->width = 0;
    w->height = 0;
    w->finished = 1;
    w->Failed.store(1, std::memory_order_release);
    w->Busy.store(0, std::memory_order_release);
    return;
  }
  if (AirObserver) AirObserver->Building(BuildTimeline, name);
  if (!PostThreadMessageA(w->id, kBuildRequest, 0, 0)) {
    // The worker will never see it: fail the build here rather than leave it pending for ever.
    w->lastCall = kPostThreadMessage;
    w->lastResult = HRESULT_FROM_WIN32(GetLastError());
    w->finished = 1;
    w->Failed.store(1, std::memory_order_release);
    w->Busy.store(0, std::memory_order_release);
  }
}

void aMirvanePrepare::BuildItem(aBuildWorker& w, IMrvPlayServer* server, IMrvPlayTimeline* timeline,
                                HRESULT taken) {
  IMrvPlaySuperClip* clip = nullptr;
  IMrvPlayMovie* movie = nullptr;
  // Every tested call is recorded before its test, whether it succeeded or not. made is taken by
  // reference: it is read after the call has filled it, whatever the order of the arguments.
  auto tested = [&w](HRESULT result, const char* label, const auto& made) {
    if (result == S_OK && !made) result = E_POINTER;
    w.lastCall = label;
    w.lastResult = result;
    return result == S_OK;
  };
  bool ok = tested(taken, kUnmarshal, server) &&
            tested(server->GetFilmSuperClip(4147, 2, &clip), kGetFilmSuperClip, clip);
  long width = 0, height = 0;
  if (ok && w.isProject) {
    ok = tested(clip->ClipAddProject(w.nameW), kClipAddProject, clip);
    if (ok) {
      clip->ClipGetDuration(&w.duration);
      clip->ClipGetSize(&width, &height);
    }
  } else if (ok) {
    ok = tested(CreatePlayMovie(&movie), kCreatePlayMovie, movie) &&
         tested(movie->MovieOpenFile(w.nameW), kMovieOpenFile, movie);
    if (ok) {
      double frameRate = 0.0;
      movie->MovieGetInfo(0, 0, &width, &height, &w.duration, 0, &frameRate, 0);
    }
  }
  if (ok) {
    w.lastCall = nullptr;
    w.width = width;
    w.height = height;
    // A negative size is no picture at all: it fails as one that cannot be opened.
    ok = width >= 0 && height >= 0 && width <= kMaxItemWidth && height <= w.maxHeight;
  }
  if (ok && movie) {
    ok = tested(clip->ClipAddMovie(movie), kClipAddMovie, clip);
    ReleaseRef(movie);
  }
  if (ok) {
    ok = tested(timeline->TLineReset(0), kTLineReset, timeline) &&
         tested(timeline->TLineAddSuperClip(clip), kTLineAddSuperClip, timeline) &&
         tested(timeline->TLineSetState(kTLinePrepared), kTLineSetStatePrepared, timeline);
  }
  ReleaseRef(movie);
  ReleaseRef(clip);
  w.finished = 1;
  (ok ? w.Ready : w.Failed).store(1, std::memory_order_release);
  w.Busy.store(0, std::memory_order_release);
}

void aMirvanePrepare::Cue(int32_t fade) {
  if (Cued || !BuiltReady()) return;
  Load(BuildTimeline, 1, ItemWidth, ItemHeight);
  SetTimelinePaused(fade);
  Cued = 1;
}

void aMirvanePrepare::Play(int32_t fade, int32_t speed) {
  if (!BuiltReady()) return;
  if (!Cued) Cue(fade);
  SetTimelinePlaying(fade, speed);
  if (AirObserver && TimelineState == kTimelinePlaying)
    AirObserver->OnAir(Current, ItemDurationSeen());
  ReleaseRef(BuildTimeline);
  BuildTimeline = AirTimeline;
  AirTimeline = nullptr;
  AssignRef(AirTimeline, Current);
  buildIndex ^= 1;
  Cued = 0;
}

double aMirvanePrepare::ItemDurationSeen() {
  if (!Building()) seenDuration = Duration;
  return seenDuration;
}

aStrd aMirvanePrepare::ErrorText() {
  if (!Building()) {
    TakeRecord();
    if (worker) worker->Failed.store(0, std::memory_order_relaxed);
  }
  aTempString text(256);
  if (seenCall) {
    text.Append("MrvPlayServer error\n");
    text.Append(seenCall);
    text.Append("\nReturn code:\n");
    text.Append(ApiCodeText(seenResult));
  } else if (seenWidth <= 0 || seenHeight <= 0) {
    text.Append(MessageText(idWrongOpen));
  } else {
    text.Append(seenName.View());
    text.Append("\n");
    text.Append(FormatText(MessageText(idWrongSize), IntText(seenWidth), IntText(seenHeight),
                           IntText(ScreenWidth), IntText(ScreenHeight)));
  }
  return text.View();
}
