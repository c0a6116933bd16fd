# A write of no bytes succeeds: the service's clear carry replaces the caller's set one.
    .code16
    stc
    mov $0x40, %ah
    mov $1, %bx
    xor %cx, %cx
    int $0x21
    sbb %al, %al
    mov $0x4C, %ah
    int $0x21
