// PUTKEY.COM: puts one keystroke, the space bar, into the BIOS keyboard buffer
// (int 16h AH=05h) and ends, as if a key had been pressed before the next
// program starts.
    .code16
    .section .start, "ax"
    .globl _start
_start:
    mov     $0x05, %ah
    mov     $0x3920, %cx        // CH = scan code 39h, CL = ' '
    int     $0x16
    mov     $0x4c00, %ax
    int     $0x21
