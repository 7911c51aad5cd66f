// The TimeLine project file format: header, records, the project block and its clip blocks.

#include "catalogue/read_tml.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <stdexcept>

#include "foundation/Strings.h"

namespace {

const char kHeader[34] = "TimeLine Project (c) Firm Halvern";  // 33 characters and the NUL
// The smallest clip record that can play: its own head, an end time and an empty name record.
const int64_t kSmallestClip = 8 + 12 + 8;

enum {
  tagProject = 100,
  tagAudioSolo = 109,
  tagAudioMute = 110,
  tagVideoSolo = 111,
  tagVideoMute = 112,
  tagAudioLevel = 124,
  tagMasterLevel = 128,
  tagClip = 400,
  tagStart = 402,
  tagEnd = 403,
  tagSourceIn = 405,
  tagSourceEnd = 406,
  tagVideoTrack = 455,
  tagVideoName = 456,
  tagClipLevel = 457,
  tagAudioName = 461,
  tagAudioTrack = 462,
};

// A plain call of the library's copy: inlined, a copy of at most a name's length becomes a string
// instruction that costs more than the short names it copies.
__attribute__((noinline)) void CopyBytes(char* to, const char* from, int32_t count) {
  std::memcpy(to, from, static_cast<size_t>(count));
}

// The records still to come in a block of `remaining` bytes, at most: every record has 8 bytes.
int64_t RecordsLeft(int64_t remaining) { return remaining > 0 ? (remaining + 7) / 8 : 0; }

}  // namespace

bool aTmlSource::ReadOutside(void* buffer, int32_t count) {
  if (count < 0) return false;
  unsigned char* out = static_cast<unsigned char*>(buffer);
  while (count > 0) {
    if (next == end && !Refill()) return false;
    int32_t n = end - next < count ? static_cast<int32_t>(end - next) : count;
    std::memcpy(out, next, static_cast<size_t>(n));
    next += n;
    out += n;
    count -= n;
  }
  return true;
}

bool aTmlSource::SkipOutside(int32_t count) {
  if (count < 0) return false;
  int64_t ahead = static_cast<int64_t>(count) - (end - next);
  next = end;
  return SkipBeyond(ahead);
}

int64_t aTmlSource::PassZeroRecords(int64_t most) {
  int64_t passed = 0;
  for (;;) {
    while (passed < most && end - next >= 8) {
      uint64_t word;
      std::memcpy(&word, next, 8);
      if (word != 0) return passed;
      next += 8;
      passed++;
    }
    if (passed >= most || next != end || !Refill()) return passed;
  }
}

int32_t aTmlNames::Add(bool inFolder, const char* name, int32_t length) {
  if (used + 1 + length > kBlockSize) {
    blocks.emplace_back(new char[kBlockSize]);
    used = 0;
  }
  int32_t at = static_cast<int32_t>(blocks.size() - 1) << kBlockBits | used;
  char* out = blocks.back().get() + used;
  out[0] = inFolder ? 1 : 0;
  if (length > 0) std::memcpy(out + 1, name, static_cast<size_t>(length));
  used += 1 + length;
  return at;
}

aTmlProject::aTmlProject() : masterLevel(512), head(-1), folderLength(0) {
  for (int i = 0; i < kAudioTracks; i++) {
    audioSolo[i] = 0;
    audioMute[i] = 0;
    audioLevel[i] = 512;
  }
  for (int i = 0; i < kVideoTracks; i++) {
    videoSolo[i] = 0;
    videoMute[i] = 0;
  }
  folder[0] = 0;
}

bool aTmlProject::Read(aTmlSource& source, const char* fileName) {
  // Relative clip names are taken from the project's own folder.
  folderLength = 0;
  if (fileName) {
    for (int32_t i = 0; i < kMaxName && fileName[i]; i++)
      if (fileName[i] == '\\' || fileName[i] == '/') folderLength = i + 1;
    std::memcpy(folder, fileName, static_cast<size_t>(folderLength));
  }
  folder[folderLength] = 0;

  char header[sizeof kHeader];
  if (!source.Read(header, sizeof header) || std::memcmp(header, kHeader, sizeof header) != 0)
    return false;
  for (;;) {
    int32_t tag, size;
    if (!source.ReadInt(&tag) || !source.ReadInt(&size) || size < 0) return false;
    if (tag == tagProject) {
      if (!ReadProject(source, size)) return false;
      break;
    }
    if (tag == 0 && size == 0)
      source.PassZeroRecords(INT64_MAX);
    else if (!source.Skip(size))
      return false;
  }
  LinkInStartOrder();
  return true;
}

