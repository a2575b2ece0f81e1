# The program is built from modules: one static library per folder of src/core and src/ui,
# with an explicit source list and the modules it uses declared. A module may only name
# modules defined before it, so the graph has no cycle by construction, and every
# #include "<folder>/..." of a module (and every promoted-widget header of its .ui files)
# must reach itself or a module it depends on, directly or through others: configuring
# fails otherwise. docs/architecture.md draws the graph.
#
#   pavlex_add_module(<target> FOLDER <folder> SOURCES <files...>
#                     [MODULES <modules...>] [LIBRARIES <other link libraries...>])
#
# SOURCES are relative to the current source folder. MODULES are other module targets
# (linked PUBLIC); LIBRARIES are anything else (linked PUBLIC unless marked PRIVATE).

set_property(GLOBAL PROPERTY PAVLEX_MODULE_FOLDERS "")

function(pavlex_add_module target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "FOLDER" "SOURCES;MODULES;LIBRARIES")
    if(NOT arg_FOLDER OR NOT arg_SOURCES)
        message(FATAL_ERROR "pavlex_add_module(${target}): FOLDER and SOURCES are required")
    endif()
    set(closure "")
    foreach(module IN LISTS arg_MODULES)
        get_property(known GLOBAL PROPERTY PAVLEX_MODULE_${module}_FOLDER SET)
        if(NOT known)
            message(FATAL_ERROR "pavlex_add_module(${target}): ${module} is not a module defined "
                "before it; modules may only use modules that come earlier")
        endif()
        get_property(deps GLOBAL PROPERTY PAVLEX_MODULE_${module}_CLOSURE)
        list(APPEND closure ${module} ${deps})
    endforeach()
    list(REMOVE_DUPLICATES closure)

    add_library(${target} STATIC ${arg_SOURCES})
    target_link_libraries(${target} PUBLIC pavlex_flags ${arg_MODULES} ${arg_LIBRARIES})

    set_property(GLOBAL PROPERTY PAVLEX_MODULE_${target}_FOLDER "${arg_FOLDER}")
    set_property(GLOBAL PROPERTY PAVLEX_MODULE_${target}_CLOSURE "${closure}")
    set_property(GLOBAL APPEND PROPERTY PAVLEX_MODULE_FOLDERS "${arg_FOLDER}=${target}")

    # Which module each folder belongs to, for the include check below.
    get_property(folders GLOBAL PROPERTY PAVLEX_MODULE_FOLDERS)
    set(allowed ${target} ${closure})
    foreach(source IN LISTS arg_SOURCES)
        if(NOT source MATCHES "\\.(cpp|h|ui)$" OR IS_ABSOLUTE "${source}")
            continue()
        endif()
        file(STRINGS "${CMAKE_CURRENT_SOURCE_DIR}/${source}" lines
            REGEX "^#include \"[A-Za-z]+/|<header>[A-Za-z]+/")
        foreach(line IN LISTS lines)
            string(REGEX MATCH "(\"|<header>)([A-Za-z]+)/" _ "${line}")
            set(folder "${CMAKE_MATCH_2}")
            set(owner "")
            foreach(entry IN LISTS folders)
                if(entry MATCHES "^${folder}=(.+)$")
                    set(owner "${CMAKE_MATCH_1}")
                endif()
            endforeach()
            if(NOT owner)
                # A folder of no module defined yet: a later module, which this one cannot
                # use, or not a module at all (Qt's own, generated files).
                foreach(later IN ITEMS ${PAVLEX_ALL_MODULE_FOLDERS})
                    if(later STREQUAL folder)
                        message(FATAL_ERROR "${source} (module ${target}) includes ${folder}/, "
                            "a module that comes later: that would be a cycle")
                    endif()
                endforeach()
                continue()
            endif()
            if(NOT owner IN_LIST allowed)
                message(FATAL_ERROR "${source} (module ${target}) includes ${folder}/ of "
                    "${owner}, which ${target} does not depend on: declare it in MODULES")
            endif()
        endforeach()
    endforeach()
endfunction()
