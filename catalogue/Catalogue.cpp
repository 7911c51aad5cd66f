// The catalogue's entry points: a reader chosen by the extension, and the listing text.

#include "catalogue/Catalogue.h"

#include <exception>

#include "catalogue/AviDuration.h"
#include "catalogue/Filelist.h"
#include "catalogue/read_tml.h"
#include "foundation/PathInfo.h"

const char kItemFilter[] = "*.tml;*.avi";

namespace {

double Duration(aStrd name) {
  aPathInfo info(name);
  double seconds = -1.0;
  if (info.extension.EqualsNoCase(".tml")) {
    // The reader wants a terminated name.
    aString path(name.length + 1, 0);
    path.Assign(name);
    bool hasVideo = false;
    if (!ReadTmlDuration(path.CStr(), &seconds, &hasVideo) || !hasVideo) return -1.0;
    return seconds;
  }
  if (info.extension.EqualsNoCase(".avi")) {
    if (!ReadAviDuration(name, &seconds, false)) return -1.0;
    return seconds;
  }
  return -1.0;
}

}  // namespace

// The standard library reports a failed allocation by throwing; the server on air must get an
// answer instead: -1, or the empty listing.
double ItemDuration(aStrd name) {
  try {
    return Duration(name);
  } catch (const std::exception&) {
    return -1.0;
  }
}

void FileListText(aStrd folder, aString& text) {
  try {
    aFileList list;
    list.AddFiles(folder, kItemFilter);
    list.Text(text);
  } catch (const std::exception&) {
    text.Clear();
  }
}
