// The project file on a POSIX system: read through a buffer of our own. There are no share modes
// here, so writers are not kept out while the file is read.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "catalogue/read_tml.h"

namespace {

class aTmlFile : public aTmlSource {
 public:
  // Opened without waiting: a FIFO would block the open until a writer came. Only a regular file
  // is read; a FIFO, socket, device or folder is refused.
  explicit aTmlFile(const char* name)
      : fd(name ? open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1) {
    next = end = block;
    struct stat st;
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
      close(fd);
      fd = -1;
    }
    if (fd >= 0) beyond = static_cast<int64_t>(st.st_size);
  }
  ~aTmlFile() {
    if (fd >= 0) close(fd);
  }
  bool IsOpen() const { return fd >= 0; }

 protected:
  bool Refill() override {
    ssize_t got;
    do got = read(fd, block, sizeof block);
    while (got < 0 && errno == EINTR);
    if (got <= 0) return false;
    next = block;
    end = block + got;
    beyond -= got;
    return true;
  }
  // Past the end of the file is allowed; the next read then fails.
  bool SkipBeyond(int64_t count) override {
    beyond -= count;
    return lseek(fd, static_cast<off_t>(count), SEEK_CUR) >= 0;
  }

 private:
  int fd;
  unsigned char block[65536];
};

}  // namespace

bool ReadTmlDuration(const char* fileName, double* seconds, bool* hasVideo) {
  *seconds = 0;
  *hasVideo = false;
  aTmlFile file(fileName);
  if (!file.IsOpen()) return false;
  return ReadTmlDuration(file, fileName, seconds, hasVideo);
}
