// The application object: identity, the settings and their registry walks, the hook handlers.
#include "shell/App.h"

#include "shell/Application.h"
#include "shell/MessageBox.h"
#include "shell/Messages.h"
#include "shell/WinForm.h"

namespace {

aClApp* processApp;
aClAppImplement* processImplement;

int32_t idDescription, idInformation;

void RegisterAppMessages() {
  idDescription = RegisterMessage("ProgramDescription", "Test application");
  idInformation = RegisterMessage("ProgramInformation");
}

aMessageUnit appMessages("app", kMessageOrderApp, RegisterAppMessages);

// Copies that live as long as the process.
aStrd KeepForever(aStrd text) {
  static tArray<char*>* kept = new tArray<char*>(10);
  char* copy = text.NewCString();
  if (!copy) return aStrd();
  kept->Append(copy);
  return aStrd(copy, text.length);
}

// A hook: a string value that carries the argument to its listeners.
aClEntry Hook(const aClEntry& parent, const char* name) {
  return aClEntry(parent, aStrd(name), aStrd(), aFlags());
}

aStrd HookText(void* argument) { return static_cast<aClNode*>(argument)->Text(); }

void AboutHandler(void* userData, void*) {
  aClApp* app = static_cast<aClApp*>(userData);
  aString text(80, 80);
  text.Append(MessageText(app->descriptionId));
  text.Append('\n');
  text.Append(app->version);
  text.Append(' ');
  text.Append(app->build);
  text.Append('\n');
  text.Append(MessageText(app->informationId));
  ShowMessageBox(text.View(), "About", "@", aStrd());
}

void DebugHandler(void*, void* argument) {
  ShowMessageBox(HookText(argument), "Debug", aStrd(), aStrd());
}

// The standard "CallMessWait" handler: the parameters are read before the box runs the message
// loop, and the answer is stored after it, so a message shown meanwhile cannot take its place.
void MessageBoxHandler(void* userData, void* argument) {
  aClApp* app = static_cast<aClApp*>(userData);
  int answer = StandardMessageBox(HookText(argument), app->messageTitle, app->messageIcon,
                                  app->messageButtons);
  app->messageResult = answer;
}

void HelpHandler(void*, void* argument) {
  aApplication& application = Application();
  aStrd keyword = HookText(argument);
  if (!application.help) return;
  if (keyword.IsEmpty())
    application.help(application.helpFile.View(), kHelpFinder, aStrd());
  else
    application.help(application.helpFile.View(), kHelpCommand, HelpMacro(keyword));
}

void ExitHandler(void*, void*) { Application().Terminate(); }

void CaptionHandler(void*, void* argument) {
  if (aWinForm* form = Application().mainForm) form->SetCaption(HookText(argument));
}

bool SaveSettingsProc(void*) {
  SaveSettings();
  return true;
}

// --- the registry walks --------------------------------------------------------------------

// One key of the path being walked: opened when a value below it is first handled.
struct aKeyItem {
  void* handle;  // null until opened; item 0 stands for HKEY_CURRENT_USER itself
  aClNode* entry;
};

class aKeyStack {
 public:
  aKeyStack() { items.Append({nullptr, nullptr}); }
  ~aKeyStack() {
    while (items.Count() > 1) Pop();
  }
  void Push(aClNode* entry) { items.Append({nullptr, entry}); }
  void Pop() {
    int32_t last = items.Count() - 1;
    if (items[last].handle) RegistryCloseKey(items[last].handle);
    items.length = last;
  }
  aClNode* Innermost() const { return items[items.Count() - 1].entry; }
  // The innermost key, every key above it opened or created first; null when one cannot be.
  void* Open() {
    void* parent = RegistryCurrentUser();
    for (int32_t i = 1; i < items.Count(); i++) {
      if (!items[i].handle) items[i].handle = RegistryOpenKey(parent, items[i].entry->key.text);
      if (!items[i].handle) return nullptr;
      parent = items[i].handle;
    }
    return parent;
  }

