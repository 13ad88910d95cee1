// Machine profiles: period PCs, each a processor of a given speed behind an
// ISA bus, matched to the DOSBox setting cycles=fixed N that runs N
// instructions a millisecond.
//
// A profile is what the hardware costs: the processor's time for one
// instruction and the bus's delay for each IN and OUT. What the program runs
// (its instruction counts) is the backend's to charge (platform/emu/); the
// machine charges the bus, the string instructions' elements and the BIOS.
//
//   386sx  a 386SX at 16 MHz: 3,000 a millisecond (DOSBox's own default).
//          Just keeps the show's pace; the busy loop lasts 10 ms, the
//          letters are on screen every refresh.
//   386    a 386DX at 33 MHz: 8,000. Keeps the pace with time to spare; the
//          letters low on the screen are erased before the beam reaches them.
//   486    a 486DX2 at 66 MHz: 26,800. Keeps the pace; the letters are
//          erased while the beam is still in the top rows.
//   fast   a modern processor: 1,000,000. The letters are drawn and erased
//          within the vertical blanking, before the beam reaches them.
//
// Not emulated: a processor's own timings (every instruction costs the same,
// as DOSBox's fixed cycles count them), caches, wait states of video memory.
#pragma once

#include <span>
#include <string_view>

#include "emu/frame.h"

namespace emu {

// The I/O delay of the ISA bus as DOSBox charges it whatever the processor's
// speed, and as a 386 or 486 with an ISA VGA card sees it: about 0.75 us an
// OUT and 1 us an IN.
inline constexpr Picoseconds kOutDelay = 750'000;
inline constexpr Picoseconds kInDelay = 1'000'000;

// One machine: a processor of `cycles` instructions a millisecond (DOSBox's
// cycles=fixed N, which this profile matches) behind an ISA bus.
struct Profile {
    const char* name;
    const char* description;  // one line for --help
    int cycles;               // instructions a millisecond: DOSBox cycles=fixed N
    Picoseconds instruction;  // one instruction

    Picoseconds instructions(int count) const { return count * instruction; }
};

constexpr Profile make_profile(const char* name, const char* description, int cycles) {
    return Profile{name, description, cycles, 1'000'000'000 / cycles};
}

std::span<const Profile> machine_profiles();
const Profile& default_profile();
const Profile* find_profile(std::string_view name);  // null when unknown

}  // namespace emu
