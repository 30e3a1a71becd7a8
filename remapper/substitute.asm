; SubstituteKey(KeyCode key), the hot-key callback: every remappable key a
; program is about to receive is replaced by the table's code, which the
; kernel delivers in its place while the key itself waits in the BIOS buffer
; until a read takes it (so that a buffer cleared meanwhile loses both, and
; the BIOS data area shows the key waiting). Called by the kernel's dispatch
; with the C++ convention (32-bit stack slots, `o32 ret`) on the private
; stack, DS = SS = data. It is assembly because it runs in every function-key read: this way
; it takes fewer instructions and bytes than g++ -m16 makes of it.
;
; Registers: it changes EAX, ECX, DL, ES and the flags only, which the
; dispatch puts back for the interrupted program.
bits 16

%include "platform/bios_functions.inc"
%include "resident/startup.inc"
%include "remapper/substitute.inc"

global SubstituteKey
extern SubstitutionList
extern ReadKeyDirect, ReplaceOfferedKey, WaitTicks, PassKeyThrough, RequestFlavour  ; resident/kernel.h

section .text.SubstituteKey progbits alloc exec align=1

SubstituteKey:
        mov cx, [esp+4]                 ; K: CL the character, CH the scan code
        ; Remappable (IsRemappableKey): character 00h or E0h and scan code
        ; REMAP_FIRST_SCAN to REMAP_LAST_SCAN.
        cmp cl, CHAR_GRAY
        je .extended
        test cl, cl                     ; CHAR_EXTENDED
        jnz .other
.extended:
        mov dl, ch
        sub dl, REMAP_FIRST_SCAN        ; DL = the slot
        cmp dl, REMAP_LAST_SCAN - REMAP_FIRST_SCAN
        ja .other
        ; The replacement from the table in the copy's own PSP
        ; (ResidentTableOf), written behind FEED_LITERAL so that even a
        ; reserved value is delivered as a key.
        movzx ecx, dl
        mov ax, cs
        sub ax, CODE_SEGMENT_ABOVE_PSP
        mov es, ax
        mov ax, [es:ecx*2+PSP_TAIL]
.deliver:
        ; A plain request gets what functions 00h and 01h make of the key:
        ; the grey keys' E0h character becomes 00h, and keys they drop
        ; (scan codes above LAST_PLAIN_SCAN) are not delivered at all: the
        ; key is taken away.
        test byte [cs:RequestFlavour], BIOS_KEY_EXTENDED
        jnz .feed
        cmp ah, SCAN_GRAY_BLOCK         ; grey Enter and grey /, as stored
        je .feed
        cmp ah, LAST_PLAIN_SCAN
        ja .none
        cmp al, CHAR_GRAY
        jne .feed
        test ah, ah
        jz .feed
        mov al, CHAR_EXTENDED
.feed:
        mov [SubstitutionList+2], ax
        mov ax, SubstitutionList
        call ReplaceOfferedKey
        ; WaitTicks(SUBSTITUTION_WAIT_TICKS) in this routine's place: its
        ; argument slot becomes the count (its upper word is K's, 0).
        mov word [esp+4], SUBSTITUTION_WAIT_TICKS
        jmp WaitTicks
.other:
        ; Not remappable: the request goes on to the BIOS, unless the key
        ; is one the plain functions drop. Such a key (found by the filter's
        ; 11h peek) is replaced by itself, so that a plain request drops it
        ; as they would and an extended one gets it, and a pass-through
        ; never depends on the kind of request.
        cmp ch, LAST_PLAIN_SCAN
        jbe .pass
        cmp ch, SCAN_GRAY_BLOCK         ; grey Enter and grey /: the BIOS folds them
        je .pass
        xchg ax, cx
        jmp .deliver
.pass:
        jmp PassKeyThrough              ; the request goes on to the BIOS
.none:
        jmp ReadKeyDirect               ; taken away, nothing fed
