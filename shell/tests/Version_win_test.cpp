// The version resource as windres builds it into a program and the version API reads it: small
// programs with different resources (or none) report what the shell made of them.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "shell/App.h"
#include "testing/Process.h"
#include "testing/ScriptedAnswerer.h"
#include "testing/TempDir.h"

namespace {

using mrvtest::Str;

// Runs a probe that lies beside this test program and reads its report: name=value lines.
std::map<std::string, std::string> RunProbe(const std::string& probe) {
  std::map<std::string, std::string> report;
  mrvtest::TempDir dir;
  std::string out = dir.Path("report.txt");
  std::string exe = Str(App().Folder()) + probe + ".exe";
  std::string command = "\"" + exe + "\" \"" + out + "\"";
  EXPECT_EQ(0u, mrvtest::RunProgram(command)) << probe;
  std::string text = mrvtest::ReadAll(out);
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    size_t eq = line.find('=');
    if (eq != std::string::npos) report[line.substr(0, eq)] = line.substr(eq + 1);
    at = end + 1;
  }
  return report;
}

TEST(VersionResource, AFullResourceGivesTheTitleAboutTextAndProgramKey) {
  auto r = RunProbe("VersionProbe");
  EXPECT_EQ("Mirvane playback server", r["description"]);
  EXPECT_EQ("2.1.0", r["version"]);
  EXPECT_EQ("17", r["build"]);
  EXPECT_EQ("Ostrel Media\\nCopyright Ostrel Media\\nPlays out for the automation",
            r["information"]);
  EXPECT_EQ("Mirvane playback server 2.1.0", r["title"]);
  EXPECT_EQ("Software\\Ostrel Media\\Mirvane\\MrvAirServer", r["programKey"]);
  EXPECT_EQ("About", r["aboutTitle"]);
  EXPECT_EQ("@", r["aboutIcon"]);
  EXPECT_EQ(
      "Mirvane playback server\\n2.1.0 17\\n"
      "Ostrel Media\\nCopyright Ostrel Media\\nPlays out for the automation",
      r["about"]);
}

TEST(VersionResource, ASparseResourceIsReadFromItsFirstTranslation) {
  auto r = RunProbe("VersionProbeSparse");
  EXPECT_EQ("VersionProbeSparse.exe", r["description"]);  // no description: the file name
  EXPECT_EQ("7", r["version"]);                           // no dots: all of it
  EXPECT_EQ("", r["build"]);
  EXPECT_EQ("\\nCopyright nobody", r["information"]);
  EXPECT_EQ("VersionProbeSparse.exe 7", r["title"]);
  EXPECT_EQ("Software\\Halvern-Ost\\VersionProbeSparse", r["programKey"]);
  EXPECT_EQ("VersionProbeSparse.exe\\n7 \\n\\nCopyright nobody", r["about"]);
}

TEST(VersionResource, WithoutAResourceEverythingFallsBack) {
  auto r = RunProbe("VersionProbeBare");
  EXPECT_EQ("VersionProbeBare.exe", r["description"]);
  EXPECT_EQ("", r["version"]);
  EXPECT_EQ("", r["build"]);
  EXPECT_EQ("ProgramInformation", r["information"]);  // no text: the key shows
  EXPECT_EQ("VersionProbeBare.exe ", r["title"]);
  EXPECT_EQ("Software\\Halvern-Ost\\VersionProbeBare", r["programKey"]);
  EXPECT_EQ("About", r["aboutTitle"]);
  EXPECT_EQ("VersionProbeBare.exe\\n \\nProgramInformation", r["about"]);
}

}  // namespace
