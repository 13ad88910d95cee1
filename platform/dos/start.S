// Start-up of the .COM program.
//
// DOS loads a .COM at offset 100h of a segment whose first 256 bytes are the
// program segment prefix, with CS = DS = ES = SS, and jumps to 100h. This code
// makes sure the machine can run the rest (a 386, for the compiler's 32-bit
// registers; a full 64 KB segment), sets up the stack, clears the BSS, points FS
// at video memory and hands over to dos_main (runtime.cpp), which never returns.
//
// Only 8086 instructions may run before the processor test has passed.

    .code16
    .section .start, "ax"
    .globl _start
_start:
    cld

    // 8086/8088: FLAGS bits 12-15 always read as 1.
    pushf
    pop     %ax
    and     $0x0fff, %ax
    push    %ax
    popf
    pushf
    pop     %ax
    and     $0xf000, %ax
    cmp     $0xf000, %ax
    je      .Lno_386
    // 80286 in real mode: FLAGS bits 12-14 (IOPL, NT) always read as 0.
    mov     $0x7000, %ax
    push    %ax
    popf
    pushf
    pop     %ax
    test    $0x7000, %ax
    jz      .Lno_386

    // The word at PSP:0002h is the first segment past the memory DOS gave us;
    // code, data, heap and stack need all 64 KB of ours.
    mov     0x0002, %ax
    mov     %cs, %bx
    sub     %bx, %ax
    cmp     $0x1000, %ax
    jb      .Lno_memory

    // From here on the 386 is certain. The compiler addresses the stack through
    // ESP and locals through EBP: their high halves must be 0.
    cli
    movl    $__stack_top, %esp
    sti
    xorl    %ebp, %ebp

    // Clear the BSS (ES = DS = our segment).
    movw    $__bss_start, %di
    movw    $__bss_end, %cx
    subw    %di, %cx
    xorb    %al, %al
    rep stosb

    // FS reaches video memory for the whole run.
    movw    $0xa000, %ax
    movw    %ax, %fs

    calll   dos_main
    // dos_main ends the process itself; should it come back, end it here.
    movw    $0x4c01, %ax
    int     $0x21

.Lno_386:
    mov     $.Lneed_386, %dx
    jmp     .Lfail
.Lno_memory:
    mov     $.Lneed_memory, %dx
.Lfail:
    // int 21h AH=09h prints the $-terminated text at DS:DX; then exit status 1.
    mov     $0x09, %ah
    int     $0x21
    mov     $0x4c01, %ax
    int     $0x21

.Lneed_386:
    .ascii  "This program needs a 386 or later processor.\r\n$"
.Lneed_memory:
    .ascii  "Not enough memory: this program needs 64 KB.\r\n$"
