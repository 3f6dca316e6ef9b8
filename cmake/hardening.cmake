# SPDX-License-Identifier: MIT
# Hardening in every build, the user's as well as the package's: fortified
# functions, stack protector, PIE, RELRO and immediate binding. Where
# dpkg-buildflags is installed the set is Debian's own, so that it follows
# Debian's as that changes; elsewhere it is the same set, written here.
option(QUENDAR_HARDENING "Build with the hardening flags" ON)
if(NOT QUENDAR_HARDENING)
  return()
endif()

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()

find_program(QUENDAR_DPKG_BUILDFLAGS dpkg-buildflags)
if(QUENDAR_DPKG_BUILDFLAGS)
  # CMake reads no CPPFLAGS: the preprocessor's flags join the compiler's.
  set(compile_flags)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${QUENDAR_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    if(kind STREQUAL LDFLAGS)
      set(link_flags ${flags})
    else()
      list(APPEND compile_flags ${flags})
    endif()
  endforeach()
  # The build type owns optimisation and debug information; the path map
  # would be the one of wherever CMake runs.
  list(FILTER compile_flags EXCLUDE REGEX "^-(O.*|g.*|f[a-z]*-prefix-map=.*)$")
else()
  set(compile_flags -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Wformat -Werror=format-security)
  set(link_flags -Wl,-z,relro -Wl,-z,now)
endif()

# Fortified functions need optimisation, which a Debug build leaves out
# (the C library would warn in every file).
set(fortify ${compile_flags})
list(FILTER fortify INCLUDE REGEX "^-D_FORTIFY_SOURCE")
list(FILTER compile_flags EXCLUDE REGEX "^-D_FORTIFY_SOURCE")
add_compile_options(${compile_flags} "$<$<NOT:$<CONFIG:Debug>>:${fortify}>")
add_link_options(${link_flags})
