; RealModeInterrupt(vector, regs): INT n with a full register set, for the
; platform seam. The vector number lives in the instruction, so it is written
; into the INT instruction first; the near jump behind the store makes the CPU
; fetch the changed byte.
bits 16
section .text.interrupt progbits alloc exec

global RealModeInterrupt

; Field offsets of platform::Regs (pinned by static_assert in platform/realmode/layout.cpp).
REGS_AX    equ 0
REGS_BX    equ 2
REGS_CX    equ 4
REGS_DX    equ 6
REGS_SI    equ 8
REGS_DI    equ 10
REGS_BP    equ 12
REGS_DS    equ 14
REGS_ES    equ 16
REGS_FLAGS equ 18

; Status flags that a caller may pass in; IF, DF and TF stay as they are.
STATUS_FLAGS equ 0x08D5

RealModeInterrupt:
        push ebp
        push ebx
        push esi
        push edi
        mov al, [esp+20]
        mov [cs:.vector], al
        jmp short .fetched
.fetched:
        mov bx, [esp+24]
        push ds
        push bx
        pushf
        pop cx
        and cx, ~STATUS_FLAGS
        mov ax, [bx+REGS_FLAGS]
        and ax, STATUS_FLAGS
        or ax, cx
        push ax
        mov ax, [bx+REGS_AX]
        mov cx, [bx+REGS_CX]
        mov dx, [bx+REGS_DX]
        mov si, [bx+REGS_SI]
        mov di, [bx+REGS_DI]
        mov bp, [bx+REGS_BP]
        mov es, [bx+REGS_ES]
        push word [bx+REGS_DS]
        mov bx, [bx+REGS_BX]
        pop ds
        popf
        db 0xCD
.vector: db 0
        pushf
        push ds
        push bx
        mov bx, sp
        mov ds, [ss:bx+8]
        mov bx, [ss:bx+6]
        mov [bx+REGS_AX], ax
        mov [bx+REGS_CX], cx
        mov [bx+REGS_DX], dx
        mov [bx+REGS_SI], si
        mov [bx+REGS_DI], di
        mov [bx+REGS_BP], bp
        mov [bx+REGS_ES], es
        pop word [bx+REGS_BX]
        pop word [bx+REGS_DS]
        pop word [bx+REGS_FLAGS]
        add sp, 4
        push ds
        pop es
        cld
        pop edi
        pop esi
        pop ebx
        pop ebp
        o32 ret
