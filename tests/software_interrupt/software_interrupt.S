// The general interrupt call in real mode, over a register record, for the test programs that
// issue what no tool needs; the tools issue each of their services in place (backend.h), where
// the compiler is told what the service may change.
//
// bool software_interrupt(uint8_t number, CpuRegisters& regs), called with -mregparm=3:
// EAX = number, EDX = near address of the record {ds, es, si, di, ax, bx, cx, dx}.
// The INT instruction takes its number as an immediate byte, so the routine patches that byte.
// The handler may leave SS, SP, BP and DS anywhere; SS:SP are kept in this code segment,
// because DS may name another segment while the handler runs.

    .code16
    .text
    .globl _ZN8platform18software_interruptEhRNS_12CpuRegistersE
_ZN8platform18software_interruptEhRNS_12CpuRegistersE:
    pushal                          // the compiled caller keeps values in all 32-bit registers
    pushw   %ds
    pushw   %es
    movb    %al, %cs:interrupt_number
    jmp     1f                      // the patched byte must not come from the prefetch queue
1:  pushw   %dx                     // the record, found again through SS:SP after the handler
    movw    %dx, %bx
    movw    (%bx), %ax              // a DS of 0 keeps the caller's
    testw   %ax, %ax
    jnz     2f
    movw    %ds, %ax
2:  pushw   %ax
    movw    2(%bx), %ax             // an ES of 0 keeps the caller's
    testw   %ax, %ax
    jz      3f
    movw    %ax, %es
3:  movw    4(%bx), %si
    movw    6(%bx), %di
    movw    8(%bx), %ax
    movw    12(%bx), %cx
    movw    14(%bx), %dx
    movw    10(%bx), %bx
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
    movw    %ss, %ss:(%bx)          // the caller's data segment: DS = SS in every tool
    movw    %es, %ss:2(%bx)
    movw    %si, %ss:4(%bx)
    movw    %di, %ss:6(%bx)
    movw    %ax, %ss:8(%bx)
    popw    %ss:10(%bx)
    movw    %cx, %ss:12(%bx)
    movw    %dx, %ss:14(%bx)
    popw    %ax                     // the handler's flags
    andb    $1, %al                 // its carry flag is the result ...
    movw    %sp, %bx
    movb    %al, %ss:34(%bx)        // ... returned in AL, through the saved EAX
    popw    %dx
    popw    %es
    popw    %ds
    popal
    retl

saved_sp:
    .word   0
saved_ss:
    .word   0

    .section .note.GNU-stack, "", @progbits
