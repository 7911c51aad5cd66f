// The preparation worker: its thread, the build of one item, cue and play with the timeline
// rotation, and the text of the last failure.
#include "engine/Mrvprepare.h"

#include "foundation/PathInfo.h"
#include "shell/ApiError.h"
#include "shell/Messages.h"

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

BSTR WideCopy(aStrd text) {
  if (text.length <= 0) return SysAllocStringLen(nullptr, 0);
  int wide = MultiByteToWideChar(CP_ACP, 0, text.data, text.length, nullptr, 0);
  BSTR copy = SysAllocStringLen(nullptr, wide);
  if (copy) MultiByteToWideChar(CP_ACP, 0, text.data, text.length, copy, wide);
  return copy;
}

}  // namespace

aMirvanePrepare::aMirvanePrepare()
    : AirTimeline(nullptr),
      BuildTimeline(nullptr),
      Ready(0),
      Busy(0),
      Failed(0),
      ItemWidth(0),
      ItemHeight(0),
      LastCall(nullptr),
      LastResult(S_OK),
      Duration(0.0),
      ThreadHandle(nullptr),
      ThreadId(0),
      ItemNameW(nullptr),
      ItemName(80, 80),
      ItemKind(0),
      IsProject(0),
      Cued(0),
      seenWidth(0),
      seenHeight(0),
      seenCall(nullptr),
      seenResult(S_OK),
      seenDuration(0.0),
      seenName(80, 80),
      queueReady(nullptr) {}

aMirvanePrepare::~aMirvanePrepare() {
  Close();
  EndWorker();
  ReleaseRef(AirTimeline);
  ReleaseRef(BuildTimeline);
  SysFreeString(ItemNameW);
}

DWORD WINAPI aMirvanePrepare::WorkerMain(void* self) {
  aMirvanePrepare* prepare = static_cast<aMirvanePrepare*>(self);
  // Every worker its own apartment, before its first Play Server call.
  bool entered = EnterPlayServerApartment();
  MSG msg;
  PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // makes the queue
  SetEvent(prepare->queueReady);
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == kBuildRequest) prepare->BuildItem();
  }
  if (entered) LeavePlayServerApartment();
  return 0;
}

void aMirvanePrepare::EndWorker() {
  if (!ThreadHandle) return;
  // A build that runs finishes first: the quit request queues behind it. Asked again while the
  // thread lives, in case a request could not be queued.
  do {
    PostThreadMessageA(ThreadId, WM_QUIT, 0, 0);
  } while (WaitForSingleObject(ThreadHandle, 20) == WAIT_TIMEOUT);
  CloseHandle(ThreadHandle);
  ThreadHandle = nullptr;
  ThreadId = 0;
  Busy.store(0, std::memory_order_release);
}

bool aMirvanePrepare::Open(int32_t MemMg) {
  if (Opened) return true;
  EndWorker();
  queueReady = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ThreadHandle = queueReady ? CreateThread(nullptr, 0, WorkerMain, this, 0, &ThreadId) : nullptr;
  if (!ThreadHandle) {
    ReportApiError(int32_t(GetLastError()), "Thread create error", "Mirvane Server error");
    if (queueReady) CloseHandle(queueReady);
    queueReady = nullptr;
    ThreadId = 0;
    return false;
  }
  HANDLE started[2] = {queueReady, ThreadHandle};
  WaitForMultipleObjects(2, started, FALSE, INFINITE);
  CloseHandle(queueReady);
  queueReady = nullptr;

  if (!aMirvaneSwitcher::Open()) {
    EndWorker();
    return false;
  }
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
  if (!airOk || !buildOk) {
    Close();
    return false;
  }
  return true;
}

void aMirvanePrepare::Close() {
  if (!Opened) return;
  EndWorker();
  SysFreeString(ItemNameW);
  ItemNameW = nullptr;
  ReleaseRef(AirTimeline);
  ReleaseRef(BuildTimeline);
  aMirvaneSwitcher::Close();
  Cued = 0;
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
  if (!Opened || Building()) return;
  TakeRecord();
  // A new request starts without the outcome of the one before: a Failed flag kept from an
  // earlier build would report this item failed before it was built.
  Ready.store(0, std::memory_order_relaxed);
  Failed.store(0, std::memory_order_relaxed);
  Cued = 0;
  Busy.store(1, std::memory_order_release);
  SysFreeString(ItemNameW);
  ItemNameW = WideCopy(name);
  ItemName.Assign(name);
  ItemKind = kind;
  IsProject = aPathInfo(name).extension.EqualsNoCase(".tml") ? 1 : 0;
  if (AirObserver) AirObserver->Building(BuildTimeline, name);
  if (!PostThreadMessageA(ThreadId, kBuildRequest, 0, 0)) {
    // The worker will never see it: fail the build here rather than leave it pending for ever.
    LastCall = kPostThreadMessage;
    LastResult = HRESULT_FROM_WIN32(GetLastError());
    Failed.store(1, std::memory_order_release);
    Busy.store(0, std::memory_order_release);
  }
}

void aMirvanePrepare::BuildItem() {
  IMrvPlaySuperClip* clip = nullptr;
  IMrvPlayMovie* movie = nullptr;
  // Every tested call is recorded before its test, whether it succeeded or not. made is taken by
  // reference: it is read after the call has filled it, whatever the order of the arguments.
  auto tested = [this](HRESULT result, const char* label, const auto& made) {
    if (result == S_OK && !made) result = E_POINTER;
    LastCall = label;
    LastResult = result;
    return result == S_OK;
  };
  bool ok = tested(PlayServer->GetFilmSuperClip(4147, 2, &clip), kGetFilmSuperClip, clip);
  long width = 0, height = 0;
  if (ok && IsProject) {
    ok = tested(clip->ClipAddProject(ItemNameW), kClipAddProject, clip);
    if (ok) {
      clip->ClipGetDuration(&Duration);
      clip->ClipGetSize(&width, &height);
    }
  } else if (ok) {
    ok = tested(CreatePlayMovie(&movie), kCreatePlayMovie, movie) &&
         tested(movie->MovieOpenFile(ItemNameW), kMovieOpenFile, movie);
    if (ok) {
      double frameRate = 0.0;
      movie->MovieGetInfo(0, 0, &width, &height, &Duration, 0, &frameRate, 0);
    }
  }
  if (ok) {
    LastCall = nullptr;
    ItemWidth = width;
    ItemHeight = height;
    // A negative size is no picture at all: it fails as one that cannot be opened.
    ok = width >= 0 && height >= 0 && width <= kMaxItemWidth && height <= ScreenHeight;
  }
  if (ok && movie) {
    ok = tested(clip->ClipAddMovie(movie), kClipAddMovie, clip);
    ReleaseRef(movie);
  }
  if (ok) {
    ok =
        tested(BuildTimeline->TLineReset(0), kTLineReset, BuildTimeline) &&
        tested(BuildTimeline->TLineAddSuperClip(clip), kTLineAddSuperClip, BuildTimeline) &&
        tested(BuildTimeline->TLineSetState(kTLinePrepared), kTLineSetStatePrepared, BuildTimeline);
  }
  ReleaseRef(movie);
  ReleaseRef(clip);
  (ok ? Ready : Failed).store(1, std::memory_order_release);
  Busy.store(0, std::memory_order_release);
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
  Cued = 0;
}

double aMirvanePrepare::ItemDurationSeen() {
  if (!Building()) seenDuration = Duration;
  return seenDuration;
}

aStrd aMirvanePrepare::ErrorText() {
  if (!Building()) {
    TakeRecord();
    Failed.store(0, std::memory_order_relaxed);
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
