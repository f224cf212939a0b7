# The translations: the game reads po/'s catalogues as they are (installed
# beside its assets); the launcher entry and the AppStream page get theirs
# from the same catalogues through msgfmt at build time.
find_program(MSGFMT_PROGRAM msgfmt)
if(NOT MSGFMT_PROGRAM)
  message(FATAL_ERROR "msgfmt (Debian package gettext) is needed to translate the launcher "
                      "entry; scripts/install-deps installs it")
endif()

file(STRINGS ${CMAKE_SOURCE_DIR}/po/LINGUAS PLAZORA_LANGUAGES REGEX "^[^#]")
set(PLAZORA_CATALOGUES ${CMAKE_SOURCE_DIR}/po/plazora.pot)
foreach(language ${PLAZORA_LANGUAGES})
  list(APPEND PLAZORA_CATALOGUES ${CMAKE_SOURCE_DIR}/po/${language}.po)
endforeach()

set(PLAZORA_DESKTOP_FILE ${CMAKE_BINARY_DIR}/data/${PLAZORA_APP_ID}.desktop)
set(PLAZORA_METAINFO_FILE ${CMAKE_BINARY_DIR}/data/${PLAZORA_APP_ID}.metainfo.xml)
add_custom_command(
  OUTPUT ${PLAZORA_DESKTOP_FILE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/data
  COMMAND ${MSGFMT_PROGRAM} --desktop
          --template ${CMAKE_SOURCE_DIR}/data/${PLAZORA_APP_ID}.desktop
          -d ${CMAKE_SOURCE_DIR}/po -o ${PLAZORA_DESKTOP_FILE}
  DEPENDS ${CMAKE_SOURCE_DIR}/data/${PLAZORA_APP_ID}.desktop ${PLAZORA_CATALOGUES}
          ${CMAKE_SOURCE_DIR}/po/LINGUAS
  COMMENT "Translating the launcher entry"
  VERBATIM)
add_custom_command(
  OUTPUT ${PLAZORA_METAINFO_FILE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/data
  COMMAND ${MSGFMT_PROGRAM} --xml
          --template ${CMAKE_SOURCE_DIR}/data/${PLAZORA_APP_ID}.metainfo.xml
          -d ${CMAKE_SOURCE_DIR}/po -o ${PLAZORA_METAINFO_FILE}
  DEPENDS ${CMAKE_SOURCE_DIR}/data/${PLAZORA_APP_ID}.metainfo.xml ${PLAZORA_CATALOGUES}
          ${CMAKE_SOURCE_DIR}/po/LINGUAS
  COMMENT "Translating the AppStream metadata"
  VERBATIM)
add_custom_target(plazora_translated_data ALL
                  DEPENDS ${PLAZORA_DESKTOP_FILE} ${PLAZORA_METAINFO_FILE})

install(FILES ${PLAZORA_CATALOGUES} DESTINATION ${PLAZORA_DATA_DIR}/Localization)
install(FILES ${PLAZORA_DESKTOP_FILE} DESTINATION ${PLAZORA_DESKTOP_DATADIR}/applications)
install(FILES ${PLAZORA_METAINFO_FILE} DESTINATION ${PLAZORA_DESKTOP_DATADIR}/metainfo)
