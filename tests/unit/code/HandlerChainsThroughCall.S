# A handler of INT 10h that calls the old vector (from function 35h, kept at 0200h) and adds one.
    .code16
    .include "hook.inc"
    hook 0x10, handler
    mov $0x1A00, %ax
    int $0x10
    mov $0x4C, %ah
    int $0x21
handler:
    pushf
    lcall *%cs:0x200
    inc %al
    iret
