# The release package in build/dist: BATTOOLS.ZIP, BATTOOLS.IMG and the unpacked BATTOOLS/,
# packed by tools/pack-release from the four programs and the texts in dist/. It is part of every
# build once the build has all four programs; until then the target only names what is missing.
set(RELEASE_PROGRAMS HWPROBE.COM DIRMARK.COM TOPDISK.COM BATRUN.EXE)
set(RELEASE_DIR ${CMAKE_BINARY_DIR}/dist)
set(RELEASE_ZIP ${RELEASE_DIR}/BATTOOLS.ZIP)

# Each program's target (its name without the extension) and its file.
set(release_missing)
set(release_depends)
foreach(program ${RELEASE_PROGRAMS})
    string(REGEX REPLACE "[.].*" "" target ${program})
    if(TARGET ${target})
        list(APPEND release_depends ${target} ${DOS_OUTPUT_DIR}/${program})
    else()
        list(APPEND release_missing ${program})
    endif()
endforeach()

file(GLOB release_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/dist/*)
add_custom_command(
    OUTPUT ${RELEASE_ZIP}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/pack-release ${DOS_OUTPUT_DIR}
            ${RELEASE_DIR}
    DEPENDS ${release_depends} ${release_sources} ${PROJECT_SOURCE_DIR}/LICENSE
            ${PROJECT_SOURCE_DIR}/tools/pack-release
    COMMENT "Packing the release into ${RELEASE_DIR}")

if(release_missing)
    list(JOIN release_missing ", " missing)
    message(STATUS "No release package in this build: it has no ${missing}")
    # The package's tests are listed but do not run until the build has every program.
    set(RELEASE_MISSING ${missing})
    add_custom_target(dist DEPENDS ${RELEASE_ZIP})
else()
    add_custom_target(dist ALL DEPENDS ${RELEASE_ZIP})
endif()
