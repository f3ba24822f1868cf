// A desktop whose effects and acceleration level the tests set, with every
// change it was asked for in order.
#pragma once

#include "platform/desktop_effects.h"

#include <map>
#include <string>
#include <vector>

namespace kvtest {

class FakeDesktopEffects : public kv::DesktopEffects {
public:
    std::optional<bool> Get(kv::DesktopEffect effect) override
    {
        const auto found = settings.find(effect);
        return found == settings.end() ? std::nullopt : std::optional<bool>(found->second);
    }
    bool Set(kv::DesktopEffect effect, bool on) override
    {
        if (!settings.count(effect))
            return false;
        settings[effect] = on;
        changes.push_back({ effect, on });
        return true;
    }
    int AccelerationLevel() override { return level; }
    int SetAccelerationLevel(int newLevel) override
    {
        levelChanges.push_back(newLevel);
        const int before = level;
        level = newLevel;
        return before;
    }

    // Only the effects present here can be read and changed.
    std::map<kv::DesktopEffect, bool> settings;
    int level = -1;
    std::vector<std::pair<kv::DesktopEffect, bool>> changes;
    std::vector<int> levelChanges;
};

} // namespace kvtest
