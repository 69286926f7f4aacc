# Installing dravix like a Linux desktop application (`cmake --install`) and
# the Debian package made from that install (`cpack -G DEB`, or
# scripts/package.sh).
#
#   bin/                         dravix, dravix-updater, dravix-zipx: every
#                                command begins with dravix
#   share/dravix/*.txt           the sample history of each game; its presence beside bin/
#                                is what makes the programs keep their files
#                                in the per-user data folder (common/datadir.h)
#   share/applications/          the menu entries
#   share/icons/hicolor/         their icons: the SVG and PNGs rendered from it
#   share/metainfo/              the AppStream description
#   share/man/man1/              dravix.1, dravix-updater.1, dravix-zipx.1
#                                (gzipped)
#   share/doc/dravix/            copyright and changelog
#
# The programs find share/dravix as ../share/dravix from their own folder, so
# the layout below is fixed: bin and share side by side.
include(GNUInstallDirs)

if(NOT CMAKE_INSTALL_BINDIR STREQUAL "bin" OR NOT CMAKE_INSTALL_DATADIR STREQUAL "share")
    message(WARNING "dravix: with a bin folder other than bin/ or a data folder other than "
                    "share/ beside it, the installed programs keep their files beside "
                    "themselves instead of in the per-user data folder")
endif()

set(DRAVIX_PACKAGE_MAINTAINER "Dravix maintainers <maintainers@dravix.invalid>"
    CACHE STRING "Maintainer named in the Debian package")

set(dist_source ${PROJECT_SOURCE_DIR}/dist)
set(dist_binary ${PROJECT_BINARY_DIR}/dist)
set(dravix_app_ids org.dravix.Dravix org.dravix.Updater)
set(dist_outputs)

# PNG icons for menus that do not scale SVG, rendered at build time.
find_program(DRAVIX_RSVG_CONVERT rsvg-convert)
if(DRAVIX_RSVG_CONVERT)
    foreach(size 16 24 32 48 64 128 256)
        foreach(id IN LISTS dravix_app_ids)
            set(png ${dist_binary}/icons/${size}x${size}/apps/${id}.png)
            add_custom_command(OUTPUT ${png}
                COMMAND ${CMAKE_COMMAND} -E make_directory ${dist_binary}/icons/${size}x${size}/apps
                COMMAND ${DRAVIX_RSVG_CONVERT} -w ${size} -h ${size}
                        ${dist_source}/icons/${id}.svg -o ${png}
                DEPENDS ${dist_source}/icons/${id}.svg
                VERBATIM)
            list(APPEND dist_outputs ${png})
        endforeach()
    endforeach()
else()
    message(WARNING "dravix: rsvg-convert not found (Debian: librsvg2-bin); only the SVG "
                    "icons are installed")
endif()

# Man pages and the changelog, with the project's version filled in and
# compressed as Debian wants them: gzip -9, without a name or time stamp, so
# that equal input gives equal bytes.
configure_file(${dist_source}/debian/changelog ${dist_binary}/doc/changelog @ONLY)
configure_file(${dist_source}/debian/copyright ${dist_binary}/doc/copyright @ONLY)
foreach(page dravix.1 dravix-updater.1 dravix-zipx.1)
    configure_file(${dist_source}/man/${page} ${dist_binary}/man/${page} @ONLY)
    list(APPEND gz_inputs ${dist_binary}/man/${page})
endforeach()
list(APPEND gz_inputs ${dist_binary}/doc/changelog)
foreach(input IN LISTS gz_inputs)
    get_filename_component(name ${input} NAME)
    set(output ${dist_binary}/gz/${name}.gz)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dist_binary}/gz
        COMMAND sh -c "gzip -9 -n -c \"$0\" > \"$1\"" ${input} ${output}
        DEPENDS ${input}
        VERBATIM)
    list(APPEND dist_outputs ${output})
endforeach()
add_custom_target(dravix_dist ALL DEPENDS ${dist_outputs})

# The programs link only the system's libraries: no run path of their own,
# which Debian does not allow in /usr/bin anyway.
set_target_properties(dravix dravix-updater dravix-zipx PROPERTIES INSTALL_RPATH "")
install(TARGETS dravix dravix-updater dravix-zipx RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The sample history of every operator game (cmake/DravixGames.cmake).
set(dravix_sample_files)
foreach(game IN LISTS DRAVIX_OPERATOR_GAMES)
    list(APPEND dravix_sample_files ${PROJECT_SOURCE_DIR}/samples/${game}.txt)
endforeach()
install(FILES ${dravix_sample_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/dravix)
foreach(id IN LISTS dravix_app_ids)
    install(FILES ${dist_source}/${id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${dist_source}/icons/${id}.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endforeach()
if(DRAVIX_RSVG_CONVERT)
    install(DIRECTORY ${dist_binary}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
endif()
install(FILES ${dist_source}/org.dravix.Dravix.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${dist_binary}/gz/dravix.1.gz ${dist_binary}/gz/dravix-updater.1.gz
              ${dist_binary}/gz/dravix-zipx.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${dist_binary}/doc/copyright ${dist_binary}/gz/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: what `cmake --install` lays out, under /usr, with the
# dependencies that dpkg-shlibdeps finds in the programs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dravix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${DRAVIX_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${DRAVIX_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "analyzer of the draw history of the 6-of-52 lottery")
# The synopsis line comes from the summary; this is the extended part.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "dravix shows every draw of a 6-of-52 lottery with its measures (spread,
average, odd and even counts, sum, numbers shared with the draw before), two
statistics tables and two State windows that count the current runs above or
below a threshold. dravix-updater downloads the operator's ZIP result
archive, extracts it with its own ZIP reader and refreshes the draw files;
dravix-zipx runs that reader from scripts. The files live in the per-user
data folder, which gets a sample history on the first start.")
include(CPack)
