/*
 * Builds the simulators' journal lines and appends them to the journal file. A JournalLine takes
 * its head (source, process and thread ids, object, operation) at construction. The chained Arg,
 * Real, Text and Word calls add in-argument tokens to args_ and keep their unquoted forms in
 * plain_. Result or Hresult set result_, and the Out calls fill outs_. Write joins these in fixed
 * order and appends the line under a system-wide named mutex; it does nothing when MRV_SIM_JOURNAL
 * is unset or too long.
 */
#include "sim/common/JournalWriter.h"

#include <windows.h>

#include <cstdio>

namespace mrvsim {

// Null or empty text gives an empty string. The first call returns the size including the
// terminator (n), so the string is sized n - 1 and the second call's terminator lands on the
// string's own trailing null.
std::string Narrow(const wchar_t* text) {
  if (!text || !*text) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return std::string();
  std::string out(static_cast<size_t>(n - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
  return out;
}

JournalLine::JournalLine(const char* source, const std::string& object, const char* operation) {
  char ids[48];
  // ids begins and ends with a blank, so head_ reads "source pid tid object operation". An empty
  // object becomes "-" so the reader still finds the object token.
  std::snprintf(ids, sizeof ids, " %lu %lu ", GetCurrentProcessId(), GetCurrentThreadId());
  head_ = source;
  head_ += ids;
  head_ += object.empty() ? "-" : object;
  head_ += ' ';
  head_ += operation;
}

namespace {

std::string RealText(double value) {
  char text[40];
  // %.15g gives at most 15 significant digits with no trailing zeros: 0.5 stays 0.5 and 1e20
  // becomes 1e+20.
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

void Append(std::string* to, const std::string& token) {
  *to += ' ';
  *to += token;
}

}  // namespace

JournalLine& JournalLine::Arg(long value) { return Word(std::to_string(value)); }

JournalLine& JournalLine::Real(double value) { return Word(RealText(value)); }

// Line breaks become blanks so a text never splits the journal line. Quotes and backslashes get a
// backslash, which SplitJournalTokens removes again, and plain keeps the unescaped form. For
// example, a"b is written as "a\"b" and kept as a"b.
JournalLine& JournalLine::Text(const std::string& value) {
  std::string q = "\"", plain;
  for (char c : value) {
    if (c == '\n' || c == '\r') c = ' ';
    if (c == '"' || c == '\\') q += '\\';
    q += c;
    plain += c;
  }
  q += '"';
  Append(&args_, q);
  plain_.push_back(plain);
  return *this;
}

JournalLine& JournalLine::Text(const wchar_t* value) { return Text(Narrow(value)); }

// An empty value is written as "-" so it still takes one token, and plain_ records the same "-".
JournalLine& JournalLine::Word(const std::string& value) {
  std::string token = value.empty() ? "-" : value;
  Append(&args_, token);
  plain_.push_back(token);
  return *this;
}

JournalLine& JournalLine::Result(long value) {
  result_ = std::to_string(value);
  return *this;
}

// Writes the value's 32-bit pattern as eight upper-case hex digits, so -1 gives 0xFFFFFFFF.
JournalLine& JournalLine::Hresult(long value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  result_ = text;
  return *this;
}

JournalLine& JournalLine::Out(long value) { return OutWord(std::to_string(value)); }

JournalLine& JournalLine::OutReal(double value) { return OutWord(RealText(value)); }

JournalLine& JournalLine::OutWord(const std::string& value) {
  Append(&outs_, value.empty() ? "-" : value);
  return *this;
}

void JournalLine::Write() {
  char path[MAX_PATH * 2];
  DWORD n = GetEnvironmentVariableA("MRV_SIM_JOURNAL", path, sizeof path);
  // n is the length when the value fits and the needed size when it does not, so an unset or
  // too-long variable means no journal.
  if (n == 0 || n >= sizeof path) return;
  std::string text = head_ + args_ + " = " + result_;
  // Out values come after " ->", each with its own leading blank from Append.
  if (!outs_.empty()) text += " ->" + outs_;
  text += "\n";
  // Append-only access lands every write at the end, but Wine appends at the size it last saw:
  // of two processes writing at once (the server's driver, a Play Server of its own) one line
  // was lost (23 of 6000 measured). Every writer of the prefix takes this lock.
  static HANDLE lock = CreateMutexA(nullptr, FALSE, "MrvSimJournalLock");
  // Waits at most 10 seconds. On a timeout, or when no mutex could be made, the line is still
  // written, only without the lock.
  DWORD taken = lock ? WaitForSingleObject(lock, 10000) : WAIT_FAILED;
  HANDLE h =
      CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(h);
  }
  // Releases only after a wait that gained ownership; an abandoned mutex is owned by the waiter as
  // well.
  if (taken == WAIT_OBJECT_0 || taken == WAIT_ABANDONED) ReleaseMutex(lock);
}

}  // namespace mrvsim
