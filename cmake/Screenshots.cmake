# Store screenshots: four of the states at which the look tests stop one seeded play and check what
# it shows (tests/look/PlayLookTest.cpp): Home, the round under way, the pile at rest and the result
# board, drawn in English with no ad filled (that test fails when anything of the ads overlay is
# drawn). Screenshot.cmake runs the test and takes those frames by name, so a store picture is
# always a checked state and the look test and the store set cannot drift apart. They land in
# <build>/screenshots; the metainfo names them by the URLs where the project's site publishes them
# (software centres fetch screenshots over the web), and they are installed under
# share/mirabelto/screenshots for whoever publishes the site or builds a store listing from the package.
# Included from cmake/Install.cmake.
set(screenshots_default ON)
# They come from the look tests; a sanitizer build is for the test suite, where drawing them again
# at build time only costs time.
if(CMAKE_CROSSCOMPILING OR CMAKE_CXX_FLAGS MATCHES "-fsanitize" OR NOT MIRABELTO_BUILD_TESTS)
  set(screenshots_default OFF)
endif()
option(MIRABELTO_SCREENSHOTS "Make the store screenshots at build time (runs the look test of a whole play)"
       ${screenshots_default})
set(MIRABELTO_SCREENSHOT_DIR "${CMAKE_BINARY_DIR}/screenshots")

if(MIRABELTO_SCREENSHOTS)
  if(NOT TARGET look_tests)
    message(FATAL_ERROR "MIRABELTO_SCREENSHOTS needs the look tests (MIRABELTO_BUILD_TESTS=ON)")
  endif()
  # The states of the play, as the look test names its frames, that make the store set.
  set(shots home round pile result)
  set(shot_files "")
  foreach(name IN LISTS shots)
    list(APPEND shot_files "${MIRABELTO_SCREENSHOT_DIR}/${name}.png")
  endforeach()
  string(REPLACE ";" "," shot_names "${shots}")
  # Content edits change the pictures too; the generated art is ordered before by the test program.
  file(GLOB_RECURSE shot_content CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/content/*.json")
  add_custom_command(
    OUTPUT ${shot_files}
    COMMAND "${CMAKE_COMMAND}" -DLOOK_TESTS=$<TARGET_FILE:look_tests> -DOUT_DIR=${MIRABELTO_SCREENSHOT_DIR}
            -DWORK=${MIRABELTO_SCREENSHOT_DIR}/work -DSHOTS=${shot_names}
            -P "${CMAKE_CURRENT_LIST_DIR}/Screenshot.cmake"
    DEPENDS look_tests "${CMAKE_CURRENT_LIST_DIR}/Screenshot.cmake" ${shot_content}
    COMMENT "Store screenshots of the game: ${shot_names}"
    VERBATIM)
  add_custom_target(mirabelto_screenshots ALL DEPENDS ${shot_files})
  install(FILES ${shot_files} DESTINATION "share/mirabelto/screenshots")
endif()
