# What `cmake --install` (and the Debian package) puts where:
#   bin/dravn6sqladm, bin/Dravn6SQLAdm                 the two programs
#   libexec/dravn6sqladm/                              the private-server and demo-directory scripts
#   share/dravn6sqladm/                                what the demo-directory script reads
#   share/man/man1/                                    dravn6sqladm.1 and Dravn6SQLAdm.1 (from doc/*.scd)
#   share/applications, share/metainfo, share/icons    the menu entry, AppStream file and icon
#   share/bash-completion/completions/dravn6sqladm     Tab completion
#   share/doc/dravn6sqladm/examples/                   systemd user units for a nightly dump
# The manual pages need scdoc and the PNG icons rsvg-convert; without them a developer build
# leaves those out, unless DRAVN_PACKAGE_FILES asks for them (as the package build does).
option(DRAVN_PACKAGE_FILES "Fail when the manual pages or PNG icons cannot be built" OFF)
set(app_id no.brenmoto.Dravn6SQLAdm)

install(TARGETS dravn6sqladm RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET Dravn6SQLAdm)
    install(TARGETS Dravn6SQLAdm RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(PROGRAMS scripts/private-server.sh scripts/demo-directory.sh
        DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/dravn6sqladm)
install(FILES src/session/directory_defaults.cmake src/schema/company_schema.sql
        DESTINATION ${CMAKE_INSTALL_DATADIR}/dravn6sqladm)

install(FILES data/${app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/${app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/${app_id}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES data/completion/dravn6sqladm DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES data/examples/dravn6sqladm-dump@.service data/examples/dravn6sqladm-dump@.timer
              data/examples/dump.env
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/dravn6sqladm/examples)

set(required)
if(DRAVN_PACKAGE_FILES)
    set(required REQUIRED)
endif()

find_program(DRAVN_SCDOC scdoc ${required})
if(DRAVN_SCDOC)
    set(pages)
    foreach(page dravn6sqladm Dravn6SQLAdm)
        set(out ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.1)
        add_custom_command(OUTPUT ${out}
                           COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
                           COMMAND ${DRAVN_SCDOC} < ${CMAKE_CURRENT_SOURCE_DIR}/doc/${page}.1.scd > ${out}
                           DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/doc/${page}.1.scd
                           COMMENT "Manual page ${page}(1)")
        list(APPEND pages ${out})
    endforeach()
    add_custom_target(man_pages ALL DEPENDS ${pages})
    install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

find_program(DRAVN_RSVG_CONVERT rsvg-convert ${required})
if(DRAVN_RSVG_CONVERT)
    set(icons)
    foreach(size 16 22 24 32 48 64 128 256)
        set(out ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}/${app_id}.png)
        add_custom_command(OUTPUT ${out}
                           COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}
                           COMMAND ${DRAVN_RSVG_CONVERT} -w ${size} -h ${size}
                                   ${CMAKE_CURRENT_SOURCE_DIR}/data/${app_id}.svg -o ${out}
                           DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/data/${app_id}.svg
                           COMMENT "Icon ${size}x${size}")
        list(APPEND icons ${out})
        install(FILES ${out} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    add_custom_target(icons ALL DEPENDS ${icons})
endif()
