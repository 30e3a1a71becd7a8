; Program start, exit and the code-segment header, shared by every DOS program
; of the project. DOS enters at ProgramEntry with DS = ES = PSP; the code
; segment lies at PSP + 10h and the data segment behind the code, so the data
; segment is CS plus the code's paragraphs (no relocation entries are needed).
bits 16

%include "platform/dos_functions.inc"
%include "platform/interrupt_vectors.inc"
%include "resident/startup.inc"
%include "platform/bios_data.inc"

extern __code_paras, __file_data_end, __data_end
extern HookList, ProgramIdentity, ProgramNotice, InitSteps, ProgramMain

; ---------------------------------------------------------------------------
; The code-segment header: the first 24 bytes of the code segment. Other copies
; of the program find and examine a resident copy through it.
section .header progbits alloc exec
global CodeHeader, BusyFlags
CodeHeader:
        dw CODE_SIGNATURE       ; signature
        times 4 db 0            ; identifier, copied from the identity descriptor
        dw 0                    ; version, likewise
        dw ProgramIdentity      ; offset of the identity descriptor
        dw 0                    ; data segment
        dw 0                    ; PSP + 8
        dw HookList             ; offset of the vector-hook list head
        dw 0                    ; filter switch: set where the keyboard filter is switched on
BusyFlags:
        db BUSY_FOREGROUND      ; nothing resident may run until the resident exit
        db 0
        dw 0                    ; reserved, cleared at start
        dw 0

; ---------------------------------------------------------------------------
; Start-up variables, at the very start of the data segment.
section .startvars progbits alloc write
global DataEnd, MemoryWanted, EnvSegment, PspSegment, CommandTail, StayResident
global ExitHook, GoResidentHook
global ResidentCodeEnd, ResidentDataMark, PspPlus8, ResidentSteps, LastCriticalError
DataEnd:           dw __data_end
MemoryWanted:      dw 0xFFFF
EnvSegment:        dw 0
PspSegment:        dw 0
CommandTail:       dw 0
PspPlus8:          dw 0
ResidentCodeEnd:   dw 0
ResidentDataMark:  dw 0
MainResult:        dw 0
ExitHook:          dd NoOperation   ; near routines, called with a 32-bit return address
GoResidentHook:    dd 0             ; set by the resident kernel; 0: no residency linked
ResidentSteps:     dd 0             ; null-terminated table of routines, or 0
PreviousBreak:     dd 0             ; INT 1Bh before the program took it; 0: not taken
StayResident:      db 0
LastCriticalError: db CRITICAL_ERROR_NONE ; the low byte of DI at the last INT 24h

; ---------------------------------------------------------------------------
section .text.startup progbits alloc exec
global ProgramEntry, NoOperation, RunStepList, EndProgram

NoOperation:
        o32 ret

; The program's start, as a sequence of steps in this order: the processor
; check, the segments, the data the file does not hold, the memory block and
; the stack, the header, the command tail, the identity and notice, the
; program's init steps, main, and the end or the resident exit.
ProgramEntry:
        ; Everything behind the processor check uses 386 instructions (and C++
        ; compiled for 32-bit operand size), so the check must run on an 8086.
        cpu 8086
        cld
        call CheckProcessor
        cpu 386
        call FindSegments
        call ClearUninitialisedData
        call ResizeProgramBlock         ; BX: paragraphs above the data segment

        ; Stack top = (granted + PSP - data segment) * 16 - 128, in 16 bits; the
        ; copied command tail takes the 128 bytes above it.
        shl bx, 4
        sub bx, 128
        mov [CommandTail], bx
        mov ax, ds
        mov es, ax
        cli
        mov ss, ax
        movzx esp, bx                   ; g++ code addresses the stack through ESP
        sti

        call FillHeader
        call CopyCommandTail
        call CopyIdentityAndNotice
        call TakeBreakAndErrors

        mov si, InitSteps
        call RunStepList

        call dword ProgramMain
        mov [MainResult], ax
        call GiveBackBreak              ; before the handler's code may be overwritten

        mov byte [cs:HEADER_BUSY_FLAGS], BUSY_FOREGROUND
        mov es, [EnvSegment]
        mov ah, DOS_FN_FREE
        int DOS_INTERRUPT
        push ds
        pop es

        cmp byte [StayResident], 1
        jne EndProgram
        mov eax, [GoResidentHook]
        test eax, eax
        jz EndProgram
        movzx ecx, word [MainResult]
        push ecx
        call eax                        ; stays resident here, or comes back
        ; when the resident copy was built elsewhere: this start then ends
        ; normally with main's result
        jmp EndProgram

