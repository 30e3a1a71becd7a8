/* Link layout of every DOS program of the project.
 *
 * File:  32-byte MZ header (written here, no relocation entries), then the load image.
 * Image: the code segment at offset 0 (DOS loads it at PSP+10h, so CS = PSP+10h):
 *          the 24-byte code-segment header, the resident code, ResidentCodeEnd's
 *          default mark, all other code;
 *        then, on a paragraph boundary and linked at origin 0, the one data segment:
 *          start-up variables (below 50h), the identity descriptor at 50h, the
 *          transient data, the resident data and their .bss up to DataEnd.
 *        The stack and the copied command tail lie above DataEnd (not in the file).
 *
 * Objects whose file name ends in .res.o are resident: their code and data are
 * placed in the resident parts. They link first, so inline functions they share
 * with transient objects (COMDAT, first copy wins) land in the resident part.
 */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(ProgramEntry)

STACK_MINIMUM = 0x100;

/* Parts a program may leave out. */
PROVIDE(HookList = 0);

SECTIONS
{
  .mz 0 : AT(0)
  {
    SHORT(0x5A4D)
    SHORT(__file_size % 512)
    SHORT((__file_size + 511) / 512)
    SHORT(0)                               /* relocation entries */
    SHORT(2)                               /* header paragraphs */
    SHORT(__min_alloc)                     /* minalloc */
    SHORT(__min_alloc)                     /* maxalloc: no more than the minimum, so that a
                                              loader putting the program into upper memory
                                              finds a block that holds it; the start-up
                                              resizes the block itself */
    SHORT(__code_paras)                    /* SS (relative): the data segment */
    SHORT(__initial_sp)                    /* SP */
    SHORT(0)                               /* checksum */
    SHORT(ProgramEntry)                    /* IP */
    SHORT(0)                               /* CS (relative) */
    SHORT(0x1C)                            /* relocation table offset */
    SHORT(0)                               /* overlay */
    . = 32;
  }

  .code 0 : AT(32)
  {
    KEEP(*(.header))
    ASSERT(. == 24, "the code-segment header must be exactly 24 bytes");
    *.res.o(.text .text.*)
    __resident_code_end = .;
    *(.text .text.*)
    . = ALIGN(16);
  }
  __code_size = SIZEOF(.code);
  __code_paras = __code_size / 16;

  .data 0 : AT(32 + __code_size)
  {
    KEEP(*(.startvars))
    ASSERT(. <= 0x50, "start-up variables must fit below offset 50h");
    . = 0x50;
    KEEP(*(.identity))
    /* EXCLUDE_FILE in front of the file pattern applies to every section name. */
    EXCLUDE_FILE(*.res.o) *(.rodata .rodata.* .data .data.*)
    EXCLUDE_FILE(*.res.o) *(.bss .bss.* COMMON)
    . = ALIGN(16);
    __resident_data_start = .;
    *.res.o(.rodata .rodata.* .data .data.*)
    . = ALIGN(2);
    __file_data_end = .;
    *.res.o(.bss .bss.* COMMON)
    . = ALIGN(16);
    __data_end = .;
  }
  ASSERT(__data_end <= 0xF000, "data segment too large")

  /* The file holds the data up to __file_data_end; the rest up to __data_end is
   * zero-filled by the start-up. */
  __file_size = 32 + __code_size + __file_data_end;
  __initial_sp = (__data_end + STACK_MINIMUM + 0x80 + 15) & ~15;
  __min_alloc = (__initial_sp - __file_data_end + 15) / 16;

  .init_array (NOLOAD) : { KEEP(*(.init_array .init_array.* .ctors .ctors.*)) }
  ASSERT(SIZEOF(.init_array) == 0, "static constructors are not allowed in DOS programs")

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.gnu*) *(.fini_array*) *(.dtors*) }
}
