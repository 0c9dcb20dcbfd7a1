# --level N plays a row of the level table for one run: it says so on start, runs the level (here
# until the crowd has met the first module and maybe lost), and leaves the progress record exactly
# as it was. A row the table lacks is refused, naming the table and the option.
# cmake -DGAME=<rookmarch> -DWORK=<scratch dir> -P LevelSavesNothing.cmake
set(record "{\"version\":1,\"values\":{\"USER_DATA\":{\"string\":\"{\\\"CurrentLevel\\\":0,\\\"CurrentKeys\\\":2,\\\"Gold\\\":777}\"}}}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data)
file(WRITE ${WORK}/data/prefs.json "${record}")

execute_process(
  COMMAND ${GAME} --headless --max-frames 900 --fixed-dt 0.02 --seed 4 --scene gameplay --level 3 --hold-finger
          --data-dir ${WORK}/data
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "--level 3 exited ${rc}: ${err}")
endif()
if(NOT out MATCHES "playing level 3 for this run only; progress is not saved")
  message(FATAL_ERROR "--level does not say that it saves nothing: ${out}")
endif()
file(READ ${WORK}/data/prefs.json after)
if(NOT after STREQUAL record)
  message(FATAL_ERROR "--level changed the progress record: ${after}")
endif()
file(GLOB aside ${WORK}/data/prefs.json.*)
if(aside)
  message(FATAL_ERROR "--level moved the progress record aside: ${aside}")
endif()

execute_process(
  COMMAND ${GAME} --headless --max-frames 5 --scene gameplay --level 99 --data-dir ${WORK}/data
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "--level 99 started")
endif()
if(NOT err MATCHES "tables/levels.json.*--level 99")
  message(FATAL_ERROR "--level 99: message does not name the table and the option: ${err}")
endif()
file(READ ${WORK}/data/prefs.json after)
if(NOT after STREQUAL record)
  message(FATAL_ERROR "--level 99 changed the progress record: ${after}")
endif()
