# The version that --version shows.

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
