// A simulated timeline: its state, and an activity that runs down over its clips' duration at the
// set rate (scaled by "clock.scale").
#pragma once

#include <vector>

#include "engine/Mrvplayserverlib.h"
#include "sim/playserver/Counted.h"
#include "sim/playserver/SuperClip.h"

namespace mrvsim {

class Timeline : public Counted, public Dispatch<IMrvPlayTimeline, IID_IMrvPlayTimeline> {
 public:
  Timeline();
  ~Timeline() override;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  MRVSIM_COUNTED
  HRESULT STDMETHODCALLTYPE TLineSetState(LONG state) override;
  HRESULT STDMETHODCALLTYPE TLineGetActivity(double* activity) override;
  HRESULT STDMETHODCALLTYPE TLineAddSuperClip(IMrvPlaySuperClip* clip) override;
  HRESULT STDMETHODCALLTYPE TLineReset(LONG flags) override;
  HRESULT STDMETHODCALLTYPE TLineSetPlacement(LONG x, LONG y, LONG width, LONG height) override;
  HRESULT STDMETHODCALLTYPE TLineSetStart(LONG position, LONG flags) override;
  HRESULT STDMETHODCALLTYPE TLineSetRate(double rate, double ramp) override;

 private:
  double Played(double now) const;
  void Clear();

  std::vector<SuperClip*> clips_;
  LONG state_ = 0;
  double duration_ = 0;  // seconds of media on the timeline
  double start_ = 0;     // where playing starts, seconds
  double rate_ = 1.0;
  double position_ = 0;  // media seconds played before the current run
  double runStart_ = 0;  // clock time the current run began
  double scale_ = 1.0;   // clock scale of the current run
};

}  // namespace mrvsim
