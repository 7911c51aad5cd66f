// Catalogue benchmarks: the TimeLine reader's growth, the AVI reader against libavformat's header
// parse, and the folder listing against a bare directory walk plus sort.
//
// The AVI files are made by testing/make-media (ffmpeg) into a temporary folder; the
// 100k-file folder is made there as well.

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "catalogue/AviDuration.h"
#include "catalogue/Catalogue.h"
#include "catalogue/read_tml.h"
#include "testing/TempDir.h"
#include "testing/TmlWriter.h"

namespace {

// Thread CPU time: the machine is shared, and wall time would count the waits for it.
struct CpuClock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<CpuClock>;
  // Reads the calling thread's CPU time and packs it into nanoseconds, so 2 s and 5 ns give
  // 2000000005; the cast makes the multiplication 64-bit before tv_sec is scaled.
  static time_point now() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return time_point(duration(static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec));
  }
};

std::string WorkDir() {
  // Being static, the folder is made on the first call and shared by every benchmark in the run,
  // so all fixtures below land in one place; each call returns a copy of its path.
  static mrvtest::TempDir dir;  // removed with everything in it when the program ends
  return dir.Path();
}

// ---- TimeLine projects
// ---------------------------------------------------------------------------

const std::vector<uint8_t>& Project(bool overlapping, int32_t clips) {
  // Built projects are kept per (overlapping, clips) pair, so a size is built once even when the
  // benchmark function is entered again; std::map nodes never move, so the returned reference
  // stays valid for the whole run.
  static std::map<std::pair<bool, int32_t>, std::vector<uint8_t>> cache;
  auto key = std::make_pair(overlapping, clips);
  auto it = cache.find(key);
  if (it == cache.end())
    it = cache
             .emplace(key,
                      (overlapping ? OverlappingProject(clips) : SequentialProject(clips)).Build())
             .first;
  return it->second;
}

void TmlRead(benchmark::State& state, bool overlapping) {
  // The same cached bytes serve every iteration, and BM_TmlFile100k asks for the (true, 100000)
  // entry too.
  const std::vector<uint8_t>& bytes = Project(overlapping, static_cast<int32_t>(state.range(0)));
  double seconds = 0;
  bool hasVideo = false;
  for (auto _ : state) {
    // A fresh memory source each iteration, so every read starts again at the first byte.
    aTmlMemory source(bytes.data(), bytes.size());
    bool ok = ReadTmlDuration(source, "D:\\proj\\bench.tml", &seconds, &hasVideo);
    benchmark::DoNotOptimize(ok);
  }
  // The clip count is the N for the oNLogN fit, and the counters keep the duration and flag left
  // by the last iteration.
  state.SetComplexityN(state.range(0));
  state.counters["seconds"] = seconds;
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

void BM_TmlSequential(benchmark::State& state) { TmlRead(state, false); }
void BM_TmlOverlapping(benchmark::State& state) { TmlRead(state, true); }
// With multiplier 10 the range gives four runs: 1000, 10000, 100000 and 1000000 clips.
BENCHMARK(BM_TmlSequential)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_TmlOverlapping)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

// The 100k project through the file, as the server reads it.
void BM_TmlFile100k(benchmark::State& state) {
  std::string path = WorkDir() + "/p100k.tml";
  // The file is written before the timed loop, so only the read from disk is measured.
  WriteBytes(path, Project(true, 100000));
  double seconds = 0;
  bool hasVideo = false;
  for (auto _ : state) benchmark::DoNotOptimize(ReadTmlDuration(path.c_str(), &seconds, &hasVideo));
}
BENCHMARK(BM_TmlFile100k)->Unit(benchmark::kMillisecond);

// ---- Hostile projects
// -------------------------------------------------------------------------------
// Each file is answered by `mrvcatalogue duration` in a process of its own, so that its peak
// resident memory is the tool's as a person or the server would see it: the kernel's account of
// the child (ru_maxrss). A case may limit the memory the child can allocate (RLIMIT_DATA: its heap
// and private mappings, what a 32-bit server runs out of first).

