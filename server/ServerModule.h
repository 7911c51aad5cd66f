#pragma once
// The automation module of the process: the lock count that keeps a client-started server alive,
// the class object that clients activate, and the end of the message loop on the last release.

#include <windows.h>
#include <objbase.h>

// Remembers the thread whose message loop serves the clients, and whether the last release ends
// it (the process was started by a client, switch AUTOMATION).
void InitServerModule(DWORD mainThread, bool endOnLastRelease);

// One more automation object or client lock; any thread.
void ServerLock();
// One fewer; at 0, when the last release ends the loop, posts WM_QUIT to the main thread.
void ServerUnlock();
// The current count.
long ServerLockCount();

// Makes the class object of MrvAirPlaybackServer available to other processes for local-server
// activation, one process for every client (multiple use); each activation makes a new object.
HRESULT RegisterServerClassObject();
// Withdraws it, so that no new activation reaches the process; harmless when not registered.
void RevokeServerClassObject();

// The class object itself (no reference counting: it lives as long as the process). Its
// LockServer(FALSE) gives back only a lock that LockServer(TRUE) took and has not given back yet;
// an unbalanced one changes nothing.
IClassFactory* ServerClassFactory();
