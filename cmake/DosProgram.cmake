# Builds real-mode DOS programs with the machine's own g++ in 16-bit mode. The link is a
# link-time optimisation over the whole program, which takes a sixth off the code.
#
#   add_dos_program(NAME COM|EXE LIMIT bytes [STACK bytes] [SHIPPED] [FLAGS flag...] SOURCES ...)
#
# compiles SOURCES together with the real-mode platform (FLAGS added to the compiler's, for what
# measurably makes that one program smaller), links them with our linker script for
# the format, and writes dos/NAME.COM or dos/NAME.EXE. The link fails when the file would be
# larger than LIMIT bytes; every link reports the program's sizes (tools/size-report), naming a
# SHIPPED program (one of the release's) apart from a test program.

find_program(DOS_OBJCOPY objcopy REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(DOS_CXX_FLAGS
    -m16 -march=i386 -mtune-ctrl=partial_reg_stall -malign-data=abi -Oz -flto -ffreestanding -fno-pic -fno-exceptions -fno-rtti
    -fno-asynchronous-unwind-tables -fno-threadsafe-statics -fno-stack-protector
    -fcf-protection=none -mregparm=3 -mpreferred-stack-boundary=2 -fomit-frame-pointer
    -ffunction-sections -fdata-sections -fno-jump-tables -fno-tree-ch -Wall -Wextra)

set(DOS_PLATFORM_SOURCES
    ${PROJECT_SOURCE_DIR}/platform/dos/start.S
    ${PROJECT_SOURCE_DIR}/platform/dos/runtime.cpp
    ${PLATFORM_SOURCES})
# The general interrupt routine, which only the test programs call.
set(DOS_TEST_SOURCES ${PROJECT_SOURCE_DIR}/tests/software_interrupt/software_interrupt.S)

set(DOS_OUTPUT_DIR ${CMAKE_BINARY_DIR}/dos)
file(MAKE_DIRECTORY ${DOS_OUTPUT_DIR})

function(add_dos_program name format)
    cmake_parse_arguments(PARSE_ARGV 2 ARG "SHIPPED" "LIMIT;STACK" "SOURCES;FLAGS")
    set(shipped)
    set(test_sources ${DOS_TEST_SOURCES})
    if(ARG_SHIPPED)
        set(shipped --shipped)
        set(test_sources)
    endif()
    if(NOT ARG_STACK)
        set(ARG_STACK 1024)
    endif()
    string(TOLOWER ${format} script)
    set(objects dos_${name}_objects)
    add_library(${objects} OBJECT ${ARG_SOURCES} ${DOS_PLATFORM_SOURCES} ${test_sources})
    target_include_directories(${objects} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/platform/dos)
    set(flags ${DOS_CXX_FLAGS} ${ARG_FLAGS})
    target_compile_options(${objects} PRIVATE
        $<$<COMPILE_LANGUAGE:CXX>:${flags}> $<$<COMPILE_LANGUAGE:ASM>:-m16>)
    set_target_properties(${objects} PROPERTIES CXX_STANDARD 20)

    set(elf ${DOS_OUTPUT_DIR}/${name}.elf)
    set(program ${DOS_OUTPUT_DIR}/${name}.${format})
    add_custom_command(
        OUTPUT ${program}
        COMMAND ${CMAKE_CXX_COMPILER} ${flags} -nostdlib -static
                -Wl,-m,elf_i386,--build-id=none,--gc-sections,--no-warn-rwx-segments,-T,${PROJECT_SOURCE_DIR}/cmake/${script}.ld
                -Wl,--defsym=size_limit=${ARG_LIMIT},--defsym=stack_bytes=${ARG_STACK}
                -Wl,-Map=${DOS_OUTPUT_DIR}/${name}.map -o ${elf} $<TARGET_OBJECTS:${objects}>
        COMMAND ${DOS_OBJCOPY} -O binary --set-section-flags .data=alloc,load,contents ${elf} ${program}
        COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/size-report ${DOS_OUTPUT_DIR}/${name}.map ${shipped}
        DEPENDS ${objects} $<TARGET_OBJECTS:${objects}> ${PROJECT_SOURCE_DIR}/cmake/${script}.ld
        COMMAND_EXPAND_LISTS
        COMMENT "Linking ${name}.${format}")
    add_custom_target(${name} ALL DEPENDS ${program})
    # The same link, one argument a line, with its limit and output left open, for the test that
    # links each program one byte over its limit (tests/programs/link_limit_test.py).
    string(JOIN "\n" link_arguments ${CMAKE_CXX_COMPILER} ${flags} -nostdlib -static
           -Wl,-m,elf_i386,--build-id=none,--gc-sections,--no-warn-rwx-segments,-T,${PROJECT_SOURCE_DIR}/cmake/${script}.ld
           -Wl,--defsym=size_limit=@LIMIT@,--defsym=stack_bytes=${ARG_STACK} -o @OUTPUT@)
    file(GENERATE OUTPUT ${DOS_OUTPUT_DIR}/${name}.link
         CONTENT "${link_arguments}\n$<JOIN:$<TARGET_OBJECTS:${objects}>,\n>\n")
endfunction()
