/* A tiny-model .EXE without relocations. The 32-byte header sits just below offset 100h, and
   CS = SS = FFF0h relative to the load segment (the process header + 10h) put CS = SS = DS =
   ES on the process header, so the image runs exactly like a .COM; the header's allocation
   fields give the program only the memory its data and stack need. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
    . = 0xe0;
    .header : {
        SHORT(0x5a4d)                                   /* "MZ" */
        SHORT((image_end - 0xe0) % 512)                 /* bytes in the last page */
        SHORT((image_end - 0xe0 + 511) / 512)           /* pages of 512 bytes */
        SHORT(0)                                        /* relocations */
        SHORT(2)                                        /* header paragraphs */
        SHORT(extra_paragraphs)                         /* minimum allocation */
        SHORT(extra_paragraphs)                         /* maximum allocation */
        SHORT(0xfff0)                                   /* SS */
        SHORT(stack_top)                                /* SP */
        SHORT(0)                                        /* checksum */
        SHORT(_start)                                   /* IP */
        SHORT(0xfff0)                                   /* CS */
        SHORT(0x1c)                                     /* relocation table */
        SHORT(0)                                        /* overlay */
        LONG(0)
    }
    .text 0x100 : { *(.text .text.*) }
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
    held_image_end = .;
    /* What runs only before a child starts, last: a program that shrinks its block to held_end
       before EXEC gives it back. The start code is part of it: a program that shrinks ends
       through DOS from its kept part. */
    .startonly : { KEEP(*(.start)) *(.startonly.*) }
    image_end = .;
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
}

stack_floor = image_end;
stack_top = (image_end + stack_bytes + 15) & ~15;
/* The block a program keeps after the shrink: its image without the start-only part, then its
   stack. */
held_end = (held_image_end + stack_bytes + 15) & ~15;
/* The image is loaded in whole paragraphs from the load segment on. */
extra_paragraphs = (stack_top - ((image_end + 15) & ~15)) / 16;
ASSERT(image_end - 0xe0 <= size_limit, "program exceeds its size limit")
ASSERT(stack_top <= 0xfffe, "data and stack do not fit in one segment")
/* DOS loads a program whose header asks for no paragraphs at all at the top of memory. */
ASSERT(extra_paragraphs > 0, "the allocation must not be 0 paragraphs")
ASSERT(constructors_end == constructors, "a global with a constructor would never be initialised")
