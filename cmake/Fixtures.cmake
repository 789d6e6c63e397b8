set(FIXTURE_FOLDER ${PROJECT_SOURCE_DIR}/build/fixtures)

# dravik_use_fixtures(TARGET NAME...): before the target is built, tests/support/recipes/NAME.sh fills
# build/fixtures/NAME/, which all presets share.
function(dravik_use_fixtures target)
    set(support ${PROJECT_SOURCE_DIR}/tests/support)
    foreach(name ${ARGN})
        if(NOT TARGET fixtures-${name})
            add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/fixtures-${name}.stamp
                COMMAND ${support}/make-fixtures.sh ${support}/recipes/${name}.sh ${FIXTURE_FOLDER}/${name}
                COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/fixtures-${name}.stamp
                DEPENDS ${support}/recipes/${name}.sh ${support}/make-fixtures.sh
                COMMENT "Making the fixtures of ${name}")
            add_custom_target(fixtures-${name} DEPENDS ${PROJECT_BINARY_DIR}/fixtures-${name}.stamp)
        endif()
        add_dependencies(${target} fixtures-${name})
    endforeach()
endfunction()
