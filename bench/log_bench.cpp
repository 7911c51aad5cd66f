// The operator log over a long run: a million mixer lines written to a log window whose log file
// cannot be written (the default "Folder" names a folder), with the timer's save every 1000 lines.
// Memory must stay flat: the pending text and the memo keep their bounds, the oldest lines going
// first. Counters: resident memory after the first 100k lines and after all of them, the pending
// text and memo sizes at the end, and the bytes dropped.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "log/Applog.h"
#include "log/LogForm.h"
#include "shell/App.h"

namespace {

// Resident set size in KiB, from /proc/self/status.
long ResidentKiB() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "VmRSS:", 6) == 0) kib = std::atol(line + 6);
  std::fclose(f);
  return kib;
}

void BM_MillionLinesUnsaved(benchmark::State& state) {
  const int64_t lines = state.range(0);
  long afterFirst = 0, atEnd = 0;
  int64_t pending = 0, memo = 0, dropped = 0;
  for (auto _ : state) {
    TLogForm form;
    SetEntryText(form.categories.node, "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1");
    SetEntryText(form.folder.node, "/");  // a folder: every save fails
    char number[24];
    for (int64_t i = 0; i < lines; ++i) {
      std::snprintf(number, sizeof number, "%lld", static_cast<long long>(i));
      LogWrite(1, "\nMixer: line ", number, ", mode 2, keyer on, audio muted 1 2");
      if (i % 1000 == 999) form.SaveLog();
      if (i == 100000) afterFirst = ResidentKiB();
    }
    atEnd = ResidentKiB();
    pending = form.pending.Length();
    memo = form.memo.Text().length;
    dropped = form.pending.Dropped();
    benchmark::DoNotOptimize(pending);
  }
  state.counters["rss_kib_after_100k"] = static_cast<double>(afterFirst);
  state.counters["rss_kib_at_end"] = static_cast<double>(atEnd);
  state.counters["pending_bytes"] = static_cast<double>(pending);
  state.counters["memo_bytes"] = static_cast<double>(memo);
  state.counters["dropped_bytes"] = static_cast<double>(dropped);
  state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_MillionLinesUnsaved)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
