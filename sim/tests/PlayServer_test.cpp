// The simulated Play Server through COM, as the engine uses it: registration, creation,
// movies and projects, timelines that run down, the board's FIFO, settings and journal.
#include <windows.h>
#include <ole2.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "board/Mrvdhsrvlib.h"
#include "engine/Mrvplayserverlib.h"
#include "testing/AviWriter.h"
#include "testing/TempDir.h"
#include "testing/TmlWriter.h"

using ::testing::ElementsAre;

namespace {

// Each char becomes one wchar_t, which gives the right path only for ASCII text. The caller owns
// the returned BSTR and frees it with SysFreeString.
BSTR Wide(const std::string& s) {
  std::wstring w(s.begin(), s.end());
  return SysAllocString(w.c_str());
}

// A COM pointer released at the end of the scope.
template <class T>
struct Ref {
  // The single reference this holder owns. Null means the destructor has nothing to release.
  T* p = nullptr;
  ~Ref() {
    if (p) p->Release();
  }
  // Taking the address hands out p itself, so a Ref can go straight into a COM out-parameter such
  // as GetFilmSuperClip(..., &clip). Whatever p held before is overwritten without Release, so
  // every use here is on an empty Ref. Where a void** is needed, the code takes &x.p instead.
  T** operator&() { return &p; }
  // There is no null check: calling through an empty Ref dereferences null.
  T* operator->() const { return p; }
};

class PlayServer : public ::testing::Test {
 protected:
  // Each test gets its own apartment-threaded COM initialisation and a fresh in-process server. A
  // failed ASSERT here stops the test before its body runs.
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ASSERT_EQ(CoCreateInstance(CLSID_MrvPlayServer, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IMrvPlayServer, reinterpret_cast<void**>(&server.p)),
              S_OK);
  }
  // The server is released here, before CoUninitialize. Left to Ref's destructor, it would be
  // released only after the fixture's members are torn down, which is after COM is uninitialised.
  // Nulling p keeps that destructor from releasing it a second time.
  void TearDown() override {
    if (server.p) server.p->Release();
    server.p = nullptr;
    CoUninitialize();
  }
  // A movie opened on a file; null when the server refuses.
  IMrvPlayMovie* OpenMovie(const std::string& path, HRESULT* hr = nullptr) {
    IMrvPlayMovie* movie = nullptr;
    if (CoCreateInstance(CLSID_MrvPlayMovie, nullptr, CLSCTX_INPROC_SERVER, IID_IMrvPlayMovie,
                         reinterpret_cast<void**>(&movie)) != S_OK)
      return nullptr;
    BSTR name = Wide(path);
    HRESULT r = movie->MovieOpenFile(name);
    SysFreeString(name);
    // hr gets the open result. The movie comes back even when the open fails, which lets
    // BadMoviesFail check that ClipAddMovie refuses an unopened movie.
    if (hr) *hr = r;
    return movie;
  }
  // A prepared timeline holding one clip of the movie.
  IMrvPlayTimeline* Prepared(const std::string& avi) {
    // The movie and clip are Refs, so their references are dropped when Prepared returns. Only the
    // timeline's reference passes to the caller.
    Ref<IMrvPlayMovie> movie;
    movie.p = OpenMovie(avi);
    Ref<IMrvPlaySuperClip> clip;
    IMrvPlayTimeline* tl = nullptr;
    // The checks short-circuit in order, so a failure at any step returns null and leaves tl
    // unset. The sizes are 1<<20 = 1048576, 3<<20 = 3145728 and 2<<20 = 2097152, which is how the
    // journal records them.
    if (!movie.p || server->GetFilmSuperClip(4147, 2, &clip) != S_OK ||
        clip->ClipAddMovie(movie.p) != S_OK ||
        server->CreateAVTimeline(0, 1 << 20, 3 << 20, 2 << 20, 0, &tl) != S_OK)
      return nullptr;
    // These results are not checked. State 2 is what the tests treat as prepared (activity 0), and
    // the reset before the add makes the timeline hold exactly this one clip.
    tl->TLineReset(0);
    tl->TLineAddSuperClip(clip.p);
    tl->TLineSetState(2);
    return tl;
  }
  // -1 is both the starting value and the answer to a failed call, so a failing TLineGetActivity
  // never passes for a timeline that has run down (0).
  static double Activity(IMrvPlayTimeline* tl) {
    double a = -1;
    return tl->TLineGetActivity(&a) == S_OK ? a : -1;
  }
  // Polls until the activity falls to 0; the seconds it took, or -1 after the time limit.
  static double RunDown(IMrvPlayTimeline* tl, double limit) {
    // limit is in seconds and the tick count in milliseconds: a limit of 60 allows 60000 ms.
    // Because of the 5 ms sleep, the time measured can be a few milliseconds late.
    ULONGLONG start = GetTickCount64();
    while (GetTickCount64() - start < limit * 1000) {
      // This compares for exactly 0.0, so it counts on the server reporting a finished timeline as
      // exactly zero.
      if (Activity(tl) == 0.0) return (GetTickCount64() - start) / 1000.0;
      Sleep(5);
    }
    return -1;
  }