; An 80386 or later, told by FLAGS bits 12-15: they stay set on an 8086, 8088
; and 80186 and clear on a 286 in real mode. On an older processor the
; program ends here with its message; otherwise the bits are back at 0 and
; nothing else has changed. 8086 instructions only.
        cpu 8086
CheckProcessor:
        pushf
        pop ax
        and ax, 0x0FFF                  ; try to clear FLAGS bits 12-15
        push ax
        popf
        pushf
        pop ax
        and ax, 0xF000
        cmp ax, 0xF000                  ; they stay set on an 8086, 8088, 80186
        je .oldProcessor
        pushf
        pop ax
        or ax, 0xF000                   ; try to set them
        push ax
        popf
        pushf
        pop ax
        test ax, 0xF000                 ; they stay clear on a 286 in real mode
        jnz .processorOk
.oldProcessor:
        mov dx, OldProcessorText
        jmp ExitWithText
.processorOk:
        cpu 386
        pushf
        pop ax
        and ax, 0x0FFF
        push ax
        popf
        ret

; DS and ES to the data segment (behind the code); the PSP (DS at entry) and
; the environment it names into PspSegment and EnvSegment.
FindSegments:
        mov dx, ds                      ; PSP
        mov ax, cs
        add ax, __code_paras
        mov ds, ax
        mov es, ax
        mov [PspSegment], dx
        mov fs, dx
        mov bx, [fs:PSP_ENVIRONMENT]
        mov [EnvSegment], bx
        ret

; Zero the data that the file does not hold, up to DataEnd, and the header's
; reserved word.
ClearUninitialisedData:
        mov di, __file_data_end
        mov cx, [DataEnd]
        sub cx, di
        shr cx, 1
        xor ax, ax
        rep stosw
        mov word [cs:HEADER_RESERVED_14], 0
        ret

; Memory: DataEnd plus the stack wanted, at most FF80h bytes, in paragraphs
; above the data segment, plus 8; DOS may grant less. Returns in BX the
; granted paragraphs above the data segment, which must hold DataEnd, 256
; bytes of stack and the 128-byte command tail, or ends the program with
; "Not enough memory.". Checked in paragraphs before the stack moves, so that
; a block too small for the tail cannot wrap the 16-bit stack top round to
; the top of the segment.
ResizeProgramBlock:
        mov dx, [PspSegment]
        mov ax, [DataEnd]
        add ax, [MemoryWanted]
        jc .cap
        cmp ax, 0xFF80
        jbe .sized
.cap:   mov ax, 0xFF80
.sized: shr ax, 4
        add ax, 8
        mov bx, ds
        sub bx, dx
        add bx, ax
        mov es, dx
        mov ah, DOS_FN_RESIZE
        int DOS_INTERRUPT
        jnc .granted
        mov ah, DOS_FN_RESIZE           ; BX now holds the largest size available
        int DOS_INTERRUPT
        jc MemoryRefused
.granted:
        add bx, [PspSegment]
        mov ax, ds
        sub bx, ax
        mov ax, [DataEnd]
        add ax, 256 + 128 + 15
        shr ax, 4
        cmp bx, ax
        jb MemoryRefused
        ret

; The header's PSP + 8 and data segment words, and PspPlus8.
FillHeader:
        mov ax, [PspSegment]
        add ax, 8
        mov [cs:HEADER_PSP_PLUS_8], ax
        mov [PspPlus8], ax
        mov [cs:HEADER_DATA_SEGMENT], ds
        ret

; The command tail as DOS stored it (count byte without its top bit),
; NUL-ended, to CommandTail.
CopyCommandTail:
        push ds
        mov di, [CommandTail]
        mov ds, [PspSegment]
        mov si, PSP_TAIL_COUNT
        lodsb
        and al, 0x7F
        movzx cx, al
        rep movsb
        mov byte [es:di], 0
        pop ds
        ret

; Identifier and version into the header; the notice into the PSP.
CopyIdentityAndNotice:
        mov si, ProgramIdentity + 2
        mov di, HEADER_IDENTIFIER
        push cs
        pop es
        mov cx, 6
        rep movsb
        mov si, ProgramNotice
        mov es, [PspSegment]
        mov di, PSP_NOTICE
        mov cx, PROGRAM_NOTICE_BYTES
        rep movsb
        push ds
        pop es
        ret

