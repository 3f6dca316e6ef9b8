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

# The changelog, written by hand for each version, gives the release's date
# to the manual pages; its newest entry must be the version built.
set(QUENDAR_CHANGELOG ${CMAKE_SOURCE_DIR}/packaging/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUENDAR_CHANGELOG})
file(STRINGS ${QUENDAR_CHANGELOG} entry_head LIMIT_COUNT 1 REGEX "^quendar \\(")
file(STRINGS ${QUENDAR_CHANGELOG} entry_trailer LIMIT_COUNT 1 REGEX "^ -- ")
if(NOT entry_head MATCHES "^quendar \\(([^)]+)\\)" OR NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog does not begin with an entry for version ${PROJECT_VERSION}: "
    "write one for it, as dpkg-parsechangelog reads them.")
endif()
if(NOT entry_trailer MATCHES ", ([0-9]?[0-9]) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry's trailer line has no date such as "
    "\"Fri, 25 Dec 2026 12:00:00 +0000\".")
endif()
set(year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(numbers 01 02 03 04 05 06 07 08 09 10 11 12)
list(FIND months ${CMAKE_MATCH_2} index)
list(GET numbers ${index} month)
set(day ${CMAKE_MATCH_1})
if(day MATCHES "^[0-9]$")
  set(day 0${day})
endif()
set(QUENDAR_MANUAL_DATE ${year}-${month}-${day})

# Manual pages, English in man1 and French in fr/man1, and the changelog are
# installed compressed, as Debian's policy wants them (-n: no name or time
# stamp inside, so the same text gives the same bytes).
find_program(GZIP_PROGRAM gzip REQUIRED)
set(QUENDAR_MANUAL_DIR ${CMAKE_BINARY_DIR}/man)
set(QUENDAR_COMPRESSED)
function(quendar_compressed source output destination)
  add_custom_command(OUTPUT ${output}
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${source} > ${output}
    DEPENDS ${source})
  install(FILES ${output} DESTINATION ${destination})
  set(QUENDAR_COMPRESSED ${QUENDAR_COMPRESSED} ${output} PARENT_SCOPE)
endfunction()
foreach(language IN ITEMS "" fr)
  foreach(page quendar.1 quendar-server.1)
    set(page_dir ${QUENDAR_MANUAL_DIR}/${language})
    configure_file(${CMAKE_SOURCE_DIR}/man/${language}/${page}.in ${page_dir}/${page} @ONLY)
    quendar_compressed(${page_dir}/${page} ${page_dir}/${page}.gz ${CMAKE_INSTALL_MANDIR}/${language}/man1)
  endforeach()
endforeach()
quendar_compressed(${QUENDAR_CHANGELOG} ${CMAKE_BINARY_DIR}/doc/changelog.gz ${CMAKE_INSTALL_DOCDIR})
add_custom_target(quendar_manual ALL DEPENDS ${QUENDAR_COMPRESSED})
add_dependencies(quendar quendar_manual)  # whatever built the program can install it

# The machine-readable copyright file, its licence text taken from LICENSE.
file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE QUENDAR_COPYRIGHT LIMIT_COUNT 1 REGEX "^Copyright ")
file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence)
string(FIND "${licence}" "Permission " start)
string(SUBSTRING "${licence}" ${start} -1 licence)
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " QUENDAR_LICENSE_TEXT " ${licence}")
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright.in ${CMAKE_BINARY_DIR}/doc/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME quendar)
set(CPACK_PACKAGE_VENDOR "QUENDAR")
# The project has no address of its own: whoever builds a package to hand
# on puts theirs. The default's domain is reserved never to exist, so that
# no mail goes to a stranger.
set(QUENDAR_MAINTAINER "QUENDAR developers <developers@quendar.invalid>" CACHE STRING
  "The Debian package's maintainer: the name and address of whoever hands the package on")
set(CPACK_PACKAGE_CONTACT "${QUENDAR_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUENDAR_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "offline writer and sender of texts for a Tavrin videotex server")
set(CPACK_PACKAGE_DESCRIPTION
  "QUENDAR writes texts for a Tavrin videotex server offline, page by page,
keeps them in .ZRT files and sends them to the server later over a serial
line or TCP. It is a full-screen program for an 80 x 25 text terminal, in
French. quendar-server stands in for the server to try a sending.")
set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}_${PROJECT_VERSION}_${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # the libraries' packages, found by dpkg-shlibdeps
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_permissions.cmake)
set(CPACK_GENERATOR DEB)
include(CPack)
