// The client's command line as operators and scripts write it, and the number texts it prints.
#include "client/Commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One row of the table that AreReadAsTheHelpSays walks; name is printed with every failed
// expectation so that a failing row can be found among the others.
struct ParseCase {
  const char* name;
  std::vector<std::wstring> args;
  bool ok;
  std::vector<aVerbKind> verbs;  // when ok
  std::string error;             // a part of the message, when not
};

// The rows show the parser's rules: a verb's argument is taken as given even when it spells
// another verb; options are read only before the first verb, so a later one is reported as an
// unknown verb; InitServer accepts negative values but not 4294967296, which needs 33 bits; waits
// must be whole non-negative numbers or decimals with nothing after them.
const ParseCase kCases[] = {
    {"one verb without an argument", {L"state"}, true, {kVerbState}, ""},
    {"a session of verbs with and without arguments",
     {L"init", L"32", L"prepare", L"Z:\\m\\a.avi", L"wait-ready", L"10", L"start", L"wait-idle",
      L"60", L"close"},
     true,
     {kVerbInit, kVerbPrepare, kVerbWaitReady, kVerbStart, kVerbWaitIdle, kVerbClose},
     ""},
    {"options before the verbs", {L"-q", L"--poll", L"5", L"driver"}, true, {kVerbDriver}, ""},
    {"a verb name as the argument of another", {L"prepare", L"start"}, true, {kVerbPrepare}, ""},
    {"a pause takes no argument", {L"pause", L"state"}, true, {kVerbPause, kVerbState}, ""},
    {"InitServer takes any 32-bit value",
     {L"init", L"-1", L"init", L"0"},
     true,
     {kVerbInit, kVerbInit},
     ""},
    {"nothing to do", {}, false, {}, "no verb"},
    {"an unknown verb", {L"play"}, false, {}, "unknown verb play"},
    {"an option after the verbs", {L"state", L"--quiet"}, false, {}, "unknown verb --quiet"},
    {"an unknown option", {L"--fast", L"state"}, false, {}, "unknown option --fast"},
    {"a missing argument", {L"state", L"prepare"}, false, {}, "prepare needs NAME"},
    {"a memory size that is not a number", {L"init", L"lots"}, false, {}, "not a usable MEMMG"},
    {"a memory size with a fraction", {L"init", L"1.5"}, false, {}, "not a usable MEMMG"},
    {"a memory size beyond 32 bits", {L"init", L"4294967296"}, false, {}, "not a usable MEMMG"},
    {"a negative wait", {L"wait-idle", L"-1"}, false, {}, "not a usable SECONDS"},
    {"a pause that is not a number", {L"sleep", L"soon"}, false, {}, "not a usable SECONDS"},
    {"a wait with trailing text", {L"wait-ready", L"10s"}, false, {}, "not a usable SECONDS"},
    {"an option without its value", {L"--expect-error"}, false, {}, "needs a value"},
    {"an empty name to expect an error of",
     {L"--expect-error", L"", L"state"},
     false,
     {},
     "needs a name"},
};

TEST(ClientArguments, AreReadAsTheHelpSays) {
  for (const ParseCase& c : kCases) {
    aClientOptions options;
    std::string error;
    // The error text is appended so that a row that fails unexpectedly shows the parser's own
    // reason.
    EXPECT_EQ(c.ok, ParseClientArgs(c.args, options, error)) << c.name << ": " << error;
    if (c.ok) {
      std::vector<aVerbKind> verbs;
      // Only the verb kinds in step order are compared here; the values the steps carry are
      // checked by CarryTheirValues.
      for (const aStep& s : options.steps) verbs.push_back(s.kind);
      EXPECT_EQ(c.verbs, verbs) << c.name;
    } else {
      // The message is matched by substring, so wording around the expected part may change
      // without breaking the row.
      EXPECT_NE(std::string::npos, error.find(c.error)) << c.name << ": " << error;
    }
  }
}

TEST(ClientArguments, CarryTheirValues) {
  aClientOptions options;
  std::string error;
  // --expect-error accumulates in order when repeated, options produce no steps of their own, and
  // a step argument keeps a trailing backslash exactly as written.
  ASSERT_TRUE(ParseClientArgs(
      {L"--expect-error", L"wide.avi", L"--expect-error", L"gone.avi", L"--time-limit", L"2.5",
       L"--memory", L"64", L"playout", L"Z:\\media\\", L"init", L"-7", L"wait-ready", L"0.25"},
      options, error))
      << error;
  EXPECT_EQ((std::vector<std::wstring>{L"wide.avi", L"gone.avi"}), options.expectError);
  EXPECT_EQ(2.5, options.itemLimit);
  EXPECT_EQ(64, options.memMg);
  // Three steps come from playout, init and wait-ready; the four options before them add none.
  ASSERT_EQ(3u, options.steps.size());
  EXPECT_TRUE(options.steps[0].argument == L"Z:\\media\\");
  EXPECT_EQ(-7, options.steps[1].number);
  EXPECT_EQ(0.25, options.steps[2].number);
}

TEST(ClientArguments, HelpNamesEveryVerbAndTheExitCodes) {
  aClientOptions options;
  std::string error;
  ASSERT_TRUE(ParseClientArgs({L"--help"}, options, error));
  EXPECT_TRUE(options.help);
  std::string help = ClientHelp();
  // Each verb name is searched with two leading spaces, so it must start an indented entry rather
  // than only appear somewhere in the text.
  for (int i = 0; i < kVerbCount; i++)
    EXPECT_NE(std::string::npos, help.find(std::string("  ") + kVerbs[i].name)) << kVerbs[i].name;
  EXPECT_NE(std::string::npos, help.find("exit codes"));
}

TEST(ClientNumbers, AreTheShortestTextThatReadsBack) {
  // 10 must print without a fraction or exponent, and 0.1 and 3.04, which no double holds exactly,
  // must print as their short decimal forms rather than their full expansions.
  EXPECT_EQ("10", ShortestNumber(10));
  EXPECT_EQ("10.01", ShortestNumber(10.01));
  EXPECT_EQ("-1", ShortestNumber(-1));
  EXPECT_EQ("0.1", ShortestNumber(0.1));
  EXPECT_EQ("3.04", ShortestNumber(3.04));
}

TEST(ClientText, IsWrittenAsUtf8WithPairsJoined) {
  // The cases cover two-, three- and four-byte sequences; where wchar_t is 16 bits the last is a
  // surrogate pair that must become one four-byte sequence.
  EXPECT_EQ("caf\xc3\xa9", Utf8(L"caf\u00e9"));
  EXPECT_EQ("\xd0\xba", Utf8(L"\u043a"));
  EXPECT_EQ("\xe6\x98\xa0", Utf8(L"\u6620"));
  EXPECT_EQ("\xf0\x9f\x98\x80", Utf8(L"\U0001F600"));
  // A lone high surrogate cannot be encoded and comes out as the replacement character.
  EXPECT_EQ("\xef\xbf\xbd", Utf8(std::wstring(1, wchar_t(0xD800))));
}

}  // namespace
