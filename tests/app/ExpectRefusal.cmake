# Shared by the bad-data app tests: starts SCENE on a copy of the assets the caller broke, under
# ${WORK}/NAME, with the progress record `record` in its data directory, and checks that the game
# refuses: a non-zero exit status, a message matching PATTERN, and the record untouched.
# expect_refusal(NAME SCENE PATTERN [LAST_LINE]): with LAST_LINE only the game's last word (the
# error that stopped it) must match, not any line of the log before it. SCENE "start" starts the
# game as a player does: the loading scene first and no frame limit, so a game that hangs on the
# broken data instead of stopping fails by the timeout.
function(expect_refusal name scene pattern)
  cmake_parse_arguments(ARG "LAST_LINE" "" "" ${ARGN})
  file(MAKE_DIRECTORY ${WORK}/${name}/data)
  file(WRITE ${WORK}/${name}/data/prefs.json "${record}")
  set(args --headless --fixed-dt 0.02 --assets ${WORK}/${name}/assets --data-dir ${WORK}/${name}/data)
  if(scene STREQUAL "start")
    execute_process(COMMAND ${GAME} ${args} TIMEOUT 120 RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  else()
    execute_process(COMMAND ${GAME} ${args} --max-frames 30 --scene ${scene}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  endif()
  if(rc EQUAL 0)
    message(FATAL_ERROR "${name}: the broken ${scene} data started (exit 0)")
  endif()
  if(NOT rc MATCHES "^[0-9]+$")
    message(FATAL_ERROR "${name}: the game did not exit on the broken data (${rc}): ${err}")
  endif()
  if(ARG_LAST_LINE)
    string(STRIP "${err}" err)
    string(REGEX REPLACE ".*\n" "" err "${err}")
  endif()
  if(NOT err MATCHES "${pattern}")
    message(FATAL_ERROR "${name}: the refusal does not name the place (${pattern}): ${err}")
  endif()
  file(READ ${WORK}/${name}/data/prefs.json after)
  if(NOT after STREQUAL record)
    message(FATAL_ERROR "${name}: the progress record changed: ${after}")
  endif()
endfunction()
