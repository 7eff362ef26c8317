# SPDX-License-Identifier: GPL-3.0-or-later
# The whole program: the shell with every window filled into its hooks, the real and the
# simulated meter. Included after every subsystem is defined.
add_library(qx_program STATIC ${CMAKE_CURRENT_LIST_DIR}/Program.cpp ${CMAKE_CURRENT_LIST_DIR}/Program.h)
target_link_libraries(qx_program PUBLIC qx_app qx_panel qx_graph qx_logger qx_logger_ui qx_files qx_files_print qx_files_ui qx_setup qx_alarms qx_publish qx_device qx_sim)

add_executable(qx736 ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(qx736 PRIVATE qx_program)
set_target_properties(qx736 PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

# The help page lives in the program's own folder.
add_custom_command(TARGET qx736 POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different
          ${PROJECT_SOURCE_DIR}/resources/QX736HELP.htm $<TARGET_FILE_DIR:qx736>/QX736HELP.htm)

# The interface languages. French is the program's own (its texts are written in French);
# English and German come from resources/translations, built into .qm files and embedded
# under :/i18n. `cmake --build build --target update_translations` brings the .ts files up
# to date with the sources (new texts come in unfinished, texts gone are dropped); the test
# translations_complete fails until every text has its translation.
file(GLOB_RECURSE QX_TRANSLATED_SOURCES CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h)
set(QX_TS_FILES
    ${PROJECT_SOURCE_DIR}/resources/translations/qx736_en.ts
    ${PROJECT_SOURCE_DIR}/resources/translations/qx736_de.ts)
qt_add_translations(qx_app
  TS_FILES ${QX_TS_FILES}
  SOURCES ${QX_TRANSLATED_SOURCES}
  RESOURCE_PREFIX /i18n
  LUPDATE_OPTIONS -no-obsolete -locations none)
add_test(NAME translations_complete
  COMMAND ${CMAKE_COMMAND} -DLUPDATE=$<TARGET_FILE:Qt6::lupdate> -DSOURCES=${PROJECT_SOURCE_DIR}/src
          -DWORK=${PROJECT_BINARY_DIR}/translations-check "-DTS_FILES=${QX_TS_FILES}"
          -P ${PROJECT_SOURCE_DIR}/cmake/CheckTranslations.cmake)
