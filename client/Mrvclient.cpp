// The operator client: activates the playback server, runs the verbs of its command line through
// the interface's virtual table, and prints a timeline of what each call did.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "client/Commands.h"
#include "server/Mrvairserver_tlb.h"

namespace {

// Maps a state number to its name by position; any value outside the table, negative or too large,
// shows as "?". The two functions below work the same way.
const char* PlayName(long s) {
  static const char* const names[] = {"None", "Idle", "Playing", "Pause"};
  return s >= 0 && s < 4 ? names[s] : "?";
}
const char* PrepareName(long s) {
  static const char* const names[] = {"None", "Idle", "Preparing", "Ready", "Error"};
  return s >= 0 && s < 5 ? names[s] : "?";
}
const char* DriverName(long s) {
  static const char* const names[] = {"None", "Busy", "Ok"};
  return s >= 0 && s < 3 ? names[s] : "?";
}

// A text on one line: line ends shown as " | ".
std::string OneLine(const std::wstring& text) {
  // A CR directly before an LF is dropped so CR LF makes one separator, and trailing separators
  // are cut: "a\r\nb\r\n" becomes "a | b".
  std::wstring s;
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
    if (text[i] == L'\n' || text[i] == L'\r') {
      s += L" | ";
    } else {
      s += text[i];
    }
  }
  while (s.size() >= 3 && s.compare(s.size() - 3, 3, L" | ") == 0) s.resize(s.size() - 3);
  return Utf8(s);
}

// Takes the length from SysStringLen, so embedded nulls survive; frees the caller's BSTR and nulls
// it so it cannot be freed twice, and a null BSTR gives an empty text.
std::wstring TakeBstr(BSTR& b) {
  std::wstring s = b ? std::wstring(b, SysStringLen(b)) : std::wstring();
  SysFreeString(b);
  b = nullptr;
  return s;
}

// A time taken, in milliseconds' precision.
std::string Seconds(double elapsed) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", elapsed);
  return text;
}

// The names of a listing: one per CR LF.
std::vector<std::wstring> SplitList(const std::wstring& list) {
  // Empty pieces are skipped, so "a\r\n\r\nb" gives two names; a last name without CR LF is kept,
  // and at = end + 2 past the end stops the loop.
  std::vector<std::wstring> names;
  size_t at = 0;
  while (at < list.size()) {
    size_t end = list.find(L"\r\n", at);
    if (end == std::wstring::npos) end = list.size();
    if (end > at) names.push_back(list.substr(at, end - at));
    at = end + 2;
  }
  return names;
}

// Process ids of running server programs (of this Wine prefix, or this Windows session).
std::set<DWORD> ServerProcesses() {
  // Compares executable names case-insensitively; if no snapshot can be taken the set is empty,
  // and Connect then reports a running server.
  std::set<DWORD> ids;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return ids;
  PROCESSENTRY32W entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snap, &entry); more; more = Process32NextW(snap, &entry)) {
    if (lstrcmpiW(entry.szExeFile, L"mrvairserver.exe") == 0) ids.insert(entry.th32ProcessID);
  }
  CloseHandle(snap);
  return ids;
}

// One line of the timeline.
struct aRow {
  std::string call;
  std::string play, prepare;  // states after the call, where it reports them
  std::string seconds;        // a duration the call answered or took
  std::string text;
  bool bad = false;  // the step did not do what it should
};

// Holds one server interface for the whole sequence of verbs: Connect must succeed before Run,
// every call's row goes through Print, and failures counts rows marked bad, which main turns into
// exit 1.
class aAirClient {
 public:
  // All row times are seconds since this moment, from the performance counter.
  explicit aAirClient(const aClientOptions& options) : options_(options) {
    QueryPerformanceFrequency(&frequency_);
    QueryPerformanceCounter(&start_);
  }
  // Releases without waiting, so a return before Release(true) still lets go of the object.
  ~aAirClient() { Release(); }

