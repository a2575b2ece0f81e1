/*
 * Builds one default context on first use and returns that same object afterwards.
 */
#include "ScreenContext.h"

#include "session/DataManager.h"

ScreenContext &ScreenContext::standard()
{
    static ScreenContext context;
    return context;
}
