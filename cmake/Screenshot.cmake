# Script mode: the store screenshots, taken from the look test that plays one seeded play state by
# state (tests/look/PlayLookTest.cpp), on the software renderer, in English, with no ad filled.
#   cmake -DLOOK_TESTS=<look test program> -DOUT_DIR=<folder> -DWORK=<folder> -DSHOTS=<a,b,...>
#         -P Screenshot.cmake
# Each name is a state of that play; its frame becomes <OUT_DIR>/<name>.png. Fails when the test
# fails, or a state's frame is not there (a skipped test, with no software renderer, keeps none), so a picture of a wrong
# screen, or one with an ad, never reaches the metainfo.
foreach(var LOOK_TESTS OUT_DIR WORK SHOTS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "Screenshot.cmake needs -D${var}=...")
  endif()
endforeach()
string(REPLACE "," ";" shots "${SHOTS}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(ENV{MIRABELTO_LOOK_DIR} "${WORK}")
set(log "${WORK}/look.log")
execute_process(
  COMMAND "${LOOK_TESTS}" --gtest_filter=Play.FromHomeToTheResultStateByState --gtest_brief=1
  RESULT_VARIABLE code
  OUTPUT_FILE "${log}"
  ERROR_FILE "${log}")
if(NOT code EQUAL 0)
  file(READ "${log}" text)
  message(FATAL_ERROR "the look test of the play failed (exit ${code}), no store screenshots:\n${text}")
endif()
foreach(name IN LISTS shots)
  if(NOT EXISTS "${WORK}/Play-${name}.png")
    message(FATAL_ERROR "the look test of the play kept no frame of the state '${name}'")
  endif()
endforeach()
foreach(name IN LISTS shots)
  file(RENAME "${WORK}/Play-${name}.png" "${OUT_DIR}/${name}.png")
endforeach()
file(REMOVE_RECURSE "${WORK}")
