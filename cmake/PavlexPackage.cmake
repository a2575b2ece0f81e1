# The Debian package, pavlex_<version>_<arch>.deb, built by "cpack -G DEB" in the build
# folder (scripts/package does it all). Library dependencies come from dpkg-shlibdeps;
# ffmpeg is a dependency because every encode and probe runs it; recommended are a Secret
# Service provider for the remembered account, Qt's Wayland platform plugin (without it a
# Wayland session runs the window through XWayland) and the fonts the look is drawn with
# (views/Fonts.cpp names them).

set(PAVLEX_PACKAGE_MAINTAINER "Orrindale <packages@orrindale.com>" CACHE STRING
    "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pavlex)
set(CPACK_PACKAGE_VENDOR Orrindale)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${PAVLEX_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client for the Pavlex media asset server")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PAVLEX_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ffmpeg")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "gnome-keyring, qt6-wayland, fonts-urw-base35, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The extended description; CPack puts the summary above it and indents it as the control
# file wants (an empty line becomes " .").
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[Pavlex signs in to a Pavlex media asset server and uploads video, audio and
other files to a Media Library category or a project folder. Every video and
audio file is probed and encoded with FFmpeg to a size of the chosen encoding
profile while earlier files are still uploading, with progress, a storage
quota check and a retry of the failed files. Files can also be encoded into a
local folder.

The package also holds pavlex-cli, the same session on the command line for
scripted ingest, with its man page and bash completion.]=])

include(CPack)
