# Builds the page with Vite and compiles its files into a GResource bundle
# that is linked into the executable. The page is served from memory under
# the prefix /kelpa/page (e.g. /kelpa/page/index.html). The same build writes
# runtime.js, the script the web view injects before the page runs.

find_program(NPM_EXECUTABLE npm REQUIRED)
find_program(GLIB_COMPILE_RESOURCES glib-compile-resources REQUIRED)

set(KELPA_UI_DIR ${PROJECT_SOURCE_DIR}/ui)
file(GLOB_RECURSE KELPA_UI_SOURCES CONFIGURE_DEPENDS
  ${KELPA_UI_DIR}/app/*.ts ${KELPA_UI_DIR}/app/*.tsx
  ${KELPA_UI_DIR}/bridge/*.ts
  ${KELPA_UI_DIR}/shared/*.ts ${KELPA_UI_DIR}/shared/*.tsx
  ${KELPA_UI_DIR}/editor/*.ts ${KELPA_UI_DIR}/editor/*.tsx
  ${KELPA_UI_DIR}/library/*.ts ${KELPA_UI_DIR}/library/*.tsx
  ${KELPA_UI_DIR}/conflicts/*.ts ${KELPA_UI_DIR}/conflicts/*.tsx
  ${KELPA_UI_DIR}/settings/*.ts ${KELPA_UI_DIR}/settings/*.tsx
  ${KELPA_UI_DIR}/styles/*.css)
list(FILTER KELPA_UI_SOURCES EXCLUDE REGEX "\\.test\\.tsx?$")

set(KELPA_PAGE_DIST ${CMAKE_BINARY_DIR}/page-dist)
set(KELPA_PAGE_STAMP ${CMAKE_BINARY_DIR}/page-dist.stamp)
add_custom_command(
  OUTPUT ${KELPA_PAGE_STAMP}
  COMMAND ${NPM_EXECUTABLE} run --silent build -- --outDir ${KELPA_PAGE_DIST} --emptyOutDir --logLevel warn
  COMMAND ${CMAKE_COMMAND} -E touch ${KELPA_PAGE_STAMP}
  WORKING_DIRECTORY ${KELPA_UI_DIR}
  DEPENDS ${KELPA_UI_SOURCES} ${KELPA_UI_DIR}/index.html ${KELPA_UI_DIR}/vite.config.ts ${KELPA_UI_DIR}/package.json
  COMMENT "Building the page"
  VERBATIM)

set(KELPA_PAGE_XML ${CMAKE_BINARY_DIR}/page.gresource.xml)
set(KELPA_PAGE_C ${CMAKE_BINARY_DIR}/page_resources.c)
add_custom_command(
  OUTPUT ${KELPA_PAGE_C}
  COMMAND ${CMAKE_COMMAND} -DDIST=${KELPA_PAGE_DIST} -DOUT=${KELPA_PAGE_XML}
          -P ${PROJECT_SOURCE_DIR}/cmake/WritePageResourceXml.cmake
  COMMAND ${GLIB_COMPILE_RESOURCES} --sourcedir=${KELPA_PAGE_DIST} --target=${KELPA_PAGE_C}
          --generate-source --c-name kelpa_page ${KELPA_PAGE_XML}
  DEPENDS ${KELPA_PAGE_STAMP} ${PROJECT_SOURCE_DIR}/cmake/WritePageResourceXml.cmake
  COMMENT "Compiling the page into a resource bundle"
  VERBATIM)

add_library(kelpa_page STATIC ${KELPA_PAGE_C})
target_link_libraries(kelpa_page PUBLIC PkgConfig::GTK)
set_source_files_properties(${KELPA_PAGE_C} PROPERTIES COMPILE_OPTIONS "-w")
