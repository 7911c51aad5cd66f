// The timeline of a read project: track switches, then overlaps resolved the way the timeline
// plays them, by the literal walk where clips overlap in small groups and by trees over list
// positions where they do not.

#include <algorithm>
#include <climits>
#include <vector>

#include "catalogue/read_tml.h"

namespace {

const int32_t kShortest = aTmlProject::kShortest;
// Groups of overlapping clips up to this size are walked literally: the quadratic walk of a small
// group is cheaper than building trees for it.
const int32_t kLiteralGroup = 48;

// The clips of one track of the overlap step, by list position: their starts, with raises to a
// value applied lazily to whole stretches of the list, and their ends, so that the clips a raise
// leaves shorter than the shortest time are found without visiting the others.
class aRaiseTree {
 public:
  // Clip i of the track starts at startOf(i) and ends at endOf(i).
  template <typename Start, typename End>
  void Init(int32_t count, Start startOf, End endOf) {
    n = count;
    size = 1;
    while (size < n) size <<= 1;
    minStart.assign(2 * static_cast<size_t>(size), INT32_MAX);
    minEnd.assign(2 * static_cast<size_t>(size), INT32_MAX);
    tag.assign(static_cast<size_t>(size), INT32_MIN);
    for (int32_t i = 0; i < n; i++) {
      minStart[size + i] = startOf(i);
      minEnd[size + i] = endOf(i) - kShortest;
    }
    for (int32_t i = size - 1; i > 0; i--) Pull(i);
  }
  int32_t Count() const { return n; }
  int32_t LowestStart() const { return minStart[1]; }

  // Every clip of [from, to) that starts before v starts at v; those that end less than the
  // shortest time after v leave the tree and are reported.
  void Raise(int32_t from, int32_t to, int32_t v, std::vector<int32_t>* dying) {
    if (from < to) Raise(1, 0, size, from, to, v, dying);
  }
  // First clip at from or later that starts before limit, or -1.
  int32_t FirstBelow(int32_t from, int32_t limit) {
    return from < n ? FirstBelow(1, 0, size, from, limit) : -1;
  }
  int32_t StartAt(int32_t i) {
    int32_t node = 1, lo = 0, hi = size;
    while (node < size) {
      Push(node);
      int32_t mid = (lo + hi) / 2;
      if (i < mid) {
        node = 2 * node;
        hi = mid;
      } else {
        node = 2 * node + 1;
        lo = mid;
      }
    }
    return minStart[node];
  }
  void Remove(int32_t i) {
    StartAt(i);  // pending raises reach the leaf first
    int32_t node = size + i;
    minStart[node] = minEnd[node] = INT32_MAX;
    for (node >>= 1; node > 0; node >>= 1) Pull(node);
  }

 private:
  void Apply(int32_t node, int32_t v) {
    if (minStart[node] < v) minStart[node] = v;
    if (node < size && tag[node] < v) tag[node] = v;
  }
  void Push(int32_t node) {
    if (tag[node] == INT32_MIN) return;
    Apply(2 * node, tag[node]);
    Apply(2 * node + 1, tag[node]);
    tag[node] = INT32_MIN;
  }
  void Pull(int32_t node) {
    minStart[node] = std::min(minStart[2 * node], minStart[2 * node + 1]);
    minEnd[node] = std::min(minEnd[2 * node], minEnd[2 * node + 1]);
  }
  void Raise(int32_t node, int32_t lo, int32_t hi, int32_t from, int32_t to, int32_t v,
             std::vector<int32_t>* dying) {
    // Nothing starts before v here: the raise changes nothing.
    if (to <= lo || hi <= from || minStart[node] >= v) return;
    // A clip on a track lasts at least the shortest time, so one that starts at or after v also
    // ends at least that long after it: only clips ending too early can die.
    if (from <= lo && hi <= to && minEnd[node] >= v) {
      Apply(node, v);
      return;
    }
    if (node >= size) {
      dying->push_back(node - size);
      minStart[node] = minEnd[node] = INT32_MAX;
      return;
    }
    Push(node);
    int32_t mid = (lo + hi) / 2;
    Raise(2 * node, lo, mid, from, to, v, dying);
    Raise(2 * node + 1, mid, hi, from, to, v, dying);
    Pull(node);
  }
  int32_t FirstBelow(int32_t node, int32_t lo, int32_t hi, int32_t from, int32_t limit) {
    if (hi <= from || minStart[node] >= limit) return -1;
    if (node >= size) return node - size;
    Push(node);
    int32_t mid = (lo + hi) / 2;
    int32_t r = FirstBelow(2 * node, lo, mid, from, limit);
    return r >= 0 ? r : FirstBelow(2 * node + 1, mid, hi, from, limit);
  }

