#include "emu/video_memory.h"

#include "emu/graphics_controller.h"
#include "emu/sequencer.h"

namespace emu {

namespace {
constexpr uint16_t kChain4PlaneBits = 0x0003;
}

void VideoMemory::cpu_write(uint16_t address, uint8_t value, const Sequencer& seq) {
    ++generation_;
    if (seq.chain4()) {
        // The plane is the address's low bits, and it must also be enabled.
        int plane = address & kChain4PlaneBits;
        if (seq.map_mask() & (1 << plane))
            set_plane_byte(plane, static_cast<uint16_t>(address & ~kChain4PlaneBits), value);
        return;
    }
    uint8_t* quad = &bytes_[address * 4u];
    uint8_t mask = seq.map_mask();
    if (mask == 0x0F) {
        quad[0] = quad[1] = quad[2] = quad[3] = value;
        return;
    }
    for (int plane = 0; plane < kPlanes; ++plane)
        if (mask & (1 << plane)) quad[plane] = value;
}

uint8_t VideoMemory::cpu_read(uint16_t address, const Sequencer& seq,
                              const GraphicsController& gc) const {
    if (seq.chain4())
        return plane_byte(address & kChain4PlaneBits, static_cast<uint16_t>(address & ~kChain4PlaneBits));
    return plane_byte(gc.read_map(), address);
}

}  // namespace emu
