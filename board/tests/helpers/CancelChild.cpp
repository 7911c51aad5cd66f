// A program whose start-up meets the driver's version question and answers Cancel: the binding
// must end the process (exit code 0) before the program's own code goes on. Writes the message
// it was shown, "text|title|icon|buttons", to the file named by its argument.
#include <cstdio>
#include <string>

#include "board/Mrvinter.h"
#include "shell/App.h"

namespace {

void AnswerCancel(void* file, void* argument) {
  aClApp& app = App();
  auto text = [](aStrd v) { return std::string(v.data ? v.data : "", v.length); };
  if (FILE* out = std::fopen(static_cast<const char*>(file), "wb")) {
    std::string line = text(static_cast<aClNode*>(argument)->Text()) + "|" +
                       text(app.messageTitle) + "|" + text(app.messageIcon) + "|" +
                       text(app.messageButtons) + "\n";
    std::fwrite(line.data(), 1, line.size(), out);
    std::fclose(out);
  }
  app.messageResult = 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  App().callMessWait.node->listeners.AddExclusive(&AnswerCancel, argv[1]);
  MirvaneInterface binding;
  return 7;
}