  int32_t n = 0;
  int32_t size = 1;
  std::vector<int32_t> minStart, minEnd, tag;
};

class aMaxTree {
 public:
  void Init(int32_t n) {
    size = 1;
    while (size < n) size <<= 1;
    node.assign(2 * static_cast<size_t>(size), INT32_MIN);
  }
  void Set(int32_t i, int32_t value) {
    i += size;
    node[i] = value;
    for (i >>= 1; i > 0; i >>= 1) node[i] = std::max(node[2 * i], node[2 * i + 1]);
  }
  // First position >= from whose value is at least limit, or -1.
  int32_t FirstAtLeast(int32_t from, int32_t limit) const {
    if (from >= size) return -1;
    int32_t i = from + size;
    for (;;) {
      if (node[i] >= limit) {
        while (i < size) {
          i *= 2;
          if (!(node[i] >= limit)) i++;
        }
        return i - size;
      }
      while (i & 1) i >>= 1;
      if (i == 0) return -1;
      i++;
    }
  }

 private:
  int32_t size = 1;
  std::vector<int32_t> node;
};

int8_t& TrackOf(Film& f, bool video) { return video ? f.videoTrack : f.audioTrack; }

void Lose(Film& f) {
  f.videoTrack = -1;
  f.audioTrack = -1;
}

int64_t Distance(int32_t a, int32_t b) {
  int64_t d = static_cast<int64_t>(a) - b;
  return d < 0 ? -d : d;
}

// Calls work(from, to) for every group of the clips (film indices in list order) that no clip
// outside it can touch: every clip before a group ends at or before the start of every clip from
// the group on, and starts only grow and ends only shrink while overlaps are resolved.
template <typename Work>
void ForEachGroup(const std::vector<Film>& films, const std::vector<int32_t>& clips, Work work) {
  const int32_t n = static_cast<int32_t>(clips.size());
  std::vector<int32_t> lowestStart(static_cast<size_t>(n) + 1, INT32_MAX);
  for (int32_t i = n; i-- > 0;)
    lowestStart[i] = std::min(lowestStart[i + 1], films[clips[i]].start);
  int32_t from = 0, latestEnd = INT32_MIN;
  for (int32_t i = 0; i < n; i++) {
    if (i > from && lowestStart[i] >= latestEnd) {
      work(from, i);
      from = i;
    }
    latestEnd = std::max(latestEnd, films[clips[i]].end);
  }
  if (from < n) work(from, n);
}

}  // namespace

void aTmlProject::Normalise() {
  bool anySolo = false;
  for (int i = 0; i < kAudioTracks; i++) anySolo = anySolo || audioSolo[i] != 0;
  for (int i = 0; i < kVideoTracks; i++) anySolo = anySolo || videoSolo[i] != 0;
  for (Film& f : films) {
    if (f.videoTrack >= kVideoTracks ||
        (f.videoTrack >= 0 &&
         (anySolo ? videoSolo[f.videoTrack] == 0 : videoMute[f.videoTrack] != 0)))
      f.videoTrack = -1;
    if (f.audioTrack >= kAudioTracks ||
        (f.audioTrack >= 0 &&
         ((anySolo ? audioSolo[f.audioTrack] == 0 : audioMute[f.audioTrack] != 0) ||
          audioLevel[f.audioTrack] == 0)))
      f.audioTrack = -1;
  }
  ResolveOverlaps(order, true);
  AudioUnderVideo(order);
  ResolveOverlaps(order, false);
}

