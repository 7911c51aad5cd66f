// A simulated super clip.
#include "sim/playserver/SuperClip.h"

#include "sim/playserver/Movie.h"

namespace mrvsim {

SuperClip::SuperClip() : Counted("clip") {}

HRESULT SuperClip::QueryInterface(REFIID iid, void** out) {
  IMrvPlaySuperClip* me = this;
  return Answer(this, iid, out,
                {{&IID_IUnknown, me}, {&IID_IDispatch, me}, {&IID_IMrvPlaySuperClip, me}});
}

double SuperClip::Seconds() const {
  double total = 0;
  for (const MediaInfo& item : items_) total += item.seconds;
  return total;
}

HRESULT SuperClip::ClipGetDuration(double* seconds) {
  Call c(this, "ClipGetDuration");
  HRESULT hr;
  if (c.Injected(&hr)) return c.End(hr);
  if (!seconds) return c.End(E_POINTER);
  *seconds = Seconds();
  c.Line().OutReal(*seconds);
  return c.End(S_OK);
}

HRESULT SuperClip::ClipAddMovie(IMrvPlayMovie* movie) {
  Call c(this, "ClipAddMovie");
  c.Line().Word(NameOf(movie));
  // A movie of another apartment comes as a proxy: its information is asked through it, before
  // the lock is taken (the call runs in the movie's apartment, and takes the lock there).
  Movie* own = movie ? Self<Movie>(movie) : nullptr;
  MediaInfo info;
  HRESULT asked = S_OK;
  if (movie && !own) {
    double frameRate = 0;
    asked = movie->MovieGetInfo(0, 0, &info.width, &info.height, &info.seconds, 0, &frameRate, 0);
    info.frameRate = frameRate;
  }
  HRESULT hr;
  if (c.Injected(&hr)) return c.End(hr);
  if (!movie) return c.End(E_POINTER);
  if (own) {
    if (!own->Opened()) return c.End(E_UNEXPECTED);
    info = own->Info();
  } else if (FAILED(asked)) {
    return c.End(asked == E_UNEXPECTED ? E_UNEXPECTED : E_INVALIDARG);
  }
  items_.push_back(info);
  return c.End(S_OK);
}

HRESULT SuperClip::ClipAddProject(BSTR fileName) {
  Call c(this, "ClipAddProject");
  c.Line().Text(fileName);
  HRESULT hr;
  if (c.Injected(&hr)) return c.End(hr);
  if (!fileName || !*fileName) return c.End(E_INVALIDARG);
  MediaInfo info;
  std::string video;
  MediaRead r = ReadTml(Narrow(fileName), &info, &video);
  if (r != MediaRead::ok) return c.End(ReadFailure(r));
  // The picture is that of the first video clip; without a readable one, the screen's.
  MediaInfo picture;
  if (!video.empty() && ReadAvi(video, &picture) == MediaRead::ok && picture.width > 0) {
    info.width = picture.width;
    info.height = picture.height;
    info.frameRate = picture.frameRate;
  } else {
    info.width = static_cast<long>(c.Config().Int("screen.width", 720));
    info.height = static_cast<long>(c.Config().Int("screen.height", 576));
  }
  items_.push_back(info);
  return c.End(S_OK);
}

HRESULT SuperClip::ClipGetSize(LONG* width, LONG* height) {
  Call c(this, "ClipGetSize");
  HRESULT hr;
  if (c.Injected(&hr)) return c.End(hr);
  if (!width || !height) return c.End(E_POINTER);
  *width = items_.empty() ? 0 : items_[0].width;
  *height = items_.empty() ? 0 : items_[0].height;
  c.Line().Out(*width).Out(*height);
  return c.End(S_OK);
}

}  // namespace mrvsim
