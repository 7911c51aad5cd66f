// A simulated timeline and its play clock.
#include "sim/playserver/Timeline.h"

#include <cmath>

namespace mrvsim {

Timeline::Timeline() : Counted("tl") {}

Timeline::~Timeline() { Clear(); }

HRESULT Timeline::QueryInterface(REFIID iid, void** out) {
  IMrvPlayTimeline* me = this;
  return Answer(this, iid, out,
                {{&IID_IUnknown, me}, {&IID_IDispatch, me}, {&IID_IMrvPlayTimeline, me}});
}

void Timeline::Clear() {
  // Drop releases the reference that TLineAddSuperClip added to each clip.
  for (SuperClip* clip : clips_) clip->Drop();
  clips_.clear();
  duration_ = 0;
}

double Timeline::Played(double now) const {
  // A run counts only in state 4. For example, position 2, a run begun at clock 10, now 13, scale
  // 2 and rate 0.5 give 2 + 3*2*0.5 = 5.
  double run = state_ == 4 ? (now - runStart_) * scale_ * rate_ : 0;
  return position_ + run;
}

HRESULT Timeline::TLineSetState(LONG state) {
  Call c(this, "TLineSetState");
  c.Line().Arg(state);
  HRESULT hr;
  if (c.Injected(&hr)) return c.End(hr);
  if (state < 0 || state > 4) return c.End(E_INVALIDARG);
  double now = SimClock();
  // Before the state changes, the elapsed run is folded into position_. Without this, leaving
  // state 4 would lose the time played, and states 3 and 4 would resume from a stale position.
  if (state_ == 4) position_ = Played(now);
  if (state <= 2) position_ = 0;  // stopped or prepared: back to the start
  if (state == 4) {
    runStart_ = now;
    // The scale is read once at each run start, so a change made during a run takes effect from
    // the next run.
    scale_ = c.Config().Real("clock.scale", 1.0);
  }
  state_ = state;
  return c.End(S_OK);
}

HRESULT Timeline::TLineGetActivity(double* activity) {
  Call c(this, "TLineGetActivity");
  HRESULT hr;
  if (c.Injected(&hr)) return c.End(hr);
  if (!activity) return c.End(E_POINTER);
  // The timeline runs until the time played reaches the duration minus the start. For example, 10
  // s of clips and a start of 2000 ms give 8 s.
  bool running = state_ == 4 && Played(SimClock()) < duration_ - start_;
  // "activity" lets a test put the value near the engine's threshold.
  *activity = running ? c.Config().Real("activity", 1.0) : 0.0;
  c.Line().OutReal(*activity);
  return c.End(S_OK);
}

HRESULT Timeline::TLineAddSuperClip(IMrvPlaySuperClip* clip) {
  Call c(this, "TLineAddSuperClip");
  c.Line().Word(NameOf(clip));
  HRESULT hr;
  if (c.Injected(&hr)) return c.End(hr);
  if (!clip) return c.End(E_POINTER);
  SuperClip* own = Self<SuperClip>(clip);
  // A clip that Self cannot resolve to this simulator's SuperClip is refused.
  if (!own) return c.End(E_INVALIDARG);
  own->Add();
  clips_.push_back(own);
  // The clip's duration is taken when it is added, so movies added to the clip later do not
  // lengthen the timeline.
  duration_ += own->Seconds();
  return c.End(S_OK);
}

HRESULT Timeline::TLineReset(LONG flags) {
  Call c(this, "TLineReset");
  c.Line().Arg(flags);
  HRESULT hr;
  if (c.Injected(&hr)) return c.End(hr);
  // A reset keeps rate_ and scale_.
  Clear();
  state_ = 0;
  position_ = 0;
  start_ = 0;
  return c.End(S_OK);
}

HRESULT Timeline::TLineSetPlacement(LONG x, LONG y, LONG width, LONG height) {
  Call c(this, "TLineSetPlacement");
  c.Line().Arg(x).Arg(y).Arg(width).Arg(height);
  HRESULT hr;
  if (c.Injected(&hr)) return c.End(hr);
  return c.End(width < 0 || height < 0 ? E_INVALIDARG : S_OK);
}

HRESULT Timeline::TLineSetStart(LONG position, LONG flags) {
  Call c(this, "TLineSetStart");
  c.Line().Arg(position).Arg(flags);
  HRESULT hr;
  if (c.Injected(&hr)) return c.End(hr);
  if (position < 0) return c.End(E_INVALIDARG);
  // For example, 1500 ms becomes a start of 1.5 s. The run is then counted afresh from now.
  start_ = position * 0.001;  // milliseconds
  position_ = 0;
  runStart_ = SimClock();
  return c.End(S_OK);
}

HRESULT Timeline::TLineSetRate(double rate, double ramp) {
  Call c(this, "TLineSetRate");
  c.Line().Real(rate).Real(ramp);
  HRESULT hr;
  if (c.Injected(&hr)) return c.End(hr);
  if (!std::isfinite(rate) || !std::isfinite(ramp)) return c.End(E_INVALIDARG);
  double now = SimClock();
  // The time played so far is folded in at the old rate, so the new rate applies only from now on.
  position_ = Played(now);
  runStart_ = now;
  // The sign is dropped, so a negative rate plays forward at the same speed. The ramp is only
  // checked to be finite.
  rate_ = std::fabs(rate);
  return c.End(S_OK);
}

}  // namespace mrvsim
