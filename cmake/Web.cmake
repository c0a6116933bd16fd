# The web page in build/dist/web, built by tools/pack-web from the packed release and the js-dos
# player and DOSBox engine of web/'s own npm project: part of every build once that project is
# installed (npm ci in web/, as tools/prepare-build does), skipped with one line otherwise.
set(WEB_DIR ${RELEASE_DIR}/web)
set(WEB_MODULES ${PROJECT_SOURCE_DIR}/web/node_modules)

if(EXISTS ${WEB_MODULES}/.package-lock.json)
    add_custom_command(
        OUTPUT ${WEB_DIR}/index.html
        COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/pack-web ${RELEASE_DIR} ${WEB_DIR}
        DEPENDS ${RELEASE_ZIP} ${PROJECT_SOURCE_DIR}/web/index.html
                ${PROJECT_SOURCE_DIR}/web/dosbox.conf ${WEB_MODULES}/.package-lock.json
                ${PROJECT_SOURCE_DIR}/tools/pack-web
        COMMENT "Building the web page in ${WEB_DIR}")
    add_custom_target(web ALL DEPENDS ${WEB_DIR}/index.html)
    # The zip's command belongs to the target dist: a web target of its own that did not wait for
    # dist would run the packer a second time beside it, which a rebuild does.
    add_dependencies(web dist)
else()
    message(STATUS "Web page skipped: no npm packages in ${WEB_MODULES} (npm ci in web/)")
endif()
