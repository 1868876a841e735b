# Checks that the Debian changelog's newest entry and the AppStream file's newest release carry
# the version the program reports (src/foundation/version.h). Run as
#   cmake -DSOURCE_DIR=<checkout> -P check_version.cmake
include(${CMAKE_CURRENT_LIST_DIR}/version.cmake)
dravn_read_version(${SOURCE_DIR}/src/foundation/version.h version)

file(STRINGS ${SOURCE_DIR}/debian/changelog first LIMIT_COUNT 1)
if(NOT first MATCHES "^dravn6sqladm \\(([^)]+)\\) ")
    message(FATAL_ERROR "debian/changelog: no version in its first line: ${first}")
endif()
set(changelog ${CMAKE_MATCH_1})

file(READ ${SOURCE_DIR}/data/no.brenmoto.Dravn6SQLAdm.metainfo.xml metainfo)
if(NOT metainfo MATCHES "<release version=\"([^\"]+)\"")
    message(FATAL_ERROR "metainfo: no <release version=...>")
endif()
set(release ${CMAKE_MATCH_1})

if(NOT changelog STREQUAL version OR NOT release STREQUAL version)
    message(FATAL_ERROR "version.h says ${version}, debian/changelog ${changelog}, metainfo ${release}: "
                        "add a changelog entry and a release with the program's version")
endif()
message(STATUS "version ${version} agrees")
