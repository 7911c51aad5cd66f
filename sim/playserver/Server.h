// The simulated Play Server object: readiness, screen size, and the factory of clips, timelines
// and its one board.
#pragma once

#include "sim/playserver/Board.h"
#include "engine/Mrvplayserverlib.h"
#include "sim/playserver/Counted.h"

namespace mrvsim {

class Server : public Counted, public Dispatch<IMrvPlayServer, IID_IMrvPlayServer> {
 public:
  Server();
  ~Server() override;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  MRVSIM_COUNTED
  HRESULT STDMETHODCALLTYPE GetReady(LONG* ready) override;
  HRESULT STDMETHODCALLTYPE GetScreenSize(LONG board, LONG* width, LONG* height,
                                          LONG flags) override;
  HRESULT STDMETHODCALLTYPE GetFilmSuperClip(LONG kind, LONG mode,
                                             IMrvPlaySuperClip** clip) override;
  HRESULT STDMETHODCALLTYPE GetBoard(LONG index, IMrvBoard** board) override;
  HRESULT STDMETHODCALLTYPE CreateAVTimeline(LONG flags, LONG videoBytes, LONG audioBytes,
                                             LONG dataBytes, LONG options,
                                             IMrvPlayTimeline** timeline) override;

 private:
  Board* board_ = nullptr;
};

// The class factory's creation of a server; "fail.CreateServer" stands for a Play Server that
// cannot be reached.
HRESULT CreateServer(REFIID iid, void** out);

}  // namespace mrvsim
