; SubstituteKey(KeyCode key), the hot-key callback: every remappable key a
; program is about to receive is taken out of the BIOS buffer and the table's
; code is fed in its place. Called by the kernel's dispatch with the C++
; convention (32-bit stack slots, `o32 ret`) on the private stack, DS = SS =
; data. It is assembly because it runs in every function-key read: this way
; it takes fewer instructions and bytes than g++ -m16 makes of it.
;
; Registers: it changes EAX, ECX, ES and the flags only, which the dispatch
; puts back for the interrupted program. ReadKeyDirect keeps every register
; but AX, so the slot survives the read in CH.
bits 16

%include "resident/startup.inc"
%include "remapper/substitute.inc"

global SubstituteKey
extern SubstitutionList
extern ReadKeyDirect, StartKeyFeed, WaitTicks, PassKeyThrough

section .text.SubstituteKey progbits alloc exec align=1

SubstituteKey:
        mov cx, [esp+4]                 ; K: CL the character, CH the scan code
        ; Remappable (IsRemappableKey): character 00h or E0h and scan code
        ; REMAP_FIRST_SCAN to REMAP_LAST_SCAN.
        cmp cl, CHAR_GRAY
        je .extended
        test cl, cl                     ; CHAR_EXTENDED
        jnz .pass
.extended:
        sub ch, REMAP_FIRST_SCAN        ; CH = the slot
        cmp ch, REMAP_LAST_SCAN - REMAP_FIRST_SCAN
        ja .pass
        call dword ReadKeyDirect        ; takes the key away
        ; The replacement from the table in the copy's own PSP
        ; (ResidentTableOf), written behind FEED_LITERAL so that even a
        ; reserved value is delivered as a key.
        movzx ecx, ch
        mov ax, cs
        sub ax, CODE_SEGMENT_ABOVE_PSP
        mov es, ax
        mov ax, [es:ecx*2+PSP_TAIL]
        mov [SubstitutionList+2], ax
        push dword SubstitutionList
        call dword StartKeyFeed
        pop eax
        ; WaitTicks(SUBSTITUTION_WAIT_TICKS) in this routine's place: its
        ; argument slot becomes the count (its upper word is K's, 0).
        mov word [esp+4], SUBSTITUTION_WAIT_TICKS
        jmp WaitTicks
.pass:
        jmp PassKeyThrough              ; the request goes on to the BIOS
