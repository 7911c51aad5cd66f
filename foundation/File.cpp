// The file object: opening, exact-count reads through a read-ahead window, seeks, and the error
// reports of every failed operation.
#include "foundation/File.h"

#include <cstring>

#include "foundation/Bytes.h"

namespace {

const aFileSpeech* speech;  // constant-initialised: the shell may install it from any static

aStrd Text(aFileText which) { return speech ? speech->text(which) : aStrd(); }

aStrd U64Text(uint64_t value) { return Int64Text(static_cast<int64_t>(value), 0); }

// Appends part on a line of its own after what is there; empty parts are left out.
void AppendPart(aString& text, aStrd part) {
  if (part.IsEmpty()) return;
  if (text.length > 0) text.Append('\n');
  text.Append(part);
}

}  // namespace

const aFileSpeech* SetFileSpeech(const aFileSpeech* installed) {
  const aFileSpeech* previous = speech;
  speech = installed;
  return previous;
}

aFile::aFile()
    : error(0),
      name(80, 80),
      position(0),
      size(0),
      isOpen(0),
      mode(0),
      windowed(false),
      windowLength(0),
      windowAt(0),
      rawPosition(0) {}

aFile::~aFile() { Close(true); }

void aFile::CloseRaw() {}

bool aFile::Flush() { return true; }

aStrd aFile::ErrorText() { return speech ? speech->codeText(error) : aStrd(); }

bool aFile::SetSystemError() {
  error = LastSystemError();
  return false;
}

bool aFile::SetFormatError() {
  error = 13;
  return false;
}

bool aFile::Open(aStrd fileName, int32_t openMode) {
  Close(true);
  name.Assign(fileName);
  mode = openMode;
  position = size = 0;
  windowed = !(mode & (kFileCreate | kFileReadWrite | kFileUnbuffered));
  windowLength = 0;
  windowAt = rawPosition = 0;
  // A short read sets no system error: an older one left here would be reported as its cause.
  error = 0;
  if ((mode & kFileCreate) && !(mode & (kFileQuiet | kFileNoAsk)) && FileExists(name.View())) {
    aStrd question = FormatText(Text(kFileTextAskReplace), name.View());
    int answer = speech ? speech->show(question, Text(kFileTextCreating), aStrd(), "Yes|No") : 0;
    if (answer != 1) {
      // Left as it was, a delete-on-close bit would remove the very file the operator kept.
      mode &= kFileQuiet;
      return false;
    }
  }
  if (OpenRaw()) {
    isOpen = 1;
    return true;
  }
  mode &= ~kFileDeleteOnClose;
  aFileText text = (mode & kFileCreate)      ? kFileTextNew
                   : (mode & kFileReadWrite) ? kFileTextOpenWrite
                                             : kFileTextOpenRead;
  return Report(text, aStrd());
}

bool aFile::Read(void* buffer, int32_t count) {
  if (!isOpen) return false;
  int32_t got = 0;
  bool read =
      count >= 0 && (windowed ? ReadAhead(buffer, count, &got) : ReadRaw(buffer, count, &got));
  if (read && got == count) {
    position += static_cast<uint64_t>(count);
    return true;
  }
  aStrd detail = FormatText(Text(kFileTextReadP), U64Text(position), U64Text(size),
                            Int64Text(count, 0), Int64Text(got, 0));
  return Report(kFileTextRead, detail);
}

// Reads at position as ReadRaw does (*got short at the end of the file), through the window.
bool aFile::ReadAhead(void* buffer, int32_t count, int32_t* got) {
  if (InWindow(position, count)) {
    if (count > 0) std::memcpy(buffer, window + (position - windowAt), static_cast<size_t>(count));
    *got = count;
    return true;
  }
  if (rawPosition != position) {
    if (!SeekRaw(position)) return false;
    rawPosition = position;
  }
  bool read;
  if (count >= kWindow) {
    read = ReadRaw(buffer, count, got);
    rawPosition += static_cast<uint64_t>(*got);
    return read;
  }
  int32_t filled = 0;
  read = ReadRaw(window, kWindow, &filled);
  rawPosition += static_cast<uint64_t>(filled);
  windowAt = position;
  windowLength = read ? filled : 0;
  *got = filled < count ? filled : count;
  if (*got > 0) std::memcpy(buffer, window, static_cast<size_t>(*got));
  return read;
}

bool aFile::ReadU32(uint32_t* value) {
  unsigned char b[4];
  if (!Read(b, 4)) return false;
  *value = LoadU32LE(b);
  return true;
}

uint32_t aFile::ReadU32() {
  uint32_t value = 0;
  ReadU32(&value);
  return value;
}

bool aFile::Seek(uint64_t to) {
  if (!isOpen) return false;
  position = to;
  // The handle may stay behind: the next read outside the window moves it first.
  if (windowed && InWindow(to, 0)) return true;
  if (SeekRaw(to)) {
    rawPosition = to;
    return true;
  }
  aStrd detail = FormatText(Text(kFileTextSeekP), U64Text(position), U64Text(size));
  return Report(kFileTextSeek, detail);
}

bool aFile::Skip(int64_t count) { return Seek(position + static_cast<uint64_t>(count)); }

bool aFile::Close(bool flush) {
  if (isOpen) {
    if (flush) Flush();
    isOpen = 0;
    CloseRaw();
  }
  if ((mode & kFileDeleteOnClose) && name.length > 0) {
    mode &= ~kFileDeleteOnClose;
    int32_t code = 0;
    if (!RemoveFile(name.View(), &code)) {
      error = code;
      Report(kFileTextDelete, aStrd());
    }
  }
  mode &= kFileQuiet;
  return false;
}

bool aFile::FormatError(aStrd detail) {
  SetFormatError();
  return Report(kFileTextFormat, detail);
}

bool aFile::Report(aFileText message, aStrd detail) {
  if ((mode & kFileQuiet) || !speech) return Close(true);
  // The parts are temporary texts or views of this object: compose before anything else runs.
  aString text(80, 80);
  AppendPart(text, Text(message));
  AppendPart(text, name.View());
  AppendPart(text, detail);
  AppendPart(text, ErrorText());
  speech->show(text.View(), Text(kFileTextError), "x", aStrd());
  return Close(true);
}