void aTmlProject::ResolveOverlaps(const std::vector<int32_t>& list, bool video) {
  // Only the clips on a track of this kind take part.
  std::vector<int32_t> clips;
  for (int32_t i : list)
    if (TrackOf(films[i], video) >= 0) clips.push_back(i);
  ForEachGroup(films, clips, [&](int32_t from, int32_t to) {
    if (to - from < 2) return;
    if (to - from <= kLiteralGroup)
      ResolveOverlapsLiterally(clips.data() + from, to - from, video);
    else
      ResolveOverlapsByTrees(clips.data() + from, to - from, video);
  });
}

void aTmlProject::ResolveOverlapsLiterally(const int32_t* clips, int32_t n, bool video) {
  // For each clip A on a track of this kind, in list order, every later clip B on such a track
  // that starts before A ends: B on a lower track cuts A's end back to its start (for audio only
  // when A has no video), any other B is cut to start where A ends. A clip left shorter than the
  // shortest time loses both its tracks.
  for (int32_t i = 0; i < n; i++) {
    Film& a = films[clips[i]];
    const int t = TrackOf(a, video);
    if (t < 0) continue;
    for (int32_t j = i + 1; j < n; j++) {
      Film& b = films[clips[j]];
      const int u = TrackOf(b, video);
      if (u < 0 || b.start >= a.end) continue;
      if (u < t && (video || a.videoTrack < 0)) {
        a.end = b.start;
        if (a.end - a.start < kShortest) {
          Lose(a);
          break;
        }
      } else {
        b.start = a.end;
        if (b.end - b.start < kShortest) Lose(b);
      }
    }
  }
}

void aTmlProject::ResolveOverlapsByTrees(const int32_t* clips, int32_t n, bool video) {
  // The literal walk, B by B, is quadratic; here the clips that would cut A are found in the
  // lower tracks' trees, and the cuts of B are raises of whole stretches of the higher tracks'
  // trees between them. A clip left shorter than the shortest time loses both its tracks at the
  // moment the literal walk would drop it.
  const int tracks = video ? kVideoTracks : kAudioTracks;
  // The list positions of each track's clips; a clip's rank is its place among them.
  std::vector<std::vector<int32_t>> positions(static_cast<size_t>(tracks));
  for (int32_t i = 0; i < n; i++) {
    int32_t t = TrackOf(films[clips[i]], video);
    if (t >= 0) positions[t].push_back(i);
  }
  std::vector<aRaiseTree> trees(static_cast<size_t>(tracks));
  std::vector<int> used;  // tracks that hold clips
  for (int t = 0; t < tracks; t++) {
    if (positions[t].empty()) continue;
    const std::vector<int32_t>& at = positions[t];
    trees[t].Init(
        static_cast<int32_t>(at.size()), [&](int32_t r) { return films[clips[at[r]]].start; },
        [&](int32_t r) { return films[clips[at[r]]].end; });
    used.push_back(t);
  }
  // First rank of track t after list position p.
  auto after = [&](int t, int32_t p) {
    return static_cast<int32_t>(std::upper_bound(positions[t].begin(), positions[t].end(), p) -
                                positions[t].begin());
  };
  auto rankOf = [&](int t, int32_t p) { return after(t, p - 1); };
  std::vector<int32_t> dying;
  // Raise track t's clips between list positions p and q (both excluded) to v.
  auto raise = [&](int t, int32_t p, int32_t q, int32_t v) {
    if (trees[t].LowestStart() >= v) return;  // every clip still to come starts later
    int32_t from = after(t, p);
    int32_t to = q >= n ? trees[t].Count() : after(t, q - 1);
    dying.clear();
    trees[t].Raise(from, to, v, &dying);
    for (int32_t r : dying) {
      Film& b = films[clips[positions[t][r]]];
      b.start = v;
      Lose(b);
    }
  };

  for (int32_t i = 0; i < n; i++) {
    Film& a = films[clips[i]];
    const int t = TrackOf(a, video);
    if (t < 0) continue;
    // Its start as the earlier clips left it; nothing after it changes it any more, so it leaves
    // the tree, which then holds only the clips still to come.
    const int32_t rank = rankOf(t, i);
    a.start = trees[t].StartAt(rank);
    trees[t].Remove(rank);
    const bool canBeCut = video || a.videoTrack < 0;
    int32_t p = i;
    for (;;) {
      // The next clip on a lower track that starts before A ends.
      int32_t q = n;
      if (canBeCut)
        for (int u : used) {
          if (u >= t) break;
          if (trees[u].LowestStart() >= a.end) continue;
          int32_t r = trees[u].FirstBelow(after(u, p), a.end);
          if (r >= 0 && positions[u][r] < q) q = positions[u][r];
        }
      for (int u : used)
        if (!canBeCut || u >= t) raise(u, p, q, a.end);
      if (q >= n) break;
      const int u = TrackOf(films[clips[q]], video);
      a.end = trees[u].StartAt(rankOf(u, q));
      if (a.end - a.start < kShortest) {
        Lose(a);
        break;
      }
      p = q;
    }
  }
}

