# The program asks for AX=0000h, which the model lacks; its handler asks for 1A00h and jumps to
# the old vector (from function 35h, kept at 0200h).
    .code16
    .include "hook.inc"
    hook 0x10, handler
    xor %ax, %ax
    int $0x10
    mov $0x4C, %ah
    int $0x21
handler:
    mov $0x1A00, %ax
    ljmp *%cs:0x200