  int Connect();
  // Lets go of the object; with wait, also waits (up to 10 s) for a server this client started
  // to end, as a client-started server must.
  int Release(bool wait = false);
  int Run(const aStep& step);
  int failures = 0;

 private:
  double Now() const {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart - start_.QuadPart) / double(frequency_.QuadPart);
  }
  void Print(const aRow& row, double at);
  void Print(const aRow& row) { Print(row, Now()); }
  // Only in quiet mode are values printed, one per line; otherwise they show in the timeline's
  // columns.
  void Value(const std::string& value) {
    if (options_.quiet) std::printf("%s\n", value.c_str());
  }
  // A failed call's row; kExitCallFailed.
  int Failed(const std::string& call, HRESULT hr);

  int Init(int memMg, bool check);
  // shown: how the row names the item (the name within the round's folder); empty: name.
  int Prepare(const std::wstring& name, const std::wstring& shown = std::wstring());
  int State(long* play, long* prepare, bool print = true);
  // GetState until the prepare state leaves Preparing (ready) or the play state leaves
  // Playing; the final states in play and prepare. A wait for the preparation that ends in
  // another prepare state than want is not as expected (its row marked, kExitNotAsExpected).
  int Wait(bool ready, double limit, long want, long* play, long* prepare);
  int ErrorString(std::wstring& text, bool mustHaveText);
  int Playout(const std::wstring& folder);

  // A reference: the options must outlive the client, as main's do.
  const aClientOptions& options_;
  LARGE_INTEGER frequency_, start_;
  IMrvAirPlaybackServer* server_ = nullptr;
  // Zero when activation reached a server that was already running; Release(true) only waits when
  // it is set.
  DWORD startedPid_ = 0;  // the server process this client's activation started
  // Set on the first printed row, so the header appears once and never in quiet mode.
  bool header_ = false;
};

// Bad rows are counted even in quiet mode, where only they are printed, on standard error.
void aAirClient::Print(const aRow& row, double at) {
  if (row.bad) failures++;
  if (options_.quiet) {
    if (row.bad) std::fprintf(stderr, "mrvclient: %s: %s\n", row.call.c_str(), row.text.c_str());
    return;
  }
  if (!header_) {
    std::printf("%8s  %-40s %-8s %-10s %9s  %s\n", "time", "call", "play", "prepare", "seconds",
                "text");
    header_ = true;
  }
  auto Pad = [](std::string text, size_t width) {
    if (text.size() < width) text.resize(width, ' ');
    return text;
  };
  char time[32];
  std::snprintf(time, sizeof time, "%8.3f ", at);
  // Right-aligns the seconds in nine columns: "0.012" gets four leading spaces.
  std::string seconds = row.seconds.size() < 9 ? std::string(9 - row.seconds.size(), ' ') : "";
  std::string line = time + std::string(row.bad ? "!" : " ") + Pad(row.call, 40) + " " +
                     Pad(row.play, 8) + " " + Pad(row.prepare, 10) + " " + seconds + row.seconds +
                     "  " + row.text;
  while (!line.empty() && line.back() == ' ') line.pop_back();
  std::printf("%s\n", line.c_str());
  // Flushed per row so the timeline appears as it happens when output is piped.
  std::fflush(stdout);
}

// The text carries the HRESULT in hex, plus the description from the thread's error object when
// GetErrorInfo returns one (which also clears it).
int aAirClient::Failed(const std::string& call, HRESULT hr) {
  aRow row;
  row.call = call;
  row.bad = true;
  char code[40];
  std::snprintf(code, sizeof code, "failed 0x%08lX", static_cast<unsigned long>(hr));
  row.text = code;
  IErrorInfo* error = nullptr;
  if (GetErrorInfo(0, &error) == S_OK && error) {
    BSTR description = nullptr;
    if (SUCCEEDED(error->GetDescription(&description)) && description)
      row.text += ": " + OneLine(TakeBstr(description));
    error->Release();
  }
  Print(row);
  return kExitCallFailed;
}