  // Built with the fixture, before SetUp creates the server. Each test therefore creates its
  // server with this test's files already in place.
  mrvtest::TempDir files{mrvtest::kForSimulators};
  // Filled by SetUp through server.p and released in TearDown.
  Ref<IMrvPlayServer> server;
};

TEST(PlayServerRegistration, ClassIsBothThreadedAndTypeLibraryRegistered) {
  wchar_t clsid[40];
  // A GUID in braces takes 38 characters plus the terminator, so 40 is enough.
  StringFromGUID2(CLSID_MrvPlayServer, clsid, 40);
  std::wstring key = std::wstring(L"CLSID\\") + clsid + L"\\InprocServer32";
  wchar_t model[32] = {};
  // RegGetValueW takes the buffer size in bytes: 32 wchar_t is 64 bytes.
  DWORD size = sizeof model;
  ASSERT_EQ(RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), L"ThreadingModel", RRF_RT_REG_SZ, nullptr,
                         model, &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(model, L"Both");
  ITypeLib* lib = nullptr;
  // Version 1.0 with LCID 0. The timeline interface must be described there for it to be reachable
  // through the type library.
  ASSERT_EQ(LoadRegTypeLib(LIBID_Mrvplayserverlib, 1, 0, 0, &lib), S_OK);
  ITypeInfo* info = nullptr;
  EXPECT_EQ(lib->GetTypeInfoOfGuid(IID_IMrvPlayTimeline, &info), S_OK);
  if (info) info->Release();
  lib->Release();
  EXPECT_EQ(LoadRegTypeLib(LIBID_Mrvdhsrvlib, 1, 0, 0, &lib), S_OK);
  if (lib) lib->Release();
  CLSID byName = {};
  // The ProgID must resolve back to the very same CLSID.
  EXPECT_EQ(CLSIDFromProgID(L"Mrvplayserverlib.MrvPlayServer", &byName), S_OK);
  EXPECT_TRUE(IsEqualCLSID(byName, CLSID_MrvPlayServer));
}

TEST(PlayServerRegistration, CreatedAsTheEngineAsksForIt) {
  // In-process, local or remote; on E_INVALIDARG again with in-process or local only.
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  for (const CLSID* clsid : {&CLSID_MrvPlayServer, &CLSID_MrvPlayMovie}) {
    IUnknown* object = nullptr;
    HRESULT hr = CoCreateInstance(*clsid, nullptr,
                                  CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER,
                                  IID_IUnknown, reinterpret_cast<void**>(&object));
    // Only E_INVALIDARG triggers the retry. Any other failure of the first call is reported as it
    // is.
    if (hr == E_INVALIDARG)
      hr = CoCreateInstance(*clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                            IID_IUnknown, reinterpret_cast<void**>(&object));
    EXPECT_EQ(hr, S_OK);
    if (object) object->Release();
  }
  CoUninitialize();
}

// The second half changes the settings without re-creating the server, so the new values show that
// settings are read at call time.
TEST_F(PlayServer, DefaultsAreReadyAndPal) {
  LONG ready = 0, w = 0, h = 0;
  EXPECT_EQ(server->GetReady(&ready), S_OK);
  EXPECT_EQ(ready, 1);
  EXPECT_EQ(server->GetScreenSize(0, &w, &h, 0), S_OK);
  EXPECT_EQ(w, 720);
  EXPECT_EQ(h, 576);

  // Settings are "key = value" lines. ready = 0 and a 1920 x 1080 screen override the defaults of
  // 1 and 720 x 576.
  files.Configure("ready = 0\nscreen.width = 1920\nscreen.height = 1080\n");
  EXPECT_EQ(server->GetReady(&ready), S_OK);
  EXPECT_EQ(ready, 0);
  EXPECT_EQ(server->GetScreenSize(0, &w, &h, 0), S_OK);
  EXPECT_EQ(w, 1920);
  EXPECT_EQ(h, 1080);
}

