#pragma once

// Tests that need an entry the program cannot read: as root, permission bits deny nothing,
// because the capabilities CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH override them. These
// helpers take the two away, so that a mode of 000 denies root as it denies anyone.
namespace FileAccess {

// True when permission bits bind this thread already (not root, or root without the
// overriding capabilities).
bool permissionsBind();

// Drops the two capabilities from this thread's effective set for the object's lifetime
// (they stay permitted and are raised again at the end). Capabilities are per thread: only
// code on the calling thread is affected. active() is false when they could not be dropped.
class WithoutAccessOverride
{
public:
    WithoutAccessOverride();
    ~WithoutAccessOverride();
    WithoutAccessOverride(const WithoutAccessOverride &) = delete;
    WithoutAccessOverride &operator=(const WithoutAccessOverride &) = delete;
    bool active() const { return m_active; }

private:
    bool m_active = false;
    bool m_changed = false;
};

// For a child process (QProcess::setChildProcessModifier, between fork and exec): removes
// the two capabilities from the bounding set, so the program it runs never has them. True
// when permission bits will bind the child. Async-signal-safe.
bool dropAccessOverrideForExec();

} // namespace FileAccess
