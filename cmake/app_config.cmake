# The application configuration: identity and build settings as generated headers, the panel page
# built and embedded as a brotli table, and the application icon. Included by src/config once its
# library is declared, since generated sources belong to the folder whose target uses them.

set(PALVANE_WEB_FONT_STYLESHEET_HOST "" CACHE STRING
    "https origin of a web-font service's stylesheets, allowed by the page's policy; empty: bundled fonts only")
set(PALVANE_WEB_FONT_FILES_HOST "" CACHE STRING
    "https origin of a web-font service's font files, allowed by the page's policy; empty: bundled fonts only")
set(PALVANE_MAKER_WEB_HOST "https://palvane.brenvik.dev" CACHE STRING "The maker's web site")
set(PALVANE_CORE_CHANNEL_URL "https://github.com/brenvik/palvane-core/releases/latest/download/manifest.json"
    CACHE STRING "Manifest of the Core release channel")
set(PALVANE_CORE_DOWNLOAD_BASE "https://github.com/brenvik/palvane-core/releases/download/" CACHE STRING
    "Address below which Core release files are fetched")
set(PALVANE_NODE_DIST_BASE "https://nodejs.org/dist/" CACHE STRING "The Node.js distribution")

# The values land in C++ string literals and in the page's policy: only plain addresses pass.
foreach(setting PALVANE_WEB_FONT_STYLESHEET_HOST PALVANE_WEB_FONT_FILES_HOST)
  if(NOT ${setting} MATCHES "^(https://[A-Za-z0-9.-]+(:[0-9]+)?)?$")
    message(FATAL_ERROR "${setting} must be empty or an https origin such as https://fonts.example.com")
  endif()
endforeach()
if(NOT PALVANE_MAKER_WEB_HOST MATCHES "^https://[A-Za-z0-9.-]+(:[0-9]+)?$")
  message(FATAL_ERROR "PALVANE_MAKER_WEB_HOST must be an https origin without a path")
endif()
foreach(setting PALVANE_CORE_CHANNEL_URL PALVANE_CORE_DOWNLOAD_BASE PALVANE_NODE_DIST_BASE)
  if(NOT ${setting} MATCHES "^https?://[A-Za-z0-9._~:/?#@!$&'()*+,;=%-]+$")
    message(FATAL_ERROR "${setting} must be an http or https address")
  endif()
endforeach()

configure_file(${PROJECT_SOURCE_DIR}/src/config/identity_values.h.in ${generated_dir}/config/identity_values.h @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/src/config/build_settings.h.in ${generated_dir}/config/build_settings.h @ONLY)
target_include_directories(palvane_config PUBLIC ${generated_dir})

# The page: its npm packages when missing or when the lock file changed, then the page build (given
# the maker's web host, for its links) and the table of its files whenever anything under ui/ or
# that host changes. Each build folder has its own output; node_modules is shared, and
# ensure-packages.mjs leaves it alone while it matches the lock file.
find_program(PALVANE_NODE node REQUIRED)
find_program(PALVANE_NPM npm REQUIRED)
set(ui_dir ${CMAKE_SOURCE_DIR}/ui)
set(ui_dist ${CMAKE_BINARY_DIR}/ui-dist)
file(GLOB_RECURSE ui_sources CONFIGURE_DEPENDS ${ui_dir}/src/* ${ui_dir}/public/*)
add_custom_command(
  OUTPUT ${generated_dir}/page_files_table.cpp
  COMMAND ${PALVANE_NODE} scripts/ensure-packages.mjs
  COMMAND ${CMAKE_COMMAND} -E env PALVANE_MAKER_WEB_HOST=${PALVANE_MAKER_WEB_HOST}
          ${PALVANE_NPM} run --silent build -- --outDir ${ui_dist} --emptyOutDir --logLevel warn
  COMMAND ${PALVANE_NODE} scripts/embed.mjs ${ui_dist} ${generated_dir}/page_files_table.cpp
  DEPENDS ${ui_sources} ${ui_dir}/index.html ${ui_dir}/tsconfig.json ${ui_dir}/vite.config.ts
          ${ui_dir}/package.json ${ui_dir}/package-lock.json
          ${ui_dir}/scripts/ensure-packages.mjs ${ui_dir}/scripts/embed.mjs
  WORKING_DIRECTORY ${ui_dir}
  COMMENT "Building the panel page and embedding its files"
  VERBATIM)

add_custom_command(
  OUTPUT ${generated_dir}/app_icon_file.cpp
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/icons/icon.ico -DOUTPUT=${generated_dir}/app_icon_file.cpp
          -DNAMESPACE=palvane::config -DSYMBOL=application_icon_ico -P ${CMAKE_SOURCE_DIR}/cmake/embed_file.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/icons/icon.ico ${CMAKE_SOURCE_DIR}/cmake/embed_file.cmake
  VERBATIM)

pkg_check_modules(BROTLIDEC REQUIRED IMPORTED_TARGET libbrotlidec)
target_sources(palvane_config PRIVATE ${generated_dir}/page_files_table.cpp ${generated_dir}/app_icon_file.cpp)
target_link_libraries(palvane_config PRIVATE PkgConfig::BROTLIDEC)