TEST_F(PlayServer, MovieTakesSizeAndDurationFromTheAviHeaders) {
  const struct {
    uint32_t w, h, scale, rate, length;
    double seconds;
  } cases[] = {{352, 288, 1, 25, 250, 10.0},
               {720, 480, 1001, 30000, 300, 10.01},
               {768, 576, 1, 25, 1, 0.04}};
  for (const auto& c : cases) {
    // The same file name is rewritten each round. The previous round's movie has already been
    // released at the end of its loop body.
    files.Write("m.avi", VideoAvi(c.w, c.h, c.scale, c.rate, c.length).Bytes());
    HRESULT hr = E_FAIL;
    Ref<IMrvPlayMovie> movie;
    movie.p = OpenMovie(files.Path("m.avi"), &hr);
    ASSERT_NE(movie.p, nullptr);
    EXPECT_EQ(hr, S_OK);
    LONG w = 0, h = 0;
    double seconds = 0, fps = 0;
    // The outputs passed as 0 are ones this test does not read.
    EXPECT_EQ(movie->MovieGetInfo(0, 0, &w, &h, &seconds, 0, &fps, 0), S_OK);
    EXPECT_EQ(w, static_cast<LONG>(c.w));
    EXPECT_EQ(h, static_cast<LONG>(c.h));
    EXPECT_NEAR(seconds, c.seconds, 1e-9);
  }
}

// The file comes from the MRVSIM_MEDIA_AVI build setting, not from AviWriter. It must read as 720
// x 576, 10 s at 25 fps.
TEST_F(PlayServer, MovieFromARealMuxer) {
  HRESULT hr = E_FAIL;
  Ref<IMrvPlayMovie> movie;
  movie.p = OpenMovie(MRVSIM_MEDIA_AVI, &hr);
  ASSERT_NE(movie.p, nullptr);
  ASSERT_EQ(hr, S_OK) << MRVSIM_MEDIA_AVI;
  LONG w = 0, h = 0;
  double seconds = 0, fps = 0;
  EXPECT_EQ(movie->MovieGetInfo(0, 0, &w, &h, &seconds, 0, &fps, 0), S_OK);
  EXPECT_EQ(w, 720);
  EXPECT_EQ(h, 576);
  EXPECT_NEAR(seconds, 10.0, 1e-9);
  EXPECT_NEAR(fps, 25.0, 1e-9);
}

