# Breaks the bonus scene's data in several ways and checks that "gameplay_canon" refuses to start:
# a message naming the file and the field, a non-zero exit status, and the progress record untouched.
# cmake -DGAME=<rookmarch> -DASSETS=<assets dir> -DWORK=<scratch dir> -P BadCanonData.cmake
set(record "{\"version\":1,\"values\":{\"USER_DATA\":{\"string\":\"{\\\"CurrentLevel\\\":3,\\\"CurrentBonusLevel\\\":0,\\\"Gold\\\":777}\"}}}")

include(${CMAKE_CURRENT_LIST_DIR}/ExpectRefusal.cmake)

# Copies the assets for one case and replaces `from` by `to` in one of its files.
function(break_copy name file from to)
  file(COPY ${ASSETS}/ DESTINATION ${WORK}/${name}/assets)
  file(READ ${WORK}/${name}/assets/${file} text)
  string(FIND "${text}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${name}: ${file} no longer holds '${from}'; update the test")
  endif()
  string(REPLACE "${from}" "${to}" text "${text}")
  file(WRITE ${WORK}/${name}/assets/${file} "${text}")
endfunction()

file(REMOVE_RECURSE ${WORK})

break_copy(negative_wave scenes/gameplay_canon.json "\"enemiesCanonMode\": [" "\"enemiesCanonMode\": [3, -2, ")
expect_refusal(negative_wave gameplay_canon "scenes/gameplay_canon.json.*GameplayManager\\.enemiesCanonMode\\[1\\].*-2 walkers is outside 0\\.\\.1000" LAST_LINE)

break_copy(huge_wave scenes/gameplay_canon.json "\"enemiesCanonMode\": [" "\"enemiesCanonMode\": [5000, ")
expect_refusal(huge_wave gameplay_canon "scenes/gameplay_canon.json.*GameplayManager\\.enemiesCanonMode\\[0\\].*5000 walkers" LAST_LINE)

break_copy(negative_turn scenes/gameplay_canon.json "\"timeTurn\": 3" "\"timeTurn\": -1")
expect_refusal(negative_turn gameplay_canon "scenes/gameplay_canon.json.*timeTurn: must be at least 0" LAST_LINE)

break_copy(no_fire_rate scenes/gameplay_canon.json "\"_timeFire\": 1.0" "\"_timeFire\": 0")
expect_refusal(no_fire_rate gameplay_canon "scenes/gameplay_canon.json.*_timeFire: must be greater than 0" LAST_LINE)

break_copy(no_collider templates/canon/canon_ball.json "{\"type\": \"engine.SphereCollider\", \"radius\": 0.5}," "")
expect_refusal(no_collider gameplay_canon "templates/canon/canon_ball.json.*components.*solid collider" LAST_LINE)

break_copy(no_blast templates/canon/canon_ball.json "\"radius\": 4.0" "\"radius\": 0")
expect_refusal(no_blast gameplay_canon "templates/canon/canon_ball.json.*radius: must be greater than 0" LAST_LINE)

break_copy(unknown_layer templates/canon/canon_ball.json "\"layers\": [\"Enemy\"]" "\"layers\": [\"Enemies\"]")
expect_refusal(unknown_layer gameplay_canon "templates/canon/canon_ball.json.*CanonBoom\\.layers\\[0\\].*Enemies" LAST_LINE)

file(COPY ${ASSETS}/ DESTINATION ${WORK}/bare_walker/assets)
file(WRITE ${WORK}/bare_walker/assets/templates/characters/enemy.json "{\"name\": \"Enemy\", \"layer\": \"Enemy\"}\n")
expect_refusal(bare_walker gameplay_canon "templates/characters/enemy.json.*components.*fighter controller" LAST_LINE)

file(REMOVE_RECURSE ${WORK})
