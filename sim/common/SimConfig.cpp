// The simulators' settings file: its "key = value" lines and the rules that choose calls.
#include "sim/common/SimConfig.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "sim/JournalReader.h"

namespace mrvsim {

namespace {

// Input that is all blanks gives an empty string.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Empty when the variable is unset or its value does not fit the buffer; in that case n is the
// size needed.
std::string EnvPath() {
  char buffer[MAX_PATH * 2];
  DWORD n = GetEnvironmentVariableA("MRV_SIM_CONFIG", buffer, sizeof buffer);
  if (n == 0 || n >= sizeof buffer) return std::string();
  return std::string(buffer, n);
}

// Reads until end of file or a failed read. Reading stops once the text passes 1 MiB, and since
// the check comes before each append up to 4 KiB more may come in. A file that cannot be opened
// gives empty text.
std::string ReadAll(const std::string& path) {
  std::string text;
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0 && text.size() < (1u << 20))
    text.append(buffer, got);
  CloseHandle(h);
  return text;
}

}  // namespace

// Only an exact whole number is accepted, so "12ms" fails because *end is not '\0'. "010" reads as
// 10, and "-12" gives -12. "0x80000000" gives v = 2147483648, whose 32-bit pattern read as int is
// -2147483648.
bool ParseNumber(const std::string& text, long* value) {
  std::string t = Trim(text);
  if (t.empty()) return false;
  char* end = nullptr;
  // Base 0 would read a leading 0 as octal; only 0x switches the base.
  bool neg = t[0] == '-';
  std::string digits = neg ? t.substr(1) : t;
  int base =
      (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) ? 16 : 10;
  unsigned long long v = std::strtoull(digits.c_str(), &end, base);
  if (end == digits.c_str() || *end != '\0') return false;
  // HRESULTs are written as unsigned hex: keep their 32-bit pattern.
  long r = static_cast<long>(static_cast<int>(static_cast<unsigned>(v)));
  *value = neg ? -r : r;
  return true;
}

bool Settings::Has(const std::string& key) const { return values.count(key) != 0; }

// A missing key and a value that is not a whole number both give fallback.
long Settings::Int(const std::string& key, long fallback) const {
  auto it = values.find(key);
  long v;
  return it != values.end() && ParseNumber(it->second, &v) ? v : fallback;
}

// strtod must consume the whole value. No trimming is needed here because Parse already trimmed
// every value.
double Settings::Real(const std::string& key, double fallback) const {
  auto it = values.find(key);
  if (it == values.end()) return fallback;
  char* end = nullptr;
  double v = std::strtod(it->second.c_str(), &end);
  return end != it->second.c_str() && *end == '\0' ? v : fallback;
}

std::string Settings::Text(const std::string& key, const std::string& fallback) const {
  auto it = values.find(key);
  return it != values.end() ? it->second : fallback;
}

// Each comma-separated item goes through ParseNumber, which trims it, so "1, 3" holds 3, and empty
// items are skipped. The condition pos <= size still visits an empty last item. For "1,3", pos
// runs 0, 2, 4, and the loop ends after the item "3".
bool Settings::ListHas(const std::string& key, long number) const {
  auto it = values.find(key);
  if (it == values.end()) return false;
  const std::string& list = it->second;
  size_t pos = 0;
  while (pos <= list.size()) {
    size_t end = list.find(',', pos);
    if (end == std::string::npos) end = list.size();
    long v;
    if (ParseNumber(list.substr(pos, end - pos), &v) && v == number) return true;
    pos = end + 1;
  }
  return false;
}

namespace {

// "<kind>.<operation>[(<arguments>)][#<n>]": false for a key that is not such a rule.
bool SplitRuleKey(const std::string& key, int* kind, std::string* operation,
                  std::vector<std::string>* pattern, long* nth) {
  // Every prefix is compared. No prefix begins another, so at most one sets kind.
  static const char* const kKinds[] = {"fail.", "result.", "delay."};
  *kind = -1;
  size_t rest = 0;
  for (int k = 0; k < 3; ++k) {
    size_t n = std::strlen(kKinds[k]);
    if (key.compare(0, n, kKinds[k]) == 0) {
      *kind = k;
      rest = n;
    }
  }
  if (*kind < 0) return false;
  // The operation runs up to the first '(' or '#'. For example, "fail.vdc_register(2)#3" gives
  // kind 0, operation vdc_register, pattern {"2"} and nth 3.
  size_t end = key.find_first_of("(#", rest);
  *operation = Trim(key.substr(rest, end == std::string::npos ? std::string::npos : end - rest));
  if (operation->empty()) return false;
  pattern->clear();
  *nth = 0;
  if (end != std::string::npos && key[end] == '(') {
    // The pattern ends at the key's last ')'. It is split like a journal line, so a quoted text
    // compares equal to the reader's unquoted argument.
    size_t close = key.rfind(')');
    if (close == std::string::npos || close < end) return false;
    *pattern = SplitJournalTokens(key.substr(end + 1, close - end - 1));
    // After ')' only blanks may come before an optional '#'; anything else rejects the key.
    end = key.find_first_not_of(" \t", close + 1);
  }
  if (end != std::string::npos) {
    // The call number must be a whole number of at least 1, so "#0" or "#x" rejects the whole key.
    if (key[end] != '#' || !ParseNumber(key.substr(end + 1), nth) || *nth < 1) return false;
  }
  return true;
}

// The pattern is a prefix: extra arguments are ignored, and "*" takes any one argument. An empty
// pattern matches every call of the operation.
bool Matches(const std::vector<std::string>& pattern, const std::vector<std::string>& args) {
  if (pattern.size() > args.size()) return false;
  for (size_t i = 0; i < pattern.size(); ++i)
    if (pattern[i] != "*" && pattern[i] != args[i]) return false;
  return true;
}

}  // namespace

