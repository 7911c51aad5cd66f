// A program that reports what the shell made of its own version resource: description, version,
// build, information, title, program key and the About text. Built with different resources (or
// none) and run by the settings tests.
//   VersionProbe OUTPUT_FILE
#include <cstdio>
#include <string>

#include "foundation/Entries.h"
#include "shell/App.h"
#include "shell/Application.h"
#include "shell/Messages.h"

namespace {

std::string aboutText, aboutTitle, aboutIcon;

// Takes the About box in place of the real one.
void Answer(void*, void* argument) {
  aClApp& app = App();
  aStrd text = static_cast<aClNode*>(argument)->Text();
  aboutText.assign(text.data ? text.data : "", text.length);
  aboutTitle.assign(app.messageTitle.data ? app.messageTitle.data : "", app.messageTitle.length);
  aboutIcon.assign(app.messageIcon.data ? app.messageIcon.data : "", app.messageIcon.length);
  app.messageResult = 0;
}

// One line per value; line breaks inside are written as "\n".
void Line(FILE* out, const char* name, aStrd value) {
  std::fprintf(out, "%s=", name);
  for (int32_t i = 0; i < value.length; i++) {
    if (value.data[i] == '\n')
      std::fputs("\\n", out);
    else
      std::fputc(value.data[i], out);
  }
  std::fputc('\n', out);
}

void Line(FILE* out, const char* name, const std::string& value) {
  Line(out, name, aStrd(value.data(), static_cast<int32_t>(value.size())));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  aClApp& app = App();
  app.callMessWait.node->listeners.AddExclusive(Answer, nullptr);
  CallHook(app.callAbout.node, aStrd());
  FILE* out = std::fopen(argv[1], "wb");
  if (!out) return 1;
  Line(out, "description", MessageText(app.descriptionId));
  Line(out, "version", app.version);
  Line(out, "build", app.build);
  Line(out, "information", MessageText(app.informationId));
  Line(out, "title", Application().title.View());
  Line(out, "programKey", app.programKey.node ? app.programKey.node->key.text : aStrd());
  Line(out, "aboutTitle", aboutTitle);
  Line(out, "aboutIcon", aboutIcon);
  Line(out, "about", aboutText);
  std::fclose(out);
  return 0;
}