int aAirClient::Connect() {
  // Processes listed before activation are compared with those after it; a new id is taken as the
  // server this client started, the last such id in the set when several appear.
  std::set<DWORD> before = ServerProcesses();
  double at = Now();
  HRESULT hr = CoCreateInstance(CLSID_MrvAirPlaybackServer, nullptr, CLSCTX_LOCAL_SERVER,
                                IID_IMrvAirPlaybackServer, reinterpret_cast<void**>(&server_));
  aRow row;
  row.call = "activate mrvairserver.MrvAirPlaybackServer";
  row.seconds = Seconds(Now() - at);
  if (FAILED(hr) || !server_) {
    server_ = nullptr;
    char code[120];
    std::snprintf(code, sizeof code,
                  "failed 0x%08lX (is the server registered? mrvairserver.exe /RegServer)",
                  static_cast<unsigned long>(hr));
    row.text = code;
    row.bad = true;
    // Stamped with the time the activation began, as the other rows are stamped with their call's
    // start.
    Print(row, at);
    return kExitNoServer;
  }
  for (DWORD id : ServerProcesses()) {
    if (!before.count(id)) startedPid_ = id;
  }
  char text[80];
  if (startedPid_) {
    std::snprintf(text, sizeof text, "started server process %lu",
                  static_cast<unsigned long>(startedPid_));
  } else {
    std::snprintf(text, sizeof text, "a running server");
  }
  row.text = text;
  Print(row, at);
  return kExitOk;
}

// Nulls server_ so the destructor's later call returns at once; without wait, or for a server that
// was already running, nothing more is done.
int aAirClient::Release(bool wait) {
  if (!server_) return kExitOk;
  server_->Release();
  server_ = nullptr;
  if (!wait || !startedPid_) return kExitOk;
  double at = Now();
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, startedPid_);
  // A process that cannot be opened counts as ended; otherwise it gets 10000 ms, and still running
  // after that marks the row bad and gives exit 1.
  bool ended = !process || WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
  if (process) CloseHandle(process);
  aRow row;
  row.call = "release: the started server ends";
  row.seconds = Seconds(Now() - at);
  char text[80];
  std::snprintf(text, sizeof text, ended ? "process %lu ended" : "process %lu still runs",
                static_cast<unsigned long>(startedPid_));
  row.text = text;
  row.bad = !ended;
  Print(row, at);
  return ended ? kExitOk : kExitNotAsExpected;
}

int aAirClient::Init(int memMg, bool check) {
  double at = Now();
  HRESULT hr = server_->InitServer(memMg);
  std::string call = "InitServer(" + std::to_string(memMg) + ")";
  if (FAILED(hr)) return Failed(call, hr);
  aRow row;
  row.call = call;
  Print(row, at);
  return kExitOk;
}

int aAirClient::Prepare(const std::wstring& name, const std::wstring& shown) {
  double at = Now();
  // The name goes over as a BSTR with its exact length and is freed as soon as the call returns.
  BSTR b = SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
  HRESULT hr = server_->PreparePlayback(b);
  SysFreeString(b);
  std::string call = "PreparePlayback(" + Utf8(shown.empty() ? name : shown) + ")";
  if (FAILED(hr)) return Failed(call, hr);
  aRow row;
  row.call = call;
  Print(row, at);
  return kExitOk;
}

// play and prepare are written only when GetState succeeds; print false lets Wait poll without a
// row per call.
int aAirClient::State(long* play, long* prepare, bool print) {
  double at = Now();
  TMrvAirPlayState p = MrvAirPlayStateNone;
  TMrvAirPrepareState q = MrvAirPrepareStateNone;
  HRESULT hr = server_->GetState(&p, &q);
  if (FAILED(hr)) return Failed("GetState", hr);
  *play = p;
  *prepare = q;
  if (print) {
    aRow row;
    row.call = "GetState";
    row.play = PlayName(p);
    row.prepare = PrepareName(q);
    Print(row, at);
  }
  return kExitOk;
}

