# Store screenshots: the built game photographs its own screens headless, after it is linked: Home,
# a round under way, the pile after it and the result board, from one seeded autoplayed play (a
# mixed player, so the pile is a pile and not a wall), with no ad filled (Screenshot.cmake). They land in <build>/screenshots; the
# metainfo names them by the URLs where the project's site publishes them (software centres fetch
# screenshots over the web), and they are installed under share/mirabelto/screenshots for whoever
# publishes the site or builds a store listing from the package.
# Included from cmake/Install.cmake.
set(screenshots_default ON)
# Sanitizer builds are for the test suite; running the game at build time there only costs time.
if(CMAKE_CROSSCOMPILING OR CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  set(screenshots_default OFF)
endif()
option(MIRABELTO_SCREENSHOTS "Make the store screenshots at build time (runs the built game)"
       ${screenshots_default})
set(MIRABELTO_SCREENSHOT_DIR "${CMAKE_BINARY_DIR}/screenshots")

if(MIRABELTO_SCREENSHOTS)
  # name | the screen and how long it has stood | the autoplayer
  set(shots "home|Home+0.8|" "round|InGame+15|mixed" "pile|InGameEnd+5|mixed" "result|Result+0.5|mixed")
  # Content edits change the pictures too; the generated art is ordered before by mirabelto_content.
  file(GLOB_RECURSE shot_content CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/content/*.json")
  set(shot_files "")
  foreach(shot IN LISTS shots)
    string(REPLACE "|" ";" fields "${shot}")
    list(GET fields 0 name)
    list(GET fields 1 until)
    list(GET fields 2 autoplay)
    set(png "${MIRABELTO_SCREENSHOT_DIR}/${name}.png")
    add_custom_command(
      OUTPUT "${png}"
      COMMAND "${CMAKE_COMMAND}" -DGAME=$<TARGET_FILE:mirabelto> -DOUT=${png}
              -DWORK=${MIRABELTO_SCREENSHOT_DIR}/work-${name} -DUNTIL=${until} -DAUTOPLAY=${autoplay}
              -DSEED=3 -P "${CMAKE_CURRENT_LIST_DIR}/Screenshot.cmake"
      DEPENDS mirabelto "${CMAKE_CURRENT_LIST_DIR}/Screenshot.cmake" ${shot_content}
      COMMENT "Screenshot of the game: ${name}"
      VERBATIM)
    list(APPEND shot_files "${png}")
  endforeach()
  add_custom_target(mirabelto_screenshots ALL DEPENDS ${shot_files})
  add_dependencies(mirabelto_screenshots mirabelto_content)
  install(FILES ${shot_files} DESTINATION "share/mirabelto/screenshots")
endif()
