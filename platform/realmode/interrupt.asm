; RealModeInterrupt(vector, regs): INT n with a full register set, for the
; platform seam. INT takes its vector from the instruction, so there is one
; fixed entry "INT n; RET" per vector the programs call; the helper finds the
; entry in a table and reaches it with a RET, after every register is loaded.
; No code is written at run time. A vector without an entry sets CF in
; regs.flags and changes nothing else. The entries are the vectors of
; platform/interrupt_vectors.def, which INTERRUPT_VECTORS in
; platform/platform.h reads too.
bits 16
section .text.interrupt progbits alloc exec

global RealModeInterrupt

%include "platform/regs.inc"

; One entry per vector: the vector byte, then the code the helper runs.
%macro entry 1
    db %1
    int %1
    ret
%endmacro
ENTRY_BYTES equ 4

entries:
%define VECTOR(number, service) entry number
%include "platform/interrupt_vectors.def"
%undef VECTOR
entries_end:

RealModeInterrupt:
        push ebp
        push ebx
        push esi
        push edi
        mov al, [esp+20]
        mov si, entries
.find:
        cmp [cs:si], al
        je .found
        add si, ENTRY_BYTES
        cmp si, entries_end
        jb .find
        mov bx, [esp+24]
        or byte [bx+REGS_FLAGS], 1
        jmp .done
.found:
        inc si                      ; the entry's INT n
        mov bx, [esp+24]
        push ds
        push bx
        push word .returned         ; where the entry's RET comes back to
        push si                     ; the entry, reached by the RET below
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
        ret
.returned:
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
.done:
        cld
        pop edi
        pop esi
        pop ebx
        pop ebp
        o32 ret