// Polls GetState every pollMs milliseconds and prints a single row for the whole wait: the number
// of polls, the final states and the time taken.
int aAirClient::Wait(bool ready, double limit, long want, long* play, long* prepare) {
  double at = Now();
  int polls = 0;
  for (;;) {
    int rc = State(play, prepare, false);
    if (rc != kExitOk) return rc;
    polls++;
    bool done = ready ? *prepare != MrvAirPrepareStatePreparing : *play != MrvAirPlayStatePlaying;
    double elapsed = Now() - at;
    // The state is tested before the time, so a state reached on the poll that passes the limit
    // still counts as done; a single slow call is still judged once.
    if (done || elapsed > limit) {
      aRow row;
      row.call = "GetState x" + std::to_string(polls) + (ready ? " until prepared" : " until idle");
      row.play = PlayName(*play);
      row.prepare = PrepareName(*prepare);
      row.seconds = Seconds(elapsed);
      if (!done) {
        row.text = "time limit of " + ShortestNumber(limit) + " s passed";
        row.bad = true;
        Print(row, at);
        return kExitTimeLimit;
      }
      if (ready && *prepare != MrvAirPrepareStateReady) {
        row.text = *prepare == MrvAirPrepareStateError ? "the preparation failed"
                                                       : "nothing was being prepared";
      }
      if (ready && *prepare == want && want == MrvAirPrepareStateError)
        row.text = "failed, as it should";
      // Only a wait for a preparation can be marked for its outcome; a wait for idle is bad only
      // on time out. Run's wait-ready wants Ready, so a prepare Error gives exit 1, while the
      // round's expected-error pass wants Error.
      row.bad = ready && *prepare != want;
      Print(row, at);
      return row.bad ? kExitNotAsExpected : kExitOk;
    }
    Sleep(options_.pollMs);
  }
}

int aAirClient::ErrorString(std::wstring& text, bool mustHaveText) {
  double at = Now();
  BSTR b = nullptr;
  HRESULT hr = server_->GetErrorString(&b);
  if (FAILED(hr)) return Failed("GetErrorString", hr);
  text = TakeBstr(b);
  aRow row;
  row.call = "GetErrorString";
  row.text = text.empty() ? "(empty)" : OneLine(text);
  row.bad = mustHaveText && text.empty();
  Print(row, at);
  return kExitOk;
}

