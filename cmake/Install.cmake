# Install layout (prefix-relative):
#   bin/mirabelto
#   share/mirabelto/content/...                     authored content (no SVG sources) + generated content
#   share/applications/<app id>.desktop
#   share/metainfo/<app id>.metainfo.xml
#   share/icons/hicolor/{scalable,<n>x<n>}/apps/<app id>.{svg,png}
#   share/mirabelto/screenshots/{home,round,pile,result}.png   store screenshots (cmake/Screenshots.cmake)
include(GNUInstallDirs)

# The program looks for <prefix>/share/mirabelto/content (InstallContentDir in BuildConfig.h.in),
# so this path stays literal rather than following CMAKE_INSTALL_DATADIR.
set(MIRABELTO_INSTALL_CONTENT "share/mirabelto/content")

install(TARGETS mirabelto RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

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
