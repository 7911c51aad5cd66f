#pragma once
// The operator client's command line: global options, then verbs that run in order against one
// server object. Kept apart from COM so that it can be checked without a server.
//
//   mrvclient [options] VERB [ARG] [VERB [ARG]]...
//
// Every verb takes a fixed number of arguments (0 or 1), so a sequence needs no separators.

#include <string>
#include <vector>

// What a verb does; one per method of IMrvAirPlaybackServer, then the waits and the round.
enum aVerbKind {
  kVerbPrepare,       // PreparePlayback NAME
  kVerbStart,         // StartPlayback
  kVerbStop,          // StopPlayback
  kVerbState,         // GetState
  kVerbList,          // GetFileList FOLDER
  kVerbDuration,      // GetDuration
  kVerbInit,          // InitServer MEMMG
  kVerbClose,         // CloseServer
  kVerbError,         // GetErrorString
  kVerbItemDuration,  // GetItemDuration NAME
  kVerbDriver,        // GetDriverState
  kVerbWaitReady,     // GetState until prepare Ready (or Error), at most SECONDS
  kVerbWaitIdle,      // GetState until play Idle, at most SECONDS
  kVerbPlayout,       // the whole round over FOLDER
  kVerbSleep,         // no call: a pause of SECONDS, holding the object
  kVerbPause,         // no call: until a line (or the end) of standard input, holding the object
};

struct aVerbInfo {
  const char* name;
  aVerbKind kind;
  const char* argument;  // the argument's name in the help; null for none
  const char* help;
};
// Every verb, in the order of the help text.
extern const aVerbInfo kVerbs[];
extern const int kVerbCount;

struct aStep {
  aVerbKind kind = kVerbState;
  std::wstring argument;  // empty when the verb takes none
  double number = 0;      // MEMMG or SECONDS, read from argument
};

struct aClientOptions {
  bool help = false;
  bool quiet = false;     // values only, one line per verb that answers something
  int pollMs = 20;        // between two GetState calls of a wait
  double itemLimit = 60;  // playout: seconds a preparation may take; playing may take the
                          // item's duration on top
  int memMg = 32;         // playout: InitServer's argument
  std::vector<std::wstring> expectError;  // playout: names that must end in prepare Error
  std::vector<aStep> steps;
};

// Exit codes, for scripts.
enum : int {
  kExitOk = 0,
  kExitNotAsExpected = 1,  // a wait ended in Error, or a step of the round went wrong
  kExitUsage = 2,
  kExitNoServer = 3,    // activation failed
  kExitCallFailed = 4,  // a method answered a failure (an automation error)
  kExitTimeLimit = 5,   // a wait ran out of time
};

// Reads argv (without the program name) into options; false with a message in error for a
// command line that cannot be run (then nothing of options is to be trusted).
bool ParseClientArgs(const std::vector<std::wstring>& args, aClientOptions& options,
                     std::string& error);

// The help text.
std::string ClientHelp();

// The shortest decimal text that reads back as the same double ("10", "10.01", "-1").
std::string ShortestNumber(double value);

// UTF-8 of a wide text, for output.
std::string Utf8(const std::wstring& text);