// Two kinds of verb: helpers such as Init, State, Wait and Playout print their own rows and return
// a code with row.call left empty; the direct calls fill row.call and hr, and their row is printed
// after the switch.
int aAirClient::Run(const aStep& step) {
  double at = Now();
  aRow row;
  HRESULT hr = S_OK;
  long play = 0, prepare = 0;
  // Null for verbs without an argument; SysFreeString below accepts null.
  BSTR arg = step.argument.empty()
                 ? nullptr
                 : SysAllocStringLen(step.argument.data(), static_cast<UINT>(step.argument.size()));
  std::string argText = Utf8(step.argument);
  int rc = kExitOk;
  switch (step.kind) {
    case kVerbInit:
      rc = Init(static_cast<int>(step.number), false);
      break;
    case kVerbPrepare:
      rc = Prepare(step.argument);
      break;
    case kVerbStart:
      row.call = "StartPlayback";
      hr = server_->StartPlayback();
      break;
    case kVerbStop:
      row.call = "StopPlayback";
      hr = server_->StopPlayback();
      break;
    case kVerbClose:
      row.call = "CloseServer";
      hr = server_->CloseServer();
      break;
    case kVerbState:
      rc = State(&play, &prepare);
      if (rc == kExitOk) Value(std::string(PlayName(play)) + " " + PrepareName(prepare));
      break;
    case kVerbDuration: {
      row.call = "GetDuration";
      double seconds = 0;
      hr = server_->GetDuration(&seconds);
      row.seconds = ShortestNumber(seconds);
      if (SUCCEEDED(hr)) Value(row.seconds);
      break;
    }
    case kVerbItemDuration: {
      row.call = "GetItemDuration(" + argText + ")";
      double seconds = 0;
      hr = server_->GetItemDuration(arg, &seconds);
      row.seconds = ShortestNumber(seconds);
      // A negative answer is noted but not marked bad here, unlike in the round.
      if (seconds < 0) row.text = "cannot be found";
      if (SUCCEEDED(hr)) Value(row.seconds);
      break;
    }
    case kVerbList: {
      row.call = "GetFileList(" + argText + ")";
      BSTR list = nullptr;
      hr = server_->GetFileList(arg, &list);
      std::vector<std::wstring> names = SplitList(TakeBstr(list));
      row.text = std::to_string(names.size()) + (names.size() == 1 ? " item" : " items");
      for (size_t i = 0; i < names.size(); i++) row.text += (i ? ", " : ": ") + Utf8(names[i]);
      if (SUCCEEDED(hr)) {
        for (const std::wstring& n : names) Value(Utf8(n));
      }
      break;
    }
    case kVerbError: {
      std::wstring text;
      rc = ErrorString(text, false);
      if (rc == kExitOk) Value(Utf8(text));
      break;
    }
    case kVerbDriver: {
      row.call = "GetDriverState";
      TMrvAirDriverState state = MrvAirDriverNone;
      hr = server_->GetDriverState(&state);
      row.text = DriverName(state);
      if (SUCCEEDED(hr)) Value(row.text);
      break;
    }
    case kVerbWaitReady:
    case kVerbWaitIdle: {
      bool ready = step.kind == kVerbWaitReady;
      // want only matters for wait-ready; for wait-idle ready is false and Wait ignores it.
      rc = Wait(ready, step.number, MrvAirPrepareStateReady, &play, &prepare);
      if (rc == kExitOk || rc == kExitNotAsExpected)
        Value(std::string(PlayName(play)) + " " + PrepareName(prepare));
      break;
    }
    case kVerbPlayout:
      rc = Playout(step.argument);
      break;
    case kVerbSleep:
      row.call = "(sleep)";
      row.seconds = ShortestNumber(step.number);
      // Milliseconds capped at 2000000000 before the DWORD conversion: "sleep 1.5" sleeps 1500 ms.
      Sleep(step.number * 1000 > 2e9 ? 2000000000u : static_cast<DWORD>(step.number * 1000));
      break;
    case kVerbPause: {
      // An operator steps through a session with Enter; a script goes on when it is ready.
      row.call = "(pause)";
      HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
      char c = 0;
      DWORD got = 0;
      // Reads one byte at a time until LF, end of input (got 0) or a read error; Enter in a
      // console sends CR LF and stops at the LF.
      while (in && in != INVALID_HANDLE_VALUE && ReadFile(in, &c, 1, &got, nullptr) && got == 1 &&
             c != '\n') {
      }
      break;
    }
  }
  SysFreeString(arg);
  // Sleep and pause rows are printed after the wait, but stamped with its start.
  if (!row.call.empty()) {
    if (FAILED(hr)) {
      rc = Failed(row.call, hr);
    } else {
      Print(row, at);
    }
  }
  return rc;
}

