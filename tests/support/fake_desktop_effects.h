// A desktop whose effects and acceleration level the tests set, with every
// change it was asked for in order. Its switch governs the effects present
// in `settings`; each is a setting of its own.
#pragma once

#include "platform/desktop_effects.h"

#include <map>
#include <string>
#include <vector>

namespace kvtest {

class FakeDesktopEffects : public kv::DesktopEffects {
public:
    std::string DesktopName() const override { return name; }
    bool Governs(kv::DesktopEffect effect) const override { return settings.count(effect) != 0; }
    bool SwitchIgnoredHere() const override { return switchIgnored; }
    std::optional<bool> Get(kv::DesktopEffect effect) override
    {
        const auto found = settings.find(effect);
        return found == settings.end() || !answers ? std::nullopt : std::optional<bool>(found->second);
    }
    bool Set(kv::DesktopEffect effect, bool on) override
    {
        if (!settings.count(effect) || refuse || (on && refuseTurningOn))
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

    std::string name = "Test desktop";
    // Only the effects present here can be read and changed.
    std::map<kv::DesktopEffect, bool> settings;
    // False: Get finds nothing (a desktop service that does not answer).
    bool answers = true;
    // Set changes nothing and fails (a desktop that went away).
    bool refuse = false;
    // Only turning an effect on fails.
    bool refuseTurningOn = false;
    // The switch does nothing in this session.
    bool switchIgnored = false;
    int level = -1;
    std::vector<std::pair<kv::DesktopEffect, bool>> changes;
    std::vector<int> levelChanges;
};

} // namespace kvtest
