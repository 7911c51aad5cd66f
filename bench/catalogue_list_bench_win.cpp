// Folder listing on Windows (run under Wine): ours against a bare FindFirstFileA walk plus a sort,
// interleaved in one run on one folder.
//
//   catalogue_list_bench.exe [NAMES [ROUNDS [FOLDER]]]   default 100000 names, 5 rounds
//
// Without FOLDER (with its trailing separator) the folder is made in the temporary folder and
// removed at the end. Times are wall clock and the thread's CPU time; the ratio is ours over bare.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue/Catalogue.h"
#include "testing/TempDir.h"

namespace {

struct Times {
  double wall = 0;
  double cpu = 0;
};

double Now() {
  LARGE_INTEGER t, f;
  QueryPerformanceCounter(&t);
  QueryPerformanceFrequency(&f);
  return static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

double ThreadCpu() {
  FILETIME created, ended, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user);
  ULARGE_INTEGER k, u;
  k.LowPart = kernel.dwLowDateTime;
  k.HighPart = kernel.dwHighDateTime;
  u.LowPart = user.dwLowDateTime;
  u.HighPart = user.dwHighDateTime;
  return static_cast<double>(k.QuadPart + u.QuadPart) * 1e-7;
}

template <typename F>
size_t Timed(Times& times, F work) {
  double w = Now(), c = ThreadCpu();
  size_t result = work();
  times.wall += Now() - w;
  times.cpu += ThreadCpu() - c;
  return result;
}

size_t Ours(const std::string& folder) {
  aString text;
  FileListText(aStrd(folder.c_str()), text);
  return static_cast<size_t>(text.length);
}

// Every name of the folder from one search, unsorted.
std::vector<std::string> WalkAll(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((folder + "*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return names;
  do names.emplace_back(entry.cFileName);
  while (FindNextFileA(search, &entry));
  FindClose(search);
  return names;
}

// One search of everything, then the C library's case-insensitive compare: what a program that
// only wants the names in a stable order would write.
size_t Bare(const std::string& folder) {
  std::vector<std::string> names = WalkAll(folder);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return _stricmp(a.c_str(), b.c_str()) < 0;
  });
  return names.size();
}

// The same walk sorted by the system's compare, as the listing did before it kept keys.
size_t BareSystemCompare(const std::string& folder) {
  std::vector<std::string> names = WalkAll(folder);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(),
                          static_cast<int>(a.size()), b.data(),
                          static_cast<int>(b.size())) == CSTR_LESS_THAN;
  });
  return names.size();
}

}  // namespace

int main(int argc, char** argv) {
  int count = argc > 1 ? std::atoi(argv[1]) : 100000;
  int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  mrvtest::TempDir dir;  // removed with the names when the program ends
  std::string folder = dir.Folder();
  if (argc > 3) {
    // A folder made beforehand: Wine creates a file in a large folder in time that grows with
    // the folder (it looks for a name differing only in case), so 100 000 names take most of an
    // hour there and seconds natively.
    folder = argv[3];
  } else {
    double made = Now();
    int files = 0;
    for (int i = 0; i < count; i++) {
      std::string name = folder + (i % 3 == 0 ? "Take" : "clip") +
                         std::to_string((i * 7919) % count) + (i % 2 ? ".avi" : ".tml");
      HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        files++;
      }
    }
    std::printf("folder of %d names made in %.1f s\n", files, Now() - made);
  }

  Times ours, bare, system;
  size_t sizes[3] = {0, 0, 0};
  for (int r = 0; r < rounds; r++) {
    sizes[0] = Timed(ours, [&] { return Ours(folder); });
    sizes[1] = Timed(bare, [&] { return Bare(folder); });
    sizes[2] = Timed(system, [&] { return BareSystemCompare(folder); });
  }
  std::printf("listing text %u bytes; bare walk %u names\n", static_cast<unsigned>(sizes[0]),
              static_cast<unsigned>(sizes[1]));
  std::printf("%-40s %10s %10s\n", "per listing", "wall ms", "cpu ms");
  std::printf("%-40s %10.1f %10.1f\n", "ours: FileListText", 1e3 * ours.wall / rounds,
              1e3 * ours.cpu / rounds);
  std::printf("%-40s %10.1f %10.1f\n", "bare walk + sort by _stricmp", 1e3 * bare.wall / rounds,
              1e3 * bare.cpu / rounds);
  std::printf("%-40s %10.1f %10.1f\n", "bare walk + sort by CompareStringA",
              1e3 * system.wall / rounds, 1e3 * system.cpu / rounds);
  std::printf("ours over bare: %.2f wall, %.2f cpu (goal at most 1.5)\n", ours.wall / bare.wall,
              ours.cpu / bare.cpu);
  return 0;
}
