# Where an installed game keeps its files, and its Debian package (cpack -G DEB; scripts/package
# makes one from a fresh clone). The layout under the prefix is the one the programs look for
# (src/engine/platform/Paths.h): bin/ holds the programs, share/tarnquil/assets the assets with
# the build's generated/ inside it, streaming/ included. Fonts come from the system's DejaVu
# (src/engine/ui/Font.cpp), which the package depends on rather than carrying a copy. The
# player's files stay in the XDG data folder, which neither installing nor removing touches.
include(GNUInstallDirs)

set(TARNQUIL_INSTALL_ASSETS ${CMAKE_INSTALL_DATADIR}/tarnquil/assets)
install(TARGETS tarnquil tarnquil-sim)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${TARNQUIL_INSTALL_ASSETS})
# The build's stamps and the desktop's icons are not the game's.
install(DIRECTORY ${TARNQUIL_GENERATED_ASSETS}/ DESTINATION ${TARNQUIL_INSTALL_ASSETS}/generated
        PATTERN .made EXCLUDE PATTERN .captured EXCLUDE PATTERN icons EXCLUDE)

# The menu entry and its icon, drawn by tarnquil-content at the sizes the icon theme asks for
# (kIconSizes in tools/content/Recipes.h).
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tarnquil.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 64 128 256)
  install(FILES ${TARNQUIL_GENERATED_ASSETS}/icons/tarnquil-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME tarnquil.png)
endforeach()

# The manual pages, gzipped as Debian installs them (-n: no name or time inside, so the same
# page makes the same file).
set(man_out ${CMAKE_BINARY_DIR}/man)
set(man_pages)
foreach(program tarnquil tarnquil-sim)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/${program}.6 ${man_out}/${program}.6 @ONLY)
  add_custom_command(
    OUTPUT ${man_out}/${program}.6.gz
    COMMAND gzip -9nf -k ${man_out}/${program}.6
    DEPENDS ${man_out}/${program}.6
    COMMENT "Compressing the manual page of ${program}"
    VERBATIM)
  list(APPEND man_pages ${man_out}/${program}.6.gz)
endforeach()
add_custom_target(man-pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The Debian package. Depends is what the programs link (dpkg-shlibdeps), and what they load by
# name at run time and so no linker sees: OpenGL through epoxy and SDL, the fonts, and a
# web-page opener for the menu's WEB PAGE button.
set(TARNQUIL_PACKAGE_MAINTAINER "Tarnquil developers <developers@example.org>"
    CACHE STRING "The Debian package's Maintainer field")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnquil)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Tarnquil)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "first-person action game where time slows while you stand still")
set(CPACK_PACKAGE_DESCRIPTION
    "Tarnquil is a single-player first-person 3D action game. Every frame, time sinks toward a
tenth of its normal speed, and only moving, holding fire, an enemy's shot and a few other events
bring it back: stand still and the world crawls while you look around, aim and think.
.
Walk through hand-built levels, pick things up and use them, fight the enemies that chase you,
and keep your rank, experience and choices between runs. An arena mode switches between random
layouts. tarnquil-sim runs the game's scenes headless, for tests and automation.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TARNQUIL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://example.org/tarnquil)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, xdg-utils")
include(CPack)
