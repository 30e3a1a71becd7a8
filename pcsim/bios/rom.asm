; pcsim BIOS and DOS entry points, F000:E000 to F000:FFFF.
; Services that the host performs are reached with "int SVC_INTERRUPT"
; (0FFh) followed by a service byte; the CPU glue recognises them by
; CS = F000h. Everything that a
; resident program may see running (the timer tick, the keyboard wait) is real
; guest code, so hooks and chains behave as on a PC.
bits 16
%include "platform/bios_data.inc"
%include "platform/bios_rom.inc"
%include "platform/bios_functions.inc"
%include "platform/dos_functions.inc"
%include "platform/io_ports.inc"
%include "platform/interrupt_vectors.inc"
%include "pcsim/bios/rom_services.inc"

org ROM_BASE

%macro service 1
    int SVC_INTERRUPT
    db %1
%endmacro

; Table read by the host (RomTable): entry points and the addresses it must
; recognise, each at the offset rom_services.inc gives it.
%macro entry 2
%if $ - table != %1
%error ROM table entry %2 is not at its offset %1
%endif
    dw %2
%endmacro
table:
    entry ROM_TABLE_INT08, int08
    entry ROM_TABLE_INT1C, int1c
    entry ROM_TABLE_INT16, int16
    entry ROM_TABLE_INT10, int10
    entry ROM_TABLE_INT21, int21
    entry ROM_TABLE_INT20, int20
    entry ROM_TABLE_INT28, int28
    entry ROM_TABLE_INT11, int11
    entry ROM_TABLE_INT12, int12
    entry ROM_TABLE_IRET_STUB, iret_stub
    entry ROM_TABLE_KEYBOARD_HLT, keyboard_hlt
    entry ROM_TABLE_IDLE, idle
    entry ROM_TABLE_FOREGROUND, foreground
    entry ROM_TABLE_INT15, int15
    entry ROM_TABLE_INT09, int09
    entry ROM_TABLE_DOS_HLT, dos_hlt
    entry ROM_TABLE_INT1B_DOS, int1b_dos
    entry ROM_TABLE_INT23, int23
    entry ROM_TABLE_INT24, int24

; Timer tick: the count, midnight after BDA_TICKS_PER_DAY ticks, user hook, EOI.
int08:
    push ax
    push ds
    mov ax, BDA_SEGMENT
    mov ds, ax
    add word [BDA_TICK_COUNT], 1
    adc word [BDA_TICK_COUNT+2], 0
    cmp word [BDA_TICK_COUNT+2], BDA_TICKS_PER_DAY >> 16
    jne .hook
    cmp word [BDA_TICK_COUNT], BDA_TICKS_PER_DAY & 0xFFFF
    jne .hook
    mov word [BDA_TICK_COUNT], 0
    mov word [BDA_TICK_COUNT+2], 0
    mov byte [BDA_MIDNIGHT], 1
.hook:
    int USER_TICK_INTERRUPT
    cli
    mov al, PIC_END_OF_INTERRUPT
    out PIC_COMMAND_PORT, al
    pop ds
    pop ax
    iret

int1c:
iret_stub:
    iret

; Keyboard: reads wait here with interrupts enabled, so that the timer keeps
; running and the host can report "waiting for input" at the hlt.
int16:
    cmp ah, BIOS_KEY_READ
    je int16_read
    cmp ah, BIOS_KEY_EXTENDED | BIOS_KEY_READ
    je int16_read
    service SVC_KEYBOARD
    iret
int16_read:
    sti
int16_wait:
    service SVC_KEYBOARD_READY
    jnz int16_take
keyboard_hlt:
    hlt
    jmp int16_wait
int16_take:
    service SVC_KEYBOARD
    iret

int10:
    service SVC_VIDEO
    iret

; DOS: a call that cannot be done at once comes back with ZF clear. Then it
; is a Ctrl-Break for INT 23h, a critical error for INT 24h, or a wait for a
; key, after which the call is made again once the key buffer has changed.
int21:
    cmp ah, DOS_FN_FLUSH_AND_READ
    je int21_flush
    service SVC_DOS
    jnz int21_more
    iret
int21_more:
    service SVC_BREAK_DUE
    jnz int21_break
    service SVC_CRITICAL_DUE
    jnz int21_critical
int21_wait:
    sti
dos_hlt:
    hlt
    cli
    jmp int21
