# The bot plays one row of the level table (--level) for RUNS runs from a fresh record: every run
# ends (won or lost) and none is reported "stuck", wherever the crowd was lost.
# cmake -DGAME=<rookmarch> -DWORK=<scratch dir> -DSEED=<n> -DLEVEL=<row> [-DRUNS=6] -P AutoplayLevel.cmake
if(NOT RUNS)
  set(RUNS 6)
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(
  COMMAND ${GAME} --headless --seed ${SEED} --fixed-dt 0.02 --autoplay ${RUNS} --level ${LEVEL} --data-dir ${WORK}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "level ${LEVEL}, seed ${SEED}: exit ${rc}\n${out}\n${err}")
endif()
if(out MATCHES "\"stuck\"")
  message(FATAL_ERROR "level ${LEVEL}, seed ${SEED}: a run got stuck:\n${out}")
endif()
string(REGEX MATCHALL "{\"run\":[^\n]*\"result\":\"(win|lose)\"[^\n]*}" lines "${out}")
list(LENGTH lines n)
if(NOT n EQUAL RUNS)
  message(FATAL_ERROR "level ${LEVEL}, seed ${SEED}: ${n} finished runs, expected ${RUNS}:\n${out}\n${err}")
endif()
