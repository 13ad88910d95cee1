// PACELOG.COM: logs the pace of a program on a PC, in the PC's own time.
//
//   PACELOG.COM TICKS   stays resident and, from the next int 10h mode set to
//                       13h until the next one to 03h, logs every int 16h
//                       AH=01h call (a keystroke check: the show makes one per
//                       frame-loop pass) and every int 10h AH=00h call (a mode
//                       set). TICKS timer ticks after the first keystroke check
//                       it puts a space bar into the keyboard buffer, which ends
//                       the show after its script's run.
//   PACELOG.COM         writes the resident copy's log to standard output
//                       (redirect it to a file) and ends; status 1 when there
//                       is no resident copy.
//
// The log is binary, 8 bytes an entry: a kind byte (1 keystroke check, 2 the
// key put in, 80h + mode for a mode set), a zero byte, the BIOS tick count
// (0040:006Ch, low then high word) and the timer's counter, counting down from
// 65536 in the tick (1,193,182 counts a second). For that the installer
// switches timer 0 from mode 3 (which counts down twice a tick) to mode 2,
// keeping its rate. Times are read from the emulated timer, never the host's.
    .code16
    .section .start, "ax"
    .globl _start

    .set kMagic, 0x5043          // "PC": the answer of a resident copy
    .set kQuery, 0xE0            // int 16h AH=E0h: ES:BX log, CX entries, AX magic
    .set kEntries, 2048
    .set kKindCheck, 1
    .set kKindKey, 2
    .set kKindMode, 0x80
    .set kPitControl, 0x43
    .set kPitCounter0, 0x40
    .set kPicCommand, 0x20
    .set kReadIrr, 0x0A

_start:
    jmp     main

old16:  .long 0
old10:  .long 0
count:  .word 0
armed:  .byte 0
keyed:  .byte 0
checked: .byte 0                // the first keystroke check was seen
first_tick: .long 0
deadline: .word 0

// Appends an entry of kind AL with the time now. Interrupts are off (an INT
// clears IF); a timer interrupt held back while the counter has already
// restarted is counted in.
record:
    push    %ax
    push    %bx
    push    %cx
    push    %dx
    push    %ds
    mov     %cs:count, %bx
    cmp     $kEntries, %bx
    jae     9f
    shl     $3, %bx
    add     $log, %bx
    mov     %al, %cs:(%bx)
    movb    $0, %cs:1(%bx)
    xor     %al, %al             // latch counter 0
    out     %al, $kPitControl
    in      $kPitCounter0, %al
    mov     %al, %cl
    in      $kPitCounter0, %al
    mov     %al, %ch             // CX = counter
    mov     $0x40, %ax
    mov     %ax, %ds
    mov     0x6C, %ax
    mov     0x6E, %dx            // DX:AX = ticks
    mov     %ax, %cs:2(%bx)
    mov     %dx, %cs:4(%bx)
    mov     %cx, %cs:6(%bx)
    mov     $kReadIrr, %al
    out     %al, $kPicCommand
    in      $kPicCommand, %al
    test    $1, %al
    jz      1f
    cmp     $0x8000, %cx
    jb      1f
    addw    $1, %cs:2(%bx)       // the tick that is due
    adcw    $0, %cs:4(%bx)
1:
    incw    %cs:count
9:
    pop     %ds
    pop     %dx
    pop     %cx
    pop     %bx
    pop     %ax
    ret

int16:
    cmp     $kQuery, %ah
    je      query
    cmp     $0x01, %ah
    jne     chain16
    cmpb    $0, %cs:armed
    je      chain16
    push    %ax
    mov     $kKindCheck, %al
    call    record
    call    deadline_key
    pop     %ax
chain16:
    ljmp    *%cs:old16

query:
    push    %cs
    pop     %es
    mov     $log, %bx
    mov     %cs:count, %cx
    mov     $kMagic, %ax
    iret

