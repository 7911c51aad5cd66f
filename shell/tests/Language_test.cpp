/*
 * Tests for the translation loader: aAppLang reads ".lng" text into an aTransTable, follows "@"
 * includes from the program's folder, switches languages and the help file, and picks a default
 * language from a country code. Each test builds a Program: a scratch folder holding the path of
 * "prog.exe", a table of its own and a language object bound to both. A ScriptedAnswerer catches
 * the messages that report missing files, so each test can check what was shown. Program puts the
 * application's help file back when it is destroyed, because SelectLanguage changes it.
 */
#include "shell/Language.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/Application.h"
#include "shell/Messages.h"
#include "testing/ScriptedAnswerer.h"
#include "testing/TempDir.h"

namespace {

using mrvtest::ScriptedAnswerer;
using mrvtest::Shown;
using mrvtest::Str;
using mrvtest::TempDir;

// A program "prog.exe" in a scratch folder, with its own table and language object.
struct Program {
  TempDir dir;
  std::string exe = dir.Path() + mrvtest::kSeparator + "prog.exe";
  aPathInfo path{aStrd(exe.c_str())};
  aTransTable table;
  // The language object names its files after the program path without its extension: selecting
  // "German" reads "progGerman.lng" beside it.
  aAppLang lang{&table, &path};
  // The help file is application-wide state that SelectLanguage rewrites, so it is saved here and
  // restored by the destructor; otherwise the next test would start from this test's help file.
  std::string savedHelpFile = Str(Application().helpFile.View());
  ~Program() { Application().helpFile.Assign(aStrd(savedHelpFile.c_str())); }

