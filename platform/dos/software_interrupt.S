// The one routine through which every interrupt is issued in real mode.
//
// bool software_interrupt(uint8_t number, CpuRegisters& regs), called with -mregparm=3:
// EAX = number, EDX = near address of the record {ax, bx, cx, dx, si, di, ds, es}.
// The INT instruction takes its number as an immediate byte, so the routine patches that byte.
// The handler may leave SS, SP, BP and DS anywhere; SS:SP are kept in this code segment,
// because DS may name another segment while the handler runs.

    .code16
    .text
    .globl _ZN8platform18software_interruptEhRNS_12CpuRegistersE
_ZN8platform18software_interruptEhRNS_12CpuRegistersE:
    pushl   %ebp
    pushl   %ebx
    pushl   %esi
    pushl   %edi
    pushw   %ds
    pushw   %es
    movb    %al, %cs:interrupt_number
    jmp     1f                      // the patched byte must not come from the prefetch queue
1:  pushw   %dx                     // the record, found again through SS:SP after the handler
    movw    %dx, %bx
    movw    12(%bx), %ax            // a DS of 0 keeps the caller's
    testw   %ax, %ax
    jnz     2f
    movw    %ds, %ax
2:  pushw   %ax
    movw    14(%bx), %ax            // an ES of 0 keeps the caller's
    testw   %ax, %ax
    jz      3f
    movw    %ax, %es
3:  movw    (%bx), %ax
    movw    4(%bx), %cx
    movw    6(%bx), %dx
    movw    8(%bx), %si
    movw    10(%bx), %di
    movw    2(%bx), %bx
    popw    %ds
    movw    %sp, %cs:saved_sp
    movw    %ss, %cs:saved_ss
    clc
    .byte   0xcd                    // INT imm8
interrupt_number:
    .byte   0
    cli
    movw    %cs:saved_ss, %ss
    movw    %cs:saved_sp, %sp
    sti
    movzwl  %sp, %esp               // compiled code addresses the stack through ESP
    cld
    pushf
    pushw   %bx
    movw    %sp, %bx
    movw    %ss:4(%bx), %bx         // the record
    movw    %ax, %ss:(%bx)
    popw    %ss:2(%bx)
    movw    %cx, %ss:4(%bx)
    movw    %dx, %ss:6(%bx)
    movw    %si, %ss:8(%bx)
    movw    %di, %ss:10(%bx)
    movw    %ss, %ss:12(%bx)        // the caller's data segment: DS = SS in every tool
    movw    %es, %ss:14(%bx)
    popw    %ax                     // the handler's flags
    popw    %dx
    popw    %es
    popw    %ds
    popl    %edi
    popl    %esi
    popl    %ebx
    popl    %ebp
    andl    $1, %eax                // carry flag
    retl

saved_sp:
    .word   0
saved_ss:
    .word   0
