// The VGA adapter's units side by side, as one card holds them.
#pragma once

#include "emu/attribute_controller.h"
#include "emu/crtc.h"
#include "emu/dac.h"
#include "emu/graphics_controller.h"
#include "emu/misc_output.h"
#include "emu/sequencer.h"
#include "emu/video_memory.h"

namespace emu {

namespace port {
inline constexpr uint16_t kInputStatus1 = 0x3DA;
}

struct Vga {
    MiscOutput misc;
    Sequencer seq;
    Crtc crtc;
    GraphicsController gc;
    AttributeController ac;
    Dac dac;
    VideoMemory vram;
};

}  // namespace emu
