// A simulated super clip: the movies and projects added to it, their total duration and the
// picture size of the first.
#pragma once

#include <vector>

#include "engine/Mrvplayserverlib.h"
#include "sim/playserver/Counted.h"
#include "sim/playserver/Media.h"

namespace mrvsim {

class SuperClip : public Counted, public Dispatch<IMrvPlaySuperClip, IID_IMrvPlaySuperClip> {
 public:
  SuperClip();
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  MRVSIM_COUNTED
  HRESULT STDMETHODCALLTYPE ClipGetDuration(double* seconds) override;
  HRESULT STDMETHODCALLTYPE ClipAddMovie(IMrvPlayMovie* movie) override;
  HRESULT STDMETHODCALLTYPE ClipAddProject(BSTR fileName) override;
  HRESULT STDMETHODCALLTYPE ClipGetSize(LONG* width, LONG* height) override;
  double Seconds() const;

 private:
  std::vector<MediaInfo> items_;
};

}  // namespace mrvsim
