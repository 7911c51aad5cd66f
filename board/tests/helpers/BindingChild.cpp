// A program that builds the driver binding at its start-up, as the server does, and writes what
// happened to the file named by its second argument: each message it was shown as
// "text|title|icon|buttons", then (mode "report") the connection and a claim of every unit, and
// "exit" from its exit handler. Mode "cancel" answers the version question with Cancel, which
// must end the process (code 0, exit handlers run) before main goes on; it returns 7 otherwise.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/Mrvinter.h"
#include "shell/App.h"

namespace {

const char* outputPath;
int answer;

void Append(const std::string& line) {
  if (FILE* out = std::fopen(outputPath, "ab")) {
    std::fwrite(line.data(), 1, line.size(), out);
    std::fclose(out);
  }
}

void Answer(void*, void* argument) {
  aClApp& app = App();
  auto text = [](aStrd v) { return std::string(v.data ? v.data : "", v.length); };
  Append(text(static_cast<aClNode*>(argument)->Text()) + "|" + text(app.messageTitle) + "|" +
         text(app.messageIcon) + "|" + text(app.messageButtons) + "\n");
  app.messageResult = answer;
}

void AtExit() { Append("exit\n"); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  bool cancel = std::strcmp(argv[1], "cancel") == 0;
  outputPath = argv[2];
  answer = cancel ? 0 : 1;
  std::atexit(AtExit);
  App().callMessWait.node->listeners.AddExclusive(&Answer, nullptr);
  MirvaneInterface binding;
  if (cancel) return 7;
  std::string report = "connected " + std::to_string(binding.Connected) + ", claim all " +
                       std::to_string(binding.ClaimAllUnits(true)) + ", units";
  for (int32_t state : binding.Units) report += " " + std::to_string(state);
  Append(report + "\n");
  return 0;
}
