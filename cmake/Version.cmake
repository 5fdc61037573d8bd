# The version is written once, in project() of CMakeLists.txt; the programs,
# the tests and the manual pages take it from there.
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${GENERATED_DIR}/version.h @ONLY)
