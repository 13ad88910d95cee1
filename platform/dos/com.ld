/* Layout of a .COM program: one 64 KB segment, loaded by DOS at offset 100h
 * after the program segment prefix. The file holds code and initialised data;
 * the BSS, the heap and the stack follow it in memory:
 *
 *   100h        start-up code, then the rest of the code
 *               read-only data, static constructor table, data
 *   __bss_start BSS (cleared by the start-up code)
 *   __heap_start  heap, growing up (dos_alloc)
 *   __stack_limit  stack, growing down from __stack_top
 */
OUTPUT_FORMAT("elf32-i386")
ENTRY(_start)

STACK_BYTES = 4096;

SECTIONS
{
    . = 0x100;
    .text : {
        KEEP(*(.start))
        *(.text .text.*)
    }
    .rodata : {
        *(.rodata .rodata.*)
    }
    .init_array : {
        __init_array_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
        KEEP(*(.init_array .ctors))
        __init_array_end = .;
    }
    .data : {
        *(.data .data.*)
    }
    . = ALIGN(4);
    __bss_start = .;
    .bss (NOLOAD) : {
        *(.bss .bss.* COMMON)
    }
    . = ALIGN(4);
    __bss_end = .;
    __heap_start = .;

    __stack_top = 0xFFF0;
    __stack_limit = __stack_top - STACK_BYTES;

    /DISCARD/ : {
        *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.gnu.hash) *(.hash) *(.dynsym)
        *(.dynstr) *(.dynamic)
    }
}

ASSERT(__heap_start <= __stack_limit, "the program does not fit in one 64 KB segment with its stack")
