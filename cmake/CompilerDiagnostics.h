// Included first in every unit of the project (cmake/PavlexFlags.cmake). Diagnostics that
// only one compiler knows are set here, behind that compiler's macros, rather than on the
// command line, where the other compiler (or clangd, or clang-tidy) would reject them.
#pragma once

#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
// GCC 12 at -O2 reports "stringop-overflow" inside Qt's QStringBuilder for correct code (it
// follows a path through QString's shared empty buffer that cannot run). Keep it a warning,
// also under -Werror, so optimised builds do not fail on Qt's header.
#pragma GCC diagnostic warning "-Wstringop-overflow"
#endif
