#pragma once
// What a leak per engine opening would change in the process: its threads, open handles and
// committed private memory. For the soak tool and the engine tests; Windows and Wine.

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <cstdint>

namespace enginefigures {

// Threads of a process (this one unless named) now; -1 when they cannot be listed.
inline int Threads(DWORD process = GetCurrentProcessId()) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  THREADENTRY32 entry;
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
    if (entry.th32OwnerProcessID == process) ++count;
  CloseHandle(snapshot);
  return count;
}

// Open handles. Wine answers 0 to GetProcessHandleCount, so the handle values are probed; they
// are small multiples of 4 there and on Windows.
inline unsigned long Handles() {
  DWORD counted = 0;
  if (GetProcessHandleCount(GetCurrentProcess(), &counted) && counted > 0) return counted;
  unsigned long handles = 0;
  for (uintptr_t value = 4; value < (1u << 20); value += 4) {
    DWORD flags;
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++handles;
  }
  return handles;
}

// Committed private memory. Wine leaves PrivateUsage 0, so the address space is walked.
inline unsigned long long PrivateBytes() {
  PROCESS_MEMORY_COUNTERS_EX memory = {};
  memory.cb = sizeof memory;
  if (GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                           sizeof memory) &&
      memory.PrivateUsage > 0)
    return memory.PrivateUsage;
  unsigned long long bytes = 0;
  MEMORY_BASIC_INFORMATION region;
  for (const char* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) bytes += region.RegionSize;
    const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    if (next <= at) break;
    at = next;
  }
  return bytes;
}

}  // namespace enginefigures
