/*
 * Win32 backend behind aFile's raw slots. OpenRaw opens the file by name and mode with
 * CreateFileA, refuses anything that is not a disk file and takes the size. The read, write, seek
 * and truncate slots then work on the one handle, and each failure stores GetLastError in error.
 * The last three functions give the same platform checks by name alone, with no aFile.
 */
#include <windows.h>

#include <cstring>

#include "foundation/File.h"
#include "foundation/PathInfo.h"

namespace {

// A name with a NUL inside would name a different file once it is handed to the system.
bool UsableName(aStrd name) {
  return name.length > 0 && !std::memchr(name.data, 0, static_cast<size_t>(name.length));
}

}  // namespace

// INVALID_HANDLE_VALUE marks "no handle", which lets CloseRaw run again safely after a failed open
// or an earlier close.
aWinFile::aWinFile() : handle(INVALID_HANDLE_VALUE) {}

aWinFile::~aWinFile() { Close(true); }

bool aWinFile::OpenRaw() {
  // A device (a serial port, a pipe) is no file, and opening one can wait for ever.
  if (!UsableName(name.View()) || NamesDevice(name.View())) {
    error = ERROR_INVALID_NAME;
    return false;
  }
  bool readWrite = (mode & kFileReadWrite) != 0;
  bool create = (mode & kFileCreate) != 0;
  DWORD access = readWrite ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  // A read-write open shares nothing, so no other open can succeed while it holds the file; a
  // read-only open still lets other readers in.
  DWORD share = readWrite ? 0 : FILE_SHARE_READ;
  DWORD disposition = create ? CREATE_ALWAYS : OPEN_EXISTING;
  DWORD flags = (mode & kFileUnbuffered) ? FILE_FLAG_NO_BUFFERING : FILE_ATTRIBUTE_NORMAL;
  HANDLE h = CreateFileA(name.CStr(), access, share, nullptr, disposition, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) return SetSystemError();
  // This catches a pipe or console that got past NamesDevice; the handle is closed before
  // reporting.
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    error = ERROR_INVALID_NAME;
    return false;
  }
  handle = h;
  if (!create && !(mode & kFileNoSize)) {
    DWORD high = 0;
    // INVALID_FILE_SIZE can also be a real low half (a size such as 4 GiB minus 1), so the last
    // error is cleared first and only a nonzero code means failure.
    SetLastError(0);
    DWORD low = GetFileSize(h, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != 0) {
      SetSystemError();
      CloseRaw();
      return false;
    }
    // For example, high 1 and low 16 give 4294967312.
    size = static_cast<uint64_t>(high) << 32 | low;
  }
  return true;
}

void aWinFile::CloseRaw() {
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  handle = INVALID_HANDLE_VALUE;
}

bool aWinFile::ReadRaw(void* buffer, int32_t count, int32_t* got) {
  DWORD n = 0;
  // A negative count asks for 0 bytes. A short read at the end of the file still succeeds, so
  // callers compare *got with count.
  BOOL ok = ReadFile(handle, buffer, static_cast<DWORD>(count < 0 ? 0 : count), &n, nullptr);
  *got = static_cast<int32_t>(n);
  return ok ? true : SetSystemError();
}

bool aWinFile::WriteRaw(const void* buffer, int32_t count, int32_t* put) {
  DWORD n = 0;
  BOOL ok = WriteFile(handle, buffer, static_cast<DWORD>(count < 0 ? 0 : count), &n, nullptr);
  *put = static_cast<int32_t>(n);
  return ok ? true : SetSystemError();
}

bool aWinFile::SeekRaw(uint64_t to) {
  LONG high = static_cast<LONG>(to >> 32);
  // As in OpenRaw, a low half equal to INVALID_SET_FILE_POINTER is a real position unless the
  // cleared last error was set.
  SetLastError(0);
  DWORD low = SetFilePointer(handle, static_cast<LONG>(to & 0xFFFFFFFFu), &high, FILE_BEGIN);
  if (low == INVALID_SET_FILE_POINTER) {
    DWORD code = GetLastError();
    if (code != 0) {
      error = static_cast<int32_t>(code);
      return false;
    }
  }
  return true;
}

// Cuts the file at the handle's current position, which the caller sets with SeekRaw beforehand.
bool aWinFile::TruncateRaw() { return SetEndOfFile(handle) ? true : SetSystemError(); }

bool FileExists(aStrd fileName) {
  if (!UsableName(fileName)) return false;
  aString name(fileName.length + 1, 1);
  name.Assign(fileName);
  DWORD attributes = GetFileAttributesA(name.CStr());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool RemoveFile(aStrd fileName, int32_t* error) {
  if (!UsableName(fileName)) {
    *error = ERROR_INVALID_NAME;
    return false;
  }
  aString name(fileName.length + 1, 1);
  name.Assign(fileName);
  if (DeleteFileA(name.CStr())) return true;
  *error = static_cast<int32_t>(GetLastError());
  return false;
}

int32_t LastSystemError() { return static_cast<int32_t>(GetLastError()); }
