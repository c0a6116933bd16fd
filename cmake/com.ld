/* A .COM image: DOS loads it at offset 100h of the process header's segment and jumps there. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
    . = 0x100;
    .text : { KEEP(*(.start)) *(.text .text.*) *(.startonly.*) }
    .rodata : { *(.rodata .rodata.*) }
    /* DOS clears nothing: the uninitialised data goes into the image as zeros, which for our few
       bytes of it is smaller than a loop that clears them. */
    .data : { *(.data .data.*) *(.bss .bss.*) *(COMMON) }
    /* The start code runs no constructors: collected here only so that the link can refuse them. */
    .constructors : {
        constructors = .;
        KEEP(*(.preinit_array .init_array .init_array.* .ctors .ctors.* .fini_array .fini_array.* .dtors .dtors.*))
        constructors_end = .;
    }
    image_end = .;
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
}

/* The start code puts the stack at the top of the block, or at FFFCh in a block of 64 KB; below
   stack_floor it would reach our data, so a smaller block is refused. */
stack_floor = image_end + stack_bytes;
ASSERT(image_end - 0x100 <= size_limit, "program exceeds its size limit")
ASSERT(stack_floor <= 0xfffc, "data and stack do not fit in one segment")
ASSERT(constructors_end == constructors, "a global with a constructor would never be initialised")