struct HostileCase {
  const char* name;
  std::string path;
  int64_t limitMB;  // memory the child may allocate; 0: no limit
};

// Writes a project: header, a block of `size` bytes claimed, then `body`, `copies` times.
bool WriteProject(const std::string& path, int64_t claimed, const std::vector<uint8_t>& body,
                  int64_t copies) {
  // Any short write stops the loop, and the result is false if a write or the close fails.
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  TmlBytes head;
  // The claimed size is clamped to INT32_MAX, since it is written as a 32-bit Int.
  head.Header().Int(100).Int(static_cast<int32_t>(std::min<int64_t>(claimed, INT32_MAX)));
  bool ok = std::fwrite(head.bytes.data(), 1, head.bytes.size(), f) == head.bytes.size();
  std::vector<uint8_t> chunk;
  // One chunk holds 4096 copies of the body, so the file goes out in large writes.
  for (int i = 0; i < 4096; i++) chunk.insert(chunk.end(), body.begin(), body.end());
  for (int64_t n = 0; ok && n < copies; n += 4096) {
    // The last write takes only what remains: 10000 copies go out as 4096, 4096 and 1808 bodies.
    size_t take = static_cast<size_t>(std::min<int64_t>(4096, copies - n)) * body.size();
    ok = std::fwrite(chunk.data(), 1, take, f) == take;
  }
  return std::fclose(f) == 0 && ok;
}

std::vector<uint8_t> SmallestPlayingClip() {
  return TmlBytes()
      .Record(400, TmlBytes().Value(403, 40).Int(456).Int(0).bytes)
      .bytes;  // 28 bytes: an end time and an empty name, on video track 0
}

const std::vector<HostileCase>& HostileCases() {
  static std::vector<HostileCase> cases = [] {
    std::string d = WorkDir() + "/";
    std::vector<HostileCase> c;
    // Dividing the size by 8 gives one of these records per 8 bytes, so the body is as large as
    // the size claimed in the header.
    std::vector<uint8_t> empty = TmlBytes().Int(400).Int(0).bytes;
    WriteProject(d + "empty20.tml", 20 << 20, empty, (20 << 20) / 8);
    c.push_back({"20 MB of empty clip records", d + "empty20.tml", 0});
    WriteProject(d + "empty200.tml", 200 << 20, empty, (200 << 20) / 8);
    c.push_back({"200 MB of empty clip records", d + "empty200.tml", 0});
    std::vector<uint8_t> clip = SmallestPlayingClip();
    // The claim is kMaxClips times the 28-byte clip, computed in int64_t so the product cannot
    // overflow an int, so the claim matches the body exactly.
    WriteProject(d + "limit.tml", int64_t{aTmlProject::kMaxClips} * 28, clip,
                 aTmlProject::kMaxClips);
    c.push_back({"kMaxClips smallest clips that play", d + "limit.tml", 0});
    WriteProject(d + "over.tml", int64_t{aTmlProject::kMaxClips + 1} * 28, clip,
                 aTmlProject::kMaxClips + 1);
    c.push_back({"one clip more than kMaxClips", d + "over.tml", 0});
    // Reuses limit.tml, so this case differs from the kMaxClips case only by the 40 MB RLIMIT_DATA
    // in the child.
    c.push_back({"kMaxClips clips, 40 MB to allocate", d + "limit.tml", 40});
    std::vector<uint8_t> named =
        TmlBytes()
            .Record(400, TmlBytes().Value(403, 40).Name(456, std::string(259, 'n')).bytes)
            .bytes;
    WriteProject(d + "names.tml", int64_t{200000} * static_cast<int64_t>(named.size()), named,
                 200000);
    c.push_back({"200k clips with names of 260 bytes", d + "names.tml", 0});
    // Claims INT32_MAX bytes but writes a single clip after the header.
    WriteProject(d + "claim.tml", INT32_MAX, clip, 1);
    c.push_back({"100 bytes claiming a 2 GB block", d + "claim.tml", 0});
    // A header and then 2 GiB of zeros, sparse on disk.
    WriteBytes(d + "zeros.tml", TmlBytes().Header().bytes);
    std::FILE* z = std::fopen((d + "zeros.tml").c_str(), "r+b");
    if (z) {
      // Extending the file to 2 GiB plus 42 bytes makes everything after the header read as zeros.
      if (ftruncate(fileno(z), (int64_t{2} << 30) + 42) != 0) std::perror("ftruncate");
      std::fclose(z);
    }
    c.push_back({"a header and 2 GiB of zeros", d + "zeros.tml", 0});
    // missing.tml is never written, so this child's peak memory is the tool's own cost with no
    // project to read.
    c.push_back({"no such file (the program alone)", d + "missing.tml", 0});
    return c;
  }();
  // Nine cases, indices 0 to 8, matching the DenseRange(0, 8) on BM_TmlHostile.
  return cases;
}

