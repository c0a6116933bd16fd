# INT 10h AX=1A00h with the vector as DOS set it: the model's VGA answers AL = 1Ah, the status.
    .code16
    mov $0x1A00, %ax
    int $0x10
    mov $0x4C, %ah
    int $0x21
