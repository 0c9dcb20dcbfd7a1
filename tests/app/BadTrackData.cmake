# Breaks the track data several ways and checks that "gameplay" refuses to start: a message naming
# the table row or the template file, a non-zero exit status, and the progress record untouched.
# The "start" cases start the game as a player does and must end, not hang on the broken scene.
# cmake -DGAME=<rookmarch> -DASSETS=<assets dir> -DWORK=<scratch dir> -P BadTrackData.cmake
set(record "{\"version\":1,\"values\":{\"USER_DATA\":{\"string\":\"{\\\"CurrentLevel\\\":0,\\\"CurrentKeys\\\":2,\\\"Gold\\\":777}\"}}}")

include(${CMAKE_CURRENT_LIST_DIR}/ExpectRefusal.cmake)

file(REMOVE_RECURSE ${WORK})
foreach(name bad_id empty_row no_tilemap later_row first_template)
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

# A bad row of a later level than the record's refuses the start, not that level when it comes.
file(READ ${WORK}/later_row/assets/tables/levels.json levels)
string(JSON levels SET "${levels}" 4 Module_2 99)
file(WRITE ${WORK}/later_row/assets/tables/levels.json "${levels}")
expect_refusal(later_row start "tables/levels.json.*\\[4\\]\\.Module_2.*module id 99 is outside modules" LAST_LINE)

# The first module of the record's level lost its TileMap: the gameplay scene cannot build the
# track as it wakes after the loading scene.
file(READ ${WORK}/first_template/assets/tables/levels.json levels)
string(JSON first GET "${levels}" 0 Module_1)
file(READ ${WORK}/first_template/assets/gameConfig.json config)
string(JSON template GET "${config}" modules ${first})
file(WRITE ${WORK}/first_template/assets/${template} "{\"name\": \"broken\", \"children\": []}\n")
expect_refusal(first_template start "${template}.*TileMap" LAST_LINE)
