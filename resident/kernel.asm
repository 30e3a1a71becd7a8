; The resident kernel's interrupt-time code: the keyboard service filter
; (INT 16h), the keystroke feeder, the hot-key callback dispatch on the private
; stack, the timer tick service (INT 08h) and the copy that ends the resident
; exit. All of it stays resident; the foreground set-up lives in hooks.cpp,
; filter_switch.cpp, residency.cpp and resident_exit.asm. Registers are saved
; 32 bits wide only where C++ code (the callback) runs in between, since
; g++ -m16 code uses the upper halves.
;
; Conventions. Handlers find their data segment in the code-segment header
; (HEADER_DATA_SEGMENT), which going resident rewrites. The routines marked
; "C++" are called by g++ -m16 code with `calll` and return with `o32 ret`;
; they keep EBX, ESI, EDI and EBP whole. Everything else is reached with near
; 16-bit calls from inside this file.
bits 16

%include "platform/bios_data.inc"
%include "platform/bios_functions.inc"
%include "platform/dos_functions.inc"
%include "platform/interrupt_vectors.inc"
%include "resident/startup.inc"
%include "resident/kernel.inc"

global FilterState, PassThrough, RequestFlavour, OfferMask, PeekFunction, OfferedKey
global PreviousKeyboard, PreviousTimer, WakeCount
global KeyboardFilter, TimerTick, WakeWaitingTask, KernelCodeEnd
global KernelCodeVariables, KernelCodeVariablesEnd
global StartKeyFeed, ReplaceOfferedKey, PassKeyThrough, ReadKeyDirect, WaitTicks
global CopyDownAndStay, KeptBreakGoesOn
global StackFloor, StackTop, CurrentTask, WaitingStack
global FeedPosition, FeedEndNotice, FeedMode, HotKeyDescriptor
global HookList, KeyboardHook, TimerHook

; ---------------------------------------------------------------------------
; Resident data.
section .data align=2
HotKeyDescriptor: dw 0, 0, BUSY_CALLBACK   ; callback, stack bytes, busy bits

section .bss
StackFloor:     resw 1
StackTop:       resw 1
CurrentTask:    resw 1
WaitingStack:   resw 1
FeedPosition:   resw 1
HookList:       resw 1
KeyboardHook:   resb HOOK_RECORD_BYTES
TimerHook:      resb HOOK_RECORD_BYTES

; ---------------------------------------------------------------------------
section .text align=1

; Variables kept in the code segment, where every handler reaches them
; through CS before it has a data segment. Each copy fills them in for
; itself, so a comparison of two copies' code leaves them out.
KernelCodeVariables:
PreviousKeyboard: dw 0xFFFF, 0xFFFF
PreviousTimer:    dw 0xFFFF, 0xFFFF
WakeCount:        dw 0
FilterState:      db 0
PassThrough:      db 0          ; 1: the offered key passes; PASS_REPLACED: a list stands in for it
RequestFlavour:   db 0          ; the request a key was last offered for
OfferMask:        db 0
PeekFunction:     db BIOS_KEY_PEEK ; the offer's peek: 11h on a BIOS with the extended functions
OfferedKey:       dw 0          ; the key last offered, as that peek reported it
FeedMode:         db 0          ; FEED_WORD_ITEMS, FEED_NOTIFY_ON_END
FeedEndNotice:    dw NoNotice   ; WakeWaitingTask once bound
KernelCodeVariablesEnd:

