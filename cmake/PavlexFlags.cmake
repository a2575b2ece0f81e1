# One INTERFACE target carries the project's compiler flags; every target links it.
add_library(pavlex_flags INTERFACE)
target_compile_features(pavlex_flags INTERFACE cxx_std_20)
target_compile_options(pavlex_flags INTERFACE
    -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual)
target_compile_definitions(pavlex_flags INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CONTEXTLESS_CONNECT
    QT_USE_QSTRINGBUILDER
    QT_NO_FOREACH
    # Keeps file, line and function in Qt's messages in every build type, for the log.
    QT_MESSAGELOGCONTEXT)
if(PAVLEX_WERROR)
    target_compile_options(pavlex_flags INTERFACE -Werror)
    # GCC 12 at -O2 reports "stringop-overflow" inside Qt's QStringBuilder for correct code
    # (it follows a path through QString's shared empty buffer that cannot run). Keep it a
    # warning so optimised -Werror builds do not fail on Qt's header.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(pavlex_flags INTERFACE -Wno-error=stringop-overflow)
    endif()
endif()
if(PAVLEX_SANITIZE)
    target_compile_options(pavlex_flags INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(pavlex_flags INTERFACE -fsanitize=address,undefined)
endif()

# AUTOMOC under Ninja re-runs only when a file it already knew changes, so a header with
# Q_OBJECT that a folder glob has just picked up would not be moc'ed in an existing build
# tree (undefined "vtable" at link time). Autogen does depend on the list files that
# configured its target, so the target's source list goes into a small list file that
# changes exactly when the list does, and that file is included.
function(pavlex_autogen_follows_sources target)
    set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.cmake")
    get_target_property(sources ${target} SOURCES)
    list(JOIN sources "\n#   " content)
    file(CONFIGURE OUTPUT "${list_file}" CONTENT "# Sources of ${target}:\n#   ${content}\n" @ONLY)
    include("${list_file}")
endfunction()