 private:
  aKeyStack(const aKeyStack&) = delete;
  aKeyStack& operator=(const aKeyStack&) = delete;
  tArray<aKeyItem> items;
};

bool IsKey(const aClNode* node) { return node && node->flags.Test(kNodeRegistryKey); }

void HandleValue(aClNode* node, aKeyStack& stack, bool save) {
  if (!node->flags.Test(kNodePerUser)) return;
  void* key = stack.Open();
  if (!key) return;
  // A key node with a value of its own keeps it in the key's default value.
  aStrd name = node == stack.Innermost() ? aStrd() : node->key.text;
  if (save) {
    RegistryWriteText(key, name, node->Text());
    return;
  }
  aString text(80, 80);
  // The value takes the text as it takes any: an integer is clamped to its range, an array takes
  // the words it has. Only a string value within the length bound is read at all.
  if (!RegistryReadText(key, name, &text)) return;
  // The text the entry holds already is no change, and no listener hears of it: the whole-tree
  // load after the program key's own would otherwise select "Language" a second time, and
  // report a missing translation file twice.
  if (text.View().Equals(node->Text())) return;
  SetEntryText(node, text.View());
  NotifyChanged(node);
}

void Visit(aClNode* node, aClNode* rootKey, aKeyStack& stack, bool save) {
  HandleValue(node, stack, save);
  if (!IsKey(node)) return;
  for (aClNode* c = node->firstChild; c; c = c->next) {
    bool push = IsKey(c) && c != rootKey;
    if (push) stack.Push(c);
    Visit(c, rootKey, stack, save);
    if (push) stack.Pop();
  }
}

// The walk from entry: the stack holds the key nodes from below "RootKey" down to entry (to its
// parent when entry is a value, so that a single value lands in its own key, not at the hive's
// top).
void Walk(aClNode* entry, bool save) {
  if (!entry || !processApp) return;
  aClNode* rootKey = processApp->rootKey.node;
  tArray<aClNode*> path;
  aClNode* n = IsKey(entry) ? entry : entry->parent;
  for (; n && n != rootKey && IsKey(n); n = n->parent) path.Append(n);
  aKeyStack stack;
  for (int32_t i = path.Count() - 1; i >= 0; i--) stack.Push(path[i]);
  Visit(entry, rootKey, stack, save);
}

void LoadWalk(void*, void* argument) { Walk(static_cast<aClNode*>(argument), false); }
void SaveWalk(void*, void* argument) { Walk(static_cast<aClNode*>(argument), true); }

// Language selection follows "Language" at once. The count tells the implementation's last step
// whether loading the program key has already selected it.
int32_t languageSelections;
void LanguageHandler(void* userData, void* argument) {
  languageSelections++;
  static_cast<aClAppImplement*>(userData)->SelectLanguage(HookText(argument));
}

bool loaded;

}  // namespace

aClApp::aClApp() : pathParts(aStrd()), descriptionId(0), informationId(0), messageResult(0) {
  RegisterAppMessages();
  descriptionId = idDescription;
  informationId = idInformation;

  // Active, so that a change under the program key reaches every deferred listener.
  aClEntry application(aStrd("Application"), nullptr, aFlags(1u << kNodeActive));
  rootKey =
      aClEntry(application, "RootKey", nullptr, aFlags(1u << kNodeActive | 1u << kNodeRegistryKey));
  keyLoad = Hook(rootKey, "KeyLoad");
  keySave = Hook(rootKey, "KeySave");
  callHelp = Hook(application, "CallHelp");
  callAbout = Hook(application, "CallAbout");
  callExit = Hook(application, "CallExit");
  callMess = Hook(application, "CallMess");
  callMessWait = Hook(application, "CallMessWait");
  callDMess = Hook(application, "CallDMess");
  callDWait = Hook(application, "CallDWait");
  callDlog = Hook(application, "CallDlog");

  callAbout.node->listeners.AddFirst(AboutHandler, this);
  callDWait.node->listeners.AddFirst(DebugHandler, this);
}

aClEntry aClApp::AddKey(aStrd name) {
  if (!programKey.node) return aClEntry();
  return aClEntry(programKey, name, nullptr, aFlags(1u << kNodeActive | 1u << kNodeRegistryKey));
}

aClEntry aClApp::AddSetting(const aClEntry& parent, aStrd name, aClValue* value) {
  return aClEntry(parent, name, value, aFlags(1u << kNodeActive | 1u << kNodePerUser));
}

void aClApp::SetProgramPath(aStrd path) {
  programPath = KeepForever(path);
  pathParts = aPathInfo(programPath);
}

aStrd aClApp::Folder() const {
  return programPath.Sub(0, pathParts.drive.length + pathParts.directory.length);
}

aStrd aClApp::PathWithoutExtension() const {
  return programPath.Sub(
      0, pathParts.drive.length + pathParts.directory.length + pathParts.fileName.length);
}

aStrd aClApp::FileName() const {
  return programPath.Sub(Folder().length, pathParts.fileName.length + pathParts.extension.length);
}

