; The resident kernel's interrupt-time code: the keyboard service filter
; (INT 16h), the keystroke feeder, the hot-key callback dispatch on the private
; stack, the timer tick service (INT 08h) and the resident exit. All of it
; stays resident; the foreground set-up lives in hooks.cpp and residency.cpp.
;
; Conventions. Handlers find their data segment in the code-segment header
; (HEADER_DATA_SEGMENT), which going resident rewrites. The routines marked
; "C++" are called by g++ -m16 code with `calll` and return with `o32 ret`;
; they keep EBX, ESI, EDI and EBP whole. Everything else is reached with near
; 16-bit calls from inside this file.
bits 16

%include "resident/startup.inc"
%include "resident/kernel.inc"

global FilterState, PassThrough, RequestFlavour, OfferMask
global PreviousKeyboard, PreviousTimer, WakeCount
global KeyboardFilter, TimerTick, WakeWaitingTask, KernelCodeEnd
global StartKeyFeed, ResetKeyFeed, EnableKeyFilter, PassKeyThrough, ReadKeyDirect, WaitTicks
global ResidentExit
global StackFloor, StackTop, CurrentTask, WaitingStack
global FeedPosition, PeekCountdown, FeedEndNotice, FeedMode, HotKeyDescriptor
global HookList, KeyboardHook, TimerHook

; ---------------------------------------------------------------------------
; Resident data.
section .data
HotKeyDescriptor: dw 0, 0, BUSY_CALLBACK   ; callback, stack bytes, busy bits
FeedEndNotice:  dw NoNotice

section .bss
StackFloor:     resw 1
StackTop:       resw 1
CurrentTask:    resw 1
WaitingStack:   resw 1
FeedPosition:   resw 1
PeekCountdown:  resw 1
HookList:       resw 1
KeyboardHook:   resb HOOK_RECORD_BYTES
TimerHook:      resb HOOK_RECORD_BYTES
FeedMode:       resb 1

; ---------------------------------------------------------------------------
section .text align=1

; Variables kept in the code segment, where every handler reaches them
; through CS before it has a data segment.
PreviousKeyboard: dw 0xFFFF, 0xFFFF
PreviousTimer:    dw 0xFFFF, 0xFFFF
WakeCount:        dw 0
FilterState:      db 0
PassThrough:      db 0
RequestFlavour:   db 0
OfferMask:        db 0

; The filter's frame on the caller's stack, above the return into the program.
FRAME_EAX equ 0         ; the request (AH = function) and the answer's slot
FRAME_EBX equ 4
FRAME_DS  equ 8

; ===========================================================================
; KeyboardFilter: the INT 16h entry. Reads and peeks (00h, 01h, 10h, 11h) are
; served from the feed list, offered to the hot-key callback or handed on;
; every other function is handed on at once.
KeyboardFilter:
        cli
        test ah, 0xEE
        jnz .handOnAtOnce
        push ds
        push ebx
        push eax
        mov ds, [cs:HEADER_DATA_SEGMENT]
.restart:
        cli
        mov bx, sp
        mov ax, [ss:bx+FRAME_EAX]
        mov al, [cs:FilterState]
        test ah, 0x01
        jz .read

        ; A peek.
        test al, al
        jz .handOn
        js .feedPeek
        cmp byte [cs:PassThrough], 0
        jne .handOn
        call CallPreviousKeyboard
        jz .noKey
        cli
        jmp .passThroughTest

.read:
        test al, al
        js .feedRead
        jnz .passThroughTest
        ; Switched off: wait for a key with peeks, so that a feed started
        ; meanwhile (or the filter switched on) still gets the request.
        or ah, 0x01
        call CallPreviousKeyboard
        cli
        jz .restart
        mov al, [cs:FilterState]
        test al, al
        jz .handOn
        js .feedRead

.passThroughTest:
        cmp byte [cs:PassThrough], 0
        je .lookForKey
        mov byte [cs:PassThrough], 0
        jmp .handOn

.lookForKey:
        ; BX = SP still: set at .restart, and the previous handler keeps BX.
        mov ah, [ss:bx+FRAME_EAX+1]
        or ah, 0x01
        call CallPreviousKeyboard
        jnz .offer
        test byte [ss:bx+FRAME_EAX+1], 0x01
        jnz .noKey
        jmp .restart

