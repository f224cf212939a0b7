# Installs the game where desktops look for it, and packages it with CPack.
include(GNUInstallDirs)

set(PLAZORA_APP_ID io.github.plazora.Plazora)

# Where the assets go under the prefix. The binary finds them by the path
# from its own folder to this one, so the installed tree can move as a
# whole (cmake --install --prefix, a DESTDIR, an unpacked package). For the
# Debian games layout configure with -DCMAKE_INSTALL_BINDIR=games
# -DCMAKE_INSTALL_DATADIR=share/games.
set(PLAZORA_DATA_DIR "${CMAKE_INSTALL_DATADIR}/plazora" CACHE STRING
    "Folder of the game's assets, under the install prefix")
if(IS_ABSOLUTE "${PLAZORA_DATA_DIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
  message(FATAL_ERROR "PLAZORA_DATA_DIR (${PLAZORA_DATA_DIR}) and CMAKE_INSTALL_BINDIR "
                      "(${CMAKE_INSTALL_BINDIR}) must be relative to the install prefix")
endif()
file(RELATIVE_PATH PLAZORA_ASSETS_FROM_BINARY "/prefix/${CMAKE_INSTALL_BINDIR}"
     "/prefix/${PLAZORA_DATA_DIR}")
# Desktops look in share/ whatever the game's own layout.
set(PLAZORA_DESKTOP_DATADIR share)
# The window's icon is found from the assets among the desktop's icons.
file(RELATIVE_PATH PLAZORA_ICONS_FROM_ASSETS "/prefix/${PLAZORA_DATA_DIR}"
     "/prefix/${PLAZORA_DESKTOP_DATADIR}/icons")
# Only the one source that reads them, so a change rebuilds nothing else.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/app/GameFacts.cpp APPEND PROPERTY
             COMPILE_DEFINITIONS PLAZORA_ASSETS_FROM_BINARY="${PLAZORA_ASSETS_FROM_BINARY}"
                                 PLAZORA_ICONS_FROM_ASSETS="${PLAZORA_ICONS_FROM_ASSETS}")

install(TARGETS plazora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY assets/ DESTINATION ${PLAZORA_DATA_DIR})
# The catalogues, and the launcher entry and metadata translated from them.
include(${CMAKE_CURRENT_LIST_DIR}/Translations.cmake)
# The icons are rendered by scripts/render-icons and committed, so that
# building never needs a display; the scalable one is drawn by hand.
foreach(size 16 32 48 64 128 256)
  install(FILES data/icons/${size}x${size}.png
          DESTINATION ${PLAZORA_DESKTOP_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${PLAZORA_APP_ID}.png)
endforeach()
install(FILES data/icons/scalable.svg
        DESTINATION ${PLAZORA_DESKTOP_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${PLAZORA_APP_ID}.svg)

# Who made the package: DEBFULLNAME and DEBEMAIL as Debian's own tools read
# them, else the account that built it. No address is made up.
if(DEFINED ENV{DEBEMAIL} AND NOT "$ENV{DEBEMAIL}" STREQUAL "")
  set(plazora_maintainer_default "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  cmake_host_system_information(RESULT plazora_host QUERY FQDN)
  execute_process(COMMAND id -un OUTPUT_VARIABLE plazora_user OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(plazora_maintainer_default "${plazora_user} <${plazora_user}@${plazora_host}>")
endif()
string(STRIP "${plazora_maintainer_default}" plazora_maintainer_default)
set(PLAZORA_PACKAGE_MAINTAINER "${plazora_maintainer_default}" CACHE STRING
    "Name <address> of whoever builds the Debian package")

# Debian wants the manual page and the changelog compressed (gzip -n: no
# name or time inside, so the same sources give the same bytes).
find_program(GZIP_PROGRAM gzip REQUIRED)
set(plazora_generated ${CMAKE_BINARY_DIR}/generated/packaging)
configure_file(data/debian/changelog.in ${plazora_generated}/changelog @ONLY)
add_custom_command(OUTPUT ${plazora_generated}/plazora.6.gz ${plazora_generated}/changelog.gz
  COMMAND ${GZIP_PROGRAM} -9 -n -c ${CMAKE_SOURCE_DIR}/docs/plazora.6 > ${plazora_generated}/plazora.6.gz
  COMMAND ${GZIP_PROGRAM} -9 -n -c ${plazora_generated}/changelog > ${plazora_generated}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/plazora.6 ${plazora_generated}/changelog
  COMMENT "Compressing the manual page and the changelog")
add_custom_target(plazora_packaging_files ALL
  DEPENDS ${plazora_generated}/plazora.6.gz ${plazora_generated}/changelog.gz)
install(FILES ${plazora_generated}/plazora.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${plazora_generated}/changelog.gz data/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME plazora)
set(CPACK_PACKAGE_VENDOR "the Plazora developers")
set(CPACK_PACKAGE_CONTACT "${PLAZORA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://github.com/plazora/plazora")
# The synopsis, then the extended description (CPack indents its lines),
# each line within 80 columns.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[city-building merge puzzle on a small isometric board
Plazora is a relaxed puzzle game about growing a city on a 5 x 5 board.
Place the next building; three connected buildings of the same kind merge
into the next, bigger one, and chains of merges score more. Joker cards
buy a building of your choice. The game ends when the board is full.]=])
set(CPACK_RESOURCE_FILE_LICENSE "${CMAKE_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PLAZORA_PACKAGE_MAINTAINER}")
# Debian's games section holds its binaries in /usr/games.
if(CMAKE_INSTALL_BINDIR STREQUAL "games")
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
else()
  set(CPACK_DEBIAN_PACKAGE_SECTION misc)
endif()
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from the linked binary; what it opens at run time
# (the interface font, an OpenGL driver) has to be named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1")
include(CPack)