bool aTmlProject::ReadProject(aTmlSource& source, int32_t size) {
  // Sub-records are read while the block has bytes left; one that runs past the block's end is
  // read all the same. Room for as many clips as the bytes still there can hold: the vector never
  // grows with two copies of itself.
  films.reserve(
      static_cast<size_t>(std::min<int64_t>(source.Left() / kSmallestClip + 1, kMaxClips)));
  int64_t remaining = size;
  while (remaining > 0) {
    int32_t tag, count;
    if (!source.ReadInt(&tag) || !source.ReadInt(&count) || count < 0) return false;
    remaining -= 8 + static_cast<int64_t>(count);
    int32_t* table = nullptr;
    int32_t cap = 0;
    switch (tag) {
      case tagAudioSolo:
        table = audioSolo, cap = kAudioTracks * 4;
        break;
      case tagAudioMute:
        table = audioMute, cap = kAudioTracks * 4;
        break;
      case tagVideoSolo:
        table = videoSolo, cap = kVideoTracks * 4;
        break;
      case tagVideoMute:
        table = videoMute, cap = kVideoTracks * 4;
        break;
      case tagAudioLevel:
        table = audioLevel, cap = kAudioTracks * 4;
        break;
      default:
        break;
    }
    if (table) {
      int32_t n = std::min(count, cap);
      unsigned char bytes[kAudioTracks * 4];
      if (!source.Read(bytes, n)) return false;
      for (int32_t i = 0; i < n / 4; i++) table[i] = LoadI32LE(bytes + 4 * i);
      if (!source.Skip(count - n)) return false;
    } else if (tag == tagMasterLevel && count <= 4) {
      unsigned char bytes[4] = {0, 0, 0, 0};
      if (!source.Read(bytes, count)) return false;
      masterLevel = LoadI32LE(bytes);
    } else if (tag == tagClip) {
      if (!ReadClip(source, count)) return false;
    } else if (tag == 0 && count == 0) {
      remaining -= 8 * source.PassZeroRecords(RecordsLeft(remaining));
    } else if (!source.Skip(count)) {
      return false;
    }
  }
  return true;
}

bool aTmlProject::ReadClip(aTmlSource& source, int32_t size) {
  Film film;
  int32_t sourceIn = 0;
  // The name: the bytes the file gives, cut to what fits after the folder when it goes first.
  char name[kMaxName];
  int32_t nameLength = 0;
  bool nameInFolder = false;
  bool videoMark = false, audioMark = false;
  int64_t remaining = size;
  while (remaining > 0) {
    int32_t tag, count;
    if (!source.ReadInt(&tag) || !source.ReadInt(&count) || count < 0) return false;
    remaining -= 8 + static_cast<int64_t>(count);
    switch (tag) {
      case tagStart:
      case tagEnd:
      case tagSourceIn:
      case tagSourceEnd:
      case tagVideoTrack:
      case tagClipLevel:
      case tagAudioTrack: {
        int32_t value;
        if (count != 4 || !source.ReadInt(&value)) return false;
        bool time = tag == tagStart || tag == tagEnd || tag == tagSourceIn || tag == tagSourceEnd;
        if (time && (value < 0 || value > kMaxTime)) return false;
        if (tag == tagStart) film.start = value;
        if (tag == tagEnd) film.end = value;
        if (tag == tagSourceIn) sourceIn = value;
        // A track outside the tables is off, whatever the switches say.
        if (tag == tagVideoTrack)
          film.videoTrack = static_cast<int8_t>(value < 0 ? -1 : value < kVideoTracks ? value : 99);
        if (tag == tagAudioTrack)
          film.audioTrack = static_cast<int8_t>(value < 0 ? -1 : value < kAudioTracks ? value : 99);
        break;
      }
      case tagVideoName:
      case tagAudioName: {
        if (count > kMaxName) return false;
        char copy[kMaxName];
        const char* raw = source.Take(count);
        if (!raw) {
          if (!source.Read(copy, count)) return false;
          raw = copy;
        }
        int32_t rawLength = 0;
        while (rawLength < count && raw[rawLength]) rawLength++;
        bool inFolder = rawLength < 2 || raw[1] != ':';
        int32_t take = std::min(rawLength, kMaxName - (inFolder ? folderLength : 0));
        bool same = SameName(nameInFolder, name, nameLength, inFolder, raw, take);
        bool named = nameLength > 0 || (nameInFolder && folderLength > 0);
        bool rename = false;
        if (tag == tagVideoName) {
          if (named && !same) audioMark = false;
          rename = true;
          videoMark = true;
        } else if (!named) {
          rename = true;
          audioMark = true;
        } else if (same) {
          audioMark = true;
        }
        if (rename) {
          CopyBytes(name, raw, take);
          nameLength = take;
          nameInFolder = inFolder;
        }
        break;
      }
      case 0:
        if (count == 0) {
          remaining -= 8 * source.PassZeroRecords(RecordsLeft(remaining));
          break;
        }
        if (!source.Skip(count)) return false;
        break;
      default:
        if (!source.Skip(count)) return false;
        break;
    }
  }
  // Without its mark a clip is not on a track of that kind; with it, a negative track is track 0.
  if (!videoMark || film.videoTrack == 99)
    film.videoTrack = -1;
  else if (film.videoTrack < 0)
    film.videoTrack = 0;
  if (!audioMark || film.audioTrack == 99)
    film.audioTrack = -1;
  else if (film.audioTrack < 0)
    film.audioTrack = 0;
  if (film.end - film.start < kShortest) film.videoTrack = film.audioTrack = -1;
  // A clip on no track is never looked at again: it is not kept.
  if (film.videoTrack < 0 && film.audioTrack < 0) return true;
  if (static_cast<int32_t>(films.size()) >= kMaxClips) return false;
  film.shift = sourceIn - film.start;
  film.nameAt = names.Add(nameInFolder, name, nameLength);
  film.nameLength = static_cast<int16_t>(nameLength);
  films.push_back(film);
  return true;
}

