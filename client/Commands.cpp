// The operator client's command line: verbs, options, help, and the number and text forms it
// prints.
#include "client/Commands.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

// Each entry maps a command-line word to its kind; a non-null argument makes the verb consume
// exactly one following word, and the table's order is the help text's order, not the order of
// aVerbKind.
const aVerbInfo kVerbs[] = {
    {"init", kVerbInit, "MEMMG", "InitServer(MEMMG): open the engine (32 is the usual size)"},
    {"prepare", kVerbPrepare, "NAME", "PreparePlayback(NAME): build an item (.avi or .tml)"},
    {"start", kVerbStart, nullptr, "StartPlayback: put the prepared item on air"},
    {"stop", kVerbStop, nullptr, "StopPlayback: stop the item on air"},
    {"state", kVerbState, nullptr, "GetState: play and prepare state"},
    {"duration", kVerbDuration, nullptr, "GetDuration: seconds of the prepared item"},
    {"error", kVerbError, nullptr, "GetErrorString: what went wrong last"},
    {"list", kVerbList, "FOLDER", "GetFileList(FOLDER): the folder's .avi and .tml files"},
    {"item-duration", kVerbItemDuration, "NAME",
     "GetItemDuration(NAME): seconds of any item, -1 when unknown"},
    {"driver", kVerbDriver, nullptr, "GetDriverState: None, Busy or Ok"},
    {"close", kVerbClose, nullptr, "CloseServer: close the engine"},
    {"wait-ready", kVerbWaitReady, "SECONDS",
     "GetState until prepare state Ready (exit 1 on Error, 5 after SECONDS)"},
    {"wait-idle", kVerbWaitIdle, "SECONDS",
     "GetState until play state is no longer Playing (exit 5 after SECONDS)"},
    {"sleep", kVerbSleep, "SECONDS", "no call: wait SECONDS, holding the server object"},
    {"pause", kVerbPause, nullptr,
     "no call: wait for a line of standard input (or its end), holding the server object"},
    {"playout", kVerbPlayout, "FOLDER",
     "a whole round over FOLDER: init, list, durations, prepare, play to the end of each item, "
     "the --expect-error names, close; a timeline, exit 1 if any step went wrong"},
};
// Derived from the array size, so adding a row to kVerbs needs no other change here.
const int kVerbCount = sizeof kVerbs / sizeof kVerbs[0];

namespace {

// Widens each ASCII name one byte per character and compares exactly, so matching is
// case-sensitive ("Start" is unknown); null for any word that is not a verb.
const aVerbInfo* FindVerb(const std::wstring& word) {
  for (const aVerbInfo& v : kVerbs) {
    std::wstring name(v.name, v.name + std::strlen(v.name));
    if (name == word) return &v;
  }
  return nullptr;
}

// A number of the whole text; false for anything else (empty, trailing bytes, out of range).
bool ReadNumber(const std::wstring& text, double& out) {
  if (text.empty()) return false;
  const wchar_t* begin = text.c_str();
  wchar_t* end = nullptr;
  // wcstod only sets errno on a range error, so a stale value would reject a good number. "1e400"
  // fails on ERANGE, "12abc" on the trailing 'a', and "inf" or "nan" on isfinite; leading white
  // space is skipped by wcstod, so " 5" reads as 5.
  errno = 0;
  double value = std::wcstod(begin, &end);
  if (errno != 0 || end == begin || *end != L'\0' || !std::isfinite(value)) return false;
  out = value;
  return true;
}

}  // namespace