; INT 23h with the caller's registers. An IRET (the flags pushed here have CF
; clear) or a far return with CF clear goes on with the call, made again with
; the registers the handler left; CF set ends the program.
int21_break:
    clc
    int DOS_BREAK_INTERRUPT
    service SVC_BREAK_RETURNED
    jmp int21
; INT 24h over the caller's registers saved as DOS saves them (AX on top, ES
; at the bottom, then the INT 21h frame). Retry makes the call again; Fail
; and Ignore give its result; Abort ends the program.
int21_critical:
    push es
    push ds
    push bp
    push di
    push si
    push dx
    push cx
    push bx
    push ax
    service SVC_CRITICAL_ENTER
    int DOS_CRITICAL_INTERRUPT
    service SVC_CRITICAL_ANSWER
    pop ax
    pop bx
    pop cx
    pop dx
    pop si
    pop di
    pop bp
    pop ds
    pop es
    service SVC_CRITICAL_RESULT
    jnz int21
    iret

; DOS's Ctrl-Break handler: the BIOS calls it from INT 09h; it notes the
; break for DOS's next check.
int1b_dos:
    service SVC_DOS_BREAK
    iret

; DOS's own INT 23h: end the program.
int23:
    stc
    retf 2

; DOS's own INT 24h: the message, "Abort, Retry, Fail?" and a key read
; through INT 16h until it is one of the answers offered; AL the answer.
int24:
    service SVC_CRITICAL_PROMPT
.key:
    mov ah, BIOS_KEY_READ
    int KEYBOARD_INTERRUPT
    service SVC_CRITICAL_KEY
    jnz .key
    iret

; Function 0Ch empties the keyboard as DOS does, through the keyboard
; service: it peeks, and reads while a key waits, so that a resident
; keyboard filter sees the flush. Then it runs the input function in AL
; (01h, 06h, 07h, 08h or 0Ah), if it is one.
int21_flush:
    push ax
.peek:
    mov ah, BIOS_KEY_PEEK
    int KEYBOARD_INTERRUPT
    jz .empty
    mov ah, BIOS_KEY_READ
    int KEYBOARD_INTERRUPT
    jmp .peek
.empty:
    pop ax
    cmp al, DOS_FN_READ_CHARACTER
    je .input
    cmp al, DOS_FN_DIRECT_CONSOLE
    je .input
    cmp al, DOS_FN_DIRECT_INPUT
    je .input
    cmp al, DOS_FN_READ_NO_ECHO
    je .input
    cmp al, DOS_FN_READ_LINE
    je .input
    iret
.input:
    mov ah, al
    jmp int21

; Keyboard interrupt: the host raises it for Ctrl-Break. As a PC BIOS does,
; the key buffer is emptied and the break flag set, INT 1Bh is called, and
; then 0000 is stored as the key.
int09:
    push ax
    service SVC_KEYBOARD_IRQ
    jz .eoi
    int BREAK_KEY_INTERRUPT
    service SVC_BREAK_DONE
.eoi:
    cli
    mov al, PIC_END_OF_INTERRUPT
    out PIC_COMMAND_PORT, al
    pop ax
    iret

int20:
    service SVC_TERMINATE20
    iret

int28:
    service SVC_IDLE28
    iret

; System services: AH=90h, the announcement of a wait (AL=02h: for a key)
; that a handler makes before it halts; the next HLT then waits like the
; keyboard read's. Other functions answer "not supported" (CF, AH=86h).
int15:
    service SVC_SYSTEM
    iret

int11:
    service SVC_EQUIPMENT
    iret

int12:
    service SVC_MEMORY_SIZE
    iret

; Where the CPU waits when no program runs: time passes, ticks are served.
idle:
    sti
    hlt
    jmp idle

; Software interrupts that the host issues as a foreground program would:
; entry n is "int n" and the return to the host, 5 bytes each.
foreground:
%assign v 0
%rep 256
    int v
    service SVC_HOST_RETURN
%assign v v + 1
%endrep

    times BIOS_ROM_SIGNATURE - ($ - $$) - ROM_BASE db 0
signature:
    dw 0                ; F000:FFEA, set per profile
    times BIOS_ROM_RESET - ($ - $$) - ROM_BASE db 0
reset:
    jmp BIOS_ROM_SEGMENT:idle
    db '12/22/26'
    db 0
model:
    db BIOS_MODEL_AT    ; F000:FFFE, set per profile
    db 0