  void Lng(const std::string& name, const std::string& bytes) { dir.Write(name + ".lng", bytes); }
  // FindMessage gives 0 for an empty key and -1 for an unknown one, so "<absent>" tells a key that
  // was never registered apart from one whose text is empty.
  std::string Text(const char* key) {
    int32_t id = table.FindMessage(key);
    return id > 0 ? Str(table.MessageText(id)) : "<absent>";
  }
  std::string Missing(const std::string& name) {
    return "Cannot find translation file\n" + dir.Path() + mrvtest::kSeparator + name + ".lng";
  }
};

// Every case runs in a fresh Program. Any line end becomes CR LF between text lines:
// "a\n\nb\n\n#U" has the lines "a", "", "b" and "" before the next key, and gives
// "a\r\n\r\nb\r\n". A line starting with ';' ends the text and hides the lines after it until the
// next '#'. A later entry with text replaces an earlier one, and a key with no text leaves it as
// it was.
TEST(Translation, EntriesCommentsAndLineEnds) {
  struct Case {
    const char* what;
    std::string file;
    const char* key;
    std::string text;
  } cases[] = {
      {"CR LF", "#Title\r\nTranslated\r\n", "Title", "Translated"},
      {"LF", "#Title\nline 1\nline 2\n", "Title", "line 1\r\nline 2"},
      {"CR only", "#Title\rline 1\rline 2", "Title", "line 1\r\nline 2"},
      {"mixed ends", "#Title\r\na\rb\nc", "Title", "a\r\nb\r\nc"},
      {"blanks after the key", "#Title  \t \nx\n", "Title", "x"},
      {"blanks before the key", "# Title\nx\n", " Title", "x"},
      {"blank line inside and at the end", "#T\na\n\nb\n\n#U\n", "T", "a\r\n\r\nb\r\n"},
      {"ends at a comment", "#T\na\n;note\nb\n", "T", "a"},
      {"comment swallows to the next entry", ";c\nx\n;d\n#T\ny\n", "T", "y"},
      {"comment lines are no entries", ";c\n#T\nz\n", "T", "z"},
      {"NUL bytes are text", std::string("#T\na\0b\n", 7), "T", std::string("a\0b", 3)},
      {"text after an ignored line", "junk\n\n#T\nv", "T", "v"},
      {"last non-empty text wins", "#T\nfirst\n#T\nsecond\n#T\n", "T", "second"},
  };
  for (const Case& c : cases) {
    Program p;
    p.table.RegisterMessage("Title", "Default");
    // The size is passed explicitly so that the NUL case keeps the bytes after its NUL.
    p.lang.LoadTranslationText(aStrd(c.file.data(), static_cast<int32_t>(c.file.size())));
    EXPECT_EQ(c.text, p.Text(c.key)) << c.what;
    // Each call counts as one file, whatever the text holds.
    EXPECT_EQ(1, p.lang.FileCount()) << c.what;
  }
}

TEST(Translation, KnownKeysGetTranslationsAndUnknownOnesAreRegistered) {
  Program p;
  int32_t known = p.table.RegisterMessage("wrongopen", "Cannot load");
  int32_t title = p.table.RegisterMessage("MIRVANE error");
  p.lang.LoadTranslationText(
      "#wrongopen\nNe mogu zagruzit\n#MIRVANE error\nOshibka\n#\nempty key\n"
      "#fresh key\nnew\n#empty text\n");
  EXPECT_EQ("Ne mogu zagruzit", Str(p.table.MessageText(known)));
  EXPECT_EQ("Oshibka", Str(p.table.MessageText(title)));
  EXPECT_EQ("new", p.Text("fresh key"));
  int32_t empty = p.table.FindMessage("empty text");
  ASSERT_GT(empty, 0);
  EXPECT_EQ("empty text", Str(p.table.MessageText(empty)));
  // A key first seen in a file is registered with no default, so it shows its key once
  // translations are cleared.
  EXPECT_TRUE(p.table.At(p.table.FindMessage("fresh key")).defaultText.IsEmpty());
  // An empty text leaves an earlier translation of the same load.
  p.lang.LoadTranslationText("#wrongopen\n");
  EXPECT_EQ("Ne mogu zagruzit", Str(p.table.MessageText(known)));
  // Another language clears it.
  ScriptedAnswerer answerer;
  // Selecting the default language drops every translation and loads no file, and it shows
  // nothing.
  p.lang.SelectLanguage("-- Default --");
  EXPECT_EQ("Cannot load", Str(p.table.MessageText(known)));
  EXPECT_EQ("fresh key", p.Text("fresh key"));  // the key stays, its text is gone
  EXPECT_EQ(0, p.lang.FileCount());
  EXPECT_TRUE(answerer.shown.empty());
}

TEST(Translation, EmptyInputHasNoLines) {
  Program p;
  p.lang.LoadTranslationText(aStrd());
  EXPECT_EQ(0, p.lang.FileCount());
  // A lone line end already counts as a file, while empty text does not.
  p.lang.LoadTranslationText("\n");
  EXPECT_EQ(1, p.lang.FileCount());
  // An empty file beside the program is found: nothing is reported and nothing is kept.
  Program q;
  ScriptedAnswerer answerer;
  q.Lng("empty", "");
  q.lang.LoadTranslationFile("empty");
  EXPECT_EQ(0, q.lang.FileCount());
  EXPECT_TRUE(answerer.shown.empty());
}

// An include is read at the point where it appears. "A" takes the text from "part" because the
// include comes after main's "A", and main's "B" after the include overrides part's. The missing
// "gone" is reported once, the rest of main is still read, and only the two files that were found
// are counted.
TEST(Translation, IncludesLoadInPlaceAndAMissingOneIsReported) {
  Program p;
  ScriptedAnswerer answerer;
  p.Lng("main", "#A\nfrom main\n@part\n#B\nafter include\n@gone\n#C\nstill parsed\n");
  p.Lng("part", "#A\nfrom part\n#B\nfrom part\n#D\nonly in part\n");
  p.lang.LoadTranslationFile("main");
  EXPECT_EQ("from part", p.Text("A"));  // the include came later
  EXPECT_EQ("after include", p.Text("B"));
  EXPECT_EQ("only in part", p.Text("D"));
  EXPECT_EQ("still parsed", p.Text("C"));
  EXPECT_EQ(2, p.lang.FileCount());
  ASSERT_EQ(1u, answerer.shown.size());
  EXPECT_EQ((Shown{p.Missing("gone"), "Error", "!", ""}), answerer.shown[0]);
}

TEST(Translation, AFileThatIncludesItselfIsLoadedTenTimes) {
  Program p;
  ScriptedAnswerer answerer;
  p.Lng("loop", "#K\nv\n@loop\n@loop\n");
  p.lang.LoadTranslationFile("loop");
  // The repeated self-include stops at ten loads in all, and nothing is reported.
  EXPECT_EQ(10, p.lang.FileCount());
  EXPECT_EQ("v", p.Text("K"));
  EXPECT_TRUE(answerer.shown.empty());
}

// The include name keeps its NUL, so no file by that name exists. It is reported as missing, and
// "real.lng" is not read.
TEST(Translation, IncludeNamesWithNulAreNotCutShort) {
  Program p;
  ScriptedAnswerer answerer;
  p.Lng("real", "#K\nwrong file\n");
  // "@real\0x" must not open "real.lng" through a name cut at the NUL.
  p.lang.LoadTranslationText(aStrd("@real\0x\n", 8));
  EXPECT_EQ("<absent>", p.Text("K"));
  ASSERT_EQ(1u, answerer.shown.size());
  EXPECT_EQ("Error", answerer.shown[0].title);
}

TEST(Translation, MegabyteLinesAndTexts) {
  Program p;
  std::string key(1 << 20, 'k');
  std::string text(1 << 20, 't');
  p.Lng("big", "#" + key + "\n" + text + "\n" + text + "\r#small\ns");
  p.lang.LoadTranslationFile("big");
  // The lone CR between the two texts becomes CR LF, as with short lines.
  EXPECT_EQ(text + "\r\n" + text, p.Text(key.c_str()));
  EXPECT_EQ("s", p.Text("small"));
}

TEST(Translation, SelectLanguageReadsTheFileBesideTheProgramAndPicksTheHelpFile) {
  Program p;
  ScriptedAnswerer answerer;
  int32_t id = p.table.RegisterMessage("Error");
  p.Lng("progGerman", "#Error\nFehler\n");
  p.lang.SelectLanguage("German");
  EXPECT_EQ("Fehler", Str(p.table.MessageText(id)));
  std::string base = p.dir.Path() + mrvtest::kSeparator + "prog";
  // Without "progGerman.hlp" the help file is the program's own "prog.hlp"; the language's help
  // file is chosen only once it exists.
  EXPECT_EQ(base + ".hlp", Str(Application().helpFile.View()));  // no progGerman.hlp
  p.dir.Write("progGerman.hlp", "help");
  p.lang.SelectLanguage("German");
  EXPECT_EQ(base + "German.hlp", Str(Application().helpFile.View()));
  EXPECT_EQ(1, p.lang.FileCount());

  // These names all act as no language: translations are cleared, no file is read and nothing is
  // reported.
  for (const char* none : {"-- Default --", "", "-x"}) {
    p.lang.SelectLanguage(none);
    EXPECT_EQ("Error", Str(p.table.MessageText(id))) << none;
    EXPECT_EQ(0, p.lang.FileCount()) << none;
    EXPECT_EQ(base + ".hlp", Str(Application().helpFile.View())) << none;
  }
  EXPECT_TRUE(answerer.shown.empty());

  // A missing language file is reported with its full path, and the default texts stay.
  p.lang.SelectLanguage("French");  // missing: reported, defaults stay
  EXPECT_EQ("Error", Str(p.table.MessageText(id)));
  ASSERT_EQ(1u, answerer.shown.size());
  EXPECT_EQ((Shown{p.Missing("progFrench"), "Error", "!", ""}), answerer.shown[0]);
}

TEST(Translation, DefaultLanguageIsRussianOnlyForCountryCodeSevenWithItsFile) {
  TempDir dir;
  std::string base = dir.Path() + mrvtest::kSeparator + "prog";
  // Only the exact code "7" picks Russian, and only when "progRussian.lng" exists. Codes such as
  // "70" or " 7" keep the default.
  EXPECT_EQ("-- Default --", Str(ChooseDefaultLanguage("7", aStrd(base.c_str()))));
  dir.Write("progRussian.lng", "#x\ny\n");
  EXPECT_EQ("Russian", Str(ChooseDefaultLanguage("7", aStrd(base.c_str()))));
  for (const char* other : {"1", "70", "", " 7", "49"})
    EXPECT_EQ("-- Default --", Str(ChooseDefaultLanguage(other, aStrd(base.c_str())))) << other;
}

#ifdef _WIN32
TEST(Translation, TheUserLocaleHasANumericCountryCode) {
  std::string code = Str(UserCountryCode());
  ASSERT_FALSE(code.empty());
  EXPECT_EQ(std::string::npos, code.find_first_not_of("0123456789")) << code;
}
#endif

TEST(Translation, FormKeysTakeTheirTranslation) {
  Program p;
  // The '#' is stripped from the key, and the key shows as its own text until a translation
  // arrives.
  int32_t id = p.table.RegisterFormText("#Program log-book");
  EXPECT_EQ("Program log-book", Str(p.table.MessageText(id)));
  p.lang.LoadTranslationText("#Program log-book\nZhurnal\n");
  EXPECT_EQ("Zhurnal", Str(p.table.MessageText(id)));
}

}  // namespace
