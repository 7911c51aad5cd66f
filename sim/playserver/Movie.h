// A simulated movie: an AVI file opened for its picture size, duration and frame rate.
#pragma once

#include "engine/Mrvplayserverlib.h"
#include "sim/playserver/Counted.h"
#include "sim/playserver/Media.h"

namespace mrvsim {

class Movie : public Counted, public Dispatch<IMrvPlayMovie, IID_IMrvPlayMovie> {
 public:
  Movie();
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  MRVSIM_COUNTED
  HRESULT STDMETHODCALLTYPE MovieOpenFile(BSTR fileName) override;
  HRESULT STDMETHODCALLTYPE MovieGetInfo(LONG stream, LONG flags, LONG* width, LONG* height,
                                         double* seconds, LONG reserved1, double* frameRate,
                                         LONG reserved2) override;
  bool Opened() const { return opened_; }
  const MediaInfo& Info() const { return info_; }

 private:
  bool opened_ = false;
  MediaInfo info_;
};

// The class factory's creation of a movie; "fail.CreateMovie" makes it fail.
HRESULT CreateMovie(REFIID iid, void** out);

}  // namespace mrvsim
