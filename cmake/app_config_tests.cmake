# Tests of the application configuration beyond the C++ unit tests: the page's own tests, and the
# Windows resource script compiled with MinGW's resource compiler. Included after tests/.

add_test(NAME ui_vitest COMMAND ${PALVANE_NPM} test WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/ui)
set_tests_properties(ui_vitest PROPERTIES LABELS ui)

# The page's command names and argument keys against the native table, read from the headless driver.
add_test(NAME ui_command_table COMMAND ${PALVANE_NPM} test -- tests/commandTable.test.ts
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/ui)
set_tests_properties(ui_command_table PROPERTIES
  LABELS ui ENVIRONMENT "PALVANE_INVOKE=$<TARGET_FILE:palvane-invoke>")

find_program(PALVANE_WINDRES x86_64-w64-mingw32-windres REQUIRED)
target_compile_definitions(palvane_config_tests PRIVATE
  PALVANE_WINDRES="${PALVANE_WINDRES}" PALVANE_GENERATED_DIR="${generated_dir}")