; ===========================================================================
; KeyboardFilter: the INT 16h entry.
;
; What each request meets (FilterState, PassThrough); functions other than
; 00h, 01h, 10h and 11h are handed on in every state:
;
;   state              read (00h, 10h)                 peek (01h, 11h)
;   on, nothing passed key: OfferWaitingKey             key: OfferWaitingKey
;                      none: IdleThenRestart            none: the no-key answer
;   on, key passed     the passed key next: clear       the passed key next:
;                      PassThrough, hand on             hand on
;                      another key: offer it; none: as "nothing passed"
;   on, key replaced   the key next: take it,           the key next:
;                      ServeFromFeed                    ServeFromFeed
;                      another key: end the feed, offer it; none: as above
;   off                key: hand on                     hand on
;                      none: IdleThenRestart
;   feeding            ServeFromFeed                    ServeFromFeed
;
; "Hand on" jumps to PreviousKeyboard with the program's registers and frame,
; so that the previous handler answers the program itself. Answers of the
; filter return with interrupts enabled. A restart enters again at the top
; with the request in AX and interrupts disabled: whatever an offer, a feed
; item or a wake-up changed shows in the state word there.
;
; The most frequent request, on and not feeding, tests the function and the
; state and asks the previous handler once before it saves anything but the
; request. On a BIOS with the extended functions that peek is 11h for plain
; requests too (PeekFunction): the callback is offered every key as stored,
; F11 and F12 included, and gives a plain request what the plain functions
; would make of it.
KeyboardFilter:
        test ah, BIOS_KEY_OTHER_FUNCTIONS
        jnz HandOn
        cmp byte [cs:FilterState], FILTER_ENABLED
        jne DispatchRequest
        mov [cs:RequestFlavour], ah     ; for ReadKeyDirect, should a key be offered
        push ax                         ; the request
        or ah, [cs:PeekFunction]
        pushf
        call far [cs:PreviousKeyboard]  ; a peek of the request's kind, or 11h
        jnz KeyWaiting
        pop ax
        test ah, BIOS_KEY_PEEK
        jz IdleThenRestart
NoKeyAnswer:
        xor ax, ax                      ; AX = 0, ZF set
        sti
        retf 2

; DispatchRequest: feeding, or switched off; AX = the request, interrupts
; disabled.
DispatchRequest:
        test byte [cs:FilterState], FILTER_FEEDING
        jnz ServeFromFeed
        test ah, BIOS_KEY_PEEK
        jnz HandOn                      ; a peek
        ; Switched off: a read waits for a key with peeks, so that a feed
        ; started meanwhile (or the filter switched on) still gets it.
        push ax
        or ah, BIOS_KEY_PEEK
        pushf
        call far [cs:PreviousKeyboard]
        pop ax
        jnz HandOn
        jmp IdleThenRestart

; IdleThenRestart: a read (or an offer the busy bits hold back) waits as the
; BIOS waits: it announces the wait for the keyboard (INT 15h AX=9002h) and
; halts with interrupts enabled until the next interrupt, a key or a tick,
; then starts over. Takes AX = the request; keeps every register.
IdleThenRestart:
        push ax
        mov ax, BIOS_KEYBOARD_WAIT
        int SYSTEM_INTERRUPT
        pop ax
        sti
        hlt
Restart:
        cli
        jmp KeyboardFilter

; KeyWaiting: the peek found the key K; AX = K, the request on the stack. A
; pass-through or replacement holds for the key it was made for: while that
; key is the next one the request is handed on or served from the list; once
; it has gone (read, the buffer emptied or its head moved behind the filter's
; back) the list in its place ends with it and the key now waiting is offered.
KeyWaiting:
        cmp byte [cs:PassThrough], 0
        je OfferWaitingKey
        cmp ax, [cs:OfferedKey]
        jne .another
        pop ax
        jmp PassedKey
.another:
        call EndKeyFeed                 ; clears PassThrough, wakes a waiting callback

; OfferWaitingKey: a key K is waiting and nothing holds it back but the busy
; bits. Takes AX = K, the request on the stack and in RequestFlavour,
; interrupts disabled or not.
; Runs the callback with K unless BusyFlags AND OfferMask forbids it, then
; serves the request as the callback left it: from the feed it started, by
; handing it on when it passed K, or anew when it took K away without a
; feed; with no room on the private stack the request is handed on and the
; key goes on untouched. While the callback's own busy bits are set (it
; runs, or the program is still in the foreground with 7Fh) they cannot
; clear before this request returns, so it is handed on; other busy bits
; make it wait for them. Keeps every register but AX, which ends as the
; request.
OfferWaitingKey:
        cli
        mov [cs:OfferedKey], ax
        push ds
        push ebx
        push edx
        push eax                        ; the callback keeps no upper halves
        mov bl, [cs:HEADER_BUSY_FLAGS]
        test bl, [cs:OfferMask]
        jnz OfferHeldBack
        mov ds, [cs:HEADER_DATA_SEGMENT]
        call InvokeHotKey               ; returns only if the callback ran
        pop eax
        pop edx
        pop ebx
        pop ds
        pop ax
        test byte [cs:FilterState], FILTER_FEEDING
        jnz ServeFromFeed
        cmp byte [cs:PassThrough], 0
        je Restart                      ; K taken away, nothing fed