void aTmlProject::LinkInStartOrder() {
  // A clip goes before the first clip whose start is not below its own: equal starts keep the
  // later-read clip first. Files usually hold their clips in timeline order already.
  const int32_t n = static_cast<int32_t>(films.size());
  bool ordered = true;
  for (int32_t i = 1; i < n && ordered; i++) ordered = films[i - 1].start < films[i].start;
  order.resize(static_cast<size_t>(n));
  if (ordered) {
    for (int32_t i = 0; i < n; i++) order[i] = i;
  } else {
    // Start above, the complement of the index below: one number sorts in list order.
    std::vector<uint64_t> keys(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; i++)
      keys[i] = static_cast<uint64_t>(static_cast<uint32_t>(films[i].start)) << 32 |
                (0xFFFFFFFFu - static_cast<uint32_t>(i));
    std::sort(keys.begin(), keys.end());
    for (int32_t k = 0; k < n; k++)
      order[k] = static_cast<int32_t>(0xFFFFFFFFu - static_cast<uint32_t>(keys[k]));
  }
  head = n > 0 ? order[0] : -1;
  for (int32_t k = 0; k < n; k++) films[order[k]].next = k + 1 < n ? order[k + 1] : -1;
}

bool aTmlProject::SameName(bool inFolderA, const char* a, int32_t lengthA, bool inFolderB,
                           const char* b, int32_t lengthB) const {
  // Both resolved names, folder first where it goes first, compared without building them.
  int32_t folderA = inFolderA ? folderLength : 0, folderB = inFolderB ? folderLength : 0;
  if (folderA + lengthA != folderB + lengthB) return false;
  if (folderA == folderB) return aStrd(a, lengthA).EqualsNoCase(aStrd(b, lengthB));
  if (folderA < folderB) {
    std::swap(a, b);
    std::swap(lengthA, lengthB);
  }
  // a follows the folder, b stands alone: b is the folder and then a.
  return aStrd(b, folderLength).EqualsNoCase(aStrd(folder, folderLength)) &&
         aStrd(b + folderLength, lengthB - folderLength).EqualsNoCase(aStrd(a, lengthA));
}

bool aTmlProject::SameName(const Film& a, const Film& b) const {
  const char* x = names.At(a.nameAt);
  const char* y = names.At(b.nameAt);
  return SameName(x[0] != 0, x + 1, a.nameLength, y[0] != 0, y + 1, b.nameLength);
}

int32_t aTmlProject::NameOf(const Film& film, char* out) const {
  const char* name = names.At(film.nameAt);
  int32_t n = name[0] ? folderLength : 0;
  std::memcpy(out, folder, static_cast<size_t>(n));
  std::memcpy(out + n, name + 1, static_cast<size_t>(film.nameLength));
  return n + film.nameLength;
}

bool aTmlProject::Duration(double* seconds, bool* hasVideo) const {
  auto active = [this](int32_t i) { return films[i].videoTrack >= 0 || films[i].audioTrack >= 0; };
  size_t first = 0, last = order.size();
  while (first < order.size() && !active(order[first])) first++;
  if (first == order.size()) return false;
  while (!active(order[last - 1])) last--;
  bool video = false;
  for (const Film& f : films) video = video || f.videoTrack >= 0;
  *seconds = films[order[last - 1]].end * 0.001 - films[order[first]].start * 0.001;
  *hasVideo = video;
  return true;
}

bool ReadTmlDuration(aTmlSource& source, const char* fileName, double* seconds, bool* hasVideo) {
  *seconds = 0;
  *hasVideo = false;
  // The standard containers report a failed allocation by throwing; here it is a failed read.
  try {
    aTmlProject project;
    if (!project.Read(source, fileName)) return false;
    project.Normalise();
    if (!project.Duration(seconds, hasVideo)) return false;
  } catch (const std::exception&) {
    *seconds = 0;
    *hasVideo = false;
    return false;
  }
  return *seconds > 0;
}