// Lines are trimmed, and blank lines and lines starting with '#' are skipped. Only the first '='
// splits, so values may contain '='. A later line with the same key replaces an earlier one.
void Settings::Parse(const std::string& text) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    values[Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
  }
  // Rules with the same operation and pattern share one counter, so "fail.X(1)#2" and
  // "delay.X(1)#2" count the same calls. Rules are built in the map's key order.
  std::vector<std::pair<std::string, std::vector<std::string>>> selectors;
  for (const auto& entry : values) {
    Rule r;
    // A rule key whose value is not a whole number gives no rule, but it stays in values.
    if (!SplitRuleKey(entry.first, &r.kind, &r.operation, &r.pattern, &r.nth) ||
        !ParseNumber(entry.second, &r.value))
      continue;
    auto selector = std::make_pair(r.operation, r.pattern);
    size_t k = 0;
    while (k < selectors.size() && selectors[k] != selector) ++k;
    if (k == selectors.size()) selectors.push_back(selector);
    r.counter = k;
    rules_.push_back(r);
  }
  // Every counter starts at zero for each parsed Settings, so call numbers count from the moment
  // these settings were read.
  counts_.assign(selectors.size(), 0);
}

CallRules Settings::ForCall(const std::string& operation,
                            const std::vector<std::string>& args) const {
  CallRules rules;
  if (rules_.empty()) return rules;
  std::vector<bool> hit(rules_.size(), false);
  // count is filled from counts_ while the lock is held. The choice below therefore uses one
  // snapshot that includes this call, while other threads go on counting.
  std::vector<long> count(counts_.size(), 0);
  {
    // Each call counts once for every pattern it matches, whatever kinds of rule share it.
    std::lock_guard<std::mutex> guard(countLock_);
    std::vector<bool> counted(counts_.size(), false);
    for (size_t i = 0; i < rules_.size(); ++i) {
      const Rule& r = rules_[i];
      if (r.operation != operation || !Matches(r.pattern, args)) continue;
      hit[i] = true;
      if (!counted[r.counter]) {
        counted[r.counter] = true;
        ++counts_[r.counter];
      }
    }
    count = counts_;
  }
  // Where several rules of a kind hit, the one naming a call number wins, then the longer pattern.
  long best[3] = {-1, -1, -1};
  for (size_t i = 0; i < rules_.size(); ++i) {
    const Rule& r = rules_[i];
    // A numbered rule applies only when its counter equals nth for this very call. With "#2", only
    // the second matching call qualifies, and no later one does.
    if (!hit[i] || (r.nth > 0 && count[r.counter] != r.nth)) continue;
    // A call number adds 1000000, so a numbered rule beats any unnumbered one; after that, the
    // longer pattern wins. Because only a strictly higher score replaces, on a tie the first rule
    // in key order stays.
    long score = (r.nth > 0 ? 1000000 : 0) + static_cast<long>(r.pattern.size());
    if (score <= best[r.kind]) continue;
    best[r.kind] = score;
    if (r.kind == 0) {
      rules.fails = true;
      rules.failure = r.value;
    } else if (r.kind == 1) {
      rules.forced = true;
      rules.result = r.value;
    } else {
      // A negative delay becomes 0.
      rules.delayMs = r.value > 0 ? r.value : 0;
    }
  }
  return rules;
}

// path and text hold what current was parsed from. A new Settings, with fresh counters, is made
// only when either of them differs, while callers still holding the old pointer keep using it.
// Without MRV_SIM_CONFIG both stay empty, and the empty initial Settings is kept.
std::shared_ptr<const Settings> CurrentSettings() {
  static std::mutex lock;
  static std::string path, text;
  static std::shared_ptr<const Settings> current = std::make_shared<Settings>();
  std::lock_guard<std::mutex> guard(lock);
  // The content decides, not the write time: coarse file times make two quick rewrites of
  // equal length look alike. The file is small; reading it per call is cheap.
  std::string now = EnvPath();
  // An unset variable skips reading and gives empty text.
  std::string fresh = now.empty() ? std::string() : ReadAll(now);
  if (now != path || fresh != text) {
    auto made = std::make_shared<Settings>();
    made->path = now;
    made->Parse(fresh);
    current = made;
    path = now;
    text = fresh;
  }
  return current;
}

}  // namespace mrvsim
