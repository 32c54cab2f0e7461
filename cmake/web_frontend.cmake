# The browser front end: the desktop front end's renderer and controls with the page's canvas
# as its window (src/app/web/window_web.cpp in place of the SDL one), the browser's entry
# point, and the page around it. The site lands in build-web/site/, ready to serve.
file(GLOB desktop_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/app/desktop/*.cpp")
list(FILTER desktop_sources EXCLUDE REGEX "/window_sdl\\.cpp$")
add_library(quarrimo_desktop STATIC ${desktop_sources} "${CMAKE_SOURCE_DIR}/src/app/web/window_web.cpp")
quarrimo_headers(quarrimo_desktop app/desktop app/frame_verbs.h)
target_link_libraries(quarrimo_desktop PUBLIC qe_engine qe_voxel qe_services PkgConfig::STB)
# The program: the run with its display.
add_library(quarrimo_program STATIC "${CMAKE_SOURCE_DIR}/src/app/game_app.cpp"
            "${CMAKE_SOURCE_DIR}/src/app/cli_options.cpp")
target_link_libraries(quarrimo_program PUBLIC quarrimo_app quarrimo_desktop)
target_compile_definitions(quarrimo_program PRIVATE QUARRIMO_VERSION="${PROJECT_VERSION}")

set(site "${CMAKE_BINARY_DIR}/site")
file(GLOB_RECURSE content_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/content/*")
add_executable(quarrimo_web "${CMAKE_SOURCE_DIR}/src/app/web/web_main.cpp")
target_link_libraries(quarrimo_web PRIVATE quarrimo_program)
set_target_properties(quarrimo_web PROPERTIES OUTPUT_NAME quarrimo SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY "${site}" LINK_DEPENDS "${content_files}")
target_link_options(quarrimo_web PRIVATE
  -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sEXPORTED_RUNTIME_METHODS=[addRunDependency,removeRunDependency,ccall]
  -sEXPORTED_FUNCTIONS=[_main,_quarrimo_page_hidden,_quarrimo_command]
  "--preload-file=${CMAKE_SOURCE_DIR}/content@/content")

# The page, its loader, the web app manifest (which carries the build's version), the icon and
# the service worker.
file(GLOB page_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/app/web/page/*")
foreach(f IN LISTS page_files)
  get_filename_component(name "${f}" NAME)
  if(name MATCHES "\\.webmanifest$")
    configure_file("${f}" "${site}/${name}" @ONLY)
  else()
    configure_file("${f}" "${site}/${name}" COPYONLY)
  endif()
endforeach()

# Each file of the site beside its gzip and brotli copies, remade after every build.
find_program(QUARRIMO_NODE node REQUIRED)
add_custom_target(quarrimo_site ALL
  COMMAND "${QUARRIMO_NODE}" "${CMAKE_SOURCE_DIR}/tools/web/compress.js" "${site}"
  DEPENDS quarrimo_web VERBATIM)