struct ChildOutcome {
  bool answered = false;  // exited by itself
  double seconds = 0;
  double peakMB = 0;
  double wallS = 0;
  double cpuS = 0;  // user and system time of the child
};

// Runs the catalogue tool once and collects its printed duration, exit status and the kernel's
// resource figures. When pipe or fork fails, the returned outcome has answered false.
ChildOutcome DurationInAChild(const HostileCase& c) {
  ChildOutcome o;
  int fds[2];
  if (pipe(fds) != 0) return o;
  auto t0 = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    // The child's standard output goes into the pipe, so the parent reads the answer from there.
    dup2(fds[1], 1);
    if (c.limitMB > 0) {
      rlimit r;
      // The limit is in bytes: 40 MB becomes 40 << 20 = 41943040, and the soft and hard limits are
      // both set.
      r.rlim_cur = r.rlim_max = static_cast<rlim_t>(c.limitMB) << 20;
      setrlimit(RLIMIT_DATA, &r);
    }
    // execv takes non-const char pointers, so the literals are copied into writable arrays first.
    char tool[] = MRV_CATALOGUE_TOOL;
    char command[] = "duration";
    std::string path = c.path;
    char* args[] = {tool, command, path.data(), nullptr};
    execv(tool, args);
    // Reached only when exec fails, and it keeps the forked copy from running the rest of the
    // benchmark.
    _exit(127);
  }
  // Closing the parent's write end lets read see end of file once the child exits.
  close(fds[1]);
  char text[64] = {0};
  // One read of at most 63 bytes, so the zeroed buffer keeps the text NUL-terminated for atof.
  ssize_t got = read(fds[0], text, sizeof text - 1);
  close(fds[0]);
  int status = 0;
  rusage usage{};
  // wait4 reaps the child and fills its rusage; if it fails, the outcome keeps its defaults.
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return o;
  o.wallS = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // Answered needs exit status 0 and at least one byte read; a child stopped by the data limit or
  // a signal does not count.
  o.answered = WIFEXITED(status) && WEXITSTATUS(status) == 0 && got > 0;
  o.seconds = o.answered ? std::atof(text) : 0;
  // On Linux ru_maxrss is in KiB, so dividing by 1024 gives MB.
  o.peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  o.cpuS = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  return o;
}

void BM_TmlHostile(benchmark::State& state) {
  const HostileCase& c = HostileCases()[static_cast<size_t>(state.range(0))];
  ChildOutcome o;
  // One iteration only (see Iterations(1)), since each costs a whole process.
  for (auto _ : state) o = DurationInAChild(c);
  struct stat st;
  double fileMB = stat(c.path.c_str(), &st) == 0 ? static_cast<double>(st.st_size) / 1048576 : 0;
  state.SetLabel(c.name);
  state.counters["file_MB"] = fileMB;
  state.counters["peak_MB"] = o.peakMB;
  // The bound is twice the file plus 32 MB: a 20 MB project is allowed 72 MB.
  state.counters["bound_MB"] = 2 * fileMB + 32;
  state.counters["answer"] = o.answered ? o.seconds : -99;  // -99: the child did not answer
  state.counters["child_s"] = o.wallS;
  state.counters["child_cpu_s"] = o.cpuS;
}
BENCHMARK(BM_TmlHostile)->DenseRange(0, 8)->Iterations(1)->Unit(benchmark::kMillisecond);

