// Start code of every tool: a stack inside the program's own block, then refuse DOS 1, CPUs
// older than the 80386 and a block too small, then enter C++. The uninitialised data needs no
// clearing: the link puts it into the image as zeros.
// Until the CPU check has passed only 8086 instructions may run.

    .code16
    .section .start, "ax"
    .globl _start
_start:
    // DOS may start a .COM with SP=FFFEh whatever the size of its block (DOSBox does), so even
    // the version check's INT would push above the block. The block's end is at PSP:02h, on
    // DOS 1 too; DS is the process header in a .COM and in our .EXE alike.
    movw    2, %ax
    movw    %ds, %dx
    subw    %dx, %ax                // paragraphs from the process header to the block's end
    cmpw    $0x1000, %ax
    jae     1f                      // a block of 64 KB or more: DOS gave SP=FFFEh
    movb    $4, %cl
    shlw    %cl, %ax                // 8086: no shift by an immediate count
    movw    %ax, %sp                // the top of the block, a multiple of 16

1:  movb    $0x30, %ah              // get DOS version; DOS 1 answers AL = 0
    int     $0x21
    cmpb    $2, %al
    jae     2f
    int     $0x20                   // DOS 1 has no function 4Ch; CS is the process header here

    // The CPU: FLAGS bits 12-15 always read as ones on the 8086 and 80186 and bits 12-14 always
    // as zeros on the 80286 in real mode; only the 80386 keeps the 7h written there.
2:  pushf                           // kept, to leave the flags as DOS gave them
    movw    $0x7200, %ax
    pushw   %ax
    popf
    pushf
    popw    %ax
    andb    $0xf0, %ah
    jz      old_cpu                 // 80286
    js      old_cpu                 // 8086, 80186
    popf

    cmpw    $stack_floor, %sp       // the block is too small for our data and stack
    jb      no_memory

    // Compiled code addresses the stack through ESP, and a dword on the stack costs an extra
    // bus cycle unless it is aligned to 4 (SP=FFFEh is not).
    andl    $0xfffc, %esp
    cld
    calll   program_main            // AL = the exit status
    movb    $0x4c, %ah
    int     $0x21

old_cpu:
    movw    $cpu_message, %dx
    movw    $cpu_message_end - cpu_message, %cx
    jmp     refuse
no_memory:
    movw    $memory_message, %dx
    movw    $memory_message_end - memory_message, %cx
refuse:
    movb    $0x40, %ah
    movw    $2, %bx
    int     $0x21
    movw    $0x4cff, %ax
    int     $0x21

cpu_message:
    .ascii  "Needs an 80386 or later\r\n"
cpu_message_end:
memory_message:
    .ascii  "Not enough memory\r\n"
memory_message_end:

    .section .note.GNU-stack, "", @progbits
