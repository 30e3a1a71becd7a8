; PollWhileEqual(seg, off, value, polls): the counting loop of the delay
; routines. Every poll is the same three instructions, so the polls that the
; calibration counts in one timer tick take as long as those a delay runs.
; cdecl with 32-bit stack slots (g++ -m16); FS is free for far access.
bits 16
section .text.poll_loop progbits alloc exec

global PollWhileEqual

PollWhileEqual:
        push ebx
        mov ax, [esp+8]             ; seg
        mov fs, ax
        mov bx, [esp+12]            ; off
        mov ax, [esp+16]            ; value
        mov ecx, [esp+20]           ; polls, 1 to 65,536 (65,536 counts as 0 in CX)
        jecxz .ran_out
.poll:
        cmp ax, [fs:bx]
        jne .differs
        dec cx
        jnz .poll
.ran_out:
        xor eax, eax
        pop ebx
        o32 ret
.differs:
        movzx eax, cx               ; polls left, this one included
        test ax, ax
        jnz .done
        mov eax, 65536              ; the first poll of a full 65,536-poll run
.done:
        pop ebx
        o32 ret
