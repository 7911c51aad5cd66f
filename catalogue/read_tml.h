#pragma once
// Duration of a TimeLine project: the clip list read from the project block, its overlaps resolved
// the way the timeline plays them, and the time from the first clip that plays to the end of the
// last one.
//
// A project file comes from anywhere, so reading one costs what its clips that can play cost, not
// what the file claims or how large it is: a clip record that cannot play (no source name, shorter
// than 20 ms, tracks outside the tables) is read and forgotten, reservations follow the bytes the
// source still holds, runs of zero bytes are passed a machine word at a time, and a project with
// more than aTmlProject::kMaxClips clips that can play is refused. Nothing here throws; a failed
// allocation is a failed read.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/Bytes.h"

// One clip of the project that can play.
class Film {
 public:
  int32_t
      next;  // the clip list, ordered by start as read: index in the project's films; -1 ends it
  int32_t start;  // timeline position, milliseconds
  int32_t end;
  // The source position less the timeline position. Every cut moves a clip's source position
  // with the timeline position it cuts, so this one number gives both ends in the source.
  int32_t shift;
  int32_t nameAt;      // the name as the file gives it, in the project's name pool (NameOf)
  int16_t nameLength;  // bytes of it kept: at most 260 with the project's folder before it
  int8_t videoTrack;   // -1: not on a video track
  int8_t audioTrack;   // -1: not on an audio track

  Film()
      : next(-1),
        start(0),
        end(0),
        shift(0),
        nameAt(0),
        nameLength(0),
        videoTrack(-1),
        audioTrack(-1) {}
  int32_t SourceIn() const { return start + shift; }
  int32_t SourceOut() const { return end + shift; }
};

// Where the project's bytes come from: the platform's buffered file, or memory. Bytes in the
// source's window are taken inline; the platform refills the window.
class aTmlSource {
 public:
  // Exactly count bytes, else false.
  bool Read(void* buffer, int32_t count) {
    if (count >= 0 && end - next >= count) {
      if (count > 0) std::memcpy(buffer, next, static_cast<size_t>(count));
      next += count;
      return true;
    }
    return ReadOutside(buffer, count);
  }
  // A 32-bit little-endian number.
  bool ReadInt(int32_t* value) {
    if (end - next >= 4) {
      *value = LoadI32LE(next);
      next += 4;
      return true;
    }
    unsigned char b[4];
    if (!ReadOutside(b, 4)) return false;
    *value = LoadI32LE(b);
    return true;
  }
  // The next count bytes where they lie when they are all at hand (valid until the next read),
  // else null and nothing is taken.
  const char* Take(int32_t count) {
    if (count < 0 || end - next < count) return nullptr;
    const char* at = reinterpret_cast<const char*>(next);
    next += count;
    return at;
  }
  // Forward; past the end is allowed (the next read fails).
  bool Skip(int32_t count) {
    if (count >= 0 && end - next >= count) {
      next += count;
      return true;
    }
    return SkipOutside(count);
  }
  // Passes at most `most` records of eight zero bytes (tag 0, size 0) at the read position and
  // returns how many. A record that straddles the end of the window is left for Read.
  int64_t PassZeroRecords(int64_t most);
  // Bytes the source still holds, as far as it knows: what reservations may follow.
  int64_t Left() const { return (end - next) + (beyond > 0 ? beyond : 0); }

 protected:
  aTmlSource() : next(nullptr), end(nullptr), beyond(0) {}
  ~aTmlSource() {}
  // The window is used up: the next bytes at hand, or false when there are none.
  virtual bool Refill() = 0;
  // The window is dropped: move count bytes past its end.
  virtual bool SkipBeyond(int64_t count) = 0;

  const unsigned char* next;  // the window of bytes at hand
  const unsigned char* end;
  int64_t beyond;  // bytes of the source after the window

 private:
  bool ReadOutside(void* buffer, int32_t count);
  bool SkipOutside(int32_t count);
};

