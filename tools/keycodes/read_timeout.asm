; A time limit for a blocking keyboard read. While armed, the user timer tick
; (INT 1Ch) counts down; when the count runs out it puts READ_TIMEOUT_KEY into
; the BIOS key buffer, so a read that waits for a key that never comes (a key
; the BIOS drops) returns, and the utility can say that nothing came.
bits 16
section .text.read_timeout progbits alloc exec

global InstallReadTimeout, RemoveReadTimeout, ArmReadTimeout, ReadTimedOut

%include "platform/bios_data.inc"
%include "platform/dos_functions.inc"
%include "platform/interrupt_vectors.inc"
%include "tools/keycodes/read_timeout.inc"

previousTick: dd 0
ticksLeft:    dw 0
timedOut:     db 0

TickHandler:
        cmp word [cs:ticksLeft], 0
        je .chain
        dec word [cs:ticksLeft]
        jnz .chain
        push ds
        push ax
        push bx
        mov ax, BDA_SEGMENT
        mov ds, ax
        mov bx, [BDA_BUFFER_TAIL]
        lea ax, [bx+2]
        cmp ax, BDA_DEFAULT_BUFFER_END
        jb .noWrap
        mov ax, BDA_DEFAULT_BUFFER
.noWrap:
        cmp ax, [BDA_BUFFER_HEAD]
        je .full
        mov word [bx], READ_TIMEOUT_KEY
        mov [BDA_BUFFER_TAIL], ax
        mov byte [cs:timedOut], 1
.full:
        pop bx
        pop ax
        pop ds
.chain:
        jmp far [cs:previousTick]

; void InstallReadTimeout()
InstallReadTimeout:
        push ebx
        push es
        mov ax, DOS_FN_GET_VECTOR << 8 | USER_TICK_INTERRUPT
        int DOS_INTERRUPT
        mov [cs:previousTick], bx
        mov [cs:previousTick+2], es
        pop es
        push ds
        push cs
        pop ds
        mov dx, TickHandler
        mov ax, DOS_FN_SET_VECTOR << 8 | USER_TICK_INTERRUPT
        int DOS_INTERRUPT
        pop ds
        pop ebx
        o32 ret

; void RemoveReadTimeout()
RemoveReadTimeout:
        push ds
        mov word [cs:ticksLeft], 0
        mov dx, [cs:previousTick]
        mov ds, [cs:previousTick+2]
        mov ax, DOS_FN_SET_VECTOR << 8 | USER_TICK_INTERRUPT
        int DOS_INTERRUPT
        pop ds
        o32 ret

; void ArmReadTimeout(uint16_t ticks): starts a new count; 0 disarms and keeps
; the outcome of the last count for ReadTimedOut.
ArmReadTimeout:
        mov ax, [esp+4]
        cli
        test ax, ax
        jz .keep
        mov byte [cs:timedOut], 0
.keep:  mov [cs:ticksLeft], ax
        sti
        o32 ret

; uint8_t ReadTimedOut(): 1 when the count ran out since the last ArmReadTimeout.
ReadTimedOut:
        movzx eax, byte [cs:timedOut]
        o32 ret
