# A progress record nested 50,000 deep (a 100 KB prefs.json): the game starts on the first-run
# record, says so naming the file, keeps the text under its own key and plays on.
# cmake -DGAME=<rookmarch> -DWORK=<scratch dir> -P DeepRecord.cmake
string(REPEAT "[" 50000 open)
string(REPEAT "]" 50000 close)
set(record "{\\\"Gold\\\":${open}${close}}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data)
file(WRITE ${WORK}/data/prefs.json "{\"version\":1,\"values\":{\"USER_DATA\":{\"string\":\"${record}\"}}}")

execute_process(
  COMMAND ${GAME} --headless --max-frames 300 --fixed-dt 0.02 --seed 3 --data-dir ${WORK}/data
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  string(SUBSTRING "${err}" 0 2000 shown)
  message(FATAL_ERROR "a deep progress record stopped the game (${rc}): ${shown}")
endif()
if(NOT "${out}${err}" MATCHES "prefs.json: .*nest deeper than 256 levels.*kept under \"USER_DATA_CORRUPT\"")
  string(SUBSTRING "${out}${err}" 0 2000 shown)
  message(FATAL_ERROR "no warning naming the file and the place: ${shown}")
endif()
file(READ ${WORK}/data/prefs.json after)
string(FIND "${after}" "\"USER_DATA_CORRUPT\"" kept)
string(FIND "${after}" "${open}${close}" text)
if(kept EQUAL -1 OR text EQUAL -1)
  message(FATAL_ERROR "the deep record was not kept in prefs.json")
endif()