// A project held in memory.
class aTmlMemory : public aTmlSource {
 public:
  aTmlMemory(const void* bytes, size_t size) {
    next = static_cast<const unsigned char*>(bytes);
    end = next + (bytes ? size : 0);
  }

 protected:
  bool Refill() override { return false; }
  bool SkipBeyond(int64_t) override { return true; }  // nothing more can be read
};

// The clips' source names, a name at most 261 bytes (a byte that says whether the project's folder
// goes before it, then the name). Held in blocks, so that a growing pool never holds two copies.
class aTmlNames {
 public:
  // Where the name is kept.
  int32_t Add(bool inFolder, const char* name, int32_t length);
  const char* At(int32_t at) const {
    return blocks[static_cast<size_t>(at) >> kBlockBits].get() + (at & (kBlockSize - 1));
  }

 private:
  static const int kBlockBits = 16;
  static const int32_t kBlockSize = 1 << kBlockBits;
  std::vector<std::unique_ptr<char[]>> blocks;
  int32_t used = kBlockSize;  // in the last block
};

// A project's clip table and track switches, read and then normalised.
class aTmlProject {
 public:
  static const int kVideoTracks = 2;
  static const int kAudioTracks = 32;
  static const int32_t kMaxTime = 86400000;  // 24 hours
  static const int kMaxName = 260;
  static const int32_t kShortest = 20;  // ms; shorter clips do not play
  // Clips that can play, at most: one every 82 ms for a whole day, far beyond any edited
  // programme. A project with more is refused, which bounds what a read can hold.
  static const int32_t kMaxClips = 1 << 20;

  std::vector<Film> films;  // the clips that can play, in the order the file gives them
  aTmlNames names;
  int32_t audioSolo[kAudioTracks];
  int32_t audioMute[kAudioTracks];
  int32_t videoSolo[kVideoTracks];
  int32_t videoMute[kVideoTracks];
  int32_t audioLevel[kAudioTracks];
  int32_t masterLevel;
  int32_t head;                // the clip list after Read: index in films, -1 for none
  std::vector<int32_t> order;  // the same list as indices in films, first to last

  aTmlProject();

  // Reads the header and the project block. fileName gives the folder for relative clip names.
  bool Read(aTmlSource& source, const char* fileName);
  // Switches tracks off, resolves video overlaps, audio under video and audio overlaps.
  void Normalise();
  // After Normalise: false when no clip is active.
  bool Duration(double* seconds, bool* hasVideo) const;
  // The clip's resolved source name into out (kMaxName bytes); its length.
  int32_t NameOf(const Film& film, char* out) const;

 private:
  bool ReadProject(aTmlSource& source, int32_t size);
  bool ReadClip(aTmlSource& source, int32_t size);
  void LinkInStartOrder();
  bool SameName(bool inFolderA, const char* a, int32_t lengthA, bool inFolderB, const char* b,
                int32_t lengthB) const;
  bool SameName(const Film& a, const Film& b) const;
  void ResolveOverlaps(const std::vector<int32_t>& list, bool video);
  void ResolveOverlapsLiterally(const int32_t* clips, int32_t n, bool video);
  void ResolveOverlapsByTrees(const int32_t* clips, int32_t n, bool video);
  void AudioUnderVideo(const std::vector<int32_t>& list);
  void AudioUnderVideoLiterally(const int32_t* clips, int32_t n);
  void AudioUnderVideoByTrees(const int32_t* clips, int32_t n);

  char folder[kMaxName + 1];
  int32_t folderLength;
};

// Reads the project through the platform's buffered, deny-write file access; only a regular file
// is read (natively a FIFO would wait for a writer). true when *seconds > 0; *seconds and
// *hasVideo are 0 and false first.
bool ReadTmlDuration(const char* fileName, double* seconds, bool* hasVideo);

// The same over any source (tests, fuzzing).
bool ReadTmlDuration(aTmlSource& source, const char* fileName, double* seconds, bool* hasVideo);
