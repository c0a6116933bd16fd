# The release package in build/dist: BATTOOLS.ZIP, BATTOOLS.IMG and the unpacked BATTOOLS/,
# packed by tools/pack-release from the tools' programs (add_battool) and the texts in dist/, in
# every build.
set(RELEASE_DIR ${CMAKE_BINARY_DIR}/dist)
set(RELEASE_ZIP ${RELEASE_DIR}/BATTOOLS.ZIP)

# Each program's target (its name without the extension) and its file.
set(release_depends ${BATTOOLS})
foreach(program IN LISTS BATTOOL_FILES)
    list(APPEND release_depends ${DOS_OUTPUT_DIR}/${program})
endforeach()

file(GLOB release_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/dist/*)
# The zip carries the files git tracks: a change to any of them packs again, and a change to
# the list (git's index) configures again. A tree without git packs without them.
execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} rev-parse --show-toplevel
                        --git-path index
                OUTPUT_VARIABLE git_answer OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE git_status ERROR_QUIET)
set(git_top)
if(git_status EQUAL 0)
    string(REPLACE "\n" ";" git_answer "${git_answer}")
    list(GET git_answer 0 git_top)
    list(GET git_answer 1 git_index)
    file(REAL_PATH "${git_top}" git_top)
endif()
file(REAL_PATH ${PROJECT_SOURCE_DIR} source_top)
if(git_top STREQUAL source_top)
    cmake_path(ABSOLUTE_PATH git_index BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_index})
    # A file newly tracked may be older than the zip: the index's change packs again.
    list(APPEND release_sources ${git_index})
    execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} ls-files
                    OUTPUT_VARIABLE tracked OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REPLACE "\n" ";" tracked "${tracked}")
    # A tracked file deleted from the working tree is not packed, so the build needs it not.
    foreach(file IN LISTS tracked)
        if(EXISTS ${PROJECT_SOURCE_DIR}/${file})
            list(APPEND release_sources ${PROJECT_SOURCE_DIR}/${file})
        endif()
    endforeach()
endif()
add_custom_command(
    OUTPUT ${RELEASE_ZIP}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/pack-release ${PROJECT_VERSION}
            ${DOS_OUTPUT_DIR} ${RELEASE_DIR} ${BATTOOL_FILES}
    DEPENDS ${release_depends} ${release_sources} ${PROJECT_SOURCE_DIR}/LICENSE
            ${PROJECT_SOURCE_DIR}/tools/pack-release
    COMMENT "Packing the release into ${RELEASE_DIR}")

# The target that builds it, dist, is made with the web page in cmake/Web.cmake.
