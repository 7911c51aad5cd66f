#pragma once
// The engine's way to the Play Server: creating its two creatable objects. Everything else comes
// from the objects' own operations (engine/Mrvplayserverlib.h).

#include <windows.h>

#include "engine/Mrvplayserverlib.h"

// Enters a single-threaded apartment for the calling thread once; later calls on the same thread
// do nothing. true when this call entered it (a thread already in an apartment gives false); the
// thread that entered leaves again with LeavePlayServerApartment, or keeps it for its life (the
// main thread for the process's).
bool EnterPlayServerApartment();
// Leaves the apartment that EnterPlayServerApartment entered on this thread; nothing otherwise.
void LeavePlayServerApartment();

// Creates the Play Server object in-process, local or remote; a server that answers E_INVALIDARG
// to that context set is asked again in-process or local only. Enters the calling thread's
// apartment first. *server is null unless the result is 0.
HRESULT CreatePlayServer(IMrvPlayServer** server);

// The same for a movie object.
HRESULT CreatePlayMovie(IMrvPlayMovie** movie);

// Releases and nulls a held reference.
template <class T>
void ReleaseRef(T*& ref) {
  if (ref) {
    T* held = ref;
    ref = nullptr;
    held->Release();
  }
}

// Makes ref hold what (with a reference of its own), dropping the old reference.
template <class T>
void AssignRef(T*& ref, T* what) {
  if (what) what->AddRef();
  ReleaseRef(ref);
  ref = what;
}
