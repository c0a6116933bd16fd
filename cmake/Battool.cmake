# One tool of the package, registered in one place: its DOS program, its logic for the host
# build, its program tests' dependency and its place in the release.
#
#   add_battool(NAME COM|EXE LIMIT bytes [STACK bytes] [FLAGS flag...] LOGIC source... MAIN source)
#
# builds dos/NAME.COM or dos/NAME.EXE from LOGIC and MAIN (add_dos_program), and appends NAME to
# the global property BATTOOLS and its file name to BATTOOL_FILES, in the package's order; the
# property BATTOOL_<NAME>_LOGIC holds LOGIC, from which platform/host builds the library
# <name>_logic (NAME in lower case) that the unit tests link.
function(add_battool name format)
    cmake_parse_arguments(PARSE_ARGV 2 ARG "" "LIMIT;STACK;MAIN" "FLAGS;LOGIC")
    set(stack)
    if(ARG_STACK)
        set(stack STACK ${ARG_STACK})
    endif()
    add_dos_program(${name} ${format} LIMIT ${ARG_LIMIT} ${stack} SHIPPED FLAGS ${ARG_FLAGS}
                    SOURCES ${ARG_LOGIC} ${ARG_MAIN})
    set_property(GLOBAL APPEND PROPERTY BATTOOLS ${name})
    set_property(GLOBAL APPEND PROPERTY BATTOOL_FILES ${name}.${format})
    set_property(GLOBAL PROPERTY BATTOOL_${name}_LOGIC ${ARG_LOGIC})
endfunction()