// Zeros after the header, from memory: how fast the reader passes them.
void BM_TmlZeroRun(benchmark::State& state) {
  std::vector<uint8_t> bytes = TmlBytes().Header().bytes;
  // 256 MiB of zeros after the header; SetBytesProcessed turns the time into the reader's
  // throughput.
  bytes.resize(bytes.size() + (size_t{256} << 20), 0);
  double seconds = 0;
  bool hasVideo = false;
  for (auto _ : state) {
    aTmlMemory source(bytes.data(), bytes.size());
    benchmark::DoNotOptimize(ReadTmlDuration(source, "z.tml", &seconds, &hasVideo));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_TmlZeroRun)->Unit(benchmark::kMillisecond);

// ---- AVI duration
// ----------------------------------------------------------------------------------

const std::vector<std::string>& AviFiles() {
  static std::vector<std::string> files = [] {
    std::string media = WorkDir() + "/media";
    std::string command =
        std::string(MRV_SOURCE_DIR) + "/testing/make-media " + media + " catalogue";
    // A failed make-media is only reported: the paths are still returned, and the readers then
    // meet missing files.
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "make-media failed\n");
    std::vector<std::string> f;
    for (const char* n :
         {"mjpeg25.avi", "mjpeg2997.avi", "raw50.avi", "video-first.avi", "audio-first.avi"})
      f.push_back(media + "/" + n);
    return f;
  }();
  return files;
}

double OurDuration(const std::string& file) {
  // Stays -1 when the reader does not set it.
  double seconds = -1;
  ReadAviDuration(aStrd(file.c_str()), &seconds, false);
  return seconds;
}

// libavformat's header parse: open the input (which reads the header) and take the first video
// stream's duration; no stream probing.
double LibavDuration(const std::string& file) {
  AVFormatContext* context = nullptr;
  // Returns -1 when the open fails or when no stream is video.
  if (avformat_open_input(&context, file.c_str(), nullptr, nullptr) != 0) return -1;
  double seconds = -1;
  for (unsigned i = 0; i < context->nb_streams; i++) {
    AVStream* s = context->streams[i];
    if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
      // The duration is in the stream's time-base ticks: 250 ticks at 1/25 give 10 s.
      seconds = s->duration * av_q2d(s->time_base);
      break;
    }
  }
  avformat_close_input(&context);
  return seconds;
}

void BM_AviOurs(benchmark::State& state) {
  const std::vector<std::string>& files = AviFiles();
  for (auto _ : state)
    for (const std::string& f : files) benchmark::DoNotOptimize(OurDuration(f));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(files.size()));
}
BENCHMARK(BM_AviOurs)->Unit(benchmark::kMicrosecond);

void BM_AviLibavformat(benchmark::State& state) {
  const std::vector<std::string>& files = AviFiles();
  for (auto _ : state)
    for (const std::string& f : files) benchmark::DoNotOptimize(LibavDuration(f));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(files.size()));
}
BENCHMARK(BM_AviLibavformat)->Unit(benchmark::kMicrosecond);