TEST_F(PlayServer, BadMoviesFail) {
  files.Write("text.avi", "not a movie at all, just text");
  AviLayout noVideo = VideoAvi(352, 288, 1, 25, 250);
  // Turning the only stream into audio leaves the file with no video stream at all.
  noVideo.streams[0].type = "auds";
  files.Write("audio.avi", noVideo.Bytes());
  // A scale of 0 gives a frame rate of rate/0, which the open must refuse.
  files.Write("zero.avi", VideoAvi(352, 288, 0, 25, 250).Bytes());
  // Header lists nested 50000 deep: the reader must neither recurse into them nor crash.
  const int depth = 50000;
  std::string deep;
  for (int k = 0; k < depth; ++k) {
    // Each level takes 12 bytes ("LIST", size, "hdrl"). Level k holds the 4-byte "hdrl" plus 12
    // bytes for every deeper level: the innermost (k = 49999) has size 4, the outermost 4 +
    // 12*49999 = 599992, and the whole string is 600000 bytes.
    uint32_t size = static_cast<uint32_t>(4 + 12 * (depth - 1 - k));
    // The size bytes are copied in the machine's order, which on Windows x86 is the little-endian
    // order RIFF uses.
    deep += "LIST" + std::string(reinterpret_cast<const char*>(&size), 4) + "hdrl";
  }
  // The body is "AVI " plus 600000 bytes, an even length, so RiffChunk adds no padding.
  files.Write("deep.avi", RiffChunk("RIFF", "AVI " + deep));
  const struct {
    std::string path;
    HRESULT hr;
  } cases[] = {{files.Path("absent.avi"), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
               {files.Path("text.avi"), E_FAIL},
               {files.Path("audio.avi"), E_FAIL},
               {files.Path("zero.avi"), E_FAIL},
               {files.Path("deep.avi"), E_FAIL}};
  for (const auto& c : cases) {
    HRESULT hr = S_OK;
    Ref<IMrvPlayMovie> movie;
    movie.p = OpenMovie(c.path, &hr);
    // An open that fails still leaves a movie object, so every case reaches the ClipAddMovie
    // check.
    ASSERT_NE(movie.p, nullptr);
    EXPECT_EQ(hr, c.hr) << c.path;
    // An unopened movie cannot go into a clip.
    Ref<IMrvPlaySuperClip> clip;
    ASSERT_EQ(server->GetFilmSuperClip(4147, 2, &clip), S_OK);
    EXPECT_EQ(clip->ClipAddMovie(movie.p), E_UNEXPECTED);
  }
}

TEST_F(PlayServer, ProjectGivesItsDurationAndPictureSize) {
  files.Write("clip.avi", VideoAvi(352, 288, 1, 25, 250).Bytes());
  // Durations follow from the earliest start to the latest end: 0..15000 gives 15.0 s and
  // 1000..3000 gives 2.0 s.
  files.Write("p.tml", TmlProject({{0, 10000, "clip.avi"}, {5000, 15000, "clip.avi"}}));
  files.Write("nofile.tml", TmlProject({{1000, 3000, "absent.avi"}}));
  files.Write("short.tml", TmlProject({{1000, 1015, "clip.avi"}}));
  // An end of 86400000 gives 86400 s and is accepted. Yet overday's 1000..86400001 is refused,
  // although its span is shorter: a limit on the end value, not on the span.
  files.Write("day.tml", TmlProject({{0, 86400000, ""}}));
  files.Write("overday.tml", TmlProject({{1000, 86400001, ""}}));
  // Times that would overflow a 32-bit difference.
  files.Write("negative.tml", TmlProject({{0x80000010u, 0x7ffffff0u, ""}}));
  std::vector<uint8_t> bad = TmlProject({{0, 1000, ""}});
  // Only the first byte changes, so the file no longer starts as the writer made it.
  bad[0] = 't';
  files.Write("bad.tml", bad);
  const struct {
    const char* name;
    HRESULT hr;
    double seconds;
    LONG w, h;
  } cases[] = {{"p.tml", S_OK, 15.0, 352, 288},
               {"nofile.tml", S_OK, 2.0, 720, 576},  // no readable video: the screen's size
               {"short.tml", E_FAIL, 0, 0, 0},
               {"day.tml", S_OK, 86400.0, 720, 576},
               {"overday.tml", E_FAIL, 0, 0, 0},
               {"negative.tml", E_FAIL, 0, 0, 0},
               {"bad.tml", E_FAIL, 0, 0, 0},
               {"absent.tml", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), 0, 0, 0}};
  for (const auto& c : cases) {
    // A fresh clip per case keeps projects from piling up. After a refused project the clip still
    // answers S_OK, with 0 seconds and 0 x 0.
    Ref<IMrvPlaySuperClip> clip;
    ASSERT_EQ(server->GetFilmSuperClip(4147, 2, &clip), S_OK);
    BSTR name = Wide(files.Path(c.name));
    EXPECT_EQ(clip->ClipAddProject(name), c.hr) << c.name;
    SysFreeString(name);
    double seconds = -1;
    LONG w = -1, h = -1;
    EXPECT_EQ(clip->ClipGetDuration(&seconds), S_OK);
    EXPECT_EQ(clip->ClipGetSize(&w, &h), S_OK);
    EXPECT_NEAR(seconds, c.seconds, 1e-9) << c.name;
    EXPECT_EQ(w, c.w) << c.name;
    EXPECT_EQ(h, c.h) << c.name;
  }
}

