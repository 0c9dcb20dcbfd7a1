# Copies the real assets, breaks the start-up scene, and checks that the game refuses to start
# with a message naming the file and the field, and a non-zero exit status.
# cmake -DGAME=<rookmarch> -DASSETS=<assets dir> -DWORK=<scratch dir> -P BadStartupScene.cmake
file(REMOVE_RECURSE ${WORK})
file(COPY ${ASSETS}/ DESTINATION ${WORK}/assets)
file(WRITE ${WORK}/assets/scenes/build.json "[\"start\"]\n")
file(WRITE ${WORK}/assets/scenes/start.json
  "{ \"objects\": [\n  { \"name\": \"Oops\", \"components\": [ { \"type\": \"engine.Camera\", \"fieldOfView\": \"wide\" } ] }\n] }\n")
execute_process(
  COMMAND ${GAME} --headless --max-frames 5 --assets ${WORK}/assets --data-dir ${WORK}/data
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "a broken start-up scene exited 0")
endif()
if(NOT err MATCHES "scenes/start.json: at objects\\[0\\]\\.components\\[0\\]\\.fieldOfView: expected a number")
  message(FATAL_ERROR "message does not name the file and field: ${err}")
endif()
if(EXISTS ${WORK}/data/prefs.json)
  message(FATAL_ERROR "a failed start-up wrote the prefs file")
endif()
