#pragma once
// The keyer fades: one alpha table per video field of a fade, fed frame by frame into the FIFO of
// the board's play service, with the binding's mixer set so that the table is the one in force.
// The timeline switcher owns one; it attaches it when it opens and detaches it when it closes.
// Main thread only; the play-service calls block.

#include <cstdint>

#include "board/AlphaTable.h"

struct IUnknown;
struct IMrvFifo;

class MirvaneAlphaLut {
 public:
  MirvaneAlphaLut();
  ~MirvaneAlphaLut();  // detaches

  uint8_t Attached;           // a FIFO is held
  IMrvFifo* Fifo;             // counted reference; null while detached
  int32_t FromLow, FromHigh;  // the previous fade's target: where the next fade starts
  int32_t Low, High;          // the current fade's target
  int32_t Steps;              // interpolated frames of the current fade
  uint32_t Detaches;          // how often it was detached: a transition notices one under it

  // Takes the play service of the Play Server's board object and makes a FIFO; board arrives
  // with a reference that is released before the return. Already attached: keeps the FIFO held
  // and only releases board (true). No play service or no FIFO: reported to ReportApiError,
  // stays detached, false.
  bool Attach(IUnknown* board);
  // Takes the keyer off the table and lets the FIFO go; nothing while detached.
  void Detach();

  // Feeds a fade from the previous target to (low, high) over ms milliseconds (limited to
  // 0..1000) at the output standard's frame rate: per frame a table for each field and an end of
  // frame, then the target on a final frame, then the FIFO is run. Nothing while detached. No
  // room: shows the asked bytes under "no mem" and queues nothing; a FIFO that does not run
  // afterwards: "no running". Failed additions are reported and feeding goes on.
  void FadeTo(int32_t low, int32_t high, int32_t ms);
  void FadeOpaque(int32_t ms) { FadeTo(kOpaque, kOpaque, ms); }
  void FadeClear(int32_t ms) { FadeTo(kClear, kClear, ms); }

  // On: keyer mode 8, output mixer mode 2. Off: reads the mode back and, unless it is 3, keyer
  // mode 0.
  void EnableLutKey(bool on);
  // Mixer mode 1, blend 1, a clear table at once, key on.
  void CutToClear();
  // 0 ms: CutToClear. Otherwise mixer mode 0, blend 1, window 4 off, opaque at once, key on and
  // a fade to clear over ms.
  // A fade's message box runs the message loop, where the board may be closed (Detach): a
  // transition whose fade saw a Detach ends there, and the keyer stays off.
  void FadeOpaqueToClear(int32_t ms);

 private:
  MirvaneAlphaLut(const MirvaneAlphaLut&) = delete;
  MirvaneAlphaLut& operator=(const MirvaneAlphaLut&) = delete;
};
