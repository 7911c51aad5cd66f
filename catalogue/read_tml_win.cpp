// The project file on Windows: the multimedia buffered file functions, read access with writers
// kept out while the project is read, the reader taking its bytes straight from their buffer.

#include <windows.h>
#include <mmsystem.h>

#include "catalogue/read_tml.h"
#include "foundation/PathInfo.h"

namespace {

class aTmlFile : public aTmlSource {
 public:
  explicit aTmlFile(const char* name)
      : handle(name ? mmioOpenA(const_cast<char*>(name), nullptr,
                                MMIO_READ | MMIO_DENYWRITE | MMIO_ALLOCBUF)
                    : nullptr),
        size(0) {
    if (!handle) return;
    // A larger buffer than the default 8 KiB: fewer refills through the system.
    mmioSetBuffer(handle, nullptr, 65536, 0);
    LONG last = mmioSeek(handle, 0, SEEK_END);
    size = last > 0 ? last : 0;
    if (mmioSeek(handle, 0, SEEK_SET) != 0 || mmioGetInfo(handle, &info, 0) != MMSYSERR_NOERROR) {
      mmioClose(handle, 0);
      handle = nullptr;
      return;
    }
    Take();
  }
  ~aTmlFile() {
    if (!handle) return;
    Give();
    mmioClose(handle, 0);
  }
  bool IsOpen() const { return handle != nullptr; }

 protected:
  bool Refill() override {
    Give();
    if (mmioAdvance(handle, &info, MMIO_READ) != MMSYSERR_NOERROR) return false;
    Take();
    return next != end;
  }
  bool SkipBeyond(int64_t count) override {
    Give();
    bool moved = count <= LONG_MAX && mmioSeek(handle, static_cast<LONG>(count), SEEK_CUR) >= 0;
    if (mmioGetInfo(handle, &info, 0) != MMSYSERR_NOERROR) return false;
    Take();
    return moved;
  }

 private:
  // The window is the unread part of the multimedia file's buffer.
  void Take() {
    next = reinterpret_cast<const unsigned char*>(info.pchNext);
    end = reinterpret_cast<const unsigned char*>(info.pchEndRead);
    if (end < next) end = next;
    beyond = static_cast<int64_t>(size) - info.lBufOffset - (info.pchEndRead - info.pchBuffer);
  }
  // Tells the multimedia file how far the reader has come.
  void Give() {
    info.pchNext = reinterpret_cast<HPSTR>(const_cast<unsigned char*>(next));
    mmioSetInfo(handle, &info, 0);
  }

  HMMIO handle;
  LONG size;
  MMIOINFO info;
};

}  // namespace

bool ReadTmlDuration(const char* fileName, double* seconds, bool* hasVideo) {
  *seconds = 0;
  *hasVideo = false;
  // A device (a serial port, a pipe) is no project, and opening one can wait for ever.
  if (!fileName || NamesDevice(aStrd(fileName))) return false;
  aTmlFile file(fileName);
  if (!file.IsOpen()) return false;
  return ReadTmlDuration(file, fileName, seconds, hasVideo);
}
