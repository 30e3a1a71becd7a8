; ResidentExit(source, target, bytes, paragraphs, exitCode), called by
; going resident (residency.cpp) with g++ -m16's 32-bit stack slots; it never
; returns. It takes its arguments into the registers here, in the foreground
; code, and leaves only the copy and the DOS call to the kernel's
; CopyDownAndStay, which lies in the kept code: the copy overwrites this
; code, and CopyDownAndStay is all that runs from then on.
bits 16
section .text.resident_exit progbits alloc exec

global ResidentExit
extern CopyDownAndStay, KeptBreakGoesOn

%include "platform/interrupt_vectors.inc"

BREAK_EXIT_VECTOR equ DOS_BREAK_INTERRUPT * VECTOR_BYTES

; Interrupts are disabled from here on, so the vector is written directly: a
; DOS call could enable them while the filter is already on.
ResidentExit:
        xor ax, ax                      ; INT 23h to code that the copy keeps
        mov es, ax
        mov word [es:BREAK_EXIT_VECTOR], KeptBreakGoesOn
        mov [es:BREAK_EXIT_VECTOR + 2], cs
        pop ecx                         ; never returns: drop the return address
        pop esi                         ; DS:SI = the resident data
        pop eax
        mov es, ax
        xor di, di                      ; ES:DI = their place behind the kept code
        pop ecx                         ; CX = bytes
        pop edx                         ; DX = paragraphs to keep
        pop eax                         ; AL = exit code
        jmp CopyDownAndStay