TEST_F(PlayServer, PlayingTimelineRunsDownOverItsDuration) {
  // A 10 s item at clock scale 100 plays in 0.1 s.
  files.Configure("clock.scale = 100\n");
  files.Write("clip.avi", VideoAvi(352, 288, 1, 25, 250).Bytes());
  Ref<IMrvPlayTimeline> tl;
  tl.p = Prepared(files.Path("clip.avi"));
  ASSERT_NE(tl.p, nullptr);
  // Prepared (state 2) and state 3 both report no activity. Only state 4 plays.
  EXPECT_EQ(Activity(tl.p), 0.0);  // prepared, not playing
  EXPECT_EQ(tl->TLineSetState(3), S_OK);
  EXPECT_EQ(Activity(tl.p), 0.0);

  // At rate 0 the item cannot run out, however long the machine takes.
  EXPECT_EQ(tl->TLineSetStart(0, 0), S_OK);
  // Rate 0 is set before state 4, so the item is active at once and cannot finish before the
  // checks.
  EXPECT_EQ(tl->TLineSetRate(0.0, 0.1), S_OK);
  EXPECT_EQ(tl->TLineSetState(4), S_OK);
  EXPECT_GT(Activity(tl.p), 0.01);
  // 200 ms is twice the scaled 0.1 s run, yet at rate 0 it is still active.
  Sleep(200);
  EXPECT_GT(Activity(tl.p), 0.01);

  ULONGLONG before = GetTickCount64();
  EXPECT_EQ(tl->TLineSetRate(1.0, 0.1), S_OK);
  // 60 s is only an upper bound for slow machines. The real check is the lower bound below.
  double took = RunDown(tl.p, 60);
  ASSERT_GE(took, 0) << "still active after 60 s";
  // The 20 ms margin allows for tick granularity: the test passes when at least 80 ms went by.
  EXPECT_GE(GetTickCount64() - before + 20, 100u) << "ran out before its 0.1 s";
  EXPECT_EQ(Activity(tl.p), 0.0);

  // Back to prepared and playing again starts from the beginning; doubling the rate halves it.
  EXPECT_EQ(tl->TLineSetState(2), S_OK);
  EXPECT_EQ(tl->TLineSetRate(0.0, 0.1), S_OK);
  EXPECT_EQ(tl->TLineSetState(4), S_OK);
  EXPECT_GT(Activity(tl.p), 0.01);
  // Rate 2 should finish in 0.05 s. Only the run-down itself is checked here, not how long it
  // took.
  EXPECT_EQ(tl->TLineSetRate(2.0, 0.1), S_OK);
  EXPECT_GE(RunDown(tl.p, 60), 0);

  // An emptied timeline has nothing to play.
  EXPECT_EQ(tl->TLineReset(0), S_OK);
  EXPECT_EQ(tl->TLineSetRate(0.0, 0.1), S_OK);
  EXPECT_EQ(tl->TLineSetState(4), S_OK);
  EXPECT_EQ(Activity(tl.p), 0.0);
  // 7 is outside the states the server accepts.
  EXPECT_EQ(tl->TLineSetState(7), E_INVALIDARG);
}

TEST_F(PlayServer, ActivityWhilePlayingIsConfigurable) {
  files.Write("clip.avi", VideoAvi(352, 288, 1, 25, 250).Bytes());
  Ref<IMrvPlayTimeline> tl;
  tl.p = Prepared(files.Path("clip.avi"));
  ASSERT_NE(tl.p, nullptr);
  // clock.scale = 0 stops time, so the activity stays at its configured value. Configuring after
  // Prepared shows that the setting applies to an existing timeline.
  files.Configure("clock.scale = 0\nactivity = 0.01\n");
  EXPECT_EQ(Activity(tl.p), 0.0);  // prepared: nothing plays, whatever the setting
  EXPECT_EQ(tl->TLineSetState(4), S_OK);
  EXPECT_EQ(Activity(tl.p), 0.01);
  files.Configure("clock.scale = 0\nactivity = 0.02\n");
  // The new value shows up on the very next call, without changing state.
  EXPECT_EQ(Activity(tl.p), 0.02);
}

TEST_F(PlayServer, ObjectsWorkFromAnotherThread) {
  files.Configure("clock.scale = 0\n");  // time stands still: the item keeps playing
  files.Write("clip.avi", VideoAvi(352, 288, 1, 25, 250).Bytes());
  files.Write("p.tml", TmlProject({{0, 4000, "clip.avi"}}));
  Ref<IMrvPlayTimeline> tl;
  ASSERT_EQ(server->CreateAVTimeline(0, 1 << 20, 3 << 20, 2 << 20, 0, &tl), S_OK);
  // The engine's worker builds on objects the main thread created, unmarshalled, and
  // without entering an apartment.
  HRESULT results[5] = {E_FAIL, E_FAIL, E_FAIL, E_FAIL, E_FAIL};
  double seconds = 0;
  std::thread worker([&] {
    IMrvPlaySuperClip* clip = nullptr;
    results[0] = server->GetFilmSuperClip(4147, 2, &clip);
    if (!clip) return;
    BSTR name = Wide(files.Path("p.tml"));
    results[1] = clip->ClipAddProject(name);
    SysFreeString(name);
    // The 0..4000 project gives 4.0 s.
    clip->ClipGetDuration(&seconds);
    results[2] = tl->TLineReset(0);
    results[3] = tl->TLineAddSuperClip(clip);
    results[4] = tl->TLineSetState(2);
    clip->Release();
  });
  // Joining before reading the results keeps the lambda's captured references valid and orders its
  // writes before the checks.
  worker.join();
  for (HRESULT hr : results) EXPECT_EQ(hr, S_OK);
  EXPECT_NEAR(seconds, 4.0, 1e-9);
  // Back on the main thread, the timeline the worker prepared plays. Since clock.scale = 0, it
  // stays active.
  EXPECT_EQ(tl->TLineSetState(4), S_OK);
  EXPECT_GT(Activity(tl.p), 0.01);
}

