// What the program's own code costs on the emulated PC: the instructions the
// DOS build runs around each platform call (counted in the disassembly of
// clang -m16 -Os output). The backend (pc_backend.h) charges them through the
// machine's clock at the profile's speed; the machine itself charges only the
// hardware (the bus's delay of each IN and OUT, one instruction for each word
// or byte a string instruction moves, the BIOS).
#pragma once

namespace instructions {
// Setting up and issuing one IN or OUT: MOV DX, MOV AL, the IN or OUT. A pass
// of a polling loop is the same count: IN, TEST, Jcc.
inline constexpr int kPortAccess = 3;
// One byte or word of video memory read or written on its own: address, MOV.
inline constexpr int kVideoAccess = 2;
// One block move (a row of a bitmap) around its string instruction: the
// segment-end check, the switch of ES, the odd-byte test, and the step of the
// loop that calls it. The string instruction counts once per word or byte it
// moves (REP MOVSW, MOVSB), as DOSBox charges it; the machine charges that.
inline constexpr int kBlockMove = 23;
// A rectangle moved row by row by pc_vram_copy_in_rows (and by
// pc_vram_copy_in_planes where its run does not apply): per row the REP
// MOVSW's count and the odd byte's test and the step to the next row, and per
// rectangle its segment-end test, set-up and the loop that calls it.
inline constexpr int kBlockRow = 7;
inline constexpr int kRowsRectangle = 28;
// A planar bitmap drawn by mx_put_bitmap through pc_vram_copy_in_planes, once
// a call: the frame loop's step that calls it (19), the draw's entry, base
// address and exit (39), and the set-up and end of the move's run (26). The
// map mask's index OUT is a port access of its own.
inline constexpr int kPlaneMoveCall = 84;
// Per plane of the run: its offset and segment-end test, the jump into the
// unrolled rows and the step to the next plane, besides its map mask OUT.
inline constexpr int kPlaneMove = 6;
// Per row of the run (rows of 2 bytes, at most 32 of them, as
// platform/dos/pc_backend.h unrolls them): ADD DI,BP after the MOVSW. A letter
// of 8 x 12 pixels is 84 + 5 OUTs x 3 + 4 x 6 + 48 x 2 = 219 instructions, and
// the five OUTs' delays.
inline constexpr int kUnrolledRow = 1;
inline constexpr int kUnrolledRowBytes = 2;
inline constexpr int kUnrolledRows = 32;
// The counted busy loop: INC, CMP, JNE a count, and its set-up.
inline constexpr int kBusyLoopCount = 3;
inline constexpr int kBusyLoopSetup = 3;
// The BIOS tick count read: PUSH ES, the segment 40h into a register and ES,
// one 32-bit MOV from ES:6Ch, POP ES.
inline constexpr int kBiosTicksRead = 5;
}  // namespace instructions
