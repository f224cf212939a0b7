# Installs the game where desktops look for it, and packages it with CPack.
include(GNUInstallDirs)

set(PLAZORA_APP_ID io.github.plazora.Plazora)

# AssetLocator finds the assets from the binary as ../share/plazora, so the
# two folders must stay siblings under the prefix.
if(NOT CMAKE_INSTALL_DATADIR STREQUAL "share" OR IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}"
   OR CMAKE_INSTALL_BINDIR MATCHES "/")
  message(WARNING "The installed game looks for its assets in <bindir>/../share/plazora; "
                  "with bindir ${CMAKE_INSTALL_BINDIR} and datadir ${CMAKE_INSTALL_DATADIR} "
                  "it will need PLAZORA_ASSETS.")
endif()

install(TARGETS plazora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/plazora)
# The catalogues, and the launcher entry and metadata translated from them.
include(${CMAKE_CURRENT_LIST_DIR}/Translations.cmake)
# The icons are rendered by scripts/render-icons and committed, so that
# building never needs a display.
foreach(size 16 32 48 64 128 256)
  install(FILES data/icons/${size}x${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${PLAZORA_APP_ID}.png)
endforeach()
install(FILES docs/plazora.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME plazora)
set(CPACK_PACKAGE_VENDOR "the Plazora developers")
set(CPACK_PACKAGE_CONTACT "Plazora developers <plazora@example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://github.com/plazora/plazora")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "city-building merge puzzle on a small isometric board")
string(JOIN " " CPACK_PACKAGE_DESCRIPTION
    "Plazora is a relaxed puzzle game about growing a city on a 5 x 5 board. Place the next"
    "building; three connected buildings of the same kind merge into the next, bigger one, and"
    "chains of merges score more. Joker cards buy a building of your choice. The game ends"
    "when the board is full.")
set(CPACK_RESOURCE_FILE_LICENSE "${CMAKE_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Plazora developers <plazora@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from the linked binary; what it opens at run time
# (the interface font, an OpenGL driver) has to be named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1")
include(CPack)