TEST_F(PlayServer, ConfiguredFailureComesBackAsItsHresult) {
  // 0x80004005, 0x8000FFFF and 0x80070005 are E_FAIL, E_UNEXPECTED and E_ACCESSDENIED, the values
  // the checks below expect.
  files.Configure(
      "fail.ClipAddProject = 0x80004005\nfail.TLineSetState = 0x8000FFFF\nfail.GetReady = "
      "0x80070005\n");
  files.Write("p.tml", TmlProject({{0, 4000, ""}}));
  Ref<IMrvPlaySuperClip> clip;
  ASSERT_EQ(server->GetFilmSuperClip(4147, 2, &clip), S_OK);
  BSTR name = Wide(files.Path("p.tml"));
  EXPECT_EQ(clip->ClipAddProject(name), E_FAIL);
  Ref<IMrvPlayTimeline> tl;
  ASSERT_EQ(server->CreateAVTimeline(0, 1 << 20, 3 << 20, 2 << 20, 0, &tl), S_OK);
  EXPECT_EQ(tl->TLineSetState(2), E_UNEXPECTED);
  // The 5 is only a starting value. The test checks the HRESULT alone.
  LONG ready = 5;
  EXPECT_EQ(server->GetReady(&ready), E_ACCESSDENIED);

  // Settings are read again when the file changes.
  files.Configure("");
  // name is still alive here: it is freed only after this second call.
  EXPECT_EQ(clip->ClipAddProject(name), S_OK);
  EXPECT_EQ(tl->TLineSetState(2), S_OK);
  SysFreeString(name);
}

TEST_F(PlayServer, ConfiguredCreationFailureReachesTheCreator) {
  const struct {
    const char* setting;
    const CLSID* clsid;
    const char* op;
  } cases[] = {{"fail.CreateServer = 0x80040154", &CLSID_MrvPlayServer, "CreateServer"},
               {"fail.CreateMovie = 0x80040154", &CLSID_MrvPlayMovie, "CreateMovie"}};
  for (const auto& c : cases) {
    files.Configure(c.setting);
    // The journal is cleared each round, so exactly one line, the failed creation, can be in it.
    files.ClearJournal();
    // A non-null starting value shows that the failed CoCreateInstance sets the out pointer to
    // null.
    IUnknown* object = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(CoCreateInstance(*c.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG)
        << c.op;
    EXPECT_EQ(object, nullptr);
    auto lines = files.Journal();
    ASSERT_EQ(lines.size(), 1u) << c.op;
    EXPECT_EQ(lines[0].op, c.op);
    EXPECT_EQ(lines[0].result, "0x80040154");
  }
  // The Play Server has become available: creation works again.
  files.Configure("");
  Ref<IMrvPlayServer> again;
  EXPECT_EQ(CoCreateInstance(CLSID_MrvPlayServer, nullptr, CLSCTX_INPROC_SERVER, IID_IMrvPlayServer,
                             reinterpret_cast<void**>(&again.p)),
            S_OK);
}

TEST_F(PlayServer, BoardGivesAFifoThatQueuesAndRuns) {
  Ref<IMrvBoard> board;
  ASSERT_EQ(server->GetBoard(0, &board), S_OK);
  Ref<IMrvPlay> play;
  ASSERT_EQ(board->QueryInterface(IID_IMrvPlay, reinterpret_cast<void**>(&play.p)), S_OK);
  LONG zero = 0;
  Ref<IMrvFifo> fifo;
  // The FIFO comes from the board's IMrvPlay interface, reached through QueryInterface, not from
  // the server directly.
  ASSERT_EQ(play->CreateFifo(0x8000, 0x8000, &zero, &fifo), S_OK);
  ASSERT_NE(fifo.p, nullptr);
  EXPECT_EQ(fifo->ConfigureFifo(0, 0), S_OK);

  LONG free = 0, capacity = 0, room = 0, frames = -1;
  EXPECT_EQ(fifo->RequestSpace(1024, 0, &free, &capacity, &room, &frames), S_OK);
  EXPECT_NE(room, 0);
  unsigned char table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i);
  // The two 256-byte blocks use 512 bytes. The third call passes no data.
  EXPECT_EQ(fifo->AddData(1, 0, 14, 256, table), S_OK);
  EXPECT_EQ(fifo->AddData(1, 1, 14, 256, table), S_OK);
  EXPECT_EQ(fifo->AddData(1, 0, 4, 0, nullptr), S_OK);
  EXPECT_EQ(fifo->RequestSpace(0, 0, &free, &capacity, &room, &frames), S_OK);
  // After the three calls, frames is 1 and free is capacity - 512: the zero-length call adds
  // nothing to the used space.
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(free, capacity - 512);
  // Asking for the whole capacity while 512 bytes are used gives room 0. After ResetFifo, the same
  // request fits again.
  EXPECT_EQ(fifo->RequestSpace(capacity, 0, &free, &capacity, &room, &frames), S_OK);
  EXPECT_EQ(room, 0);
  EXPECT_EQ(fifo->ResetFifo(), S_OK);
  EXPECT_EQ(fifo->RequestSpace(capacity, 0, &free, &capacity, &room, &frames), S_OK);
  EXPECT_NE(room, 0);

  // The callers reach these methods by slot: 3 GetFifoState, 4 SetFifoState.
  typedef HRESULT(STDMETHODCALLTYPE * SetState)(IMrvFifo*, LONG);
  typedef HRESULT(STDMETHODCALLTYPE * GetState)(IMrvFifo*, LONG*);
  // The first pointer-sized field of a COM object is its vtable. Slots 0 to 2 are IUnknown's, so 3
  // is the first method of IMrvFifo itself.
  void** slots = *reinterpret_cast<void***>(fifo.p);
  EXPECT_EQ(reinterpret_cast<SetState>(slots[4])(fifo.p, 2), S_OK);
  LONG state = 0;
  EXPECT_EQ(reinterpret_cast<GetState>(slots[3])(fifo.p, &state), S_OK);
  EXPECT_EQ(state, 2);
  EXPECT_EQ(fifo->Reserved5(), E_NOTIMPL);

  // With fifo.runs = 0, a request for state 2 is accepted with S_OK, but the state then reads as
  // 1.
  files.Configure("fifo.runs = 0\n");
  EXPECT_EQ(fifo->SetFifoState(2), S_OK);
  EXPECT_EQ(fifo->GetFifoState(&state), S_OK);
  EXPECT_EQ(state, 1);

  // Only the "ps" journal lines for AddData are kept. The journal writes the data as two hex
  // digits per byte, and a null pointer as "null".
  auto adds = mrvsim::Calls(files.Journal(), "ps", "AddData");
  ASSERT_EQ(adds.size(), 3u);
  std::string hex;
  char two[3];
  for (int i = 0; i < 256; ++i) {
    snprintf(two, sizeof two, "%02x", i);
    hex += two;
  }
  // The expected line ends in the 512 hex characters built above for bytes 0 to 255.
  EXPECT_EQ(adds[0], "AddData 1 0 14 256 " + hex);
  EXPECT_EQ(adds[2], "AddData 1 0 4 0 null");
}

