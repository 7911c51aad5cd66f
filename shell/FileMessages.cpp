// The file object's message keys and the shell's speech for it: texts from the message table,
// reports through the message box, system codes through the API-error texts.
#include "shell/FileMessages.h"

#include "shell/ApiError.h"
#include "shell/Messages.h"

namespace {

int32_t ids[kFileTextCount];

// Registered at start-up whether or not they are ever shown; write, truncate and rename belong
// to operations this program does not perform, and stay in the table for translations.
void RegisterFileMessages() {
  ids[kFileTextError] = RegisterMessage("File error");
  ids[kFileTextCreating] = RegisterMessage("Creating file");
  ids[kFileTextNew] = RegisterMessage("ferrNew", "Cannot create file");
  ids[kFileTextOpenRead] = RegisterMessage("ferrOpenread", "Cannot open file for read");
  ids[kFileTextOpenWrite] = RegisterMessage("ferrOpenwrite", "Cannot open file for read/write");
  ids[kFileTextDelete] = RegisterMessage("ferrDelete", "Cannot delete file");
  ids[kFileTextAskReplace] =
      RegisterMessage("AskReplace", "File already exist\n%1\nDo you want to replace it?");
  ids[kFileTextSeek] = RegisterMessage("ferrSeek", "Cannot seek file");
  ids[kFileTextSeekP] = RegisterMessage("ferrSeekP", "position %1, file size %2");
  ids[kFileTextSeteof] = RegisterMessage("ferrSeteof", "Cannot set file size");
  ids[kFileTextSeteofP] = RegisterMessage("ferrSeteofP", "old size %1, new size %2");
  ids[kFileTextRead] = RegisterMessage("ferrRead", "Failed read file");
  ids[kFileTextReadP] =
      RegisterMessage("ferrReadP", "position %1, file size %2\nread size %3, actual read %4");
  ids[kFileTextWrite] = RegisterMessage("ferrWrite", "Failed write file");
  ids[kFileTextWriteP] =
      RegisterMessage("ferrWriteP", "position %1, file size %2\nwrite size %3, actual write %4");
  ids[kFileTextRename] = RegisterMessage("ferrRename", "Failed rename file");
  ids[kFileTextRenameP] = RegisterMessage("ferrRenameP", "to new name\n%1");
  ids[kFileTextFormat] = RegisterMessage("ferrFormat", "Invalid file format");
}

aMessageUnit fileMessages("file", kMessageOrderFile, RegisterFileMessages);

aStrd Text(aFileText which) {
  // The first use of the table registers every unit, this one included.
  TransTable();
  return which >= 0 && which < kFileTextCount ? MessageText(ids[which]) : aStrd();
}

int Show(aStrd text, aStrd title, aStrd icon, aStrd buttons) {
  return ShowMessageBox(text, title, icon, buttons);
}

}  // namespace

const aFileSpeech shellFileSpeech = {Text, Show, ApiCodeText};

bool InstallFileSpeech() {
  SetFileSpeech(&shellFileSpeech);
  return true;
}
