# CASE Made: the package comes out with a Depends: line naming the Qt
# libraries. CASE Refused: when the dependency list comes out empty (switched
# off here, as on a machine without dpkg-shlibdeps), the build fails, says
# what to install and leaves no .deb.
file(REMOVE_RECURSE "${OUT}")
set(arguments -G DEB --config "${CONFIG}" -B "${OUT}")
if(CASE STREQUAL "Refused")
  list(APPEND arguments -D CPACK_DEBIAN_PACKAGE_SHLIBDEPS=OFF)
endif()
execute_process(COMMAND "${CPACK}" ${arguments} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB debs "${OUT}/*.deb")

if(CASE STREQUAL "Refused")
  if(status EQUAL 0 OR debs OR NOT output MATCHES "dpkg-dev")
    message(FATAL_ERROR "expected a failed package build, no .deb and the advice to install dpkg-dev; "
                        "status ${status}, packages '${debs}', output:\n${output}")
  endif()
  return()
endif()
if(NOT status EQUAL 0 OR NOT debs)
  message(FATAL_ERROR "the package build failed (status ${status}):\n${output}")
endif()
execute_process(COMMAND dpkg-deb --field ${debs} Depends OUTPUT_VARIABLE depends)
if(NOT depends MATCHES "libqt6core6" OR NOT depends MATCHES "libmosquitto1")
  message(FATAL_ERROR "Depends: '${depends}' lacks the Qt or mosquitto library")
endif()
