# Script mode: one store screenshot, made by the built game itself, headless, on a fresh save.
#   cmake -DGAME=<program> -DOUT=<png> -DWORK=<folder> -DUNTIL=<scene[+seconds]> [-DAUTOPLAY=<mode>]
#         [-DSEED=<n>] -P Screenshot.cmake
# Fails when the run ends any other way than on that screen (the time limit only guards against a
# play that never gets there), so a screenshot of the wrong screen never reaches the metainfo.
foreach(var GAME OUT WORK UNTIL)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "Screenshot.cmake needs -D${var}=...")
  endif()
endforeach()
if(NOT DEFINED SEED)
  set(SEED 1)
endif()
# No ad is filled: a store picture shows the game, not the test placeholders of the ads stand-in.
set(args --headless --seed "${SEED}" --ads nofill --until-scene "${UNTIL}" --seconds 600)
if(AUTOPLAY)
  list(APPEND args --autoplay "${AUTOPLAY}")
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(trace "${WORK}/trace.jsonl")
# A sanitizer build's leak report at exit is not this screenshot's business.
set(ENV{ASAN_OPTIONS} "detect_leaks=0")
execute_process(
  COMMAND "${GAME}" ${args} --data-dir "${WORK}/data" --trace "${trace}" --screenshot "${OUT}.tmp"
  RESULT_VARIABLE code
  ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the game failed to make ${OUT} (exit ${code}): ${err}")
endif()
file(STRINGS "${trace}" ends REGEX "\"ev\":\"run.end\"")
if(NOT ends MATCHES "\"reason\":\"quit\"")
  message(FATAL_ERROR "the game never stood on ${UNTIL} for ${OUT}: ${ends}")
endif()
file(STRINGS "${trace}" ads REGEX "\"ev\":\"ad\".*\"op\":\"(loaded|show)\"")
if(ads)
  message(FATAL_ERROR "an ad was filled or shown while making ${OUT}: ${ads}")
endif()
file(RENAME "${OUT}.tmp" "${OUT}")
file(REMOVE_RECURSE "${WORK}")
