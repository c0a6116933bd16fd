# The web page in build/dist/web, built by tools/pack-web from the packed release and the js-dos
# player and DOSBox engine of web/'s own npm project: part of every build once that project is
# installed (npm ci in web/, as tools/prepare-build does), skipped with one line otherwise.
#
# One target, dist, runs both packers, the release's first: a second target whose rule also
# depended on the zip would run pack-release beside dist's in a parallel build, both renaming
# into build/dist ("Directory not empty"), and pack-release empties build/dist, the page's
# folder with it, so the page is packed after it, in the same target. web only names it.
set(WEB_DIR ${RELEASE_DIR}/web)
set(WEB_MODULES ${PROJECT_SOURCE_DIR}/web/node_modules)

set(release_outputs ${RELEASE_ZIP})
if(EXISTS ${WEB_MODULES}/.package-lock.json)
    add_custom_command(
        OUTPUT ${WEB_DIR}/index.html
        COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/pack-web ${RELEASE_DIR} ${WEB_DIR}
        DEPENDS ${RELEASE_ZIP} ${PROJECT_SOURCE_DIR}/web/index.html
                ${PROJECT_SOURCE_DIR}/web/dosbox.conf ${WEB_MODULES}/.package-lock.json
                ${PROJECT_SOURCE_DIR}/tools/pack-web
        COMMENT "Building the web page in ${WEB_DIR}")
    list(APPEND release_outputs ${WEB_DIR}/index.html)
else()
    message(STATUS "Web page skipped: no npm packages in ${WEB_MODULES} (npm ci in web/)")
endif()
add_custom_target(dist ALL DEPENDS ${release_outputs})
add_custom_target(web)
add_dependencies(web dist)
