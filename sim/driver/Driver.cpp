/*
 * Simulates the board driver's entry points on a board whose state is shared between processes.
 * DriverCall journals each call's arguments and asks the current settings for fail, result or
 * delay rules. Unless told to fail, it enters the board through BoardView, computes the answer in
 * Answer, and then journals the result. The board is a file-backed named mapping chosen by the
 * settings and guarded by a named mutex and an in-process mutex, so every Enter that returns a
 * board must be followed by Leave. Values live in an array indexed by entry, where paired setters
 * and getters share the setter's slot.
 */
#include "sim/driver/Driver.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "sim/common/SimConfig.h"
#include "sim/common/JournalWriter.h"

namespace mrvsim {

namespace {

// kNames and kCounts are expanded from the same list, so index e gives one entry's name and its
// count.
const char* const kNames[] = {
#define MRV_ENTRY(name, count) #name,
#include "board/DriverEntries.h"
#undef MRV_ENTRY
};

const int kCounts[] = {
#define MRV_ENTRY(name, count) count,
#include "board/DriverEntries.h"
#undef MRV_ENTRY
};

const int kUnits = kBoardUnits;
const int kGpis = kBoardGpis;
typedef BoardOwner Owner;

// Setter and getter pairs share one value: "vdc_mixer_a_set" and "vdc_mixer_a_get",
// "vdc_input_set_vhue" and "vdc_input_get_vhue".
std::string PairKey(const std::string& name) {
  // A "_set_" or "_get_" inside the name loses its 4 characters "_set" or "_get", so
  // vdc_input_set_vhue and vdc_input_get_vhue both give vdc_input_vhue. A trailing "_set" or
  // "_get" is cut off. Any other name gives an empty key.
  for (const char* mark : {"_set_", "_get_"}) {
    size_t at = name.find(mark);
    if (at != std::string::npos) return name.substr(0, at) + name.substr(at + 4);
  }
  if (name.size() > 4) {
    std::string tail = name.substr(name.size() - 4);
    if (tail == "_set" || tail == "_get") return name.substr(0, name.size() - 4);
  }
  return std::string();
}

// A setter needs the name mark and a count of 1, and a getter needs a count of 0; other entries
// with such names stay unpaired.
bool IsSetter(int e) {
  std::string n = kNames[e];
  return kCounts[e] == 1 && (n.find("_set_") != std::string::npos ||
                             (n.size() > 4 && n.compare(n.size() - 4, 4, "_set") == 0));
}

bool IsGetter(int e) {
  std::string n = kNames[e];
  return kCounts[e] == 0 && (n.find("_get_") != std::string::npos ||
                             (n.size() > 4 && n.compare(n.size() - 4, 4, "_get") == 0));
}

struct Pairs {
  int slot[entry_count];  // the setter entry whose value a set or get uses, or -1
  // Setters are collected first so that a getter finds its setter whatever their order. A setter
  // points at itself, a getter without a setter stays at -1, and of two setters with one key the
  // later one wins.
  Pairs() {
    std::map<std::string, int> setters;
    for (int e = 0; e < entry_count; ++e)
      if (IsSetter(e)) setters[PairKey(kNames[e])] = e;
    for (int e = 0; e < entry_count; ++e) {
      slot[e] = -1;
      if (IsSetter(e) || IsGetter(e)) {
        auto it = setters.find(PairKey(kNames[e]));
        if (it != setters.end()) slot[e] = it->second;
      }
    }
  }
};

// Built once, on first use; the function-local static makes that initialisation thread-safe.
const Pairs& ThePairs() {
  static const Pairs pairs;
  return pairs;
}

// Where an entry's value lives: the pairs, and the masks that their own entries switch.
int StorageOf(int e) {
  // Used only when seeding the board from "board.<entry>" keys, so a key named after a getter or
  // the clear entry sets the value that Answer reads.
  switch (e) {
    case entry_vdc_input_get_enabled_window:
      return entry_vdc_input_set_enabled_window;
    case entry_vdc_get_user_bits:
    case entry_vdc_clr_user_bits:
      return entry_vdc_set_user_bits;
    default:
      return ThePairs().slot[e] >= 0 ? ThePairs().slot[e] : e;
  }
}

// Gives the creation time as one 64-bit number, or 0 when the times cannot be read.
unsigned long long StartedOf(HANDLE process) {
  FILETIME created, ended, kernel, user;
  if (!GetProcessTimes(process, &created, &ended, &kernel, &user)) return 0;
  return (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

Owner Me() {
  // Read only once. Together with the pid, it tells this process apart from an earlier one that
  // had the same id.
  static const unsigned long long started = StartedOf(GetCurrentProcess());
  Owner me = {GetCurrentProcessId(), 0, started};
  return me;
}

// Wine hands out process ids again: an owner with our id but another start time has ended.
bool IsMe(const Owner& o) { return o.pid == GetCurrentProcessId() && o.started == Me().started; }

// A zero pid marks a free unit. Our own pid is checked by start time without opening a handle.
// Another process that cannot be opened counts as gone.
bool Alive(const Owner& o) {
  if (o.pid == 0) return false;
  if (o.pid == GetCurrentProcessId()) return IsMe(o);
  HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, o.pid);
  if (!h) return false;
  // Not the exit code: a process may end with the code that reads as still active.
  bool alive = WaitForSingleObject(h, 0) == WAIT_TIMEOUT && StartedOf(h) == o.started;
  CloseHandle(h);
  return alive;
}

// The board that the settings name: "board", else one per settings file, else "default".
std::string BoardKey(const Settings& s) {
  std::string key = s.Text("board", "");
  if (!key.empty()) return key;
  if (s.path.empty()) return "default";
  // Hashes the path lowercased and with backslashes turned into slashes, so different spellings of
  // one path share a board. The 32-bit hash is printed as eight hex digits.
  unsigned h = 2166136261u;
  for (char c : s.path) {
    char l = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : (c == '\\' ? '/' : c);
    h = (h ^ static_cast<unsigned char>(l)) * 16777619u;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%08x", h);
  return text;
}

// A board keeps its state after the last process lets go, as hardware does: it lives in a
// file beside the settings file (or in the temporary folder without one).
std::string BoardFile(const Settings& s, const std::string& key) {
  // A path without a slash, an empty one included, puts the board file in the temporary folder, or
  // in the current folder when that lookup fails.
  std::string dir;
  size_t slash = s.path.find_last_of("\\/");
  if (slash != std::string::npos) {
    dir = s.path.substr(0, slash + 1);
  } else {
    char temp[MAX_PATH];
    DWORD n = GetTempPathA(MAX_PATH, temp);
    dir = n > 0 && n < MAX_PATH ? std::string(temp, n) : std::string(".\\");
  }
  std::string name = key;
  // Characters that file names cannot hold become '_', so any "board" key gives a usable file
  // name.
  for (char& c : name)
    if (c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
        c == '>' || c == '|')
      c = '_';
  return dir + "mrvsim-board-" + name + ".bin";
}

class BoardView {
 public:
  // Maps the named board and takes its lock; null when the system refuses.
  SharedBoard* Enter(const Settings& s) {
    // The in-process mutex is held from Enter until Leave, so threads of one process use the board
    // one at a time and Open never runs under another thread's pointer. A changed board key
    // reopens everything.
    mutex_.lock();
    std::string key = BoardKey(s);
    if (key != key_) Open(key, s);
    if (!board_) {
      mutex_.unlock();
      return nullptr;
    }
    WaitForSingleObject(lock_, INFINITE);  // an abandoned lock is ours as well
    // A new, zero-filled board file, or any board without the marker, is seeded from the settings.
    // Later settings changes do not reset an initialised board.
    if (board_->initialised != kBoardMagic) Initialise(s);
    return board_;
  }
  void Leave() {
    ReleaseMutex(lock_);
    mutex_.unlock();
  }

 private:
  void Open(const std::string& key, const Settings& s) {
    // Drops the old view and handles first, skipping the INVALID_HANDLE_VALUE of a failed open. On
    // failure board_ stays null while key_ keeps the new key, so Enter returns null until the key
    // changes.
    if (board_) UnmapViewOfFile(board_);
    for (HANDLE* h : {&map_, &lock_, &file_})
      if (*h && *h != INVALID_HANDLE_VALUE) CloseHandle(*h);
    map_ = lock_ = file_ = nullptr;
    board_ = nullptr;
    key_ = key;
    // Backslashes are replaced because kernel object names allow a backslash only in their
    // namespace prefix.
    std::string name = "MrvSimBoard." + key;
    for (char& c : name)
      if (c == '\\') c = '/';
    lock_ = CreateMutexA(nullptr, FALSE, (name + ".lock").c_str());
    file_ = CreateFileA(BoardFile(s, key).c_str(), GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE || !lock_) return;
    // The mapping is the size of SharedBoard, which grows a shorter file. The shared name lets
    // every process map the same board.
    map_ = CreateFileMappingA(file_, nullptr, PAGE_READWRITE, 0, sizeof(SharedBoard), name.c_str());
    if (map_)
      board_ = static_cast<SharedBoard*>(
          MapViewOfFile(map_, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(SharedBoard)));
  }

  void Initialise(const Settings& s) {
    // All values start at 0, except the enabled-window mask, which starts at 7. Then
    // "board.<entry>" keys override their storage slots. gpi and owners are cleared, and the
    // marker is set last.
    std::memset(board_->values, 0, sizeof board_->values);
    board_->values[entry_vdc_input_set_enabled_window] = 7;
    for (int e = 0; e < entry_count; ++e) {
      std::string key = std::string("board.") + kNames[e];
      if (s.Has(key)) board_->values[StorageOf(e)] = static_cast<int>(s.Int(key, 0));
    }
    std::memset(board_->gpi, 0, sizeof board_->gpi);
    std::memset(board_->owners, 0, sizeof board_->owners);
    board_->initialised = kBoardMagic;
  }

  std::mutex mutex_;
  std::string key_;
  HANDLE file_ = nullptr;
  HANDLE map_ = nullptr;
  HANDLE lock_ = nullptr;
  SharedBoard* board_ = nullptr;
};

BoardView& TheBoard() {
  static BoardView view;
  return view;
}

bool ValidUnit(int unit) { return unit >= 0 && unit < kUnits; }

// A unit in the "units.held" list cannot be registered. A unit owned by this process, or by one
// that has ended, becomes ours, so registering twice succeeds.
int Register(SharedBoard* b, const Settings& s, int unit) {
  if (!ValidUnit(unit) || s.ListHas("units.held", unit)) return 0;
  Owner& o = b->owners[unit];
  if (IsMe(o) || !Alive(o)) {
    o = Me();
    return 1;
  }
  return 0;
}

// Only the owning process can release a unit; any other call answers 0.
int Unregister(SharedBoard* b, int unit) {
  if (!ValidUnit(unit) || !IsMe(b->owners[unit])) return 0;
  b->owners[unit] = Owner();
  return 1;
}

// Units in "units.held" always read as registered. A stale owner is cleared on the way.
int IsRegistered(SharedBoard* b, const Settings& s, int unit) {
  if (!ValidUnit(unit)) return 0;
  if (s.ListHas("units.held", unit)) return 1;
  if (!Alive(b->owners[unit])) {
    b->owners[unit] = Owner();
    return 0;
  }
  return 1;
}

int Answer(DriverEntry entry, const int* a, SharedBoard* b, const Settings& s) {
  switch (entry) {
    case entry_mrvdll_status:
      return static_cast<int>(s.Int("status", 1));
    case entry_vdc_get_version:
      return static_cast<int>(s.Int("version", 0x431));
    case entry_vdc_register:
      return Register(b, s, a[0]);
    case entry_vdc_unregister:
      return Unregister(b, a[0]);
    case entry_vdc_is_registered:
      return IsRegistered(b, s, a[0]);
    case entry_vdc_unregister_all:
      for (int u = 0; u < kUnits; ++u) Unregister(b, u);
      return 1;
    case entry_vdc_set_user_bits:
      // Set ORs the bits, clear removes them and get reads the same slot. For example, setting 5
      // and then clearing 4 leaves 1.
      b->values[entry_vdc_set_user_bits] |= a[0];
      return 1;
    case entry_vdc_clr_user_bits:
      b->values[entry_vdc_set_user_bits] &= ~a[0];
      return 1;
    case entry_vdc_get_user_bits:
      return b->values[entry_vdc_set_user_bits];
    case entry_vdc_input_set_enabled_window: {
      int& mask = b->values[entry_vdc_input_set_enabled_window];
      // A non-zero a[1] adds the bits of a[0], and zero removes them. With mask 7, a[0] = 2 and
      // a[1] = 0 give 5.
      mask = a[1] ? (mask | a[0]) : (mask & ~a[0]);
      return 1;
    }
    case entry_vdc_input_get_enabled_window:
      return b->values[entry_vdc_input_set_enabled_window];
    case entry_vdc_Run:
      // Run, Pause and Stop store 2, 1 and 0 in GetState's own slot.
      b->values[entry_vdc_GetState] = 2;
      return 1;
    case entry_vdc_Pause:
      b->values[entry_vdc_GetState] = 1;
      return 1;
    case entry_vdc_Stop:
      b->values[entry_vdc_GetState] = 0;
      return 1;
    case entry_vdc_GetState:
      return b->values[entry_vdc_GetState];
    case entry_vdc_SetGPIValue:
      // An out-of-range GPI index makes the set and the get both answer 0.
      if (a[0] < 0 || a[0] >= kGpis) return 0;
      b->gpi[a[0]] = a[1];
      return 1;
    case entry_vdc_GetGPIValue:
      return a[0] >= 0 && a[0] < kGpis ? b->gpi[a[0]] : 0;
    default:
      break;
  }
  // Other entries go by their pair: a setter stores its first argument in the shared slot and
  // answers 1, and a getter returns that slot. Unpaired entries answer 0.
  int slot = ThePairs().slot[entry];
  if (slot < 0) return 0;
  if (IsSetter(entry)) {
    b->values[slot] = a[0];
    return 1;
  }
  return b->values[slot];
}

}  // namespace

int DriverCall(DriverEntry entry, int count, const int* args) {
  std::shared_ptr<const Settings> s = CurrentSettings();
  JournalLine line("drv", "-", kNames[entry]);
  for (int i = 0; i < count; ++i) line.Arg(args[i]);
  // Rules are chosen from the same argument tokens that the journal records, so a settings pattern
  // compares against what the reader gives back.
  CallRules rules = s->ForCall(kNames[entry], line.Arguments());
  // The delay comes before the board's lock: other threads and processes go on meanwhile.
  if (rules.delayMs > 0) Sleep(static_cast<DWORD>(rules.delayMs));
  long result = 0;
  // A failing call never touches the board. A forced result still runs the board work, so its
  // effects happen, and only the answer is replaced. When the board cannot be entered, the result
  // stays 0 unless it is forced.
  if (rules.fails) {
    result = rules.failure;
  } else {
    BoardView& view = TheBoard();
    if (SharedBoard* b = view.Enter(*s)) {
      result = Answer(entry, args, b, *s);
      view.Leave();
    }
    if (rules.forced) result = rules.result;
  }
  // The line is journalled after the answer, and only when MRV_SIM_JOURNAL is set; the long result
  // is narrowed to int for the caller.
  line.Result(result).Write();
  return static_cast<int>(result);
}

}  // namespace mrvsim
