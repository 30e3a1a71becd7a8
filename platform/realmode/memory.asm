; memcpy, memmove, memset and memcmp for the DOS programs. g++ emits calls to
; them for structure copies and clears. cdecl with 32-bit stack slots, as g++
; -m16 calls them; DS = ES = SS and the direction flag clear on entry.
bits 16
section .text.memory progbits alloc exec

global memcpy, memmove, memset, memcmp

; void* memmove(void* dst, const void* src, size_t n): copies downwards when
; the destination overlaps the end of the source. memcpy is the same routine:
; copying in the safe direction costs it one compare.
; void* memcpy(void* dst, const void* src, size_t n)
memcpy:
memmove:
        push esi
        push edi
        mov di, [esp+12]
        mov si, [esp+16]
        mov cx, [esp+20]
        cmp di, si
        jbe .forward
        add si, cx
        add di, cx
        dec si
        dec di
        std
        rep movsb
        cld
        jmp .done
.forward:
        rep movsb
.done:
        mov eax, [esp+12]
        pop edi
        pop esi
        o32 ret

; void* memset(void* dst, int c, size_t n)
memset:
        push edi
        mov di, [esp+8]
        mov al, [esp+12]
        mov cx, [esp+16]
        rep stosb
        mov eax, [esp+8]
        pop edi
        o32 ret

; int memcmp(const void* a, const void* b, size_t n)
memcmp:
        push esi
        push edi
        mov si, [esp+12]
        mov di, [esp+16]
        mov cx, [esp+20]
        xor eax, eax
        jcxz .equal
        repe cmpsb
        je .equal
        movzx eax, byte [si-1]
        movzx ecx, byte [di-1]
        sub eax, ecx
.equal:
        pop edi
        pop esi
        o32 ret
