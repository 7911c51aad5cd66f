// The simulated Play Server object and its creation.
#include "sim/playserver/Server.h"

#include "sim/playserver/SuperClip.h"
#include "sim/playserver/Timeline.h"

namespace mrvsim {

Server::Server() : Counted("server") {}

// The server keeps one reference on the board that GetBoard makes on first use, and releases it
// here. Each caller of GetBoard holds a separate reference that it adds itself.
Server::~Server() {
  if (board_) board_->Drop();
}

// `me` converts `this` to the IMrvPlayServer base, so IUnknown, IDispatch and IMrvPlayServer all
// return that same pointer, not the Counted base.
HRESULT Server::QueryInterface(REFIID iid, void** out) {
  IMrvPlayServer* me = this;
  return Answer(this, iid, out,
                {{&IID_IUnknown, me}, {&IID_IDispatch, me}, {&IID_IMrvPlayServer, me}});
}

HRESULT Server::GetReady(LONG* ready) {
  Call c(this, "GetReady");
  HRESULT hr;
  // An injected result is checked before the argument checks, so a configured failure wins even
  // over a null pointer.
  if (c.Injected(&hr)) return c.End(hr);
  if (!ready) return c.End(E_POINTER);
  *ready = static_cast<LONG>(c.Config().Int("ready", 1));
  c.Line().Out(*ready);
  return c.End(S_OK);
}

HRESULT Server::GetScreenSize(LONG board, LONG* width, LONG* height, LONG flags) {
  Call c(this, "GetScreenSize");
  c.Line().Arg(board).Arg(flags);
  HRESULT hr;
  if (c.Injected(&hr)) return c.End(hr);
  if (!width || !height) return c.End(E_POINTER);
  *width = *height = 0;
  if (board != 0) return c.End(E_INVALIDARG);
  *width = static_cast<LONG>(c.Config().Int("screen.width", 720));
  *height = static_cast<LONG>(c.Config().Int("screen.height", 576));
  c.Line().Out(*width).Out(*height);
  return c.End(S_OK);
}

HRESULT Server::GetFilmSuperClip(LONG kind, LONG mode, IMrvPlaySuperClip** clip) {
  Call c(this, "GetFilmSuperClip");
  c.Line().Arg(kind).Arg(mode);
  HRESULT hr;
  // The out pointer is cleared before anything else, so every failure path, the injected one too,
  // leaves it null.
  if (clip) *clip = nullptr;
  if (c.Injected(&hr)) return c.End(hr);
  if (!clip) return c.End(E_POINTER);
  // There is no Add here: the caller gets the reference the new clip is created with.
  SuperClip* made = new SuperClip;
  *clip = made;
  c.Line().OutWord(made->Name());
  return c.End(S_OK);
}

HRESULT Server::GetBoard(LONG index, IMrvBoard** board) {
  Call c(this, "GetBoard");
  c.Line().Arg(index);
  HRESULT hr;
  if (board) *board = nullptr;
  if (c.Injected(&hr)) return c.End(hr);
  if (!board) return c.End(E_POINTER);
  if (index != 0) return c.End(E_INVALIDARG);
  // The board is made once, on the first GetBoard, and is then shared by every later caller.
  if (!board_) board_ = new Board;
  board_->Add();
  *board = board_;
  c.Line().OutWord(board_->Name());
  return c.End(S_OK);
}

HRESULT Server::CreateAVTimeline(LONG flags, LONG videoBytes, LONG audioBytes, LONG dataBytes,
                                 LONG options, IMrvPlayTimeline** timeline) {
  Call c(this, "CreateAVTimeline");
  c.Line().Arg(flags).Arg(videoBytes).Arg(audioBytes).Arg(dataBytes).Arg(options);
  HRESULT hr;
  if (timeline) *timeline = nullptr;
  if (c.Injected(&hr)) return c.End(hr);
  if (!timeline) return c.End(E_POINTER);
  // Each of the three buffer sizes must be at least 1. Flags and options are only journaled.
  if (videoBytes <= 0 || audioBytes <= 0 || dataBytes <= 0) return c.End(E_INVALIDARG);
  Timeline* made = new Timeline;
  *timeline = made;
  c.Line().OutWord(made->Name());
  return c.End(S_OK);
}

HRESULT CreateServer(REFIID iid, void** out) {
  HRESULT hr;
  // When creation is set to fail, this returns the result that CreationFails wrote, before any
  // object exists.
  if (CreationFails("CreateServer", out, &hr)) return hr;
  Server* s = new Server;
  JournalLine("ps", s->Name(), "Create").Hresult(S_OK).Write();
  // QueryInterface adds the caller's reference, and Drop then gives up the creation reference. For
  // an interface the server does not answer, the count falls to zero and the error is returned.
  hr = s->QueryInterface(iid, out);
  s->Drop();
  return hr;
}

}  // namespace mrvsim