.offer:
        mov ah, [ss:bx+FRAME_EAX+1]
        and ah, 0x10
        mov [cs:RequestFlavour], ah
        or ah, 0x01
        call CallPreviousKeyboard       ; the key to offer, K
        cli
        jz .restart                     ; taken meanwhile
        mov bl, [cs:HEADER_BUSY_FLAGS]
        test bl, [cs:OfferMask]
        jz .invoke
        ; While the callback's busy bits are set (the callback runs, or the
        ; program is still in the foreground with 7Fh) the bits cannot clear
        ; before this request returns: hand it on instead of asking for ever.
        ; Other busy bits make a read ask again until they clear.
        test bl, [HotKeyDescriptor+HOTKEY_BUSY_BITS]
        jnz .handOn
        jmp .offered
.invoke:
        push ecx
        push edx
        call InvokeHotKey
        pop edx
        pop ecx
        jc .handOn                      ; no room on the private stack: the key
                                        ; goes on untouched, it is not retried
.offered:
        sti
        mov bx, sp
        test byte [ss:bx+FRAME_EAX+1], 0x01
        jz .restart
        cmp byte [cs:PassThrough], 0
        je .restart
        ; fall through: a passed key reaches the peek untouched

.handOn:
        pop eax
        pop ebx
        pop ds
        cli
.handOnAtOnce:
        jmp far [cs:PreviousKeyboard]

.noKey:
        xor ax, ax                      ; AX = 0, ZF set
.answer:
        mov [ss:bx+FRAME_EAX], ax       ; does not touch the flags
        pop eax
        pop ebx
        pop ds
        sti
        retf 2

; --- Serving from the feed list (interrupts disabled) ----------------------
.feedPeek:
        dec word [PeekCountdown]
        jnz .noKey
        call FetchFeedItem
        jc .restart
        mov word [PeekCountdown], 1
        mov bx, sp
        test sp, sp                     ; ZF clear: a key is waiting
        jmp .answer

.feedRead:
        call FetchFeedItem
        jc .restart
        mov [FeedPosition], bx
        mov word [PeekCountdown], PeekDelay
        jnz .readAnswer
        call EndKeyFeed                 ; the list ends behind this key
.readAnswer:
        mov bx, sp
        jmp .answer

; CallPreviousKeyboard: AH = function. Calls the previous handler as an
; interrupt with interrupts disabled; returns its AX and zero flag, with
; interrupts enabled.
CallPreviousKeyboard:
        pushf
        cli
        call far [cs:PreviousKeyboard]
        sti
        ret

; FetchFeedItem: DS = data, interrupts disabled. Carry set: restart the
; request. Carry clear: AX = the key, BX = the position behind it, ZF set when
; the list ends right behind it. FeedPosition itself is left alone.
FetchFeedItem:
        mov bx, [FeedPosition]
        test bx, bx
        jz .ended                       ; feeding without a list: end the feed
        mov ax, [bx]
        cmp ax, FEED_LITERAL
        jb .key
        je .literal
        cmp ax, FEED_END
        je .ended
        ; A shift-flag command: OR (FFFDh) or AND (FFFEh) the next word into
        ; the BIOS keyboard flag word.
        mov word [PeekCountdown], PeekDelay
        add word [FeedPosition], 4
        push dx
        mov dx, [bx+2]
        mov bx, BDA_SEGMENT
        push ds
        mov ds, bx
        test al, 0x01
        jz .and
        or [BDA_KEYBOARD_FLAGS], dx
        jmp .shifted
.and:   and [BDA_KEYBOARD_FLAGS], dx
.shifted:
        pop ds
        pop dx
        stc
        ret
.literal:
        inc bx
        inc bx
        mov ax, [bx]
.key:
        inc bx
        inc bx
        cmp word [bx], FEED_END         ; ZF: the list ends behind the key
        clc
        ret
.ended:
        call EndKeyFeed
        stc
        ret

; EndKeyFeed: clears Feeding and, in notify mode, calls the end notice as an
; interrupt handler (interrupts disabled, registers kept).
EndKeyFeed:
        and byte [cs:FilterState], ~FILTER_FEEDING
        test byte [FeedMode], FEED_NOTIFY_ON_END
        jz .done
        pushf
        push cs
        call [FeedEndNotice]
.done:  ret

NoNotice:
        iret

; ===========================================================================
; Routines for the callback and for main (C++).

; void StartKeyFeed(const uint16_t* list)
StartKeyFeed:
        pushf
        cli
        mov ax, [esp+6]
        mov word [PeekCountdown], PeekDelay
        mov [FeedPosition], ax
        or byte [cs:FilterState], FILTER_FEEDING
        popf
        o32 ret

; void ResetKeyFeed()
ResetKeyFeed:
        pushf
        cli
        and byte [cs:FilterState], ~FILTER_FEEDING
        mov word [FeedPosition], 0
        popf
        o32 ret

