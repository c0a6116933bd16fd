# A DOS hook that returns DOS's flags: the carry of a refused 47h (drive B:) arrives.
    .code16
    .include "hook.inc"
    hook 0x21, handler
    clc
    mov $0x47, %ah
    mov $2, %dl
    mov $0x300, %si
    int $0x21
    sbb %al, %al
    mov $0x4C, %ah
    int $0x21
handler:
    pushf
    lcall *%cs:0x200
    lret $2
