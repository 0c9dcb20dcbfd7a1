# --autoplay-tries: a level the bot loses N times in a row is left for the next row, and the last
# row lost so ends the session with exit 0. A table of three rows nobody can win (a bare castle
# whose garrison outnumbers the crowd tenfold) shows it from the run lines, and scripts/balance
# reports those rows as tried N times each, none won.
# cmake -DGAME=<rookmarch> -DASSETS=<assets dir> -DSOURCE=<source dir> -DWORK=<scratch dir> -P AutoplayTries.cmake
file(REMOVE_RECURSE ${WORK})
file(COPY ${ASSETS}/ DESTINATION ${WORK}/assets)
file(WRITE ${WORK}/assets/tables/levels.json
  "[{\"Level\": 1, \"Module_1\": 0}, {\"Level\": 2, \"Module_1\": 0}, {\"Level\": 3, \"Module_1\": 0}]\n")
set(rows "")
foreach(level 0 1 2)
  string(APPEND rows "{\"level\": ${level}, \"type\": 0, \"id_boss\": -1, \"level_boss\": -1, \"sum_boss\": 0, \"id_crept\": 0, \"level_crept\": 30, \"sum_crept\": 60},")
endforeach()
string(REGEX REPLACE ",$" "" rows "${rows}")
file(WRITE ${WORK}/assets/tables/levels_boss.json "[${rows}]\n")
file(MAKE_DIRECTORY ${WORK}/data)

execute_process(
  COMMAND ${GAME} --headless --seed 3 --fixed-dt 0.02 --assets ${WORK}/assets --data-dir ${WORK}/data
          --autoplay 20 --level 0 --autoplay-tries 2
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit ${rc}\n${out}\n${err}")
endif()
string(REGEX MATCHALL "{\"run\":[^\n]*}" lines "${out}")
set(levels "")
foreach(line IN LISTS lines)
  string(JSON level GET "${line}" level)
  string(JSON result GET "${line}" result)
  if(NOT result STREQUAL "lose")
    message(FATAL_ERROR "a run of an unwinnable level ended '${result}':\n${out}")
  endif()
  list(APPEND levels ${level})
endforeach()
if(NOT levels STREQUAL "0;0;1;1;2;2")
  message(FATAL_ERROR "expected two tries of each row and then the end, got levels '${levels}':\n${out}\n${err}")
endif()
file(GLOB saved ${WORK}/data/prefs.json)
if(saved)
  message(FATAL_ERROR "the session saved progress: ${saved}")
endif()

execute_process(
  COMMAND ${SOURCE}/scripts/balance --game ${GAME} --assets ${WORK}/assets --levels 1-3 --sessions 2 --tries 2
          --out ${WORK}/report
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "scripts/balance exited ${rc}\n${out}\n${err}")
endif()
file(STRINGS ${WORK}/report/report.csv csv)
list(LENGTH csv n)
if(NOT n EQUAL 4)
  message(FATAL_ERROR "expected a header and three rows:\n${csv}")
endif()
foreach(level 1 2 3)
  list(GET csv ${level} row)
  if(NOT row MATCHES "^${level},4,0,0.0,0.0,")
    message(FATAL_ERROR "row ${level}: expected 4 tries, no win: ${row}")
  endif()
endforeach()