// One round in a fixed order: driver state, InitServer, a state check, the listing, each item's
// duration, each item prepared and played to its end, the expected failures, CloseServer, a state
// check, and Release waiting for a started server. A failed call ends the round; other wrong
// outcomes are marked and the round goes on.
int aAirClient::Playout(const std::wstring& given) {
  std::wstring folder = given;
  // A separator is appended when missing, "Z:\media" becoming "Z:\media\", so the server lists
  // inside the folder.
  if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
  int worst = kExitOk;
  // Keeps the first non-zero code: a time out (5) followed by a wrong outcome (1) leaves 5.
  auto Note = [&](int rc) {
    if (rc != kExitOk && worst == kExitOk) worst = rc;
    return rc;
  };
  auto Bad = [&](const std::string& call, const std::string& text) {
    aRow row;
    row.call = call;
    row.text = text;
    row.bad = true;
    Print(row);
    Note(kExitNotAsExpected);
  };
  // Case-insensitive exact match against the names as listed, so "CLIP.AVI" matches "clip.avi" but
  // a full path does not match a listed name.
  auto Expected = [&](const std::wstring& name) {
    for (const std::wstring& e : options_.expectError) {
      if (lstrcmpiW(e.c_str(), name.c_str()) == 0) return true;
    }
    return false;
  };
  auto Path = [&](const std::wstring& name) {
    // A drive letter or leading separator makes a name absolute; anything else is joined to the
    // folder, so "clip.avi" gives "Z:\media\clip.avi". A one-character name is always relative.
    bool absolute = name.size() > 1 && (name[1] == L':' || name[0] == L'\\' || name[0] == L'/');
    return absolute ? name : folder + name;
  };

  aStep driver;
  driver.kind = kVerbDriver;
  // The driver state is only shown; just a failed call stops the round.
  if (Note(Run(driver)) == kExitCallFailed) return worst;
  if (Note(Init(options_.memMg, true)) != kExitOk) return worst;
  long play = 0, prepare = 0;
  if (Note(State(&play, &prepare)) != kExitOk) return worst;
  if (play != MrvAirPlayStateIdle || prepare != MrvAirPrepareStateIdle) {
    Bad("InitServer did not open the engine", "states should be Idle Idle");
    std::wstring why;
    ErrorString(why, false);
    return worst;
  }

  // The folder, and the duration of each item.
  BSTR folderText = SysAllocStringLen(folder.data(), static_cast<UINT>(folder.size()));
  BSTR list = nullptr;
  double at = Now();
  HRESULT hr = server_->GetFileList(folderText, &list);
  SysFreeString(folderText);
  if (FAILED(hr)) return Note(Failed("GetFileList", hr));
  std::vector<std::wstring> names = SplitList(TakeBstr(list));
  aRow listRow;
  listRow.call = "GetFileList(folder)";
  listRow.text = std::to_string(names.size()) + (names.size() == 1 ? " item" : " items");
  for (size_t i = 0; i < names.size(); i++) listRow.text += (i ? ", " : ": ") + Utf8(names[i]);
  // An empty listing is marked bad, but the round goes on to CloseServer with nothing to play.
  listRow.bad = names.empty();
  if (listRow.bad) Note(kExitNotAsExpected);
  Print(listRow, at);
  std::vector<double> durations;
  for (const std::wstring& name : names) {
    std::wstring path = Path(name);
    BSTR b = SysAllocStringLen(path.data(), static_cast<UINT>(path.size()));
    double seconds = -1;
    at = Now();
    hr = server_->GetItemDuration(b, &seconds);
    SysFreeString(b);
    if (FAILED(hr)) return Note(Failed("GetItemDuration", hr));
    aRow row;
    row.call = "GetItemDuration(" + Utf8(name) + ")";
    row.seconds = ShortestNumber(seconds);
    // An item of unknown duration is wrong unless it is one that must fail.
    if (seconds < 0) {
      row.text = "cannot be found";
      row.bad = !Expected(name);
      if (row.bad) Note(kExitNotAsExpected);
    }
    Print(row, at);
    durations.push_back(seconds);
  }

  // Each item in turn: prepared, on air until it has run out.
  for (size_t i = 0; i < names.size(); i++) {
    // Items that must fail are left for the last pass.
    if (Expected(names[i])) continue;
    if (Note(Prepare(Path(names[i]), names[i])) != kExitOk) return worst;
    int rc = Wait(true, options_.itemLimit, MrvAirPrepareStateReady, &play, &prepare);
    if (Note(rc) == kExitCallFailed) return worst;
    if (prepare == MrvAirPrepareStateError) {
      std::wstring why;
      if (ErrorString(why, false) == kExitCallFailed) return worst;
    }
    // After an Error or a time out the item is not played; the Error case's text has already been
    // fetched above.
    if (rc != kExitOk) continue;
    aStep duration;
    duration.kind = kVerbDuration;
    if (Note(Run(duration)) == kExitCallFailed) return worst;
    aStep start;
    start.kind = kVerbStart;
    if (Note(Run(start)) == kExitCallFailed) return worst;
    if (Note(State(&play, &prepare)) != kExitOk) return worst;
    if (play != MrvAirPlayStatePlaying) {
      Bad("StartPlayback did not start", "play state should be Playing");
      continue;
    }
    // An item's play may take its duration plus the time limit, an unknown (-1) duration counting
    // as 0: 12.5 s with the default 60 gives 72.5 s.
    double limit = (durations[i] > 0 ? durations[i] : 0) + options_.itemLimit;
    rc = Wait(false, limit, -1, &play, &prepare);
    if (Note(rc) == kExitCallFailed) return worst;
  }

  // Items that must fail, each with its reason.
  for (const std::wstring& name : options_.expectError) {
    // Names not in the listing are tried too, through Path.
    if (Note(Prepare(Path(name), name)) != kExitOk) return worst;
    int rc = Wait(true, options_.itemLimit, MrvAirPrepareStateError, &play, &prepare);
    if (Note(rc) == kExitCallFailed) return worst;
    if (rc != kExitOk) continue;
    std::wstring why;
    if (Note(ErrorString(why, true)) == kExitCallFailed) return worst;
    // An empty text has already marked its row bad; this records the exit code.
    if (why.empty()) Note(kExitNotAsExpected);
  }

  aStep close;
  close.kind = kVerbClose;
  if (Note(Run(close)) == kExitCallFailed) return worst;
  if (Note(State(&play, &prepare)) != kExitOk) return worst;
  if (play != MrvAirPlayStateNone || prepare != MrvAirPrepareStateNone)
    Bad("CloseServer did not close the engine", "states should be None None");
  // Waits up to 10 s for a server this client started to end once released.
  Note(Release(true));
  return worst;
}

