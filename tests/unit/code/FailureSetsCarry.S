# The directory of drive B:, which is not there, fails: the service's carry replaces the caller's
# clear one.
    .code16
    clc
    mov $0x47, %ah
    mov $2, %dl
    mov $0x300, %si
    int $0x21
    sbb %al, %al
    mov $0x4C, %ah
    int $0x21
