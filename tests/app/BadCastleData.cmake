# Breaks the castle finale's data five ways and checks that "gameplay" refuses to start: a message
# naming the file and the field, a non-zero exit status, and the progress record untouched.
# cmake -DGAME=<rookmarch> -DASSETS=<assets dir> -DWORK=<scratch dir> -P BadCastleData.cmake
set(record "{\"version\":1,\"values\":{\"USER_DATA\":{\"string\":\"{\\\"CurrentLevel\\\":0,\\\"CurrentCountEnemies\\\":3,\\\"CurrentBossArmor\\\":120,\\\"Gold\\\":777}\"}}}")

include(${CMAKE_CURRENT_LIST_DIR}/ExpectRefusal.cmake)

file(REMOVE_RECURSE ${WORK})
foreach(name no_area no_spots no_boss missile_without_blast king_in_the_winner)
  file(COPY ${ASSETS}/ DESTINATION ${WORK}/${name}/assets)
endforeach()

# Level 0 ends at the keep; here it has lost its castle behaviour.
file(WRITE ${WORK}/no_area/assets/templates/modules/castle_keep.json
  "{\"name\": \"castle_keep\", \"components\": [{\"type\": \"rookmarch.controller.TileMap\", \"length\": 18}]}\n")
expect_refusal(no_area gameplay "templates/modules/castle_keep.json.*CastleArea")

# The keep's castle without a single garrison spot.
file(READ ${WORK}/no_spots/assets/templates/modules/castle_keep.json keep)
string(REGEX REPLACE "\"spawnPositions\": \\[[^]]*\\]" "\"spawnPositions\": []" keep "${keep}")
file(WRITE ${WORK}/no_spots/assets/templates/modules/castle_keep.json "${keep}")
expect_refusal(no_spots gameplay "templates/modules/castle_keep.json: at CastleArea\\.spawnPositions")

# Level 0 made a boss level whose boss is not among the configuration's boss templates.
set(boss_row "[{\"level\": 0, \"type\": 1, \"id_boss\": 5, \"level_boss\": 0, \"sum_boss\": 1, \"id_crept\": 0, \"level_crept\": 0, \"sum_crept\": 6}]\n")
file(WRITE ${WORK}/no_boss/assets/tables/levels_boss.json "${boss_row}")
expect_refusal(no_boss gameplay "tables/levels_boss.json: at \\[0\\]\\.id_boss.*outside bossPrefabs")

# Level 0 given the magic boss, whose missile has lost its blast collider.
string(REPLACE "\"id_boss\": 5" "\"id_boss\": 1" mage_row "${boss_row}")
file(WRITE ${WORK}/missile_without_blast/assets/tables/levels_boss.json "${mage_row}")
file(READ ${WORK}/missile_without_blast/assets/templates/bosses/missile_fire.json missile)
string(REPLACE "engine.SphereCollider" "engine.BoxCollider" missile "${missile}")
string(REPLACE "\"radius\": 1.6," "" missile "${missile}")
file(WRITE ${WORK}/missile_without_blast/assets/templates/bosses/missile_fire.json "${missile}")
expect_refusal(missile_without_blast gameplay "templates/bosses/missile_fire.json.*SphereCollider")

# The keep's king set where the winner will stand: it would jump out through the winner's body.
file(READ ${WORK}/king_in_the_winner/assets/templates/modules/castle_keep.json keep)
string(REGEX REPLACE "(\"name\": \"King\"[^]]*\"position\": \\[)[^]]*\\]" "\\1 0, 5.8, 12.3]" keep "${keep}")
file(WRITE ${WORK}/king_in_the_winner/assets/templates/modules/castle_keep.json "${keep}")
expect_refusal(king_in_the_winner gameplay "templates/modules/castle_keep.json: at CastleArea\\.king.*upPosition")
