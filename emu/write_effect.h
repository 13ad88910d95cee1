// What a write to one of the VGA's registers does to the adapter's output,
// as each register unit reports it: nothing the scan-out shows (an index, the
// processor's side of memory, a value the register already held), the
// picture (what the lines show), or the timing too (the beam's lines and
// frames, which the machine then re-derives). A unit whose writes may change
// the picture keeps a version, stepped by each such write, that the scan-out
// compares with the one it last read.
#pragma once

#include <cstdint>

namespace emu {

enum class WriteEffect : uint8_t { kNone, kPicture, kTiming };

}  // namespace emu
