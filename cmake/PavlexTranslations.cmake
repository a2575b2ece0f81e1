# The user-facing texts of the application and of pavlex-cli, in Qt Linguist's .ts files
# under translations/. Included from src/core/CMakeLists.txt: the compiled .qm files are
# resources of pavlex_platform (":/i18n/pavlex_<language>.qm"), so that both programs and the
# tests find them, and they are installed to share/pavlex/translations, which the programs
# read first (Translations.cpp).
#
#   cmake --build <build dir> --target update_translations
#
# rewrites the .ts files from the sources (every tr() and QCoreApplication::translate(),
# every text of the .ui files). pavlex_en.ts holds only the English plural forms ("%n file(s)
# uploaded" -> "1 file uploaded", "4 files uploaded"); pavlex_de.ts is the complete German
# translation. The test "translations" fails when a .ts file is not what lupdate makes of the
# sources, or when a German text is missing.
find_package(Qt6 REQUIRED COMPONENTS LinguistTools)

set(PAVLEX_TRANSLATIONS_DIR "${PROJECT_SOURCE_DIR}/translations")
set(PAVLEX_PLURALS_TS "${PAVLEX_TRANSLATIONS_DIR}/pavlex_en.ts")
set(PAVLEX_LANGUAGE_TS "${PAVLEX_TRANSLATIONS_DIR}/pavlex_de.ts")

file(GLOB_RECURSE PAVLEX_TRANSLATED_SOURCES CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/src/*.cpp" "${PROJECT_SOURCE_DIR}/src/*.h"
    "${PROJECT_SOURCE_DIR}/src/*.ui")
list(SORT PAVLEX_TRANSLATED_SOURCES)
set(PAVLEX_TRANSLATED_INCLUDES
    "${PROJECT_SOURCE_DIR}/src/core" "${PROJECT_SOURCE_DIR}/src/ui"
    "${PROJECT_SOURCE_DIR}/src/app" "${PROJECT_SOURCE_DIR}/src/cli")
# No source locations: line numbers would change the .ts files with every edit of a source
# and make them conflict between branches. Texts that left the sources are dropped.
set(PAVLEX_LUPDATE_OPTIONS -locations none -no-obsolete -silent)

qt_add_lupdate(pavlex_core
    TS_FILES "${PAVLEX_LANGUAGE_TS}"
    SOURCES ${PAVLEX_TRANSLATED_SOURCES}
    INCLUDE_DIRECTORIES ${PAVLEX_TRANSLATED_INCLUDES}
    OPTIONS ${PAVLEX_LUPDATE_OPTIONS})
qt_add_lupdate(pavlex_plurals
    TS_FILES "${PAVLEX_PLURALS_TS}"
    SOURCES ${PAVLEX_TRANSLATED_SOURCES}
    INCLUDE_DIRECTORIES ${PAVLEX_TRANSLATED_INCLUDES}
    OPTIONS ${PAVLEX_LUPDATE_OPTIONS} -pluralonly)

qt_add_lrelease(pavlex_platform
    TS_FILES "${PAVLEX_PLURALS_TS}" "${PAVLEX_LANGUAGE_TS}"
    OPTIONS -silent
    QM_FILES_OUTPUT_VARIABLE PAVLEX_QM_FILES)
qt_add_resources(pavlex_platform "translations"
    PREFIX "/i18n"
    BASE "${CMAKE_CURRENT_BINARY_DIR}"
    FILES ${PAVLEX_QM_FILES})
install(FILES ${PAVLEX_QM_FILES} DESTINATION "${CMAKE_INSTALL_DATADIR}/pavlex/translations")

# The check that the .ts files follow the sources: lupdate runs on copies, which must come
# out unchanged.
if(PAVLEX_WITH_TESTS)
    set(_projects)
    foreach(name IN ITEMS pavlex_core pavlex_plurals)
        list(APPEND _projects "${CMAKE_CURRENT_BINARY_DIR}/.lupdate/${name}_project.cmake")
    endforeach()
    add_test(NAME translations
        COMMAND "${CMAKE_COMMAND}"
            "-DLUPDATE=$<TARGET_FILE:Qt6::lupdate>"
            "-DPROJECT_GENERATOR=${_Qt6_LINGUIST_TOOLS_DIR}/GenerateLUpdateProject.cmake"
            "-DPROJECTS=${_projects}"
            "-DTS_FILES=${PAVLEX_LANGUAGE_TS};${PAVLEX_PLURALS_TS}"
            "-DOPTIONS=${PAVLEX_LUPDATE_OPTIONS}"
            "-DCOMPLETE_TS=${PAVLEX_LANGUAGE_TS}"
            "-DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/translations-check"
            -P "${PROJECT_SOURCE_DIR}/cmake/CheckTranslations.cmake")
    set_tests_properties(translations PROPERTIES LABELS "unit" TIMEOUT 120)
endif()
