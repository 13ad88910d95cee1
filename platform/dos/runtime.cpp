// The DOS run time of the .COM program: what a DOS C run time gives a program
// and what the show takes from it. One exit handler; memory from a bump
// allocator between the BSS and the stack; standard output and error in text
// mode through DOS handles, standard output buffered when redirected; the
// millisecond pause; the process exit.
#include "platform/platform.h"

extern "C" {
// From the linker script (com.ld).
extern char __heap_start[];
extern char __stack_limit[];
extern void (*__init_array_start[])();
extern void (*__init_array_end[])();
[[noreturn]] void dos_main();
}

namespace {

constexpr uint8_t dos_service = 0x21;
constexpr uint16_t dos_write_handle = 0x4000;   // AH=40h: write CX bytes at DS:DX to handle BX
constexpr uint16_t dos_device_info = 0x4400;    // AX=4400h: IOCTL, device information of handle BX
constexpr uint16_t dos_terminate = 0x4C00;      // AH=4Ch: end the process, AL = status
constexpr uint16_t device_bit = 0x0080;         // the handle is a device, not a file
constexpr uint16_t console_bits = 0x0003;       // the device is the console (input, output)
constexpr uint16_t bios_wait = 0x8600;          // int 15h AH=86h: wait CX:DX microseconds
constexpr uint16_t bios_data_segment = 0x0040;
constexpr uint16_t bios_tick_count = 0x006C;    // 18.2 Hz timer ticks, low word
constexpr uint16_t tick_milliseconds = 55;

constexpr uint16_t buffer_bytes = 512;          // BUFSIZ of the DOS C compilers
constexpr uint16_t chunk_bytes = 80;            // an unbuffered write goes out in pieces of this
constexpr uint16_t allocation_alignment = 4;

void (*exit_handler)();
uint16_t heap_next;
bool stdout_buffered;
uint16_t buffer_used;
char buffer[buffer_bytes];

// int 21h AH=40h. Errors and short writes are not reported: nothing could be done.
void write_handle(uint16_t handle, const char* text, uint16_t length) {
    if (length == 0) return;
    uint16_t ax = dos_write_handle;
    asm volatile("int %[service]"
                 : "+a"(ax)
                 : [service] "i"(dos_service), "b"(handle), "c"(length), "d"(dos::near(text))
                 : "memory", "cc");
}

// A console is written at once; a file or another device is buffered.
bool stdout_is_console() {
    uint16_t ax = dos_device_info;
    uint16_t info;
    bool failed;
    asm volatile("int %[service]\n\tsetc %[failed]"
                 : "+a"(ax), "=d"(info), [failed] "=q"(failed)
                 : [service] "i"(dos_service), "b"(dos::stdout_handle)
                 : "cc");
    return !failed && (info & device_bit) != 0 && (info & console_bits) != 0;
}

void flush_stdout() {
    write_handle(dos::stdout_handle, buffer, buffer_used);
    buffer_used = 0;
}

uint16_t bios_ticks() {
    uint16_t ticks;
    asm volatile("pushw %%es\n\t"
                 "movw %[segment], %%es\n\t"
                 "movw %%es:%c[offset], %[ticks]\n\t"
                 "popw %%es"
                 : [ticks] "=r"(ticks)
                 : [segment] "r"(bios_data_segment), [offset] "i"(bios_tick_count)
                 : "memory");
    return ticks;
}

// Counts timer ticks when the BIOS has no wait service: at least `milliseconds`,
// at most one tick more.
void pause_by_ticks(uint16_t milliseconds) {
    uint16_t ticks = (uint16_t)((milliseconds + tick_milliseconds - 1) / tick_milliseconds + 1);
    uint16_t last = bios_ticks();
    while (ticks != 0) {
        uint16_t now = bios_ticks();
        if (now != last) {
            last = now;
            --ticks;
        }
    }
}

}  // namespace

extern "C" int dos_atexit(void (*handler)()) {
    if (exit_handler != nullptr) return -1;
    exit_handler = handler;
    return 0;
}

extern "C" void* dos_alloc(uint16_t bytes) {
    uint16_t room = (uint16_t)(dos::near(__stack_limit) - heap_next);
    uint16_t size = (uint16_t)((bytes + allocation_alignment - 1) & ~(allocation_alignment - 1));
    if (bytes > room || size > room) return nullptr;
    void* block = (void*)(uintptr_t)heap_next;
    heap_next = (uint16_t)(heap_next + size);
    return block;
}

extern "C" void dos_write(uint16_t handle, const char* text, uint16_t length) {
    // A redirected standard output collects in `buffer` until it is full or the
    // program ends; anything else goes through a small chunk written out before
    // the call returns.
    char chunk[chunk_bytes];
    uint16_t chunk_used = 0;
    bool buffered = handle == dos::stdout_handle && stdout_buffered;
    char* data = buffered ? buffer : chunk;
    uint16_t& used = buffered ? buffer_used : chunk_used;
    uint16_t capacity = buffered ? buffer_bytes : chunk_bytes;
    auto put = [&](char c) {
        if (used == capacity) {
            write_handle(handle, data, used);
            used = 0;
        }
        data[used++] = c;
    };
    for (uint16_t i = 0; i < length; ++i) {
        if (text[i] == '\n') put('\r');
        put(text[i]);
    }
    if (!buffered) write_handle(handle, chunk, chunk_used);
}

extern "C" void dos_pause_ms(uint16_t milliseconds) {
    uint32_t microseconds = (uint32_t)milliseconds * 1000u;
    uint16_t ax = bios_wait;
    bool unsupported;
    asm volatile("int $0x15\n\tsetc %[unsupported]"
                 : "+a"(ax), [unsupported] "=q"(unsupported)
                 : "c"((uint16_t)(microseconds >> 16)), "d"((uint16_t)microseconds)
                 : "memory", "cc");
    if (unsupported) pause_by_ticks(milliseconds);
}

extern "C" [[noreturn]] void dos_exit(uint8_t status) {
    flush_stdout();
    asm volatile("int %[service]" : : [service] "i"(dos_service), "a"((uint16_t)(dos_terminate | status)));
    __builtin_unreachable();
}

// Called once by start.S, with the BSS cleared and the stack set up.
extern "C" void dos_main() {
    heap_next = dos::near(__heap_start);
    stdout_buffered = !stdout_is_console();
    for (void (**constructor)() = __init_array_start; constructor != __init_array_end; ++constructor) {
        (*constructor)();
    }
    int status = program_main();
    if (exit_handler != nullptr) exit_handler();
    dos_exit((uint8_t)status);
}