; PassedKey: PassThrough holds for the key now waiting. A read takes it
; from the previous handler and ends the decision; a peek leaves it.
PassedKey:
        cmp byte [cs:PassThrough], PASS_REPLACED
        je ServeInPlace
        test ah, BIOS_KEY_PEEK
        jnz HandOn
        mov byte [cs:PassThrough], 0
HandOn:
        cli
        jmp far [cs:PreviousKeyboard]

; OfferHeldBack: BusyFlags forbade the offer (BL = BusyFlags), or InvokeHotKey
; found no room (BL = BUSY_CALLBACK); the registers OfferWaitingKey saved
; are on the stack.
OfferHeldBack:
        test bl, BUSY_CALLBACK
        pop eax
        pop edx
        pop ebx
        pop ds
        pop ax
        jnz HandOn
        jmp IdleThenRestart

; --- Serving from the feed list --------------------------------------------
; ServeInPlace: a list stands in for the offered key K, which is still the
; next one in the buffer; AX = the request, interrupts disabled. A peek is
; answered from the list and leaves K where it is, so that a direct clear of
; the buffer removes both; a read takes K, and its list's key, which ends
; the list.
ServeInPlace:
        test ah, BIOS_KEY_PEEK
        jnz ServeFromFeed
        push ax
        push word 0                     ; the upper half of ReadKeyDirect's return
        call ReadKeyDirect              ; takes K
        cli
        pop ax
; ServeFromFeed: Feeding is set, or a peek meets a list in place of the
; waiting key (ServeInPlace); AX = the request, interrupts disabled.
; Read and peek alike get the key at once; a read takes it and moves the
; list on, and the read that takes its last key ends the feed (and runs the
; end notice) before it answers; a peek leaves it for the next request, so
; that "peek, and read while a key waits" empties the feed as it empties
; the buffer. A shift command or the end of the list restarts.
ServeFromFeed:
        push ds
        push bx
        mov ds, [cs:HEADER_DATA_SEGMENT]
        call FetchFeedItem
        jc .restart
        test ah, BIOS_KEY_PEEK
        mov ax, [bx-2]
        jnz .answer                     ; a peek, ZF clear: a key is waiting
        mov [FeedPosition], bx
        cmp word [bx], FEED_END
        jne .answer
        call EndKeyFeed                 ; the list ends behind this key
.answer:
        pop bx
        pop ds
        sti
        retf 2
.restart:
        pop bx
        pop ds
        jmp Restart

; FetchFeedItem: DS = data, interrupts disabled. Carry set: restart the
; request (a shift command was obeyed or the list has ended; AX kept).
; Carry clear: BX = the position behind the key, the key at [BX-2].
; FeedPosition moves only over a shift command; the read path moves it over
; keys.
FetchFeedItem:
        mov bx, [FeedPosition]
        test bx, bx
        jz .ended                       ; feeding without a list: end the feed
        cmp word [bx], FEED_LITERAL
        jb .key
        je .literal
        cmp word [bx], FEED_END
        je .ended
        ; A shift-flag command: OR (FFFDh) or AND (FFFEh) the next word into
        ; the BIOS keyboard flag word (BDA_KEYBOARD_FLAGS and
        ; BDA_KEYBOARD_FLAGS_2 as one word).
        add word [FeedPosition], 4
        push ax
        push ds
        mov ax, [bx+2]
        test byte [bx], 0x01
        mov bx, BDA_SEGMENT
        mov ds, bx
        jz .and
        or [BDA_KEYBOARD_FLAGS], ax
        jmp .shifted
.and:   and [BDA_KEYBOARD_FLAGS], ax
.shifted:
        pop ds
        pop ax
        stc
        ret
.literal:
        inc bx
        inc bx
.key:
        add bx, 2                       ; clears the carry
        ret
.ended:
        call EndKeyFeed
        stc
        ret