; void EnableKeyFilter()
EnableKeyFilter:
        pushf
        cli
        or byte [cs:FilterState], FILTER_ENABLED
        mov byte [cs:PassThrough], 0
        popf
        o32 ret

; void PassKeyThrough()
PassKeyThrough:
        mov byte [cs:PassThrough], 1
        o32 ret

; KeyCode ReadKeyDirect(): reads the offered key from the previous handler,
; plain or extended like the request it was offered for.
ReadKeyDirect:
        mov ah, [cs:RequestFlavour]
        call CallPreviousKeyboard
        o32 ret

; ===========================================================================
; InvokeHotKey: AX = the key K; DS = data; interrupts disabled. Runs the
; callback of HotKeyDescriptor on the private stack. Carry clear when the callback has
; returned or waits; carry set (nothing done) when the stack has no room.
; Keeps ECX, ESI, EDI, EBP, ES and the stack; uses EBX and EDX.
InvokeHotKey:
        movzx ebx, word [StackTop]      ; T
        mov dx, bx
        sub dx, [HotKeyDescriptor+HOTKEY_STACK_BYTES]
        jb .noRoom
        cmp dx, [StackFloor]
        jb .noRoom
        mov [StackTop], dx
        mov dx, ss
        xchg ebx, esp                   ; EBX = the caller's ESP, ESP = T
        mov ss, [cs:HEADER_DATA_SEGMENT]
        push dx                         ; SS
        push ebx                        ; ESP
        movzx bx, byte [cs:HEADER_BUSY_FLAGS]
        push bx                         ; busy word
        or bl, [HotKeyDescriptor+HOTKEY_BUSY_BITS]
        mov [cs:HEADER_BUSY_FLAGS], bl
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
        movzx ecx, word [HotKeyDescriptor+HOTKEY_CALLBACK]
        movzx eax, ax
        push eax
        call ecx
        add sp, 4
        ; Back from the callback: to the context the record now describes.
        cli
        pop word [CurrentTask]
        pop es
        pop ebp
        pop edi
        pop esi
        pop ecx
        pop bx
        mov [cs:HEADER_BUSY_FLAGS], bl
        pop ebx
        pop dx
        mov [StackTop], sp              ; T again
        mov ss, dx
        mov esp, ebx
        clc
        ret
.noRoom:
        stc
        ret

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
        mov al, [cs:HEADER_BUSY_FLAGS]
        push ax                         ; the callback's own BusyFlags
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
        mov ss, [bx+TASK_SS]
        mov esp, [bx+TASK_ESP]
        clc
        ret                             ; as InvokeHotKey returns to the filter

; ResumeWaitingTask: near-called by the entering code with interrupts
; disabled, DS = data and EAX, EBX, EDX and DS saved; returning from it leads
; back into the entering code, directly or once the resumed callback returns.
ResumeWaitingTask:
        mov ax, [WaitingStack]
        test ax, ax
        jz .nothingWaits
        mov bx, [CurrentTask]
        mov [bx+TASK_SS], ss
        mov [bx+TASK_ESP], esp
        mov [bx+TASK_ES], es
        mov [bx+TASK_EBP], ebp
        mov [bx+TASK_EDI], edi
        mov [bx+TASK_ESI], esi
        mov [bx+TASK_ECX], ecx
        mov word [WaitingStack], 0
        mov dx, ds
        mov ss, dx
        movzx esp, ax
        pop word [StackTop]
        pop ax
        mov [cs:HEADER_BUSY_FLAGS], al
        pop ebx
        pop edi
        pop esi
        pop ebp
        push ds
        pop es
        cld
        sti
        xor eax, eax
        o32 ret                         ; from WaitTicks, into the callback
.nothingWaits:
        ret

; WakeWaitingTask: the feeder's end notice, entered as an interrupt handler
; with interrupts disabled.
WakeWaitingTask:
        mov word [cs:WakeCount], 1
        cmp byte [cs:HEADER_BUSY_FLAGS], 0
        je ResumeFromInterrupt
        iret

; ===========================================================================
; ResidentExit (C++): copies the resident data down behind the kept code and
; stays resident. Lies in the kept code so that the copy overwrites nothing
; still needed; the stack lies above the copied bytes.
ResidentExit:
        pop ecx                         ; never returns: drop the return address
        pop esi                         ; source offset
        pop eax
        mov es, ax                      ; target segment
        pop ecx                         ; bytes
        pop edx                         ; paragraphs to keep
        pop eax                         ; AL = exit code
        xor di, di
        rep movsb
        mov ah, 0x31
        int 0x21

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
.done:  iret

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
