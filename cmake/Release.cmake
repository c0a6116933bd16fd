# The release package in build/dist: BATTOOLS.ZIP, BATTOOLS.IMG and the unpacked BATTOOLS/,
# packed by tools/pack-release from the four programs and the texts in dist/, in every build.
set(RELEASE_PROGRAMS HWPROBE.COM DIRMARK.COM TOPDISK.COM BATRUN.EXE)
set(RELEASE_DIR ${CMAKE_BINARY_DIR}/dist)
set(RELEASE_ZIP ${RELEASE_DIR}/BATTOOLS.ZIP)

# Each program's target (its name without the extension) and its file.
set(release_depends)
foreach(program ${RELEASE_PROGRAMS})
    string(REGEX REPLACE "[.].*" "" target ${program})
    list(APPEND release_depends ${target} ${DOS_OUTPUT_DIR}/${program})
endforeach()

file(GLOB release_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/dist/*)
add_custom_command(
    OUTPUT ${RELEASE_ZIP}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/pack-release ${DOS_OUTPUT_DIR}
            ${RELEASE_DIR}
    DEPENDS ${release_depends} ${release_sources} ${PROJECT_SOURCE_DIR}/LICENSE
            ${PROJECT_SOURCE_DIR}/tools/pack-release
    COMMENT "Packing the release into ${RELEASE_DIR}")

add_custom_target(dist ALL DEPENDS ${RELEASE_ZIP})