// At the first check: note its tick. Later: once TICKS have passed, put the
// space bar into the buffer (int 16h AH=05h through the BIOS) and log it.
deadline_key:
    push    %ax
    push    %cx
    push    %dx
    push    %ds
    mov     $0x40, %ax
    mov     %ax, %ds
    mov     0x6C, %ax
    mov     0x6E, %dx
    pop     %ds
    cmpb    $0, %cs:checked
    jne     1f
    movb    $1, %cs:checked
    mov     %ax, %cs:first_tick
    mov     %dx, %cs:first_tick+2
    jmp     9f
1:
    cmpb    $0, %cs:keyed
    jne     9f
    sub     %cs:first_tick, %ax
    sbb     %cs:first_tick+2, %dx
    jnz     2f                   // a day's roll-over: past the deadline anyway
    cmp     %cs:deadline, %ax
    jb      9f
2:
    movb    $1, %cs:keyed
    mov     $0x05, %ah
    mov     $0x3920, %cx         // scan code 39h, ' '
    pushf
    lcall   *%cs:old16
    mov     $kKindKey, %al
    call    record
9:
    pop     %dx
    pop     %cx
    pop     %ax
    ret

int10:
    test    %ah, %ah
    jnz     chain10
    cmp     $0x13, %al
    jne     1f
    movb    $1, %cs:armed
1:
    cmpb    $0, %cs:armed
    je      chain10
    push    %ax
    or      $kKindMode, %al
    call    record
    pop     %ax
    cmp     $0x03, %al
    jne     chain10
    movb    $0, %cs:armed
chain10:
    ljmp    *%cs:old10

// Everything from here on is dropped when the program stays resident,
// except the log, which the installer keeps.
log:

main:
    mov     $kQuery, %ah
    int     $0x16
    cmp     $kMagic, %ax
    je      dump
    // Not resident: install with the number on the command line.
    mov     $0x81, %si
    xor     %bx, %bx
    xor     %dx, %dx
2:
    lodsb
    cmp     $0x20, %al           // spaces before the number
    je      2b
    cmp     $0x30, %al           // '0'..'9'
    jb      3f
    cmp     $0x39, %al
    ja      3f
    mov     %ax, %cx
    and     $0x0F, %cx           // the digit's value
    mov     %bx, %ax
    mov     $10, %dx
    mul     %dx
    add     %cx, %ax
    mov     %ax, %bx
    jmp     2b
3:
    test    %bx, %bx
    jz      usage
    mov     %bx, deadline

    mov     $0x3516, %ax         // get vector 16h in ES:BX
    int     $0x21
    mov     %bx, old16
    mov     %es, old16+2
    mov     $0x3510, %ax
    int     $0x21
    mov     %bx, old10
    mov     %es, old10+2
    mov     $0x2516, %ax         // set vector 16h to DS:DX
    mov     $int16, %dx
    int     $0x21
    mov     $0x2510, %ax
    mov     $int10, %dx
    int     $0x21

    // Timer 0: mode 2, binary, divisor 65536 (written as 0).
    cli
    mov     $0x34, %al
    out     %al, $kPitControl
    xor     %al, %al
    out     %al, $kPitCounter0
    out     %al, $kPitCounter0
    sti

    mov     $installed, %dx
    mov     $0x09, %ah
    int     $0x21
    // Keep the PSP, the code and the log, in paragraphs.
    mov     $(log + kEntries * 8 + 15), %dx
    shr     $4, %dx
    mov     $0x3100, %ax
    int     $0x21

usage:
    mov     $usage_text, %dx
    mov     $0x09, %ah
    int     $0x21
    mov     $0x4C02, %ax
    int     $0x21

dump:
    // ES:BX the log, CX entries: write CX * 8 bytes to handle 1.
    shl     $3, %cx
    push    %es
    pop     %ds
    mov     %bx, %dx
    mov     $1, %bx
    mov     $0x40, %ah
    int     $0x21
    mov     $0x4C00, %ax
    int     $0x21

installed:
    .ascii  "PACELOG resident\r\n$"
usage_text:
    .ascii  "usage: PACELOG TICKS (install), PACELOG > FILE (write the log)\r\n$"