; EndKeyFeed: clears Feeding and PassThrough (a list in place of a key is
; a feed too) and, in notify mode, calls the end notice as an interrupt
; handler (interrupts disabled, registers kept).
EndKeyFeed:
        and byte [cs:FilterState], ~FILTER_FEEDING
        mov byte [cs:PassThrough], 0
        test byte [cs:FeedMode], FEED_NOTIFY_ON_END
        jz .done
        pushf
        push cs
        call [cs:FeedEndNotice]
.done:  ret


; ===========================================================================
; Routines for the callback (C++), on the private stack.

; void StartKeyFeed(const uint16_t* list)
StartKeyFeed:
        pushf
        cli
        mov ax, [esp+6]
        mov [FeedPosition], ax
        or byte [cs:FilterState], FILTER_FEEDING
        popf
        o32 ret

; ReplaceOfferedKey (assembly callbacks, near call): AX = a list of one key
; and its end, which stands in for the key offered to the callback. The key
; stays in the BIOS buffer until a read takes it with the list's key
; (ServeInPlace); the list ends with it when it leaves otherwise
; (KeyWaiting). DS = data; keeps every register. The list first, then
; PassThrough, so that a request between the two writes finds the old state.
ReplaceOfferedKey:
        mov [FeedPosition], ax
        mov byte [cs:PassThrough], PASS_REPLACED
        ret

; void PassKeyThrough()
PassKeyThrough:
        mov byte [cs:PassThrough], 1
        o32 ret

; KeyCode ReadKeyDirect(): reads the offered key from the previous handler,
; extended when the request being served (RequestFlavour) or the peek that
; found the key (PeekFunction) was, so that the read takes the very key the
; peek reported. Keeps every register but AX and the flags, which an
; assembly callback may rely on.
ReadKeyDirect:
        mov ah, [cs:RequestFlavour]
        or ah, [cs:PeekFunction]
        and ah, BIOS_KEY_EXTENDED
        pushf
        cli
        call far [cs:PreviousKeyboard]
        sti
        o32 ret

; ===========================================================================
; InvokeHotKey: AX = the key K; DS = data; interrupts disabled; near-called
; by OfferWaitingKey only. Runs the callback of HotKeyDescriptor on the
; private stack and returns when the callback has returned or waits. With no
; room on the stack it does nothing and does not return: it drops its return
; address and goes on at OfferHeldBack with BL = BUSY_CALLBACK, which
; hands the request on. Keeps ECX, ESI, EDI, EBP, ES and the stack; uses EBX
; and EDX; leaves the flags undefined.
InvokeHotKey:
        movzx ebx, word [StackTop]      ; T
        mov dx, bx
        sub dx, [HotKeyDescriptor+HOTKEY_STACK_BYTES]
        jb .noRoom
        cmp dx, [StackFloor]
        jb .noRoom
        mov [StackTop], dx
        mov dx, ss
        push ds                         ; still on the caller's stack
        pop ss                          ; the data segment
        xchg ebx, esp                   ; EBX = the caller's ESP, ESP = T
        push dx                         ; SS
        push ebx                        ; ESP
        push word [cs:HEADER_BUSY_FLAGS]   ; busy word: BusyFlags and the zero byte behind
        mov bl, [HotKeyDescriptor+HOTKEY_BUSY_BITS]
        or [cs:HEADER_BUSY_FLAGS], bl
        push ecx
        push esi
        push edi
        push ebp
        push es
        push word [CurrentTask]
        mov [CurrentTask], sp
        push ds
        pop es
        cld
        sti
        push eax                        ; K as a 32-bit argument (the upper half unused)
        push word 0                     ; the upper half of the return address,
        call [HotKeyDescriptor+HOTKEY_CALLBACK]   ; which the callback pops whole
        add sp, 4
        ; Back from the callback: to the context the record now describes.
        cli
        pop word [CurrentTask]
        pop es
        pop ebp
        pop edi
        pop esi
        pop ecx
        pop word [cs:HEADER_BUSY_FLAGS]
        mov bx, sp
        add sp, TASK_RECORD_BYTES - TASK_ESP
        mov [StackTop], sp              ; T again
        lss esp, [bx]                   ; TASK_ESP, then TASK_SS
        ret
.noRoom:
        pop bx                          ; the return into OfferWaitingKey
        mov bl, BUSY_CALLBACK
        jmp OfferHeldBack

