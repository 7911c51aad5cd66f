#pragma once
// The form-state helper aForm that each form owns: it gives the form a registry key under the
// program key, saves and restores its placement there, translates its "#" texts, applies "Scale"
// and "Font", keeps splitters proportional and offers keys to graphic controls. The first aForm
// of the process creates the application object (App()).
//
// Main thread only.

#include <cstdint>

#include "foundation/Array.h"
#include "foundation/Entries.h"
#include "foundation/Strings.h"
#include "shell/WinForm.h"

// The rules that turn a saved "Position" into the rectangle and state a form gets.
struct aPlacement {
  aFormRect rect;
  int32_t windowState;
};
// p: left, top, right, bottom, state, visibility (visibility is not applied). A form that is not
// sizeable keeps its design width and height; the result is at least 20 by 20 pixels, its left
// at most screenWidth - 20 and its top at most screenHeight - 20, its right and bottom at least
// 20; a state the form has no button for becomes normal.
aPlacement RestorePlacement(const int32_t p[6], const aWinForm& form, int32_t screenWidth,
                            int32_t screenHeight);
// The splitter percentage of size within client: (min(size, client) * 100 + client / 2) / client,
// with a client of 0 or less taken as 1.
int32_t SplitterPercent(int32_t size, int32_t client);

// The form-state helper, a member of the form it serves, made first among them:
//
//   class TLogForm : public aWinForm {
//     aForm state;     // aWinForm is built first, with its design (aFormDesign), then this
//     ...              // constructor: AddComponent..., state.AddSetting..., state.Load(),
//   };                 // CreateFormWindow(kFormTopLevel)
//
// Construction registers the texts of the components there are (later ones as they are added),
// creates the form's key and "Position", loads the key and restores the placement. The window may
// be made before or after: it takes the form's model as it stands.
class aForm {
 public:
  explicit aForm(aWinForm& form);
  // Saves the form's state, unbinds everything it bound, and, as the last aForm while the entry
  // tree is started, saves the application's settings.
  ~aForm();

  // The form's settings node (a registry key named after the form, under the program key).
  // Settings of the form's own hang under it, stored per user:
  //   aClEntry categories = form.AddSetting("Categories", new aClArray(1, 1, ...));
  // then Load() reads them (construction has already loaded "Position" and the splitters).
  const aClEntry& Key() const { return key; }
  aClEntry AddSetting(aStrd name, aClValue* value);
  aClEntry AddSetting(aStrd name, aStrd defaultText);  // a string setting
  void Load();                                         // KeyLoad of the form's key

  void ApplyTexts();
  void ApplyScale();
  void ApplyFont();
  // Stores placement and splitters and saves the form's key, for a form that has been shown and
  // while the entry tree is started; then unbinds from the settings and the finish list.
  void SaveFormState();
  // Applies "Position" to the form (the restore rules above, on the screen's size).
  void RestorePosition();
  // Sets splitters and their controls from their stored values, and stores them back.
  void ApplySplitters();
  void StoreSplitters();

  // Offers a key to the graphic controls of the form in order; true when one took it.
  bool OfferKey(int32_t key, int32_t shift);

  // Called by the form: a component was added after construction, the form was shown or resized.
  void AddedComponent(int32_t index);
  void FirstShow();
  void Resized();

  aWinForm& form;
  aClEntry key;
  aClEntry position;
  aFormEvent previousOnShow;
  void* previousOnShowData;
  aFormEvent previousOnResize;
  void* previousOnResizeData;
  // Optional callbacks after a change of language, font or scale, given the form.
  void (*onLanguage)(aWinForm* form) = nullptr;
  void (*onFont)(aWinForm* form) = nullptr;
  void (*onScale)(aWinForm* form) = nullptr;
  bool shown;

  struct aCtlEntry {
    int32_t kind;
    int32_t component;  // index in the form's components; -1 for the form itself
    int32_t textId;
    int32_t hintId;
  };
  tArray<aCtlEntry> controls;

  struct aSplitEntry {
    aClEntry value;  // side code and percentage
    int32_t splitter;
    int32_t control;  // the docked control it resizes
  };
  tArray<aSplitEntry> splitters;
  int32_t scale;  // percent

  // Live aForm objects, and the font the first form brought.
  static int32_t LiveCount();
  static const aFormFont& FontTemplate();

 private:
  aForm(const aForm&) = delete;
  aForm& operator=(const aForm&) = delete;
  void Unbind();
  void AddTexts(int32_t component);
  void AddSplitter(int32_t component);
  void ApplyText(const aCtlEntry& entry);
  void MoveDocked(int32_t parent, int32_t side);
  bool bound;
};