// Reads each element as a 16-bit UTF-16 code unit, joins surrogate pairs and writes one to four
// bytes per code point.
std::string Utf8(const std::wstring& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    uint32_t c = static_cast<uint16_t>(text[i]);
    // A high half followed by a low half makes one code point: D83D DE00 gives 0x10000 + (0x3D <<
    // 10) + 0x200 = 0x1F600, and i skips the low half.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
      uint32_t low = static_cast<uint16_t>(text[i + 1]);
      if (low >= 0xDC00 && low < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i++;
      }
    }
    // A high half at the end or before a non-low unit, or a stray low half, becomes U+FFFD,
    // written as EF BF BD.
    if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;  // a lone half of a pair
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string ShortestNumber(double value) {
  char text[40];
  for (int digits = 0; digits <= 17; digits++) {
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    if (std::strtod(text, nullptr) == value) return text;
  }
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

bool ParseClientArgs(const std::vector<std::wstring>& args, aClientOptions& options,
                     std::string& error) {
  size_t i = 0;
  // Steps the shared index i past the option's value, so the loop's own i++ then lands on the next
  // word; false with a message when the option is the last word.
  auto Value = [&](const char* option, std::wstring& out) {
    if (i + 1 >= args.size()) {
      error = std::string(option) + " needs a value";
      return false;
    }
    out = args[++i];
    return true;
  };
  // Options first; the first word that is not one starts the verbs.
  for (; i < args.size(); i++) {
    const std::wstring& a = args[i];
    std::wstring value;
    double number = 0;
    // Returns at once, leaving the words after it unchecked and steps possibly empty; the caller
    // tests help before anything else.
    if (a == L"--help" || a == L"-h" || a == L"/?") {
      options.help = true;
      return true;
    } else if (a == L"--quiet" || a == L"-q") {
      options.quiet = true;
    } else if (a == L"--expect-error") {
      if (!Value("--expect-error", value)) return false;
      if (value.empty()) {
        error = "--expect-error needs a name";
        return false;
      }
      options.expectError.push_back(value);
    } else if (a == L"--poll" || a == L"--time-limit" || a == L"--memory") {
      std::string name = Utf8(a);
      if (!Value(name.c_str(), value)) return false;
      if (!ReadNumber(value, number) || number < 0 || (a == L"--poll" && number > 10000) ||
          (a == L"--memory" && (number != std::floor(number) || number > 2147483647.0))) {
        error = name + ": not a usable number: " + Utf8(value);
        return false;
      }
      if (a == L"--poll") options.pollMs = static_cast<int>(number);
      if (a == L"--time-limit") options.itemLimit = number;
      if (a == L"--memory") options.memMg = static_cast<int>(number);
    } else if (a.size() > 1 && a[0] == L'-' && a[1] == L'-') {
      error = "unknown option " + Utf8(a);
      return false;
    } else {
      // Leaves i on the first verb so the second loop starts there.
      break;
    }
  }
  // A word after a verb that takes an argument is always that argument, even if it names a verb:
  // "prepare start" prepares an item called start.
  for (; i < args.size(); i++) {
    const aVerbInfo* verb = FindVerb(args[i]);
    if (!verb) {
      error = "unknown verb " + Utf8(args[i]) + " (options come before the verbs)";
      return false;
    }
    aStep step;
    step.kind = verb->kind;
    if (verb->argument) {
      if (i + 1 >= args.size()) {
        error = std::string(verb->name) + " needs " + verb->argument;
        return false;
      }
      step.argument = args[++i];
      // Only these four verbs check their argument as a number; prepare, list, item-duration and
      // playout keep theirs as text.
      bool numeric = step.kind == kVerbInit || step.kind == kVerbWaitReady ||
                     step.kind == kVerbWaitIdle || step.kind == kVerbSleep;
      if (numeric) {
        // InitServer takes any 32-bit value, the server decides what it means; a wait any
        // number of seconds from 0.
        bool ok = ReadNumber(step.argument, step.number);
        // The bounds are exactly the 32-bit int range, so Run's static_cast<int> of step.number
        // stays in range; "init 32.0" passes as 32 and "init -1" is allowed, but "sleep -1" is
        // not.
        if (ok && step.kind == kVerbInit)
          ok = step.number == std::floor(step.number) && step.number >= -2147483648.0 &&
               step.number <= 2147483647.0;
        if (ok && step.kind != kVerbInit) ok = step.number >= 0;
        if (!ok) {
          error = std::string(verb->name) + ": not a usable " + verb->argument + ": " +
                  Utf8(step.argument);
          return false;
        }
      }
    }
    options.steps.push_back(step);
  }
  // Also reached with no words at all, or with options and no verb after them.
  if (options.steps.empty()) {
    error = "no verb given (mrvclient --help lists them)";
    return false;
  }
  return true;
}

// The verb lines come from kVerbs, so a new row appears here without other edits; the options part
// is fixed text.
std::string ClientHelp() {
  std::string h =
      "mrvclient: drives the Mirvane playback server (mrvairserver.MrvAirPlaybackServer)\n"
      "\n"
      "usage: mrvclient [options] VERB [ARG] [VERB [ARG]]...\n"
      "\n"
      "The verbs run in order against one server object, so a sequence is one session: a\n"
      "server that the client's activation started ends when the client lets go of it.\n"
      "\n"
      "verbs:\n";
  for (const aVerbInfo& v : kVerbs) {
    std::string left = std::string("  ") + v.name;
    if (v.argument) left += std::string(" ") + v.argument;
    // Pads the name and argument to column 24 so the descriptions line up; a longer left part is
    // left as it is.
    if (left.size() < 24) left.resize(24, ' ');
    h += left + v.help + "\n";
  }
  h += "\n"
       "options (before the verbs):\n"
       "  -q, --quiet             values only: one line per verb that answers something\n"
       "  --poll MS               pause between two GetState calls of a wait (20)\n"
       "  --expect-error NAME     playout: NAME (in FOLDER, or a path) must end in Error with\n"
       "                          a text; it is tried after the folder's other items\n"
       "  --time-limit SECONDS    playout: time a preparation may take, and a play on top of\n"
       "                          the item's duration (60)\n"
       "  --memory MEMMG          playout: InitServer's argument (32)\n"
       "  -h, --help              this text\n"
       "\n"
       "Names are the server's: Windows paths (under Wine Z:\\ is the Linux root). A FOLDER\n"
       "ends with a separator.\n"
       "\n"
       "exit codes: 0 every verb did what it should; 1 a wait ended in Error or a step of the\n"
       "round went wrong; 2 usage; 3 the server could not be activated; 4 a method answered an\n"
       "automation error; 5 a wait ran out of time.\n";
  return h;
}