// CommandLineToArgvW splits by the Windows quoting rules; index 0, the program, is skipped, and
// the array is freed with LocalFree.
std::vector<std::wstring> Arguments() {
  std::vector<std::wstring> args;
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!argv) return args;
  for (int i = 1; i < count; i++) args.push_back(argv[i]);
  LocalFree(argv);
  return args;
}

}  // namespace

int main() {
  // Lines end in LF alone: the output is read on Linux as often as on Windows.
  _setmode(_fileno(stdout), _O_BINARY);
  // Both streams, so error lines end in LF too.
  _setmode(_fileno(stderr), _O_BINARY);
  aClientOptions options;
  std::string error;
  if (!ParseClientArgs(Arguments(), options, error)) {
    std::fprintf(stderr, "mrvclient: %s\n", error.c_str());
    return kExitUsage;
  }
  if (options.help) {
    std::fputs(ClientHelp().c_str(), stdout);
    return kExitOk;
  }
  // A single-threaded apartment for the whole run; failure gives exit 3.
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
    std::fprintf(stderr, "mrvclient: COM could not be initialised\n");
    return kExitNoServer;
  }
  int rc = kExitOk;
  {
    bool round = options.steps.size() == 1 && options.steps[0].kind == kVerbPlayout;
    if (round && !options.quiet)
      std::printf("playout of %s\n\n", Utf8(options.steps[0].argument).c_str());
    // Scoped so the client's destructor releases the object before CoUninitialize.
    aAirClient client(options);
    rc = client.Connect();
    // The verbs stop at the first that returns a non-zero code; rows marked bad by a verb that
    // still returns 0 only raise failures.
    for (size_t i = 0; rc == kExitOk && i < options.steps.size(); i++) {
      rc = client.Run(options.steps[i]);
    }
    if (round && !options.quiet) {
      std::printf("playout: %s\n", rc == kExitOk && client.failures == 0
                                       ? "every step did what it should"
                                       : "FAILED (steps marked ! did not do what they should)");
    }
    // Bad rows without a failing code still make the exit code 1.
    if (rc == kExitOk && client.failures) rc = kExitNotAsExpected;
  }
  CoUninitialize();
  return rc;
}
