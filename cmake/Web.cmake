# The web build (emscripten): the same targets as the desktop's, over the browser. scripts/web
# configures it with -DROOKMARCH_WEB_DEPS="<prefix>;<prefix>..." (zlib, libpng, Bullet, googletest
# built by scripts/lib/web-deps.sh into a cache outside the tree).
#
# The browser gives the window, input and WebGL 2 through emscripten's HTML5 API (no SDL on the
# web), OpenAL is emscripten's own, and the header-only libraries come from the machine's
# /usr/include through a folder of links, so no other system header leaks into the wasm build.

set(ROOKMARCH_WEB_DEPS "" CACHE STRING "Install prefixes of the web build's libraries (scripts/lib/web-deps.sh)")

function(rookmarch_web_find_prefix out file)
  foreach(p ${ROOKMARCH_WEB_DEPS})
    if(EXISTS "${p}/${file}")
      set(${out} "${p}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "web build: no prefix in ROOKMARCH_WEB_DEPS has ${file}; run scripts/web")
endfunction()

# Header-only libraries, each linked into one folder.
set(web_headers ${CMAKE_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${web_headers})
foreach(h glm nlohmann fmt CLI stb)
  if(NOT EXISTS /usr/include/${h})
    message(FATAL_ERROR "web build: /usr/include/${h} is missing (scripts/setup installs it)")
  endif()
  file(CREATE_LINK /usr/include/${h} ${web_headers}/${h} SYMBOLIC)
endforeach()

function(rookmarch_web_interface name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
endfunction()

rookmarch_web_interface(glm::glm)
target_include_directories(glm::glm SYSTEM INTERFACE ${web_headers})
rookmarch_web_interface(nlohmann_json::nlohmann_json)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${web_headers})
rookmarch_web_interface(fmt::fmt)
target_include_directories(fmt::fmt SYSTEM INTERFACE ${web_headers})
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY=1)
rookmarch_web_interface(CLI11::CLI11)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${web_headers})
rookmarch_web_interface(Threads::Threads)  # no worker threads on the web

rookmarch_web_find_prefix(zlib_prefix lib/libz.a)
rookmarch_web_find_prefix(png_prefix lib/libpng.a)
rookmarch_web_interface(PNG::PNG)
target_include_directories(PNG::PNG SYSTEM INTERFACE ${png_prefix}/include ${zlib_prefix}/include)
target_link_libraries(PNG::PNG INTERFACE ${png_prefix}/lib/libpng.a ${zlib_prefix}/lib/libz.a)

rookmarch_web_find_prefix(bullet_prefix lib/libBulletDynamics.a)
set(BULLET_INCLUDE_DIRS ${bullet_prefix}/include/bullet)
set(BULLET_LIBRARIES ${bullet_prefix}/lib/libBulletDynamics.a ${bullet_prefix}/lib/libBulletCollision.a
    ${bullet_prefix}/lib/libLinearMath.a)

rookmarch_web_find_prefix(gtest_prefix lib/libgtest.a)
rookmarch_web_interface(GTest::gtest)
target_include_directories(GTest::gtest SYSTEM INTERFACE ${gtest_prefix}/include)
target_link_libraries(GTest::gtest INTERFACE ${gtest_prefix}/lib/libgtest.a)
rookmarch_web_interface(GTest::gtest_main)
target_link_libraries(GTest::gtest_main INTERFACE ${gtest_prefix}/lib/libgtest_main.a)
rookmarch_web_interface(GTest::gmock)

# What the engine wraps on the web: WebGL 2 and emscripten's OpenAL; the shims stand where the
# desktop's loader and extension headers are.
rookmarch_web_interface(rookmarch_web_platform)
target_include_directories(rookmarch_web_platform SYSTEM INTERFACE ${CMAKE_SOURCE_DIR}/cmake/web/shims)
target_link_options(rookmarch_web_platform INTERFACE -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2 -lopenal -lidbfs.js)

# Everything: C++ exceptions as the desktop has them (the cache has no wasm-exception libraries, so
# JS exceptions), the coroutine shim, memory that grows with a big crowd.
# The shim's names lead clang to std::experimental's coroutine types, which it calls deprecated.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB)
include_directories(SYSTEM ${CMAKE_SOURCE_DIR}/cmake/web/shims)

# A unit test binary run by node: the host's files as they are (fixtures, assets), the host's
# TMPDIR (cmake/web/test-pre.js), the exit code handed back when main returns.
# Its own sources compile at -O1 and it links without wasm-opt's heavy passes: the tests are many
# and small, and CI's two cores build them all (the engine and game objects are the page's).
function(rookmarch_web_test target)
  target_compile_options(${target} PRIVATE -O1)
  target_link_options(${target} PRIVATE -O1 -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sENVIRONMENT=node
                      "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/cmake/web/test-pre.js")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/web/test-pre.js)
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${ROOKMARCH_NODE};--no-experimental-fetch")
endfunction()
find_program(ROOKMARCH_NODE node REQUIRED)

# The game as a page: index.html (from web/shell.html), index.js, index.wasm and index.data, which
# packs the assets and the two fonts at the paths the desktop reads them from.
function(rookmarch_web_page target)
  set(font_dir /usr/share/fonts/truetype/dejavu)
  foreach(f DejaVuSans.ttf DejaVuSans-Bold.ttf)
    if(NOT EXISTS ${font_dir}/${f})
      message(FATAL_ERROR "web build: ${font_dir}/${f} is missing (fonts-dejavu-core)")
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES OUTPUT_NAME index SUFFIX ".html")
  target_link_options(${target} PRIVATE
    "SHELL:--shell-file ${CMAKE_SOURCE_DIR}/web/shell.html"
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
    "SHELL:--preload-file ${font_dir}/DejaVuSans.ttf@${font_dir}/DejaVuSans.ttf"
    "SHELL:--preload-file ${font_dir}/DejaVuSans-Bold.ttf@${font_dir}/DejaVuSans-Bold.ttf"
    -sMINIFY_HTML=0
    -sEXIT_RUNTIME=0
    -sENVIRONMENT=web
    "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','ENV']"
    "-sEXPORTED_FUNCTIONS=['_main']")
  # The page is linked again when its shell, its script or any asset changes.
  file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    ${CMAKE_SOURCE_DIR}/web/shell.html ${CMAKE_SOURCE_DIR}/web/pre.js ${asset_files})
  target_link_libraries(${target} PRIVATE game engine CLI11::CLI11)
endfunction()
