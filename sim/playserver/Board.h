// The simulated board object with its play service, and the FIFO that the play service gives:
// the FIFO counts what is queued against "fifo.capacity", journals small blocks whole and, while
// it runs, plays its whole frames away at "fifo.fps" times "clock.scale" frames a second.
#pragma once

#include <deque>

#include "board/Mrvdhsrvlib.h"
#include "engine/Mrvplayserverlib.h"
#include "sim/playserver/Counted.h"

namespace mrvsim {

class Board : public Counted, public Dispatch<IMrvBoard, IID_IMrvBoard>, public IMrvPlay {
 public:
  Board();
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  MRVSIM_COUNTED
  HRESULT STDMETHODCALLTYPE BoardGetIndex(LONG* index) override;
  HRESULT STDMETHODCALLTYPE CreateFifo(LONG size, LONG blockSize, LONG* options,
                                       IMrvFifo** fifo) override;
};

class Fifo : public Counted, public IMrvFifo {
 public:
  Fifo(LONG size, LONG blockSize);
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  MRVSIM_COUNTED
  HRESULT STDMETHODCALLTYPE GetFifoState(LONG* state) override;
  HRESULT STDMETHODCALLTYPE SetFifoState(LONG state) override;
  HRESULT STDMETHODCALLTYPE Reserved5() override;
  HRESULT STDMETHODCALLTYPE Reserved6() override;
  HRESULT STDMETHODCALLTYPE Reserved7() override;
  HRESULT STDMETHODCALLTYPE ResetFifo() override;
  HRESULT STDMETHODCALLTYPE Reserved9() override;
  HRESULT STDMETHODCALLTYPE Reserved10() override;
  HRESULT STDMETHODCALLTYPE Reserved11() override;
  HRESULT STDMETHODCALLTYPE Reserved12() override;
  HRESULT STDMETHODCALLTYPE ConfigureFifo(LONG mode, LONG flags) override;
  HRESULT STDMETHODCALLTYPE AddData(LONG frame, LONG field, LONG type, LONG bytes,
                                    BYTE* data) override;
  HRESULT STDMETHODCALLTYPE RequestSpace(LONG bytes, LONG flags, LONG* freeBytes, LONG* capacity,
                                         LONG* room, LONG* queuedFrames) override;

 private:
  HRESULT Reserved(const char* name);
  // Drops the frames that have been played since the last call (under the server lock).
  void Play();
  LONG state_ = 0;
  LONG queuedBytes_ = 0;
  LONG queuedFrames_ = 0;  // whole frames: ended by a type 4 block
  LONG openBytes_ = 0;     // bytes of the frame not yet ended
  std::deque<LONG> frameBytes_;
  double framesPerSecond_ = 0;  // taken when the FIFO starts running; 0 stands still
  double playedUntil_ = 0;      // the clock time up to which frames have been played
};

}  // namespace mrvsim
