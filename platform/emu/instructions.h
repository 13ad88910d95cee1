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
// Per plane of a bitmap drawn in one call: the plane's set-up and a quarter
// of the draw's entry, exit and caller. A letter of 8 x 12 pixels drawn by
// mx_put_bitmap is 4 x 46 + 48 rows x (23 + 1 word) + 5 OUTs x 3, about 1,350
// instructions, and the five OUTs' delays.
inline constexpr int kBitmapPlane = 46;
// The counted busy loop: INC, CMP, JNE a count, and its set-up.
inline constexpr int kBusyLoopCount = 3;
inline constexpr int kBusyLoopSetup = 3;
}  // namespace instructions
