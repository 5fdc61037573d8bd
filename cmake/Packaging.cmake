# Installing and packaging: `cmake --install BUILD --prefix DIR` and
# `cd BUILD && cpack -G DEB`.
#   bin/                       tessaro, tessaro-rds
#   lib/<arch>/tessaro/        tessaro-video.so, loaded by tessaro-rds for videos;
#                              tessaro-rds-dynamic, which a static tessaro-rds
#                              runs for all but classic stereograms
#   share/man/man1/            their manual pages
#   share/applications/        the desktop entry
#   share/icons/hicolor/*/apps the icon, drawn from the program's own icons
#   share/doc/tessaro/         README and the documents of docs/
include(GNUInstallDirs)

# ---------------------------------------------------------------- programs
install(TARGETS tessaro tessaro-rds RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET tessaro-video)
  install(TARGETS tessaro-video LIBRARY DESTINATION ${TESSARO_MODULE_DIR})
endif()
if(TARGET tessaro-rds-dynamic)
  install(TARGETS tessaro-rds-dynamic RUNTIME DESTINATION ${TESSARO_MODULE_DIR})
endif()

# ---------------------------------------------------------------- manual pages
# The version comes from project(); the pages are compressed as Debian
# wants them when gzip is there.
find_program(GZIP_PROGRAM gzip)
set(MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(man_pages)
foreach(page tessaro tessaro-rds)
  configure_file(${CMAKE_SOURCE_DIR}/man/${page}.1.in ${MAN_DIR}/${page}.1 @ONLY)
  if(GZIP_PROGRAM)
    add_custom_command(
      OUTPUT ${MAN_DIR}/${page}.1.gz
      COMMAND ${GZIP_PROGRAM} -9nc ${MAN_DIR}/${page}.1 > ${MAN_DIR}/${page}.1.gz
      DEPENDS ${MAN_DIR}/${page}.1
      COMMENT "Compressing the manual page ${page}.1")
    list(APPEND man_pages ${MAN_DIR}/${page}.1.gz)
  else()
    list(APPEND man_pages ${MAN_DIR}/${page}.1)
  endif()
endforeach()
add_custom_target(tessaro_man ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# ---------------------------------------------------------------- desktop entry and icon
add_executable(tessaro_icon_gen tools/icon_gen.cpp)
target_link_libraries(tessaro_icon_gen PRIVATE tessaro_workspace)
set(ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(icons)
foreach(scale 1 2 4)
  math(EXPR side "64 * ${scale}")
  set(icon ${ICON_DIR}/${side}x${side}/tessaro.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ICON_DIR}/${side}x${side}
    COMMAND tessaro_icon_gen ${icon} ${scale}
    DEPENDS tessaro_icon_gen
    COMMENT "Drawing the ${side}x${side} icon")
  list(APPEND icons ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${side}x${side}/apps)
endforeach()
add_custom_target(tessaro_icons ALL DEPENDS ${icons})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tessaro.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# ---------------------------------------------------------------- documents
# Who answers for the package: the package's Maintainer field, the
# copyright file's Upstream-Contact and the changelog's sign-off.
set(TESSARO_MAINTAINER "The Tessaro developers <tessaro@example.org>")
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The licence in Debian's machine-readable form (with the Hershey fonts'
# terms) and the changelog, compressed as Debian wants it; its first entry
# must be this version.
set(PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright.in ${PACKAGING_DIR}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${PACKAGING_DIR}/changelog @ONLY)
install(FILES ${PACKAGING_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
file(STRINGS ${PACKAGING_DIR}/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^tessaro \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog.in: the first entry is not version ${PROJECT_VERSION}: ${changelog_top}")
endif()
if(GZIP_PROGRAM)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
    COMMAND ${GZIP_PROGRAM} -9nc ${PACKAGING_DIR}/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
    DEPENDS ${PACKAGING_DIR}/changelog
    COMMENT "Compressing the changelog")
  add_custom_target(tessaro_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
  install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES ${PACKAGING_DIR}/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
file(GLOB TESSARO_DOCS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md)
install(FILES ${TESSARO_DOCS} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# ---------------------------------------------------------------- Debian package
set(CPACK_PACKAGE_NAME tessaro)
set(CPACK_PACKAGE_VENDOR "The Tessaro developers")
set(CPACK_PACKAGE_CONTACT "${TESSARO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "depth-map painter for random-dot stereograms")
set(CPACK_PACKAGE_DESCRIPTION
    "Tessaro is a paint program for depth maps: 16 colours on a 640x480
screen stand for 16 depth levels, and OKAY turns the picture into a
random-dot stereogram in black and white, 4 colours, 16 colours or
Super Color, exported as a Targa file. tessaro-rds makes the same
stereograms from depth-map files (Targa or PNG) on the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The run-time libraries (SDL2, and whatever else is linked shared) come
# from dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded when a PNG depth map needs it, so dpkg-shlibdeps cannot see it;
# without it tessaro-rds reads PNG files through libpng.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libisal2")
include(CPack)

# ---------------------------------------------------------------- check
if(TESSARO_TESTS AND NOT TESSARO_TSAN)
  add_test(NAME Install.FilesAndVersion
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DPREFIX=${CMAKE_BINARY_DIR}/test-tmp/install
                   -DVERSION=${PROJECT_VERSION}
                   "-DMAINTAINER=${TESSARO_MAINTAINER}" -DVIDEO=${TESSARO_VIDEO} -P ${CMAKE_CURRENT_LIST_DIR}/CheckInstall.cmake)
endif()
if(TESSARO_TESTS AND TARGET test_e2e)
  # The icon test runs the generator beside the program.
  add_dependencies(test_e2e tessaro_icon_gen)
  target_compile_definitions(test_e2e PRIVATE TESSARO_ICON_GEN_BIN="$<TARGET_FILE:tessaro_icon_gen>")
endif()
