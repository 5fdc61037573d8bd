# The program for the browser, configured with Emscripten's toolchain
# (scripts/web_build.sh: emcmake cmake -S . -B build-web). Only the program
# and its layers: no SDL window, no libpng, no tests or benchmarks. The page
# around it (web/) is copied beside tessaro.js and tessaro.wasm.

# The font generator runs at build time on this machine, so it is built
# with the machine's own compiler, not Emscripten's.
find_program(TESSARO_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
set(HERSHEY_DIR "/usr/share/hershey-fonts" CACHE PATH "Directory of the Hershey .jhf files")
set(GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${GENERATED_DIR})
include(${CMAKE_SOURCE_DIR}/cmake/Version.cmake)
add_custom_command(
  OUTPUT ${GENERATED_DIR}/hershey_gen
  COMMAND ${TESSARO_HOST_CXX} -std=c++20 -O2 ${CMAKE_SOURCE_DIR}/src/fonts/hershey_gen.cpp -o ${GENERATED_DIR}/hershey_gen
  DEPENDS ${CMAKE_SOURCE_DIR}/src/fonts/hershey_gen.cpp
  COMMENT "Building the font generator for this machine")
add_custom_command(
  OUTPUT ${GENERATED_DIR}/stroked_fonts.inc
  COMMAND ${GENERATED_DIR}/hershey_gen ${HERSHEY_DIR} ${GENERATED_DIR}/stroked_fonts.inc
  DEPENDS ${GENERATED_DIR}/hershey_gen
  COMMENT "Generating stroked font tables from the Hershey data")

set(web_srcs)
foreach(d base formats stereo screen draw geometry host workspace tools dialogs app)
  file(GLOB s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${d}/*.cpp)
  list(APPEND web_srcs ${s})
endforeach()
# Left out: the native main and window, and what needs libpng (the page
# turns PNG files into Targa files before the program sees them), and the
# batch command's own parts (threads, zlib, OpenEXR).
list(FILTER web_srcs EXCLUDE REGEX "/src/formats/png_plain_reader\\.cpp$|/src/app/main\\.cpp$|/src/host/sdl_[^/]*\\.cpp$|/src/host/png_writer\\.cpp$|/src/host/script_backend\\.cpp$|/src/host/environment\\.cpp$|/src/formats/png_reader\\.cpp$|/src/formats/png_writer\\.cpp$|/src/formats/exr_reader\\.cpp$|/src/stereo/view_synthesis\\.cpp$|/src/base/file_bytes\\.cpp$")
file(GLOB web_host CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/web/*.cpp)

# The layers as one library, so that only what the program uses is linked
# (the batch command's PNG picture reader, for one, is not).
add_library(tessaro_web_layers STATIC ${web_srcs} ${GENERATED_DIR}/stroked_fonts.inc)
target_include_directories(tessaro_web_layers PUBLIC ${CMAKE_SOURCE_DIR}/src ${GENERATED_DIR})
target_compile_options(tessaro_web_layers PRIVATE -O2)
add_executable(tessaro ${web_host})
target_link_libraries(tessaro PRIVATE tessaro_web_layers)
set_target_properties(tessaro PROPERTIES SUFFIX ".js")
target_compile_options(tessaro PRIVATE -O2)
target_link_options(tessaro PRIVATE
  -O2
  -sENVIRONMENT=web
  -sASYNCIFY
  "-sASYNCIFY_IMPORTS=['web_yield','web_wait']"
  -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1
  -sEXIT_RUNTIME=1
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free','_tessaro_web_settled','_tessaro_web_pointer_box','_tessaro_web_drop','_tessaro_web_max_picture_pixels','_tessaro_web_drops_handled','_tessaro_web_drop_loaded','_tessaro_web_drop_message','_tessaro_web_depth_map','_tessaro_web_depth_map_size','_tessaro_web_key','_tessaro_web_touch']"
  "-sEXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency','ccall','UTF8ToString']"
  -lidbfs.js)

# The page, copied beside the program whenever it changes.
set(web_page_copies)
foreach(f index.html style.css page.js png_chunk.js maker.html maker.js make.js rds_worker.js)
  list(APPEND web_page_copies COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/web/${f} ${CMAKE_BINARY_DIR}/${f})
endforeach()
add_custom_target(web_page ALL ${web_page_copies})

# The page's stereogram maker: tessaro-rds itself (its main, options and
# engines) as a module that a Web Worker starts once a run. No threads (the
# page needs no special headers), so runs use one job. No libpng, zlib or
# ISA-L: PNG files are read by the fast path over the project's own
# inflater behind ISA-L's interface (src/web/rds/isa-l/) and, for what the
# fast path leaves, by formats/png_plain_reader.h; they are written by the
# project's own writer over src/web/rds/zlib.h's deflate.
set(rds_web_srcs)
foreach(d base formats stereo geometry models render rds)
  file(GLOB s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${d}/*.cpp)
  list(APPEND rds_web_srcs ${s})
endforeach()
list(FILTER rds_web_srcs EXCLUDE REGEX "/src/rds/main\\.cpp$|/src/rds/progress\\.cpp$|/src/rds/row_band_asked\\.cpp$|/src/formats/png_reader\\.cpp$|/src/formats/isal_library\\.cpp$|/src/models/(json|stl_reader|ply_reader|obj_reader|gltf_reader)\\.cpp$|/src/render/depth_render\\.cpp$")
list(APPEND rds_web_srcs ${CMAKE_SOURCE_DIR}/src/rds/main.cpp)
file(GLOB rds_web_host CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/web/rds/*.cpp)
add_executable(tessaro-rds ${rds_web_srcs} ${rds_web_host})
target_include_directories(tessaro-rds PRIVATE ${CMAKE_SOURCE_DIR}/src ${GENERATED_DIR} ${CMAKE_SOURCE_DIR}/src/web/rds)
set_target_properties(tessaro-rds PROPERTIES SUFFIX ".js")
target_compile_options(tessaro-rds PRIVATE -O3 -msimd128 -include ${CMAKE_SOURCE_DIR}/src/web/rds/jthread.h)
target_compile_definitions(tessaro-rds PRIVATE TESSARO_HAVE_ISAL)
target_link_options(tessaro-rds PRIVATE
  -O3
  -msimd128
  -sENVIRONMENT=worker
  -sMODULARIZE=1
  -sEXPORT_NAME=TessaroRds
  -sINVOKE_RUN=0
  -sEXIT_RUNTIME=1
  -sALLOW_MEMORY_GROWTH=1
  -sMAXIMUM_MEMORY=4GB
  "-sEXPORTED_RUNTIME_METHODS=['FS','callMain']")

# Everything the maker page loads stays under 1 MB gzipped: checked with
# every build (scripts/web_weight.sh).
add_custom_target(maker_weight ALL
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/web_weight.sh ${CMAKE_BINARY_DIR}
  DEPENDS tessaro-rds web_page
  VERBATIM)
