#pragma once
// A folder of its own for one test: made fresh under the system's temporary folder and removed
// with everything in it at the end. Made for the simulators, it also holds their settings file
// and journal and names them to the process, so tests running side by side share neither settings
// nor the simulated board.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "sim/JournalReader.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <stdlib.h>
#include <unistd.h>
#endif

namespace mrvtest {

#ifdef _WIN32
const char kSeparator = '\\';
#else
const char kSeparator = '/';
#endif

// Tag of the constructor that prepares the folder for the simulators.
enum ForSimulators { kForSimulators };

class TempDir {
 public:
  TempDir() : path_(Folder(++Serial())) {
    // Process ids come round again: a folder of an ended process with this id may still be there.
    RemoveTree(path_);
    std::error_code ec;
    std::filesystem::create_directories(path_, ec);
  }
  // The folder also holds "sim.cfg" (empty) and "journal.txt", named by MRV_SIM_CONFIG and
  // MRV_SIM_JOURNAL while it lives.
  explicit TempDir(ForSimulators) : TempDir() {
    simulators_ = true;
    Configure("");
    SetEnvironment("MRV_SIM_CONFIG", ConfigPath().c_str());
    SetEnvironment("MRV_SIM_JOURNAL", JournalPath().c_str());
  }
  // Removes what the test left, as far as nothing holds it open (a loaded simulator may still
  // map its board file).
  ~TempDir() {
    if (simulators_) {
      SetEnvironment("MRV_SIM_CONFIG", nullptr);
      SetEnvironment("MRV_SIM_JOURNAL", nullptr);
    }
    RemoveTree(path_);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder, without and with a trailing separator (a folder name of the catalogue's kind).
  const std::string& Path() const { return path_; }
  std::string Folder() const { return path_ + kSeparator; }
  // The full name of a file in the folder.
  std::string Path(const std::string& name) const { return path_ + kSeparator + name; }
  // Writes bytes to a file of the folder, replacing it, and returns its full name.
  std::string Write(const std::string& name, const std::string& bytes) const {
    return Write(name, bytes.data(), bytes.size());
  }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    return Write(name, bytes.data(), bytes.size());
  }

  // The folder that the next TempDir of this process takes.
  static std::string NextFolder() { return Folder(Serial() + 1); }

  // --- the simulators' files ---
  std::string ConfigPath() const { return Path("sim.cfg"); }
  std::string JournalPath() const { return Path("journal.txt"); }
  // Replaces the settings; the simulators see them at their next call.
  void Configure(const std::string& text) const { Write("sim.cfg", text); }
  std::vector<mrvsim::JournalEntry> Journal() const { return mrvsim::ReadJournal(JournalPath()); }
  void ClearJournal() const { std::remove(JournalPath().c_str()); }
#ifdef _WIN32
  // The settings file's write time, to imitate file systems with coarse time stamps.
  FILETIME ConfigWritten() const {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExA(ConfigPath().c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
  }
  void SetConfigWritten(const FILETIME& written) const {
    HANDLE h =
        CreateFileA(ConfigPath().c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      SetFileTime(h, nullptr, nullptr, &written);
      CloseHandle(h);
    }
  }
#endif

 private:
  static std::atomic<int>& Serial() {
    static std::atomic<int> serial{0};
    return serial;
  }
  static std::string Folder(int n) {
    std::error_code ec;
    std::string base = std::filesystem::temp_directory_path(ec).string();
    if (!base.empty() && base.back() != kSeparator) base += kSeparator;
#ifdef _WIN32
    unsigned long pid = GetCurrentProcessId();
#else
    unsigned long pid = static_cast<unsigned long>(getpid());
#endif
    return base + "mrv-" + std::to_string(pid) + "-" + std::to_string(n);
  }
  // Every file that can go goes; one held open does not keep the others.
  static void RemoveTree(const std::string& path) {
    std::error_code ec;
    std::vector<std::filesystem::path> entries;
    for (std::filesystem::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
      entries.push_back(it->path());
    for (const std::filesystem::path& entry : entries) {
      if (std::filesystem::is_directory(entry, ec))
        RemoveTree(entry.string());
      else
        std::filesystem::remove(entry, ec);
    }
    std::filesystem::remove(path, ec);
  }
  static void SetEnvironment(const char* name, const char* value) {
#ifdef _WIN32
    SetEnvironmentVariableA(name, value);
#else
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
#endif
  }
  std::string Write(const std::string& name, const void* data, size_t size) const {
    std::string full = Path(name);
    if (FILE* f = std::fopen(full.c_str(), "wb")) {
      std::fwrite(data, 1, size, f);
      std::fclose(f);
    }
    return full;
  }

  std::string path_;
  bool simulators_ = false;
};

inline bool Exists(const std::string& name) {
  FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

inline std::string ReadAll(const std::string& name) {
  std::string bytes;
  FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) return bytes;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

}  // namespace mrvtest