; uint16_t WaitTicks(uint16_t n) (C++, on the private stack): gives control
; back to the context the callback interrupted until n ticks have passed or
; the feed's end notice wakes it; then returns 0.
WaitTicks:
        cli
        push ebp
        push esi
        push edi
        push ebx
        mov ax, [esp+20]
        mov [cs:WakeCount], ax
        mov bx, [CurrentTask]
        push word [cs:HEADER_BUSY_FLAGS]   ; the callback's own BusyFlags
        mov al, [bx+TASK_BUSY]
        mov [cs:HEADER_BUSY_FLAGS], al
        push word [StackTop]
        mov [WaitingStack], sp
        mov [StackTop], sp
        mov es, [bx+TASK_ES]
        mov ebp, [bx+TASK_EBP]
        mov edi, [bx+TASK_EDI]
        mov esi, [bx+TASK_ESI]
        mov ecx, [bx+TASK_ECX]
        lss esp, [bx+TASK_ESP]          ; and SS from TASK_SS behind it
.return:
        ret                             ; as InvokeHotKey returns to the filter

; ResumeWaitingTask: near-called by the entering code with interrupts
; disabled, DS = data and EAX, EBX, EDX and DS saved; returning from it leads
; back into the entering code, directly or once the resumed callback returns.
ResumeWaitingTask:
        mov ax, [WaitingStack]
        test ax, ax
        jz WaitTicks.return             ; nothing waits
        mov bx, [CurrentTask]
        mov [bx+TASK_SS], ss
        mov [bx+TASK_ESP], esp
        mov [bx+TASK_ES], es
        mov [bx+TASK_EBP], ebp
        mov [bx+TASK_EDI], edi
        mov [bx+TASK_ESI], esi
        mov [bx+TASK_ECX], ecx
        mov word [WaitingStack], 0
        push ds
        pop ss                          ; the data segment
        movzx esp, ax
        pop word [StackTop]
        pop word [cs:HEADER_BUSY_FLAGS]
        pop ebx
        pop edi
        pop esi
        pop ebp
        push ds
        pop es
        cld
        sti
        xor ax, ax
        o32 ret                         ; from WaitTicks, into the callback

; WakeWaitingTask: the feeder's end notice, entered as an interrupt handler
; with interrupts disabled.
WakeWaitingTask:
        mov word [cs:WakeCount], 1
        cmp byte [cs:HEADER_BUSY_FLAGS], 0
        je ResumeFromInterrupt
        iret

; ===========================================================================
; CopyDownAndStay: entered from ResidentExit (resident_exit.asm) with
; DS:SI = the resident data, ES:DI = their place behind the kept code, CX =
; their bytes, DX = the paragraphs to keep and AL = the exit code. Copies the
; data down and stays resident. Lies in the kept code so that the copy
; overwrites nothing still needed; the stack lies above the copied bytes.
CopyDownAndStay:
        rep movsb
        mov ah, DOS_FN_KEEP
        int DOS_INTERRUPT

; ===========================================================================
; TimerTick: the INT 08h entry. The previous handler does the tick's own work
; first; then the wait step runs with interrupts disabled.
TimerTick:
        pushf
        call far [cs:PreviousTimer]
        cli
TickWakeStep:
        cmp byte [cs:HEADER_BUSY_FLAGS], 0
        jne .busy
        dec word [cs:WakeCount]
        jz ResumeFromInterrupt
        iret
.busy:  cmp word [cs:WakeCount], 2      ; count down, never below 1
        jb .done
        dec word [cs:WakeCount]
.done:
NoNotice:                               ; the end notice before it is bound
; INT 23h while DOS keeps the program resident (ResidentExit): the start-up's
; handler lies in the code the copy overwrites, so a break that DOS finds in
; function 31h comes here and lets the function go on. DOS puts the vector
; back from the PSP as the function ends.
KeptBreakGoesOn:
        iret

; Shared by the end notice and the tick: resume a waiting callback from
; inside an interrupt, then return from it.
ResumeFromInterrupt:
        push ds
        push eax
        push ebx
        push edx
        mov ds, [cs:HEADER_DATA_SEGMENT]
        call ResumeWaitingTask
        pop edx
        pop ebx
        pop eax
        pop ds
        iret
KernelCodeEnd:
