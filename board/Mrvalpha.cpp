// The keyer fades fed into the play service's FIFO, and the transitions around them.
#include "board/Mrvalpha.h"

#include <windows.h>

#include "board/Mrvdhsrvlib.h"
#include "board/Mrvinter.h"
#include "shell/ApiError.h"
#include "shell/Messages.h"

namespace {

const char kTitle[] = "Mirvane Server Error";
const LONG kFifoBytes = 0x8000;
const LONG kTableType = 14;
const LONG kEndOfFrame = 4;
const LONG kFrameBytes = 512;  // two tables

void Report(HRESULT result, const char* context) {
  ReportApiError(static_cast<int32_t>(result), context, kTitle);
}

// One frame: a table for each field, then its end.
void AddFrame(IMrvFifo* fifo, LONG frame, const uint8_t* first, const uint8_t* second) {
  Report(fifo->AddData(frame, 0, kTableType, kAlphaTableSize, const_cast<uint8_t*>(first)),
         "AddData");
  Report(fifo->AddData(frame, 1, kTableType, kAlphaTableSize, const_cast<uint8_t*>(second)),
         "AddData");
  Report(fifo->AddData(frame, 0, kEndOfFrame, 0, nullptr), "AddEndData");
}

}  // namespace

// Starts detached with a target of 0, 0, so the first fade after construction starts from low 0
// and high 0.
MirvaneAlphaLut::MirvaneAlphaLut()
    : Attached(0), Fifo(nullptr), FromLow(0), FromHigh(0), Low(0), High(0), Steps(0), Detaches(0) {}

MirvaneAlphaLut::~MirvaneAlphaLut() { Detach(); }

// Every path consumes the caller's reference on board: each return releases it, and a null board
// has nothing to release.
bool MirvaneAlphaLut::Attach(IUnknown* board) {
  if (Attached) {
    if (board) board->Release();
    return true;
  }
  if (!board) return false;
  IMrvPlay* play = nullptr;
  HRESULT hr = board->QueryInterface(IID_IMrvPlay, reinterpret_cast<void**>(&play));
  Report(hr, "get IMrvPlay");
  if (FAILED(hr) && play) {
    play->Release();  // a reference handed out with a failure is not used
    play = nullptr;
  }
  if (!play) {
    board->Release();
    return false;
  }
  LONG options = 0;
  IMrvFifo* fifo = nullptr;
  hr = play->CreateFifo(kFifoBytes, kFifoBytes, &options, &fifo);
  Report(hr, "CreateFifo");
  if (FAILED(hr) && fifo) {
    fifo->Release();
    fifo = nullptr;
  }
  if (!fifo) {
    play->Release();
    board->Release();
    return false;
  }
  fifo->ConfigureFifo(0, 0);
  // Only the FIFO is kept; the play service is released as soon as the FIFO exists.
  play->Release();
  Fifo = fifo;
  Attached = 1;
  board->Release();
  return true;
}

void MirvaneAlphaLut::Detach() {
  // The keyer is taken off the table before the FIFO it is fed from is released. Detaches is
  // counted before the release, so a transition that took a snapshot sees the change once its fade
  // returns.
  if (!Attached) return;
  EnableLutKey(false);
  Attached = 0;
  Detaches++;
  IMrvFifo* fifo = Fifo;
  Fifo = nullptr;  // never left pointing at a FIFO that is let go
  if (fifo) fifo->Release();
}

void MirvaneAlphaLut::FadeTo(int32_t low, int32_t high, int32_t ms) {
  if (!Attached || !Fifo) return;
  Fifo->SetFifoState(1);
  Fifo->ResetFifo();
  // Without a binding the frame rate comes from standard 0.
  int32_t standard = MirvaneBinding ? MirvaneBinding->OutputStandard : 0;
  int32_t steps = FadeSteps(StandardFrameRate(standard), ms);
  // The old target becomes the start, so fades chain. Low, High and Steps change before the room
  // check below, so a fade that finds no room still moves the start of the next one.
  FromLow = Low;
  FromHigh = High;
  Low = low;
  High = high;
  Steps = steps;
  Fifo->SetFifoState(0);
  Fifo->SetFifoState(1);

  // One frame per step plus the final target frame. For example, steps 3 asks for 4 × 512 = 2048
  // bytes.
  LONG bytes = (steps + 1) * kFrameBytes;
  LONG freeBytes = 0, capacity = 0, room = 0, frames = 0;
  Fifo->RequestSpace(bytes, 0, &freeBytes, &capacity, &room, &frames);
  if (room == 0) {
    ShowMessageBox(IntText(bytes), "no mem", aStrd(), aStrd());
    return;
  }

  uint8_t first[kAlphaTableSize], second[kAlphaTableSize];
  // The fields of a fade are numbered 1 to 2·steps, and frame s takes numbers 2s−1 and 2s. For
  // example, with steps 3, frame 2 takes fields 3 and 4 of 6, and frame 3 ends at 6 of 6.
  for (int32_t s = 1; s <= steps; ++s) {
    BuildAlphaTable(Interpolate(2 * s - 1, 2 * steps, FromLow, Low),
                    Interpolate(2 * s - 1, 2 * steps, FromHigh, High), first);
    BuildAlphaTable(Interpolate(2 * s, 2 * steps, FromLow, Low),
                    Interpolate(2 * s, 2 * steps, FromHigh, High), second);
    AddFrame(Fifo, s, first, second);
  }
  // The final frame, numbered steps + 1, holds the target in both fields. With steps 0 the loop
  // does not run, and this frame is the only one queued.
  BuildAlphaTable(Low, High, first);
  AddFrame(Fifo, steps + 1, first, first);

  Report(Fifo->SetFifoState(2), "setStateRunning");
  LONG state = 0;
  Fifo->GetFifoState(&state);
  if (state != 2) ShowMessageBox("no running", aStrd(), aStrd(), aStrd());
}

void MirvaneAlphaLut::EnableLutKey(bool on) {
  MirvaneInterface* binding = MirvaneBinding;
  if (!binding) return;
  // On: keyer mode 8 is set before output mixer mode 2.
  if (on) {
    binding->SetKeyMode(8);
    binding->SetMixerMode(2);
    return;
  }
  // Off: the mode is read back from the board rather than taken from the mirror. In mode 3 the
  // keyer mode is left as it is.
  binding->RefreshMixerMode();
  if (binding->MixerMode != 3) binding->SetKeyMode(0);
}

void MirvaneAlphaLut::CutToClear() {
  if (MirvaneInterface* binding = MirvaneBinding) {
    binding->SetMixerMode(1);
    binding->SetBlend(1);
  }
  // FadeTo's message boxes run the message loop, where Detach may happen. If the count moved, the
  // key is not turned on again for a FIFO that has been let go.
  uint32_t detaches = Detaches;
  FadeClear(0);
  if (Detaches != detaches) return;
  EnableLutKey(true);
}

void MirvaneAlphaLut::FadeOpaqueToClear(int32_t ms) {
  // 0 ms takes the cut path, which uses mixer mode 1 rather than 0.
  if (ms == 0) {
    CutToClear();
    return;
  }
  if (MirvaneInterface* binding = MirvaneBinding) {
    binding->SetMixerMode(0);
    binding->SetBlend(1);
    binding->SetWindow(4, 0);
  }
  uint32_t detaches = Detaches;
  // The table is made opaque and the key enabled before the fade starts, so the fade to clear
  // begins from a full key. Only this first fade is checked, because nothing follows the second.
  FadeOpaque(0);
  if (Detaches != detaches) return;
  EnableLutKey(true);
  FadeClear(ms);
}
