// Machine profiles: period PCs, each a processor of a given speed behind an
// ISA bus, matched to the DOSBox setting cycles=fixed N that runs N
// instructions a millisecond.
//
// The program's work is counted in instructions of the DOS build (see
// `instructions` in machine.h) and charged at 1 ms / N each; every IN and
// OUT adds the bus's I/O delay (1 us and 0.75 us) whatever the processor.
// The frame loop keeps its pace of one pass every two refreshes (35 a
// second) from about 6,950 instructions a millisecond on: below that, the
// busy loop of 10,000 counts (30,000 instructions) and the erasing of the
// longest page's 48 letters (about 1,350 instructions each) no longer fit
// between two retraces.
//
//   386sx  a 386SX at 16 MHz: 3,000 a millisecond (DOSBox's own default).
//          The show drops frames: 14 passes a second on the longest page.
//   386    a 386DX at 33 MHz: 8,000. Just keeps the show's pace; the busy
//          loop lasts 3.75 ms, the letters are on screen every refresh.
//   486    a 486DX2 at 66 MHz: 26,800. Keeps the pace with time to spare;
//          the letters are erased while the beam is still in the top rows.
//   fast   a modern processor: 1,000,000. The letters are drawn and erased
//          within the vertical blanking, before the beam reaches them.
#include <array>

#include "emu/machine.h"

namespace emu {

namespace {
constexpr std::array<Profile, 4> kProfiles{{
    make_profile("386sx", "386SX at 16 MHz, DOSBox cycles=fixed 3000: too slow, the show drops frames", 3000),
    make_profile("386", "386DX at 33 MHz, DOSBox cycles=fixed 8000: just keeps the show's pace", 8000),
    make_profile("486", "486DX2 at 66 MHz, DOSBox cycles=fixed 26800", 26800),
    make_profile("fast", "modern processor, DOSBox cycles=fixed 1000000: letters erased before the beam reaches them",
                 1000000),
}};
constexpr size_t kDefault = 1;  // "386"
}  // namespace

std::span<const Profile> machine_profiles() { return kProfiles; }

const Profile& default_profile() { return kProfiles[kDefault]; }

const Profile* find_profile(std::string_view name) {
    for (const Profile& p : kProfiles)
        if (name == p.name) return &p;
    return nullptr;
}

}  // namespace emu