void aTmlProject::AudioUnderVideo(const std::vector<int32_t>& list) {
  // For each clip A with a video track, the scan from the head meets the clips with an audio
  // track that end after A starts, up to the first one that starts at or after A ends. Clips of
  // another group are never met: those before end before A starts, those after start after A
  // ends.
  std::vector<int32_t> clips;
  for (int32_t i : list)
    if (films[i].videoTrack >= 0 || films[i].audioTrack >= 0) clips.push_back(i);
  ForEachGroup(films, clips, [&](int32_t from, int32_t to) {
    if (to - from <= kLiteralGroup)
      AudioUnderVideoLiterally(clips.data() + from, to - from);
    else
      AudioUnderVideoByTrees(clips.data() + from, to - from);
  });
}

void aTmlProject::AudioUnderVideoLiterally(const int32_t* clips, int32_t n) {
  // A met clip B gives A its audio track when A has none, B has A's name and B's times each lie
  // within the shortest time of A's; in every case B then loses its audio track.
  for (int32_t i = 0; i < n; i++) {
    Film& a = films[clips[i]];
    if (a.videoTrack < 0) continue;
    for (int32_t j = 0; j < n; j++) {
      Film& b = films[clips[j]];
      if (b.audioTrack < 0 || b.end <= a.start) continue;
      if (b.start >= a.end) break;
      if (a.audioTrack < 0 && Distance(a.start, b.start) < kShortest &&
          Distance(a.end, b.end) < kShortest && Distance(a.SourceIn(), b.SourceIn()) < kShortest &&
          Distance(a.SourceOut(), b.SourceOut()) < kShortest && SameName(a, b))
        a.audioTrack = b.audioTrack;
      b.audioTrack = -1;
    }
  }
}

void aTmlProject::AudioUnderVideoByTrees(const int32_t* clips, int32_t n) {
  // Start and end of every clip that has an audio track, by list position. A clip on an audio
  // track always lasts at least the shortest time, so the first one that starts at or after a
  // video clip's end is also past its start: that is where the scan from the head stops.
  aMaxTree starts, ends;
  starts.Init(n);
  ends.Init(n);
  for (int32_t i = 0; i < n; i++)
    if (films[clips[i]].audioTrack >= 0) {
      starts.Set(i, films[clips[i]].start);
      ends.Set(i, films[clips[i]].end);
    }

  for (int32_t i = 0; i < n; i++) {
    Film& a = films[clips[i]];
    if (a.videoTrack < 0) continue;
    int32_t stop = starts.FirstAtLeast(0, a.end);
    if (stop < 0) stop = n;
    // The clips met are those with an audio track that end after A starts, before the stop.
    for (int32_t j = ends.FirstAtLeast(0, a.start + 1); j >= 0 && j < stop;
         j = ends.FirstAtLeast(j + 1, a.start + 1)) {
      Film& b = films[clips[j]];
      if (&b != &a && a.audioTrack < 0 && SameName(a, b) &&
          Distance(a.start, b.start) < kShortest && Distance(a.end, b.end) < kShortest &&
          Distance(a.SourceIn(), b.SourceIn()) < kShortest &&
          Distance(a.SourceOut(), b.SourceOut()) < kShortest) {
        a.audioTrack = b.audioTrack;
        starts.Set(i, a.start);
        ends.Set(i, a.end);
      }
      b.audioTrack = -1;
      starts.Set(j, INT32_MIN);
      ends.Set(j, INT32_MIN);
    }
  }
}