TEST_F(PlayServer, PlayServiceMethodsSitAtTheirSlots) {
  // Callers reach the play service by slot number alone.
  Ref<IMrvBoard> board;
  ASSERT_EQ(server->GetBoard(0, &board), S_OK);
  Ref<IMrvPlay> play;
  ASSERT_EQ(board->QueryInterface(IID_IMrvPlay, reinterpret_cast<void**>(&play.p)), S_OK);
  typedef HRESULT(STDMETHODCALLTYPE * Create)(IMrvPlay*, LONG, LONG, LONG*, IMrvFifo**);
  typedef HRESULT(STDMETHODCALLTYPE * NoArgs)(IMrvFifo*);
  typedef HRESULT(STDMETHODCALLTYPE * TwoArgs)(IMrvFifo*, LONG, LONG);
  typedef HRESULT(STDMETHODCALLTYPE * Add)(IMrvFifo*, LONG, LONG, LONG, LONG, BYTE*);
  typedef HRESULT(STDMETHODCALLTYPE * Space)(IMrvFifo*, LONG, LONG, LONG*, LONG*, LONG*, LONG*);
  LONG zero = 0;
  Ref<IMrvFifo> fifo;
  void** playSlots = *reinterpret_cast<void***>(play.p);
  // Slot 3 of IMrvPlay is its first own method after IUnknown, CreateFifo.
  ASSERT_EQ(reinterpret_cast<Create>(playSlots[3])(play.p, 0x8000, 0x8000, &zero, &fifo.p), S_OK);
  ASSERT_NE(fifo.p, nullptr);
  // The journal is cleared after the FIFO is created, so it starts with the first call made
  // through a slot.
  files.ClearJournal();
  void** slots = *reinterpret_cast<void***>(fifo.p);
  // Per the journal checked below, slot 8 is ResetFifo, 13 ConfigureFifo, 14 AddData and 15
  // RequestSpace.
  EXPECT_EQ(reinterpret_cast<NoArgs>(slots[8])(fifo.p), S_OK);
  EXPECT_EQ(reinterpret_cast<TwoArgs>(slots[13])(fifo.p, 0, 0), S_OK);
  EXPECT_EQ(reinterpret_cast<Add>(slots[14])(fifo.p, 1, 0, 4, 0, nullptr), S_OK);
  LONG free = 0, capacity = 0, room = 0, frames = 0;
  EXPECT_EQ(reinterpret_cast<Space>(slots[15])(fifo.p, 512, 0, &free, &capacity, &room, &frames),
            S_OK);
  EXPECT_NE(room, 0);
  for (int slot : {5, 6, 7, 9, 10, 11, 12})
    EXPECT_EQ(reinterpret_cast<NoArgs>(slots[slot])(fifo.p), E_NOTIMPL) << slot;
  // The names show the method each slot reached, in call order. Each reserved slot logs its own
  // name and answers E_NOTIMPL.
  EXPECT_THAT(mrvsim::Calls(files.Journal(), "ps"),
              ElementsAre("ResetFifo", "ConfigureFifo 0 0", "AddData 1 0 4 0 null",
                          "RequestSpace 512 0", "Reserved5", "Reserved6", "Reserved7", "Reserved9",
                          "Reserved10", "Reserved11", "Reserved12"));
}

