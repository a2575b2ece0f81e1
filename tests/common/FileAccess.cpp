/*
 * Reads and changes the capability sets of the calling thread through the raw capget and capset
 * calls. The guard object clears two effective bits and puts them back when it ends, while the
 * helper for exec works on the bounding set and has no undo.
 */
#include "FileAccess.h"

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace FileAccess {

namespace {

constexpr unsigned kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool readCaps(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool writeCaps(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace

bool permissionsBind()
{
    // Version 3 spreads each set over two 32-bit words. Both capabilities have numbers below 32,
    // so data[0] holds them.
    __user_cap_data_struct data[2] = {};
    if (!readCaps(data))
        return ::geteuid() != 0;
    return (data[0].effective & kOverrides) == 0;
}

WithoutAccessOverride::WithoutAccessOverride()
{
    __user_cap_data_struct data[2] = {};
    if (!readCaps(data))
        return;
    // The bits are off already. m_changed stays false, so the destructor does not raise what this
    // object never cleared.
    if ((data[0].effective & kOverrides) == 0) {
        m_active = true;
        return;
    }
    data[0].effective &= ~kOverrides;
    m_changed = writeCaps(data);
    m_active = m_changed;
}

WithoutAccessOverride::~WithoutAccessOverride()
{
    if (!m_changed)
        return;
    __user_cap_data_struct data[2] = {};
    if (!readCaps(data))
        return;
    // Masked with the permitted set, because capset refuses an effective bit that is not
    // permitted.
    data[0].effective |= (data[0].permitted & kOverrides);
    writeCaps(data);
}

bool dropAccessOverrideForExec()
{
    if (::geteuid() != 0)
        return true;
    const bool dropped = ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) == 0
                         && ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) == 0;
    return dropped;
}

} // namespace FileAccess
