#pragma once
// The end of the Windows session (log-off, shut-down). Windows sends WM_QUERYENDSESSION and
// WM_ENDSESSION to top-level windows only, never to a message-only window like the main form's,
// so a hidden top-level window of its own listens. Where no display exists none can be made: the
// session's end is then not heard (a server without a display has no session to end).

// Makes the window; onEnd runs inside WM_ENDSESSION when the session really ends, and must have
// finished everything by the time it returns (the system may end the process right after). The
// message loop is then asked to end. False when no window could be made.
bool WatchSessionEnd(void (*onEnd)());
// Destroys the window; harmless when there is none.
void StopWatchingSessionEnd();
