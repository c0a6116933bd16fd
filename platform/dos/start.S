// Start code of every tool: refuse DOS 1 and CPUs older than the 80386, then enter C++.
// Until both checks have passed only 8086 instructions may run.

    .code16
    .section .start, "ax"
    .globl _start
_start:
    movb    $0x30, %ah              // get DOS version; DOS 1 answers AL = 0
    int     $0x21
    cmpb    $2, %al
    jae     1f
    int     $0x20                   // DOS 1 has no function 4Ch; CS is the process header here

1:  pushf                           // kept, to leave the flags as DOS gave them
    pushf                           // FLAGS bits 12-15 stay set on the 8086 and 80186 ...
    popw    %ax
    andb    $0x0f, %ah
    pushw   %ax
    popf
    pushf
    popw    %ax
    cmpb    $0xf0, %ah
    jae     old_cpu
    orb     $0x70, %ah              // ... and bits 12-14 stay clear on the 80286 in real mode
    pushw   %ax
    popf
    pushf
    popw    %ax
    testb   $0x70, %ah
    jz      old_cpu
    popf

    cmpw    $stack_floor, %sp       // DOS gave a block too small for our data and stack
    jb      no_memory

    movzwl  %sp, %esp               // compiled code addresses the stack through ESP
    cld
    movw    $bss_start, %di         // DOS does not clear the uninitialised data
    movw    $bss_end, %cx
    subw    %di, %cx
    xorb    %al, %al
    rep stosb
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
