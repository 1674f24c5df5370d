# Run by CPack once the package is made. Without dpkg-shlibdeps (dpkg-dev)
# or file, CPack makes a .deb without its Depends: line, which installs on a
# machine without the Qt libraries and then cannot start; no package is
# better than that one.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  execute_process(COMMAND dpkg-deb --field "${deb}" Depends
                  OUTPUT_VARIABLE depends RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0 OR depends STREQUAL "")
    file(REMOVE "${deb}")
    message(FATAL_ERROR "${deb} came out without a Depends: line, so it was removed: the package build "
                        "needs dpkg-shlibdeps (package dpkg-dev) and file; tools/install-deps.sh package "
                        "installs them.")
  endif()
endforeach()
