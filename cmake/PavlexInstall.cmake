# What a user's system receives: the two programs, the desktop entry, the AppStream
# metainfo, the icon theme files, the man pages and the shell completion. Test helpers and
# the demo server are never installed.

set(PAVLEX_BUGTRACKER_URL "${PAVLEX_HOMEPAGE}/pavlex/bugs" CACHE STRING
    "Where users report faults, named by the AppStream metainfo")
# The gallery render the metainfo shows, as published under the home page.
set(PAVLEX_SCREENSHOT_URL "${PAVLEX_HOMEPAGE}/pavlex/docs/screenshot.png" CACHE STRING
    "Address of docs/screenshot.png as published")
set(PAVLEX_RELEASE_DATE "2026-12-21" CACHE STRING "Release date of this version (YYYY-MM-DD)")

# The video and audio types (and folders) the file managers' "Upload with Pavlex" actions are
# offered for. The desktop entry names none of them: see application.desktop.in.
set(PAVLEX_MIME_TYPES
    video/mp4 video/quicktime video/x-matroska video/webm video/x-msvideo video/mpeg
    video/mp2t video/x-m4v video/x-flv video/ogg video/3gpp video/3gpp2 video/x-ms-wmv
    video/x-ms-asf video/dv video/mj2 application/mxf
    audio/mpeg audio/mp4 audio/x-m4a audio/aac audio/wav audio/x-wav audio/flac audio/ogg
    audio/x-vorbis+ogg audio/opus audio/x-aiff audio/x-ms-wma audio/ac3
    inode/directory)
list(JOIN PAVLEX_MIME_TYPES ";" PAVLEX_ACTION_MIME_TYPES)
set(PAVLEX_ACTION_MIME_TYPES "${PAVLEX_ACTION_MIME_TYPES};")

# The screenshot's size, read from its PNG header (width and height at bytes 16 to 23).
file(READ "${PROJECT_SOURCE_DIR}/docs/screenshot.png" _png_size OFFSET 16 LIMIT 8 HEX)
string(SUBSTRING "${_png_size}" 0 8 _png_width)
string(SUBSTRING "${_png_size}" 8 8 _png_height)
math(EXPR PAVLEX_SCREENSHOT_WIDTH "0x${_png_width}")
math(EXPR PAVLEX_SCREENSHOT_HEIGHT "0x${_png_height}")

set(_share "${PROJECT_BINARY_DIR}/share")
configure_file(resources/desktop/application.desktop.in
    "${_share}/applications/${PAVLEX_APPLICATION_ID}.desktop" @ONLY)
configure_file(resources/desktop/application.metainfo.xml.in
    "${_share}/metainfo/${PAVLEX_APPLICATION_ID}.metainfo.xml" @ONLY)
configure_file(resources/desktop/servicemenu.desktop.in
    "${_share}/kio/servicemenus/${PAVLEX_APPLICATION_ID}.upload.desktop" @ONLY)
configure_file(resources/desktop/nemo.nemo_action.in
    "${_share}/nemo/actions/${PAVLEX_APPLICATION_ID}.upload.nemo_action" @ONLY)

if(PAVLEX_WITH_UI)
    install(FILES "${_share}/applications/${PAVLEX_APPLICATION_ID}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
    install(FILES "${_share}/metainfo/${PAVLEX_APPLICATION_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
    install(FILES "${_share}/kio/servicemenus/${PAVLEX_APPLICATION_ID}.upload.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/kio/servicemenus")
    install(FILES "${_share}/nemo/actions/${PAVLEX_APPLICATION_ID}.upload.nemo_action"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/nemo/actions")
    foreach(size IN ITEMS 16 22 24 32 48 64 128 256 512)
        install(FILES
            "${PROJECT_SOURCE_DIR}/resources/icons/hicolor/${size}x${size}/apps/${PAVLEX_APPLICATION_ID}.png"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
    endforeach()
endif()

# What the installation says about itself (platform/Installation.h): written only when the
# package manager brings the updates.
if(NOT PAVLEX_UPDATE_CHECK)
    file(WRITE "${PROJECT_BINARY_DIR}/installation/installation.conf"
        "# This installation is updated by its package manager.\n[Updates]\nCheck=false\n")
    install(FILES "${PROJECT_BINARY_DIR}/installation/installation.conf"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/pavlex")
endif()

# A watch folder as a systemd user service (pavlex-watch@<escaped folder path>).
install(FILES "resources/package/pavlex-watch@.service"
    DESTINATION "lib/systemd/user")

install(FILES resources/completion/pavlex-cli.bash
    DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions"
    RENAME pavlex-cli)

# Man pages from the programs' own --help and --version, compressed as Debian ships them.
find_program(HELP2MAN_EXECUTABLE help2man)
find_program(GZIP_EXECUTABLE gzip)
# Not in sanitizer builds, whose programs report leaks at exit.
if(HELP2MAN_EXECUTABLE AND GZIP_EXECUTABLE AND NOT PAVLEX_SANITIZE)
    set(_man_pages)
    set(_man_programs pavlex-cli "command-line ingest for the Pavlex media asset server")
    if(PAVLEX_WITH_UI)
        list(APPEND _man_programs pavlex "desktop client for the Pavlex media asset server")
    endif()
    list(LENGTH _man_programs _count)
    math(EXPR _last "${_count} - 1")
    foreach(i RANGE 0 ${_last} 2)
        math(EXPR j "${i} + 1")
        list(GET _man_programs ${i} program)
        list(GET _man_programs ${j} summary)
        set(page "${PROJECT_BINARY_DIR}/man/${program}.1")
        add_custom_command(OUTPUT "${page}.gz"
            COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/man"
            COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen LANGUAGE=en LC_ALL=C.UTF-8
                "${HELP2MAN_EXECUTABLE}" --no-info --section=1 "--name=${summary}"
                "--include=${PROJECT_SOURCE_DIR}/resources/package/${program}.h2m"
                "--output=${page}" "$<TARGET_FILE:${program}>"
            COMMAND "${GZIP_EXECUTABLE}" -9nf "${page}"
            DEPENDS ${program} "${PROJECT_SOURCE_DIR}/resources/package/${program}.h2m"
            COMMENT "Writing the man page of ${program}"
            VERBATIM)
        list(APPEND _man_pages "${page}.gz")
    endforeach()
    add_custom_target(man ALL DEPENDS ${_man_pages})
    install(FILES ${_man_pages} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
else()
    message(STATUS "help2man or gzip not found: no man pages (scripts/bootstrap installs them)")
endif()

# The package's documents, where Debian keeps them (/usr/share/doc/pavlex).
set(PAVLEX_DOC_DIR "${CMAKE_INSTALL_DATADIR}/doc/pavlex")
set(_doc "${PROJECT_BINARY_DIR}/doc")
add_custom_command(OUTPUT "${_doc}/changelog.gz"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${_doc}"
    COMMAND "${CMAKE_COMMAND}" -E copy "${PROJECT_SOURCE_DIR}/resources/package/changelog"
        "${_doc}/changelog"
    COMMAND "${GZIP_EXECUTABLE}" -9nf "${_doc}/changelog"
    DEPENDS "${PROJECT_SOURCE_DIR}/resources/package/changelog"
    VERBATIM)
add_custom_target(package_docs ALL DEPENDS "${_doc}/changelog.gz")
install(FILES resources/package/copyright "${_doc}/changelog.gz" DESTINATION "${PAVLEX_DOC_DIR}")
install(FILES resources/package/lintian-overrides
    DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME pavlex)
