# ctest's check of `cmake --install`: installs the build into a fresh
# prefix and looks at what arrived.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DVERSION=... -DMAINTAINER=... -P CheckInstall.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc})")
endif()

set(expected
    bin/tessaro
    bin/tessaro-rds
    share/applications/tessaro.desktop
    share/icons/hicolor/64x64/apps/tessaro.png
    share/icons/hicolor/128x128/apps/tessaro.png
    share/icons/hicolor/256x256/apps/tessaro.png
    share/doc/tessaro/README.md
    share/doc/tessaro/copyright
    share/doc/tessaro/changelog.gz
    share/doc/tessaro/BEHAVIOUR.md)
foreach(f ${expected})
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
foreach(page tessaro tessaro-rds)
  file(GLOB found ${PREFIX}/share/man/man1/${page}.1*)
  if(NOT found)
    message(FATAL_ERROR "no manual page ${page}.1")
  endif()
endforeach()

# The copyright file and the changelog name the package's maintainer.
file(STRINGS ${PREFIX}/share/doc/tessaro/copyright contact REGEX "^Upstream-Contact: ")
if(NOT contact STREQUAL "Upstream-Contact: ${MAINTAINER}")
  message(FATAL_ERROR "copyright: '${contact}' instead of the maintainer ${MAINTAINER}")
endif()
execute_process(COMMAND gzip -dc ${PREFIX}/share/doc/tessaro/changelog.gz OUTPUT_VARIABLE changelog
                RESULT_VARIABLE rc)
string(FIND "${changelog}" "\n -- ${MAINTAINER}  " signed)
if(NOT rc EQUAL 0 OR signed EQUAL -1)
  message(FATAL_ERROR "changelog.gz: no entry signed by the maintainer ${MAINTAINER}")
endif()

# Each icon is a PNG of the size its directory says (width and height are
# the big-endian words at bytes 16 and 20).
foreach(side 64 128 256)
  file(READ ${PREFIX}/share/icons/hicolor/${side}x${side}/apps/tessaro.png head LIMIT 24 HEX)
  string(SUBSTRING "${head}" 0 16 signature)
  string(SUBSTRING "${head}" 32 8 width)
  string(SUBSTRING "${head}" 40 8 height)
  math(EXPR want "${side}" OUTPUT_FORMAT HEXADECIMAL)
  string(REPLACE "0x" "" want "${want}")
  string(LENGTH "${want}" n)
  while(n LESS 8)
    string(PREPEND want "0")
    math(EXPR n "${n} + 1")
  endwhile()
  if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT width STREQUAL want OR NOT height STREQUAL want)
    message(FATAL_ERROR "icon ${side}x${side}: header ${head}")
  endif()
endforeach()

# The installed programs run, with the version of project().
execute_process(COMMAND ${PREFIX}/bin/tessaro-rds --version OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "tessaro-rds ${VERSION}\n")
  message(FATAL_ERROR "tessaro-rds --version: ${rc} '${out}'")
endif()
execute_process(COMMAND ${PREFIX}/bin/tessaro /bad OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 1 OR NOT out MATCHES "^Tessaro V${VERSION} ")
  message(FATAL_ERROR "tessaro /bad: ${rc} '${out}'")
endif()
# The installed tessaro-rds finds its video module: two frames of a
# plain PGM sequence make an animated GIF.
if(VIDEO)
  string(REPEAT "0 " 200 far)
  string(REPEAT "0 " 80 side)
  string(REPEAT "200 " 40 box)
  string(REPEAT "${far}\n" 30 far_rows)
  string(REPEAT "${side}${box}${side}\n" 40 box_rows)
  set(frame "P2\n200 100\n255\n${far_rows}${box_rows}${far_rows}")
  file(WRITE ${PREFIX}/frames/d0.pgm "${frame}")
  file(WRITE ${PREFIX}/frames/d1.pgm "${frame}")
  execute_process(COMMAND ${PREFIX}/bin/tessaro-rds ${PREFIX}/frames/d%d.pgm ${PREFIX}/frames/o.gif
                  ERROR_VARIABLE err RESULT_VARIABLE rc)
  set(head "")
  if(EXISTS ${PREFIX}/frames/o.gif)
    file(READ ${PREFIX}/frames/o.gif head LIMIT 6 HEX)
  endif()
  if(NOT rc EQUAL 0 OR NOT head STREQUAL "474946383961")  # GIF89a
    message(FATAL_ERROR "the installed tessaro-rds made no GIF (${rc}): ${err}")
  endif()
endif()
file(REMOVE_RECURSE ${PREFIX})
