# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a translation file is not complete: lupdate brings a copy of each .ts file up
# to date with the sources, and every text must then have its translation — none new or
# unfinished, none whose source has gone (obsolete or vanished).
#   cmake -DLUPDATE=<lupdate> -DSOURCES=<folder> -DWORK=<scratch folder> -DTS_FILES=<a.ts;b.ts> -P CheckTranslations.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(failed "")
foreach(ts IN LISTS TS_FILES)
  get_filename_component(name "${ts}" NAME)
  file(COPY "${ts}" DESTINATION "${WORK}")
  execute_process(COMMAND "${LUPDATE}" -locations none -extensions cpp,h "${SOURCES}" -ts "${WORK}/${name}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "lupdate failed on ${name}:\n${out}${err}")
  endif()
  file(STRINGS "${WORK}/${name}" lines)
  set(source "")
  set(count 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "<source>([^<]*)")
      set(source "${CMAKE_MATCH_1}")
    endif()
    if(line MATCHES "type=\"(unfinished|obsolete|vanished)\"")
      math(EXPR count "${count} + 1")
      string(APPEND failed "  ${name}: ${CMAKE_MATCH_1}: ${source}\n")
    endif()
  endforeach()
  message(STATUS "${name}: ${count} untranslated or stale entries")
endforeach()
if(failed)
  message(FATAL_ERROR "Translations are not complete. Run `cmake --build build --target update_translations`, "
                      "translate the new entries in resources/translations/*.ts (drop their type=\"unfinished\"):\n"
                      "${failed}")
endif()
