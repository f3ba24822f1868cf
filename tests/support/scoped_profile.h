// A private profile for tests: an INI file in its own temporary folder,
// installed as the program's profile for the lifetime of the object; the
// profile installed before comes back when it goes.
#pragma once

#include "platform/profile.h"
#include "support/temp_dir.h"

namespace kvtest {

class ScopedProfile {
public:
    ScopedProfile()
        : m_profile(m_dir / "Kelvo.ini")
        , m_previous(kv::setProfile(&m_profile))
    {
    }
    ~ScopedProfile() { kv::setProfile(m_previous); }
    ScopedProfile(const ScopedProfile&) = delete;
    ScopedProfile& operator=(const ScopedProfile&) = delete;

    kv::Profile& profile() { return m_profile; }

private:
    TempDir m_dir;
    kv::Profile m_profile;
    kv::Profile* m_previous;
};

} // namespace kvtest
