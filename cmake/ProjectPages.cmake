# The project's web pages, set before the build settings that name them are generated.
# Included from the top CMakeLists.txt.
# The project's pages follow from an io.github.<owner>.<Name> app id, as software centres expect:
# the sources at github.com/<owner>/<Name>, its issues, and the site at <owner>.github.io/<Name>.
set(MIRABELTO_DIST_DEFAULT_ID "io.github.mirabelto.Mirabelto")
set(MIRABELTO_DIST_DEFAULT_SOURCE "https://github.com/mirabelto/Mirabelto")
set(MIRABELTO_DIST_DEFAULT_HOMEPAGE "https://mirabelto.github.io/Mirabelto/")
if(MIRABELTO_APP_ID MATCHES "^io\\.github\\.([^.]+)\\.([^.]+)$")
  set(id_source "https://github.com/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}")
  set(id_homepage "https://${CMAKE_MATCH_1}.github.io/${CMAKE_MATCH_2}/")
else()
  set(id_source "${MIRABELTO_DIST_DEFAULT_SOURCE}")
  set(id_homepage "${MIRABELTO_DIST_DEFAULT_HOMEPAGE}")
endif()
set(MIRABELTO_SOURCE_URL "${id_source}" CACHE STRING "Source repository page (issues under /issues)")
set(MIRABELTO_HOMEPAGE_URL "${id_homepage}" CACHE STRING "Home page of the project")
set(MIRABELTO_BUG_URL "${MIRABELTO_SOURCE_URL}/issues")
