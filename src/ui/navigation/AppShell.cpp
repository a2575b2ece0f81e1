/*
 * Keeps the one registered shell in a plain, non-owning pointer.
 */
#include "AppShell.h"

namespace {
AppShell *g_instance = nullptr;
}

AppShell *AppShell::instance()
{
    return g_instance;
}

void AppShell::setInstance(AppShell *shell)
{
    g_instance = shell;
}
