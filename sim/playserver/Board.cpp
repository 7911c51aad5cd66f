// The simulated board, its play service and its FIFO.
#include "sim/playserver/Board.h"

#include <cstdio>

namespace mrvsim {

Board::Board() : Counted("board") {}

// The board is its own play service: IMrvPlay gives this same object, and IDispatch gives the
// IMrvBoard pointer, whose dual interface carries it.
HRESULT Board::QueryInterface(REFIID iid, void** out) {
  IMrvBoard* me = this;
  IMrvPlay* play = this;
  auto answer = [&] {
    return Answer(
        this, iid, out,
        {{&IID_IUnknown, me}, {&IID_IDispatch, me}, {&IID_IMrvBoard, me}, {&IID_IMrvPlay, play}});
  };
  // Only the query for the play service is a call of the board's client worth a journal line
  // and a setting; COM's own queries (IUnknown, IMarshal, ...) would drown the journal.
  bool service = iid == IID_IMrvPlay || iid == IID_IMrvFifo;
  // Other queries answer without a Call, so they take no lock, wait out no delay and cannot be
  // made to fail by the settings.
  if (!service) return answer();
  Call c(this, "QueryInterface");
  c.Line().Word(iid == IID_IMrvPlay ? "IMrvPlay" : "IMrvFifo");
  HRESULT hr;
  // Cleared before Injected so that an injected failure hands back null rather than whatever the
  // caller passed in.
  if (out) *out = nullptr;
  if (c.Injected(&hr)) return c.End(hr);
  hr = answer();
  c.Line().OutWord(out && *out ? Name() : "null");
  return c.End(hr);
}

HRESULT Board::BoardGetIndex(LONG* index) {
  Call c(this, "BoardGetIndex");
  HRESULT hr;
  if (c.Injected(&hr)) return c.End(hr);
  if (!index) return c.End(E_POINTER);
  *index = 0;
  c.Line().Out(0);
  return c.End(S_OK);
}

HRESULT Board::CreateFifo(LONG size, LONG blockSize, LONG* options, IMrvFifo** fifo) {
  Call c(this, "CreateFifo");
  c.Line().Arg(size).Arg(blockSize);
  if (options)
    c.Line().Arg(*options);
  else
    c.Line().Word("null");
  HRESULT hr;
  if (fifo) *fifo = nullptr;
  if (c.Injected(&hr)) return c.End(hr);
  if (!fifo) return c.End(E_POINTER);
  // Only the signs are checked; the single starting reference that Counted gives the new FIFO
  // passes to the caller.
  if (size <= 0 || blockSize <= 0) return c.End(E_INVALIDARG);
  Fifo* made = new Fifo(size, blockSize);
  *fifo = made;
  c.Line().OutWord(made->Name());
  return c.End(S_OK);
}

// --- FIFO

Fifo::Fifo(LONG, LONG) : Counted("fifo") {}

HRESULT Fifo::QueryInterface(REFIID iid, void** out) {
  IMrvFifo* me = this;
  return Answer(this, iid, out, {{&IID_IUnknown, me}, {&IID_IMrvFifo, me}});
}

// Catches the queue up to the clock, whole frames oldest first, one per frame time: at 25 frames a
// second a frame takes 0.04 s, so 0.1 s since playedUntil_ drops two frames and leaves 0.02 s
// toward the third.
void Fifo::Play() {
  if (state_ != 2 || framesPerSecond_ <= 0) return;
  double now = SimClock();
  double perFrame = 1.0 / framesPerSecond_;
  while (!frameBytes_.empty() && now - playedUntil_ >= perFrame) {
    playedUntil_ += perFrame;
    queuedBytes_ -= frameBytes_.front();
    frameBytes_.pop_front();
    --queuedFrames_;
  }
  // An empty FIFO waits: the next frame plays one frame time after it arrives, not at once.
  if (frameBytes_.empty()) playedUntil_ = now;
}

HRESULT Fifo::GetFifoState(LONG* state) {
  Call c(this, "GetFifoState");
  HRESULT hr;
  if (c.Injected(&hr)) return c.End(hr);
  Play();
  if (!state) return c.End(E_POINTER);
  *state = state_;
  c.Line().Out(state_);
  return c.End(S_OK);
}

HRESULT Fifo::SetFifoState(LONG state) {
  Call c(this, "SetFifoState");
  c.Line().Arg(state);
  HRESULT hr;
  if (c.Injected(&hr)) return c.End(hr);
  if (state < 0 || state > 2) return c.End(E_INVALIDARG);
  // Plays up to now under the old state first, so stopping still drops the frames already due.
  Play();
  // "fifo.runs = 0" is a board whose FIFO does not start: it stays ready (1).
  LONG next = state == 2 && c.Config().Int("fifo.runs", 1) == 0 ? 1 : state;
  // Rate and start are taken only on the change into running: with fifo.fps 25 and clock.scale 2,
  // frames play at 50 a second, the first 0.02 s after the start.
  if (next == 2 && state_ != 2) {
    framesPerSecond_ = c.Config().Real("fifo.fps", 25.0) * c.Config().Real("clock.scale", 1.0);
    playedUntil_ = SimClock();
  }
  state_ = next;
  return c.End(S_OK);
}

// Reserved slots are journalled under their own names and honour an injected failure, else answer
// E_NOTIMPL.
HRESULT Fifo::Reserved(const char* name) {
  Call c(this, name);
  HRESULT hr;
  if (c.Injected(&hr)) return c.End(hr);
  return c.End(E_NOTIMPL);
}

HRESULT Fifo::Reserved5() { return Reserved("Reserved5"); }
HRESULT Fifo::Reserved6() { return Reserved("Reserved6"); }
HRESULT Fifo::Reserved7() { return Reserved("Reserved7"); }
HRESULT Fifo::Reserved9() { return Reserved("Reserved9"); }
HRESULT Fifo::Reserved10() { return Reserved("Reserved10"); }
HRESULT Fifo::Reserved11() { return Reserved("Reserved11"); }
HRESULT Fifo::Reserved12() { return Reserved("Reserved12"); }

HRESULT Fifo::ResetFifo() {
  Call c(this, "ResetFifo");
  HRESULT hr;
  if (c.Injected(&hr)) return c.End(hr);
  // Drops a begun but unended frame too; state_ and the play timing stay as they were.
  queuedBytes_ = 0;
  queuedFrames_ = 0;
  openBytes_ = 0;
  frameBytes_.clear();
  return c.End(S_OK);
}

HRESULT Fifo::ConfigureFifo(LONG mode, LONG flags) {
  Call c(this, "ConfigureFifo");
  c.Line().Arg(mode).Arg(flags);
  HRESULT hr;
  if (c.Injected(&hr)) return c.End(hr);
  return c.End(S_OK);
}

HRESULT Fifo::AddData(LONG frame, LONG field, LONG type, LONG bytes, BYTE* data) {
  Call c(this, "AddData");
  c.Line().Arg(frame).Arg(field).Arg(type).Arg(bytes);
  // Small blocks (keyer tables) are journalled whole, in hex, so tests can check them.
  if (data && bytes > 0 && bytes <= 256) {
    std::string hex;
    char two[3];
    for (LONG i = 0; i < bytes; ++i) {
      std::snprintf(two, sizeof two, "%02x", data[i]);
      hex += two;
    }
    c.Line().Word(hex);
  } else {
    c.Line().Word(data ? "data" : "null");
  }
  HRESULT hr;
  if (c.Injected(&hr)) return c.End(hr);
  // Checked after journalling, so a rejected call still shows its arguments; data may be null only
  // for an empty block.
  if (bytes < 0 || (bytes > 0 && !data) || field < 0 || field > 1) return c.End(E_INVALIDARG);
  Play();
  LONG capacity = static_cast<LONG>(c.Config().Int("fifo.capacity", 65536));
  // Compared against the free space rather than as a sum that could overflow: with capacity 65536
  // and 65000 queued, a 600-byte block fails, as only 536 are free.
  if (bytes > capacity - queuedBytes_) return c.End(E_OUTOFMEMORY);
  queuedBytes_ += bytes;
  openBytes_ += bytes;
  if (type == 4) {  // the end of a frame
    ++queuedFrames_;
    frameBytes_.push_back(openBytes_);
    openBytes_ = 0;
  }
  return c.End(S_OK);
}

HRESULT Fifo::RequestSpace(LONG bytes, LONG flags, LONG* freeBytes, LONG* capacity, LONG* room,
                           LONG* queuedFrames) {
  Call c(this, "RequestSpace");
  c.Line().Arg(bytes).Arg(flags);
  HRESULT hr;
  if (c.Injected(&hr)) return c.End(hr);
  Play();
  LONG cap = static_cast<LONG>(c.Config().Int("fifo.capacity", 65536));
  // Nothing is reserved: fits only reports whether 0 <= bytes <= free at this moment.
  LONG free = cap - queuedBytes_;
  LONG fits = bytes >= 0 && bytes <= free ? 1 : 0;
  if (freeBytes) *freeBytes = free;
  if (capacity) *capacity = cap;
  if (room) *room = fits;
  if (queuedFrames) *queuedFrames = queuedFrames_;
  c.Line().Out(free).Out(cap).Out(fits).Out(queuedFrames_);
  return c.End(S_OK);
}

}  // namespace mrvsim
