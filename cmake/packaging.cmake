# SPDX-License-Identifier: MIT
# The version that --version shows, the install rules and the Debian package.

# The version header is written at every build, so that the git description
# follows the checkout.
set(QUENDAR_GENERATED ${CMAKE_BINARY_DIR}/generated)
add_custom_target(quendar_version
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DOUTPUT=${QUENDAR_GENERATED}/quendar_version.h
          -DPROJECT_VERSION=${PROJECT_VERSION} -P ${CMAKE_CURRENT_LIST_DIR}/write_version.cmake
  BYPRODUCTS ${QUENDAR_GENERATED}/quendar_version.h
  VERBATIM)
add_dependencies(quendar quendar_version)
target_include_directories(quendar PRIVATE ${QUENDAR_GENERATED})

include(GNUInstallDirs)
install(TARGETS quendar quendar-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Manual pages are installed compressed, as Debian's policy wants them
# (-n: no name or time stamp inside, so the same page gives the same bytes).
find_program(GZIP_PROGRAM gzip REQUIRED)
set(QUENDAR_PAGES)
foreach(page quendar.1 quendar-server.1)
  set(compressed ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${CMAKE_SOURCE_DIR}/man/${page} > ${compressed}
    DEPENDS ${CMAKE_SOURCE_DIR}/man/${page})
  list(APPEND QUENDAR_PAGES ${compressed})
endforeach()
add_custom_target(quendar_manual ALL DEPENDS ${QUENDAR_PAGES})
add_dependencies(quendar quendar_manual)  # whatever built the program can install it
install(FILES ${QUENDAR_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME quendar)
set(CPACK_PACKAGE_VENDOR "QUENDAR")
set(CPACK_PACKAGE_CONTACT "QUENDAR <quendar@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Rédaction de textes pour Tavrin en différé")
set(CPACK_PACKAGE_DESCRIPTION
  "QUENDAR écrit hors ligne des textes pour un serveur vidéotex Tavrin, page par
page, les garde dans des fichiers .ZRT et les envoie plus tard au serveur par
une ligne série ou TCP. quendar-server tient lieu de serveur pour essayer un
envoi.")
set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}_${PROJECT_VERSION}_${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # the libraries' packages, found by dpkg-shlibdeps
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
