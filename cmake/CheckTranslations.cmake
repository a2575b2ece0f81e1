# Fails when a .ts file is not what lupdate makes of the sources today (run
# "cmake --build <build dir> --target update_translations" and commit the result), or when
# COMPLETE_TS still has a text without a translation.
#
# Script mode: cmake -DLUPDATE=... -DPROJECT_GENERATOR=... -DPROJECTS=a.cmake;b.cmake
#   -DTS_FILES=x.ts;y.ts (one per project, same order) -DOPTIONS=... -DCOMPLETE_TS=x.ts
#   -DWORK_DIR=... -P CheckTranslations.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

set(stale)
list(LENGTH PROJECTS count)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
    list(GET PROJECTS ${i} project)
    list(GET TS_FILES ${i} ts)
    get_filename_component(ts_name "${ts}" NAME)
    set(copy "${WORK_DIR}/${ts_name}")
    file(COPY_FILE "${ts}" "${copy}")
    set(json "${WORK_DIR}/project${i}.json")
    execute_process(
        COMMAND "${CMAKE_COMMAND}" "-DIN_FILE=${project}" "-DOUT_FILE=${json}"
            -P "${PROJECT_GENERATOR}"
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "could not describe the sources for lupdate (${project})")
    endif()
    set(extra)
    if(ts_name MATCHES "_en\\.ts$")
        set(extra -pluralonly)
    endif()
    execute_process(
        COMMAND "${LUPDATE}" -project "${json}" ${OPTIONS} ${extra} -ts "${copy}"
        RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "lupdate failed on ${ts_name}:\n${out}")
    endif()
    # lupdate's warnings (a tr() outside a class that has Q_OBJECT, for example) are faults
    # of the sources: the text would not be found at run time.
    string(REGEX REPLACE "[^\n]*TS files from command line will override[^\n]*\n?" ""
        out "${out}")
    if(out MATCHES "[Ww]arning|[Ee]rror|lacks Q_OBJECT")
        message(SEND_ERROR "lupdate warns about the sources:\n${out}")
    endif()
    file(READ "${ts}" before)
    file(READ "${copy}" after)
    if(NOT before STREQUAL after)
        list(APPEND stale "${ts_name}")
        execute_process(COMMAND diff -u "${ts}" "${copy}" OUTPUT_VARIABLE diff)
        message("${diff}")
    endif()
endforeach()

if(stale)
    message(SEND_ERROR "out of date with the sources: ${stale}. Refresh with "
        "'cmake --build <build dir> --target update_translations', translate the new "
        "texts of translations/pavlex_de.ts and commit both files.")
endif()

file(READ "${COMPLETE_TS}" complete)
string(REGEX MATCHALL "<source>[^<]*</source>[^<]*<translation type=\"unfinished\"" missing
    "${complete}")
string(REGEX MATCHALL "<translation type=\"unfinished\"" unfinished "${complete}")
if(unfinished)
    list(LENGTH unfinished n)
    string(REPLACE "<translation type=\"unfinished\"" "" missing "${missing}")
    string(REPLACE ";" "\n  " missing "${missing}")
    get_filename_component(name "${COMPLETE_TS}" NAME)
    message(SEND_ERROR "${name}: ${n} text(s) without a translation:\n  ${missing}")
endif()
