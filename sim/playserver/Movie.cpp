// A simulated movie and its creation.
#include "sim/playserver/Movie.h"

namespace mrvsim {

// The per-kind counter names movies "movie1", "movie2" and so on in the journal.
Movie::Movie() : Counted("movie") {}

HRESULT Movie::QueryInterface(REFIID iid, void** out) {
  IMrvPlayMovie* me = this;
  return Answer(this, iid, out,
                {{&IID_IUnknown, me}, {&IID_IDispatch, me}, {&IID_IMrvPlayMovie, me}});
}

HRESULT Movie::MovieOpenFile(BSTR fileName) {
  Call c(this, "MovieOpenFile");
  c.Line().Text(fileName);
  HRESULT hr;
  if (c.Injected(&hr)) return c.End(hr);
  if (!fileName || !*fileName) return c.End(E_INVALIDARG);
  MediaInfo info;
  MediaRead r = ReadAvi(Narrow(fileName), &info);
  // A failed read leaves the movie as it was, still opened with an earlier file's info if it had
  // one.
  if (r != MediaRead::ok) return c.End(ReadFailure(r));
  info_ = info;
  opened_ = true;
  return c.End(S_OK);
}

HRESULT Movie::MovieGetInfo(LONG stream, LONG flags, LONG* width, LONG* height, double* seconds,
                            LONG reserved1, double* frameRate, LONG reserved2) {
  Call c(this, "MovieGetInfo");
  c.Line().Arg(stream).Arg(flags).Arg(reserved1).Arg(reserved2);
  HRESULT hr;
  if (c.Injected(&hr)) return c.End(hr);
  if (!width || !height || !seconds) return c.End(E_POINTER);
  *width = opened_ ? info_.width : 0;
  *height = opened_ ? info_.height : 0;
  *seconds = opened_ ? info_.seconds : 0;
  if (frameRate) *frameRate = opened_ ? info_.frameRate : 0;
  // Before a successful MovieOpenFile the outputs are zero and the result is E_UNEXPECTED.
  hr = opened_ ? S_OK : E_UNEXPECTED;
  c.Line().Out(*width).Out(*height).OutReal(*seconds);
  return c.End(hr);
}

HRESULT CreateMovie(REFIID iid, void** out) {
  HRESULT hr;
  if (CreationFails("CreateMovie", out, &hr)) return hr;
  Movie* m = new Movie;
  JournalLine("ps", m->Name(), "Create").Hresult(S_OK).Write();
  // QueryInterface adds the caller's reference and Drop gives back the one from construction, so
  // if QueryInterface fails the movie is destroyed.
  hr = m->QueryInterface(iid, out);
  m->Drop();
  return hr;
}

}  // namespace mrvsim
