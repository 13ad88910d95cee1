// Machine profiles: what the program's work costs in virtual time.
//
// "386": a 386-class machine, the one the show is paced for: a 386DX/486SX at 25-33 MHz
// with a 16-bit ISA VGA card. Its counted busy loop (INC, CMP, JNE through a
// memory counter) runs about 1 us per count, so 10000 counts take ~10 ms.
// An IN or OUT to the VGA is an ISA I/O cycle with the card's wait states,
// about 1 us including the instruction; a video memory access (byte or word)
// about 0.5 us, the card's memory cycle on the ISA bus. A BIOS call (int 16h)
// is charged as 15 port accesses (15 us), about what its ROM code takes.
//
// "fast": a modern processor. The loop is 1 ns per count (10000 counts in
// 10 us) while the VGA stays behind a bus: 0.25 us per port access, 0.1 us per
// video memory access (a BIOS call: 3.75 us).
#include <array>

#include "emu/machine.h"

namespace emu {

namespace {
constexpr Picoseconds kNs = 1'000;
constexpr Picoseconds kUs = 1'000'000;

constexpr std::array<Profile, 2> kProfiles{{
    {"386", "386/486 with an ISA VGA, as the show was tuned: loop 1 us/count, port 1 us, video memory 0.5 us",
     1 * kUs, 500 * kNs, 1 * kUs},
    {"fast", "modern processor, VGA behind a bus: loop 1 ns/count, port 0.25 us, video memory 0.1 us",
     250 * kNs, 100 * kNs, 1 * kNs},
}};
}  // namespace

std::span<const Profile> machine_profiles() { return kProfiles; }

const Profile& default_profile() { return kProfiles[0]; }

const Profile* find_profile(std::string_view name) {
    for (const Profile& p : kProfiles)
        if (name == p.name) return &p;
    return nullptr;
}

}  // namespace emu
