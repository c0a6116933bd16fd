# INT 10h through a handler of the program's own that DOS function 25h put in the vector.
    .code16
    mov $0x2510, %ax
    mov $handler, %dx
    int $0x21
    mov $0x1A00, %ax
    int $0x10
    mov $0x4C, %ah
    int $0x21
handler:
    mov $0x63, %al
    iret