// The order matters: the message box is bound before anything can be shown, the identity is
// known before the language is chosen, and the settings exist before the program key is loaded.
aClAppImplement::aClAppImplement(aClApp& app) : aAppLang(nullptr, &app.pathParts) {
  aApplication& application = Application();
  // Saved only once every other procedure has agreed: a refused termination leaves the program
  // running with its settings live.
  application.AddFinalTerminateProc(SaveSettingsProc, nullptr);
  app.callHelp.node->listeners.AddFirst(HelpHandler, &app);
  app.callExit.node->listeners.AddFirst(ExitHandler, &app);
  app.callMessWait.node->listeners.AddFirst(MessageBoxHandler, &app);
  app.callDMess.node->listeners.AddFirst(CaptionHandler, &app);
  app.keySave.node->listeners.AddFirst(SaveWalk, &app);
  app.keyLoad.node->listeners.AddFirst(LoadWalk, &app);

  app.SetProgramPath(ExecutableName());
  application.helpFile.Assign(app.PathWithoutExtension());
  application.helpFile.Append(".hlp");
  TransTable().SetMessageTexts(app.descriptionId, app.FileName(), aStrd());

  aVersionInfo info;
  if (ReadVersionInfo(app.programPath, &info)) {
    TransTable().SetMessageTexts(app.descriptionId, info.description, aStrd());
    SplitFileVersion(info.fileVersion, &app.version, &app.build);
    if (!info.rootKey.IsEmpty()) {
      aString name(80, 80);
      name.Append("Software\\");
      name.Append(info.rootKey);
      app.programKey = aClEntry(app.rootKey, name.View(), nullptr,
                                aFlags(1u << kNodeActive | 1u << kNodeRegistryKey));
    }
  }
  TransTable().SetMessageTexts(app.informationId, TransTable().KeepText(InformationText(info)),
                               aStrd());

  application.title.Assign(MessageText(app.descriptionId));
  application.title.Append(' ');
  application.title.Append(app.version);

  if (!app.programKey.node) {
    aString name(80, 80);
    name.Append("Software\\Halvern-Ost\\");
    name.Append(app.BaseName());
    app.programKey = aClEntry(app.rootKey, name.View(), nullptr,
                              aFlags(1u << kNodeActive | 1u << kNodeRegistryKey));
  }

  app.language = aClApp::AddSetting(app.programKey, "Language",
                                    new aClString(DefaultLanguage(app.PathWithoutExtension())));
  app.language.node->listeners.AddFirst(LanguageHandler, this);
  app.scale = aClApp::AddSetting(app.programKey, "Scale", new aClInt(100, 80, 200));
  app.font = aClApp::AddSetting(app.programKey, "Font", new aClString("-- Default --"));

  int32_t before = languageSelections;
  LoadWalk(nullptr, app.programKey.node);
  // A loaded "Language" has selected itself already; selecting again would report a missing
  // translation file twice.
  if (languageSelections == before) SelectLanguage(app.language.Text());
}

aClApp& App() {
  if (!processApp) {
    // Set before the implementation is made: what it shows reaches App() again.
    processApp = new aClApp;
    processImplement = new aClAppImplement(*processApp);
  }
  return *processApp;
}

aClAppImplement* AppImplement() { return processImplement; }

void KeyLoad(const aClEntry& entry) {
  if (entry.node) App().keyLoad.node->listeners.Call(entry.node);
}

void KeySave(const aClEntry& entry) {
  if (entry.node) App().keySave.node->listeners.Call(entry.node);
}

void LoadSettings() {
  if (loaded) return;
  loaded = true;
  KeyLoad(App().rootKey);
  StartTree();
}

bool SettingsLoaded() { return loaded; }

void SaveSettings() {
  if (!aClRoot::Get().started) return;
  FinishTree();
  KeySave(App().rootKey);
}

void SplitFileVersion(aStrd fileVersion, aStrd* version, aStrd* build) {
  int32_t dots = 0;
  for (int32_t i = 0; i < fileVersion.length; i++) {
    if (fileVersion.data[i] == '.' && ++dots == 3) {
      *version = fileVersion.Sub(0, i);
      *build = fileVersion.Sub(i + 1, fileVersion.length - i - 1);
      return;
    }
  }
  *version = fileVersion;
  *build = aStrd();
}

aStrd InformationText(const aVersionInfo& info) {
  aString text(80, 80);
  text.Append(info.company);
  if (!info.copyright.IsEmpty()) {
    text.Append('\n');
    text.Append(info.copyright);
  }
  if (!info.comments.IsEmpty()) {
    text.Append('\n');
    text.Append(info.comments);
  }
  return TempCopy(text.View());
}

aStrd HelpMacro(aStrd keyword) {
  aString text(80, 80);
  text.Append("AL(\"");
  text.Append(keyword);
  text.Append("\",1)");
  return TempCopy(text.View());
}

int ShowMessageBox(aStrd text, aStrd title, aStrd icon, aStrd buttons) {
  aClApp& app = App();
  app.messageTitle = title;
  app.messageIcon = icon;
  app.messageButtons = buttons;
  app.messageResult = 0;
  MessageAnswerer = kAnsweredByPerson;
  CallHook(app.callMessWait.node, text);
  if (MessageShownHook) MessageShownHook(text, title, buttons, app.messageResult, MessageAnswerer);
  return app.messageResult;
}
