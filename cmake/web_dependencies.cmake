# The browser build's dependencies, under the names the desktop build finds them by: SQLite and
# zstd compiled here from the pinned sources that scripts/web/fetch-sources checked into
# .cache/web-deps/, and Debian's nlohmann-json and stb headers (header-only) as installed.
enable_language(C)
set(QUARRIMO_WEB_DEPS "${CMAKE_SOURCE_DIR}/.cache/web-deps" CACHE PATH
    "The browser build's fetched sources (scripts/web/fetch-sources)")
set(sqlite_dir "${QUARRIMO_WEB_DEPS}/sqlite-3.54.1")
set(zstd_dir "${QUARRIMO_WEB_DEPS}/zstd-1.5.4/lib")
foreach(f "${sqlite_dir}/.checked" "${zstd_dir}/../.checked" "${QUARRIMO_WEB_DEPS}/include/nlohmann")
  if(NOT EXISTS "${f}")
    message(FATAL_ERROR "${f} is missing: run scripts/setup-deps web")
  endif()
endforeach()

# Third-party sources keep their own warnings to themselves.
add_library(web_sqlite3 STATIC "${sqlite_dir}/sqlite3.c")
target_include_directories(web_sqlite3 SYSTEM PUBLIC "${sqlite_dir}")
# One thread, no extensions to load: the page has neither.
target_compile_definitions(web_sqlite3 PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION
  SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_OMIT_DEPRECATED SQLITE_DQS=0)
target_compile_options(web_sqlite3 PRIVATE -w)
add_library(SQLite::SQLite3 ALIAS web_sqlite3)

file(GLOB zstd_sources "${zstd_dir}/common/*.c" "${zstd_dir}/compress/*.c"
     "${zstd_dir}/decompress/*.c")
add_library(web_zstd STATIC ${zstd_sources})
target_include_directories(web_zstd SYSTEM PUBLIC "${zstd_dir}")
target_compile_definitions(web_zstd PRIVATE ZSTD_DISABLE_ASM)
target_compile_options(web_zstd PRIVATE -w)
add_library(PkgConfig::ZSTD ALIAS web_zstd)

# Only the two header folders, not all of /usr/include, so the toolchain's own C library wins.
add_library(web_headers INTERFACE)
target_include_directories(web_headers SYSTEM INTERFACE "${QUARRIMO_WEB_DEPS}/include"
                           "${QUARRIMO_WEB_DEPS}/include/stb")
add_library(nlohmann_json::nlohmann_json ALIAS web_headers)
add_library(web_stb STATIC "${CMAKE_SOURCE_DIR}/src/app/web/stb_implementation.c")
target_link_libraries(web_stb PUBLIC web_headers)
target_compile_options(web_stb PRIVATE -w)
add_library(PkgConfig::STB ALIAS web_stb)

# What the web toolchain's C++ library lacks, in small stand-ins (src/app/web/compat).
include_directories(BEFORE "${CMAKE_SOURCE_DIR}/src/app/web/compat")
# Its coroutines still live under std::experimental, which the compiler says on every use.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)
# The game catches exceptions (bad content, refused saves): the browser build must too.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
