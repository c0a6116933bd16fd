# INT 10h through a handler of the program's own written straight into the vector table.
    .code16
    xor %ax, %ax
    mov %ax, %es
    movw $handler, %es:0x40
    mov %cs, %es:0x42
    mov $0x1A00, %ax
    int $0x10
    mov $0x4C, %ah
    int $0x21
handler:
    mov $0x63, %al
    iret
