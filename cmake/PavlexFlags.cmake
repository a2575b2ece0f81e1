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
    QT_NO_CAST_TO_ASCII
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_STRICT_ITERATORS
    # Anything Qt deprecated up to the version we build with is an error, not a warning.
    QT_DISABLE_DEPRECATED_BEFORE=0x060400
    # Keeps file, line and function in Qt's messages in every build type, for the log.
    QT_MESSAGELOGCONTEXT)
if(PAVLEX_WERROR)
    target_compile_options(pavlex_flags INTERFACE -Werror)
endif()
# Compiler-specific diagnostics live in a header that every unit includes first, guarded by
# the compiler's own macros, so that compile_commands.json written by a GCC build holds only
# flags that clangd and clang-tidy understand too.
target_compile_options(pavlex_flags INTERFACE
    "SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/CompilerDiagnostics.h")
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

# The distribution's hardening (stack protector, fortified libc calls, read-only relocations
# bound at start), as dpkg-buildflags hands it to every Debian package, for the package built
# from this same tree. Only the hardening flags are taken: optimisation and debug information
# stay with the build type. The fortified calls need an optimised build (glibc warns
# otherwise, an error under -Werror), so only the optimising build types get them; the
# sanitizers bring checks of their own, so a sanitizer build gets none of these flags.
option(PAVLEX_HARDENING "Compile and link with the hardening flags of dpkg-buildflags" ON)
find_program(DPKG_BUILDFLAGS_EXECUTABLE dpkg-buildflags)
if(PAVLEX_HARDENING AND NOT PAVLEX_SANITIZE AND DPKG_BUILDFLAGS_EXECUTABLE)
    set(_hardening_compile)
    set(_hardening_link)
    foreach(kind IN ITEMS CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(
            COMMAND "${CMAKE_COMMAND}" -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                "${DPKG_BUILDFLAGS_EXECUTABLE}" --get ${kind}
            OUTPUT_VARIABLE _flags OUTPUT_STRIP_TRAILING_WHITESPACE
            RESULT_VARIABLE _result)
        if(NOT _result EQUAL 0)
            continue()
        endif()
        separate_arguments(_flags UNIX_COMMAND "${_flags}")
        foreach(flag IN LISTS _flags)
            if(flag MATCHES "^-D_FORTIFY_SOURCE=")
                list(APPEND _hardening_compile
                    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:${flag}>")
            elseif(flag MATCHES "^-f(stack-protector|stack-clash-protection|cf-protection)")
                list(APPEND _hardening_compile "${flag}")
            elseif(flag MATCHES "^-Wl,-z,")
                list(APPEND _hardening_link "${flag}")
            endif()
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES _hardening_compile)
    list(REMOVE_DUPLICATES _hardening_link)
    message(STATUS "Hardening: ${_hardening_compile} ${_hardening_link}")
    target_compile_options(pavlex_flags INTERFACE ${_hardening_compile})
    target_link_options(pavlex_flags INTERFACE ${_hardening_link})
endif()
