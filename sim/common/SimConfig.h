// Settings of the simulators for one process: "key = value" lines of the file that the
// environment variable MRV_SIM_CONFIG names. The file is read again whenever the variable or the
// file changes, so a test may rewrite it between calls. Keys are listed in sim/README.md.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace mrvsim {

// What the settings make of one call ("fail.", "result." and "delay." keys; sim/README.md
// "Choosing the calls a setting hits").
struct CallRules {
  bool fails = false;  // answer `failure` without doing anything
  long failure = 0;
  bool forced = false;  // do the work, write the out values, then answer `result`
  long result = 0;
  long delayMs = 0;  // take this long before the work
};

class Settings {
 public:
  bool Has(const std::string& key) const;
  long Int(const std::string& key, long fallback) const;  // decimal, 0x hex, or negative
  double Real(const std::string& key, double fallback) const;
  std::string Text(const std::string& key, const std::string& fallback) const;
  // True when the comma list under key contains the number.
  bool ListHas(const std::string& key, long number) const;
  // Counts one call of the operation with its journalled in arguments and gives the rules that
  // hit it. A call number counts the calls that match its key's argument pattern, from the moment
  // these settings were read; thread-safe.
  CallRules ForCall(const std::string& operation, const std::vector<std::string>& args) const;

  // Fills values and the call rules from the file's text.
  void Parse(const std::string& text);

  std::map<std::string, std::string> values;
  std::string path;  // the file these came from, empty without MRV_SIM_CONFIG

 private:
  // "<kind>.<operation>[(<arguments>)][#<n>] = <value>"
  struct Rule {
    int kind;  // 0 fail, 1 result, 2 delay
    std::string operation;
    std::vector<std::string> pattern;  // leading arguments; "*" takes any
    long nth;                          // 0: every matching call
    long value;
    size_t counter;  // rules of one operation and pattern share a count
  };
  std::vector<Rule> rules_;
  mutable std::mutex countLock_;
  mutable std::vector<long> counts_;
};

// The current settings; thread-safe. The file is read at every call, parsed only when changed.
std::shared_ptr<const Settings> CurrentSettings();

// Parses one number as the settings do; false for text that is not a whole number.
bool ParseNumber(const std::string& text, long* value);

}  // namespace mrvsim