TEST_F(PlayServer, DispatchAnswersThroughTheTypeLibrary) {
  Ref<IDispatch> disp;
  ASSERT_EQ(server->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp.p)), S_OK);
  LPOLESTR name = const_cast<LPOLESTR>(L"GetScreenSize");
  DISPID id = 0;
  // The DISPID comes from the name through the type library. Invoke then uses only that number.
  ASSERT_EQ(disp->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
  LONG w = 0, h = 0;
  // IDispatch takes arguments last-first, so args[3] is the first parameter (0) and args[0] the
  // last.
  VARIANT args[4];  // in reverse order
  VariantInit(&args[0]);
  args[0].vt = VT_I4;
  args[0].lVal = 0;
  // By-reference VT_I4 arguments let the server write the width and height straight into w and h.
  args[1].vt = VT_BYREF | VT_I4;
  args[1].plVal = &h;
  args[2].vt = VT_BYREF | VT_I4;
  args[2].plVal = &w;
  args[3].vt = VT_I4;
  args[3].lVal = 0;
  // Four positional arguments and no named ones. There is no result, exception info or
  // argument-error index to receive.
  DISPPARAMS params = {args, nullptr, 4, 0};
  EXPECT_EQ(disp->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(w, 720);
  EXPECT_EQ(h, 576);
}

TEST_F(PlayServer, JournalShowsTheCallSequence) {
  files.Write("clip.avi", VideoAvi(352, 288, 1, 25, 250).Bytes());
  files.ClearJournal();
  {
    // The braces release tl before the journal is read, so its Destroy is among the lines checked.
    Ref<IMrvPlayTimeline> tl;
    tl.p = Prepared(files.Path("clip.avi"));
    ASSERT_NE(tl.p, nullptr);
    EXPECT_EQ(tl->TLineSetPlacement(184, 144, 352, 288), S_OK);
    EXPECT_EQ(tl->TLineSetRate(1.0, 0.1), S_OK);
  }
  auto lines = files.Journal();
  std::string avi = files.Path("clip.avi");
  EXPECT_THAT(
      mrvsim::Calls(lines, "ps"),
      ElementsAre("Create", "MovieOpenFile " + avi, "GetFilmSuperClip 4147 2",
                  "ClipAddMovie movie1", "CreateAVTimeline 0 1048576 3145728 2097152 0",
                  "TLineReset 0", "TLineAddSuperClip clip1", "TLineSetState 2", "Destroy",
                  "TLineSetPlacement 184 144 352 288", "TLineSetRate 1 0.1", "Destroy", "Destroy"));
  // The size is checked first so that indexing lines[4] stays inside the vector.
  ASSERT_GE(lines.size(), 5u);
  // In the test's expectation, the first five raw entries are Create through CreateAVTimeline.
  // That makes lines[0] the movie's creation and lines[4] the timeline's.
  EXPECT_EQ(lines[0].object, "movie1");
  EXPECT_EQ(lines[4].object, "server1");
  // The out value names the new timeline, tl1, and the result is written as eight hex digits:
  // 0x00000000 is S_OK.
  EXPECT_THAT(lines[4].outs, ElementsAre("tl1"));
  EXPECT_EQ(lines[4].result, "0x00000000");
}

}  // namespace
