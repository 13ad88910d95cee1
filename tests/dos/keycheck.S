// KEYCHK.COM: writes "KEY WAITING" or "NO KEY" and CR LF to standard output,
// after asking the BIOS whether a keystroke waits (int 16h AH=01h: zero flag
// clear when one does). The key is left in the buffer.
    .code16
    .section .start, "ax"
    .globl _start
_start:
    mov     $0x01, %ah
    int     $0x16
    mov     $.Lwaiting, %dx
    mov     $(.Lwaiting_end - .Lwaiting), %cx
    jnz     1f
    mov     $.Lnone, %dx
    mov     $(.Lnone_end - .Lnone), %cx
1:
    // int 21h AH=40h: write CX bytes at DS:DX to handle 1.
    mov     $0x40, %ah
    mov     $1, %bx
    int     $0x21
    mov     $0x4c00, %ax
    int     $0x21

.Lwaiting:
    .ascii  "KEY WAITING\r\n"
.Lwaiting_end:
.Lnone:
    .ascii  "NO KEY\r\n"
.Lnone_end:
