# Install layout (prefix-relative):
#   games/mirabelto                                 the program (MIRABELTO_INSTALL_BINDIR)
#   share/man/man6/mirabelto.6.gz                   its manual page
#   share/bash-completion/completions/mirabelto     completion of its options and their values
#   share/doc/mirabelto/{copyright,changelog.gz}    the licences and the release history
#   share/mirabelto/content/...                     authored content (no SVG sources) + generated content
#   share/applications/<app id>.desktop
#   share/metainfo/<app id>.metainfo.xml
#   share/icons/hicolor/{scalable,<n>x<n>}/apps/<app id>.{svg,png}
#   share/mirabelto/screenshots/{home,round,pile,result}.png   store screenshots (cmake/Screenshots.cmake)
include(GNUInstallDirs)

# The program looks for ../share/mirabelto/content from its own folder (cli/Host.cpp), so both
# paths stay one level under the prefix rather than following CMAKE_INSTALL_DATADIR.
set(MIRABELTO_INSTALL_CONTENT "share/mirabelto/content")
# A game goes where Debian puts games; a home install may want bin (it must be on the PATH for the
# launcher's Exec=mirabelto).
set(MIRABELTO_INSTALL_BINDIR "games" CACHE STRING "Where the program is installed under the prefix (games or bin)")
if(MIRABELTO_INSTALL_BINDIR MATCHES "/")
  message(FATAL_ERROR "MIRABELTO_INSTALL_BINDIR must be one folder under the prefix (games or bin), "
                      "as the program finds its content at ../share/mirabelto/content")
endif()

install(TARGETS mirabelto RUNTIME DESTINATION "${MIRABELTO_INSTALL_BINDIR}")

# The manual and the release history, compressed as Debian wants them: gzip -n keeps no time stamp
# or name, so the same sources give the same package.
find_program(GZIP gzip REQUIRED)
set(MIRABELTO_DOC_DIR "${CMAKE_BINARY_DIR}/doc")
# The manual page carries the version and the date of the newest release in the metainfo, and the
# bug address of the build.
file(STRINGS "${PROJECT_SOURCE_DIR}/dist/${MIRABELTO_DIST_DEFAULT_ID}.metainfo.xml" releases
     REGEX "<release version=\"[^\"]*\" date=\"[^\"]*\"")
list(GET releases 0 newest)
string(REGEX REPLACE ".*date=\"([^\"]*)\".*" "\\1" MIRABELTO_RELEASE_DATE "${newest}")
set(MIRABELTO_MANPAGE "${MIRABELTO_DOC_DIR}/mirabelto.6")
configure_file("${PROJECT_SOURCE_DIR}/dist/mirabelto.6.in" "${MIRABELTO_MANPAGE}" @ONLY)
set(gzipped "")
foreach(pair IN ITEMS "${MIRABELTO_MANPAGE}|mirabelto.6.gz" "${PROJECT_SOURCE_DIR}/dist/debian/changelog|changelog.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 src)
  list(GET pair 1 out)
  add_custom_command(OUTPUT "${MIRABELTO_DOC_DIR}/${out}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${MIRABELTO_DOC_DIR}"
    COMMAND sh -c "\"$0\" -9n -c \"$1\" > \"$2\"" "${GZIP}" "${src}" "${MIRABELTO_DOC_DIR}/${out}"
    DEPENDS "${src}"
    COMMENT "Compressing ${src}"
    VERBATIM)
  list(APPEND gzipped "${MIRABELTO_DOC_DIR}/${out}")
endforeach()
add_custom_target(mirabelto_docs ALL DEPENDS ${gzipped})
install(FILES "${MIRABELTO_DOC_DIR}/mirabelto.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
install(FILES "${PROJECT_SOURCE_DIR}/dist/debian/copyright" "${MIRABELTO_DOC_DIR}/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(FILES "${PROJECT_SOURCE_DIR}/dist/debian/lintian-overrides"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME mirabelto)
install(FILES "${PROJECT_SOURCE_DIR}/dist/mirabelto.bash-completion"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions" RENAME mirabelto)

install(DIRECTORY "${PROJECT_SOURCE_DIR}/content/"
  DESTINATION "${MIRABELTO_INSTALL_CONTENT}"
  PATTERN "*.svg" EXCLUDE
  REGEX "/content/icons(/.*)?$" EXCLUDE)
install(DIRECTORY "${MIRABELTO_GEN_CONTENT}/"
  DESTINATION "${MIRABELTO_INSTALL_CONTENT}"
  PATTERN "*.tmp" EXCLUDE)

# The desktop entry and metainfo are written for the default app id; a build with another
# MIRABELTO_APP_ID (or other pages) gets copies with the id and the pages replaced, so file names,
# Icon=, StartupWMClass=, launchable and links agree.
set(MIRABELTO_DIST_DIR "${CMAKE_BINARY_DIR}/dist")
foreach(suffix IN ITEMS desktop metainfo.xml)
  set(src "${PROJECT_SOURCE_DIR}/dist/${MIRABELTO_DIST_DEFAULT_ID}.${suffix}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${src}")
  file(READ "${src}" text)
  string(REPLACE "${MIRABELTO_DIST_DEFAULT_SOURCE}" "${MIRABELTO_SOURCE_URL}" text "${text}")
  string(REPLACE "${MIRABELTO_DIST_DEFAULT_HOMEPAGE}" "${MIRABELTO_HOMEPAGE_URL}" text "${text}")
  string(REPLACE "${MIRABELTO_DIST_DEFAULT_ID}" "${MIRABELTO_APP_ID}" text "${text}")
  file(CONFIGURE OUTPUT "${MIRABELTO_DIST_DIR}/${MIRABELTO_APP_ID}.${suffix}" CONTENT "${text}" @ONLY)
endforeach()
set(MIRABELTO_DESKTOP_FILE "${MIRABELTO_DIST_DIR}/${MIRABELTO_APP_ID}.desktop")
set(MIRABELTO_METAINFO_FILE "${MIRABELTO_DIST_DIR}/${MIRABELTO_APP_ID}.metainfo.xml")
install(FILES "${MIRABELTO_DESKTOP_FILE}" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${MIRABELTO_METAINFO_FILE}" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# Icons: the SVG as the scalable one, the PNG sizes rendered by tools/art at build time.
get_property(MIRABELTO_ICON_ROOT GLOBAL PROPERTY MIRABELTO_ICON_ROOT)
install(FILES "${PROJECT_SOURCE_DIR}/content/icons/mirabelto.svg"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
  RENAME "${MIRABELTO_APP_ID}.svg")
install(DIRECTORY "${MIRABELTO_ICON_ROOT}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor")

include("${CMAKE_CURRENT_LIST_DIR}/Screenshots.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/Package.cmake")

if(MIRABELTO_BUILD_TESTS)
  include("${PROJECT_SOURCE_DIR}/tests/packaging/PackagingTests.cmake")
endif()
