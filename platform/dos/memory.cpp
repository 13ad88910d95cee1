// The block functions that the compiler may call for copies and clears of its
// own (structure assignment, zeroed arrays): string instructions over the one
// segment, DS:SI to ES:DI with ES = DS. Every address and length is below 64 KB.
#include <stddef.h>
#include <stdint.h>

namespace {

inline uint16_t near(const void* pointer) { return (uint16_t)(uintptr_t)pointer; }

}  // namespace

extern "C" void* memcpy(void* destination, const void* source, size_t bytes) {
    uint16_t di = near(destination), si = near(source), cx = (uint16_t)bytes;
    asm volatile("rep movsb" : "+D"(di), "+S"(si), "+c"(cx) : : "memory");
    return destination;
}

extern "C" void* memmove(void* destination, const void* source, size_t bytes) {
    uint16_t di = near(destination), si = near(source), cx = (uint16_t)bytes;
    if (di <= si || di >= (uint16_t)(si + cx)) {
        asm volatile("rep movsb" : "+D"(di), "+S"(si), "+c"(cx) : : "memory");
    } else if (cx != 0) {
        // Overlapping with the destination above: copy downwards from the last byte.
        di = (uint16_t)(di + cx - 1);
        si = (uint16_t)(si + cx - 1);
        asm volatile("std\n\trep movsb\n\tcld" : "+D"(di), "+S"(si), "+c"(cx) : : "memory");
    }
    return destination;
}

extern "C" void* memset(void* destination, int value, size_t bytes) {
    uint16_t di = near(destination), cx = (uint16_t)bytes;
    asm volatile("rep stosb" : "+D"(di), "+c"(cx) : "a"((uint8_t)value) : "memory");
    return destination;
}
