; StoreTextBlock(offset, text, count, attr): the plain StoreText writer of the
; DOS programs. Each cell costs one load and one word store; the attribute
; rides in AH. cdecl with 32-bit stack slots (g++ -m16); ESI and EDI are kept
; whole, ES is put back, the direction flag is clear on entry.
bits 16
section .text.store_text progbits alloc exec

global StoreTextBlock
extern videoSegment

StoreTextBlock:
        push esi
        push edi
        mov di, [esp+12]            ; offset in the video segment
        mov si, [esp+16]            ; text, in the data segment
        mov cx, [esp+20]            ; count
        mov ah, [esp+24]            ; attr
        push es
        mov es, [videoSegment]
        jcxz .done
.next:
        lodsb
        stosw
        loop .next
.done:
        pop es
        pop edi
        pop esi
        o32 ret
