# Breaks the track data three ways and checks that "gameplay" refuses to start: a message naming
# the table row or the template file, a non-zero exit status, and the progress record untouched.
# cmake -DGAME=<rookmarch> -DASSETS=<assets dir> -DWORK=<scratch dir> -P BadTrackData.cmake
set(record "{\"version\":1,\"values\":{\"USER_DATA\":{\"string\":\"{\\\"CurrentLevel\\\":0,\\\"CurrentKeys\\\":2,\\\"Gold\\\":777}\"}}}")

include(${CMAKE_CURRENT_LIST_DIR}/ExpectRefusal.cmake)

file(REMOVE_RECURSE ${WORK})
foreach(name bad_id empty_row no_tilemap)
  file(COPY ${ASSETS}/ DESTINATION ${WORK}/${name}/assets)
endforeach()

# A module id past the end of gameConfig.json's modules.
file(WRITE ${WORK}/bad_id/assets/tables/levels.json
  "[{\"Level\": 1, \"Module_1\": 0, \"Module_2\": 40, \"Module_3\": 0}]\n")
expect_refusal(bad_id gameplay "tables/levels.json.*\\[0\\]\\.Module_2.*module id 40 is outside modules")

# A run level without modules.
file(WRITE ${WORK}/empty_row/assets/tables/levels.json "[{\"Level\": 1}]\n")
expect_refusal(empty_row gameplay "tables/levels.json.*\\[0\\].*at least one module")

# A module template that lost its TileMap.
file(WRITE ${WORK}/no_tilemap/assets/templates/modules/module_recruits_open.json
  "{\"name\": \"module_recruits_open\", \"children\": []}\n")
expect_refusal(no_tilemap gameplay "templates/modules/module_recruits_open.json.*TileMap")
