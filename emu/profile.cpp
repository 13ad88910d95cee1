// The machine profiles (see profile.h). The frame loop keeps its pace of one
// pass every two refreshes (35 a second) from about 2,980 instructions a
// millisecond on: below that, the busy loop of 10,000 counts (30,000
// instructions) and the erasing of the longest page's 48 letters (about 230
// instructions each) no longer fit between a retrace's start and the end of
// the next refresh's display.
#include <array>

#include "emu/profile.h"

namespace emu {

namespace {
constexpr std::array<Profile, 4> kProfiles{{
    make_profile("386sx", "386SX at 16 MHz, DOSBox cycles=fixed 3000", 3000),
    make_profile("386", "386DX at 33 MHz, DOSBox cycles=fixed 8000", 8000),
    make_profile("486", "486DX2 at 66 MHz, DOSBox cycles=fixed 26800", 26800),
    make_profile("fast", "modern processor, DOSBox cycles=fixed 1000000", 1000000),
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
