/* A .COM image: DOS loads it at offset 100h of the process header's segment and jumps there. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
    . = 0x100;
    .text : { KEEP(*(.start)) *(.text .text.*) }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    image_end = .;
    .bss (NOLOAD) : { bss_start = .; *(.bss .bss.*) *(COMMON) bss_end = .; }
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
}

/* DOS puts the stack at the top of the segment; below stack_floor it would reach our data. */
stack_floor = bss_end + stack_bytes;
ASSERT(image_end - 0x100 <= size_limit, "program exceeds its size limit")
ASSERT(stack_floor <= 0xfffe, "data and stack do not fit in one segment")