;
; Ctrl-Break and critical errors belong to the program while it runs, so that
; neither ends it with vectors hooked, a file half written or its screen
; drawn, and DOS draws nothing over that screen:
; - INT 1Bh (BreakKey): the BIOS calls it on Ctrl-Break, after setting
;   BDA_BREAK_SEEN and flushing its buffer, and stores the key 0000h. DOS
;   learns of a break through its own INT 1Bh handler or through that bit,
;   so the program's handler clears the bit and passes nothing on: the break
;   reaches the program as the key 0000h only. DOS does not put this vector
;   back at the program's end, and a resident copy must not keep it, so the
;   start-up puts it back itself when main returns (GiveBackBreak).
; - INT 23h (BreakGoesOn): a Ctrl-C that DOS finds in the console input, or a
;   break DOS noted before BreakKey was in place, lets the DOS call go on
;   (IRET) instead of ending the program. (No console call takes such a
;   break at the start: DOS's console status call peeks the keyboard through
;   INT 16h, which a resident copy's filter would see as a program's peek.)
; - INT 24h (FailCriticalError): a drive not ready or a write-protected disk
;   fails the DOS call (error 83, CF set), and the program says so itself;
;   which of them it was, DOS gives only to the handler (DI's low byte), which
;   keeps it in LastCriticalError.
; DOS puts INT 23h and 24h back from the PSP at every end, the resident one
; included, so they need no record in the vector-hook list.
TakeBreakAndErrors:
        push ds
        push cs
        pop ds
        mov dx, BreakGoesOn
        mov ax, DOS_FN_SET_VECTOR << 8 | DOS_BREAK_INTERRUPT
        int DOS_INTERRUPT
        mov dx, FailCriticalError
        mov ax, DOS_FN_SET_VECTOR << 8 | DOS_CRITICAL_INTERRUPT
        int DOS_INTERRUPT
        pop ds
        mov ax, DOS_FN_GET_VECTOR << 8 | BREAK_KEY_INTERRUPT
        int DOS_INTERRUPT
        mov [PreviousBreak], bx
        mov [PreviousBreak + 2], es
        push ds
        push cs
        pop ds
        mov dx, BreakKey
        mov ax, DOS_FN_SET_VECTOR << 8 | BREAK_KEY_INTERRUPT
        int DOS_INTERRUPT
        pop ds
        push ds
        pop es
        ret

; INT 1Bh back as it was before TakeBreakAndErrors; once only.
GiveBackBreak:
        mov eax, [PreviousBreak]
        test eax, eax
        jz .done
        mov dword [PreviousBreak], 0
        push ds
        mov dx, ax
        shr eax, 16
        mov ds, ax
        mov ax, DOS_FN_SET_VECTOR << 8 | BREAK_KEY_INTERRUPT
        int DOS_INTERRUPT
        pop ds
.done:  ret

BreakKey:
        push ds
        push word BDA_SEGMENT
        pop ds
        and byte [BDA_BREAK_FLAG], ~BDA_BREAK_SEEN & 0xFF
        pop ds
        iret

BreakGoesOn:
        iret

FailCriticalError:
        push ds
        mov ds, [cs:HEADER_DATA_SEGMENT]
        mov ax, di
        mov [LastCriticalError], al
        pop ds
        mov al, 3                       ; fail the call
        iret

; Normal end: the signature is cleared so that no later search finds this
; copy, hooked vectors are put back and DOS gets the low byte of main's result.
EndProgram:
        mov word [cs:HEADER_SIGNATURE], SIGNATURE_ENDED
        mov eax, [ExitHook]
        call eax
        mov ds, [cs:HEADER_DATA_SEGMENT]
        mov al, [MainResult]
        mov ah, DOS_FN_EXIT
        int DOS_INTERRUPT

MemoryRefused:
        mov dx, NotEnoughMemoryText
        ; fall through

; Ends the program with exit code 1 after printing the '$'-ended text at CS:DX
; through DOS. 8086 instructions only: the processor check ends here too.
        cpu 8086
ExitWithText:
        push cs
        pop ds
        mov ah, DOS_FN_WRITE_STRING
        int DOS_INTERRUPT
        mov ax, DOS_FN_EXIT << 8 | 1
        int DOS_INTERRUPT

OldProcessorText:    db 'This program needs an 80386 or later processor.', 13, 10, '$'
NotEnoughMemoryText: db 'Not enough memory.', 13, 10, '$'
        cpu 386

; RunStepList: runs the null-terminated table of near routine addresses
; (32-bit entries) at DS:SI once each, in order. Each entry is replaced by
; NoOperation before its routine runs, so a step never runs twice. Steps are
; entered with interrupts enabled and the direction flag clear; DS and ES are
; reloaded with the data segment after each.
RunStepList:
.next:  mov eax, [si]
        test eax, eax
        jz .done
        mov dword [si], NoOperation
        push si
        sti
        cld
        call eax
        pop si
        mov ds, [cs:HEADER_DATA_SEGMENT]
        push ds
        pop es
        add si, 4
        jmp .next
.done:  ret
