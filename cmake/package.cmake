# The Debian package (cpack -G DEB, or scripts/package): the program and its content as the
# install rules put them, with what a desktop needs to list it (a desktop entry, the browser
# build's icon rendered to PNG sizes, AppStream metainfo) and what Debian asks of a package (a
# copyright file, a changelog, a manual page). Its dependencies come from the libraries the
# program links (dpkg-shlibdeps).
set(QUARRIMO_APP_ID org.quarrimo.Quarrimo)
set(packaging "${CMAKE_SOURCE_DIR}/packaging")
set(staged "${CMAKE_BINARY_DIR}/packaging")
find_program(QUARRIMO_RSVG rsvg-convert REQUIRED)
find_program(QUARRIMO_GZIP gzip REQUIRED)

set(icon "${CMAKE_SOURCE_DIR}/src/app/web/page/icon.svg")
set(made)
foreach(size 16 24 32 48 64 128 256 512)
  set(png "${staged}/icons/${size}/${QUARRIMO_APP_ID}.png")
  add_custom_command(OUTPUT "${png}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${staged}/icons/${size}"
    COMMAND "${QUARRIMO_RSVG}" -w ${size} -h ${size} -o "${png}" "${icon}"
    DEPENDS "${icon}" VERBATIM)
  list(APPEND made "${png}")
  install(FILES "${png}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
install(FILES "${icon}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
        RENAME "${QUARRIMO_APP_ID}.svg")

# Debian keeps a package's changelog and manual pages compressed, without a time stamp.
configure_file("${packaging}/changelog.in" "${staged}/changelog" @ONLY)
configure_file("${packaging}/quarrimo.6.in" "${staged}/quarrimo.6" @ONLY)
foreach(doc changelog quarrimo.6)
  add_custom_command(OUTPUT "${staged}/${doc}.gz"
    COMMAND "${QUARRIMO_GZIP}" -9nf -k "${staged}/${doc}"
    DEPENDS "${staged}/${doc}" VERBATIM)
  list(APPEND made "${staged}/${doc}.gz")
endforeach()
add_custom_target(quarrimo_package_files ALL DEPENDS ${made})

configure_file("${packaging}/${QUARRIMO_APP_ID}.metainfo.xml" "${staged}/${QUARRIMO_APP_ID}.metainfo.xml"
               @ONLY)
install(FILES "${packaging}/${QUARRIMO_APP_ID}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${staged}/${QUARRIMO_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${packaging}/copyright" "${staged}/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(FILES "${staged}/quarrimo.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quarrimo)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Quarrimo developers <maintainers@quarrimo.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "block-building sandbox game in a voxel world")
# Lines as the control file keeps them (CPack indents each).
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Quarrimo is a single-player block-building sandbox: walk a hilly voxel world,"
  "break and place blocks, build models, throw grenades and meet wandering foes."
  "Around the world the game keeps its shell: gold and gems, an item stock,"
  "missions fed by building and breaking, a seven-day daily reward and two daily"
  "reminders.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