// Both readers on the same files in one run, interleaved, and their ratio.
void BM_AviRatio(benchmark::State& state) {
  const std::vector<std::string>& files = AviFiles();
  using Clock = CpuClock;
  // Each reader's total is kept separately on the thread's CPU clock and taken around each file,
  // so both readers see the same file in the same state.
  Clock::duration ours{}, libav{};
  bool agree = true;
  for (auto _ : state) {
    for (const std::string& f : files) {
      Clock::time_point t0 = Clock::now();
      double a = OurDuration(f);
      Clock::time_point t1 = Clock::now();
      double b = LibavDuration(f);
      Clock::time_point t2 = Clock::now();
      ours += t1 - t0;
      libav += t2 - t1;
      // Agreement holds only if every file's two durations stay within 1e-6 s on every iteration.
      agree = agree && std::abs(a - b) < 1e-6;
    }
  }
  double n = static_cast<double>(state.iterations() * static_cast<int64_t>(files.size()));
  state.counters["ours_us"] = std::chrono::duration<double, std::micro>(ours).count() / n;
  state.counters["libav_us"] = std::chrono::duration<double, std::micro>(libav).count() / n;
  // Above 1 means libavformat spent more CPU than ours.
  state.counters["libav_over_ours"] =
      std::chrono::duration<double>(libav).count() / std::chrono::duration<double>(ours).count();
  state.counters["same_durations"] = agree ? 1 : 0;
}
BENCHMARK(BM_AviRatio)->Unit(benchmark::kMillisecond);

// ---- Folder listing
// ----------------------------------------------------------------------------------

const std::string& BigFolder() {
  static std::string folder = [] {
    std::string d = WorkDir() + "/folder100k/";
    std::filesystem::create_directories(d);
    // 7919 and 100000 share no factor, so (i * 7919) % 100000 visits every number once and all
    // 100000 names differ: i = 0 gives Take0.tml, 1 gives clip7919.avi, 3 gives Take23757.avi. The
    // files are empty.
    for (int i = 0; i < 100000; i++) {
      std::string name = d + (i % 3 == 0 ? "Take" : "clip") + std::to_string((i * 7919) % 100000) +
                         (i % 2 ? ".avi" : ".tml");
      FILE* f = std::fopen(name.c_str(), "wb");
      if (f) std::fclose(f);
    }
    return d;
  }();
  return folder;
}

size_t OurListing(const std::string& folder) {
  aString text;
  FileListText(aStrd(folder.c_str()), text);
  // The length of the listing text, so the call's result is used.
  return static_cast<size_t>(text.length);
}

size_t BareListing(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  while (dirent* e = readdir(dir)) names.emplace_back(e->d_name);
  closedir(dir);
  // Sorted by case-insensitive compare, without keys or extra work per name.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  });
  return names.size();
}

void BM_ListOurs(benchmark::State& state) {
  const std::string& folder = BigFolder();
  for (auto _ : state) benchmark::DoNotOptimize(OurListing(folder));
}
BENCHMARK(BM_ListOurs)->Unit(benchmark::kMillisecond);

void BM_ListBareWalkAndSort(benchmark::State& state) {
  const std::string& folder = BigFolder();
  for (auto _ : state) benchmark::DoNotOptimize(BareListing(folder));
}
BENCHMARK(BM_ListBareWalkAndSort)->Unit(benchmark::kMillisecond);

void BM_ListRatio(benchmark::State& state) {
  const std::string& folder = BigFolder();
  using Clock = CpuClock;
  Clock::duration ours{}, bare{};
  for (auto _ : state) {
    // Both listings run back to back in each iteration, so a change in the machine's speed falls
    // on both alike.
    Clock::time_point t0 = Clock::now();
    benchmark::DoNotOptimize(OurListing(folder));
    Clock::time_point t1 = Clock::now();
    benchmark::DoNotOptimize(BareListing(folder));
    Clock::time_point t2 = Clock::now();
    ours += t1 - t0;
    bare += t2 - t1;
  }
  state.counters["ours_ms"] =
      std::chrono::duration<double, std::milli>(ours).count() / state.iterations();
  state.counters["bare_ms"] =
      std::chrono::duration<double, std::milli>(bare).count() / state.iterations();
  // Above 1 means our listing spent more CPU than the bare walk and sort.
  state.counters["ours_over_bare"] =
      std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(bare).count();
}
BENCHMARK(BM_ListRatio)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // An unknown flag ends the run with status 1 before any benchmark runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
