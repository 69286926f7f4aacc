# The names of the operator games, read from the game registry's rows in
# common/games.cpp (one `Operator(INDEX, "NAME", "TEXT")` call per line), so
# that the lists of sample histories follow the registry:
#     DRAVIX_OPERATOR_GAMES   5x42;6x52;3x10;20x80   (in index order)
file(STRINGS ${PROJECT_SOURCE_DIR}/common/games.cpp dravix_game_rows ENCODING UTF-8
     REGEX "^ *Operator\\([0-9]+, \"[^\"]+\", \"[^\"]*\"\\),")
set(DRAVIX_OPERATOR_GAMES)
foreach(row IN LISTS dravix_game_rows)
    string(REGEX REPLACE "^ *Operator\\([0-9]+, \"([^\"]+)\".*" "\\1" name "${row}")
    list(APPEND DRAVIX_OPERATOR_GAMES ${name})
endforeach()
list(LENGTH DRAVIX_OPERATOR_GAMES dravix_game_count)
if(NOT dravix_game_count EQUAL 4)
    message(FATAL_ERROR "common/games.cpp: expected the four operator games' rows, found "
                        "${dravix_game_count}: ${DRAVIX_OPERATOR_GAMES}")
endif()
