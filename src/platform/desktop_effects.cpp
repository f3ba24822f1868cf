#include "platform/desktop_effects.h"

namespace kv {

namespace {

class X11DesktopEffects : public DesktopEffects {
public:
    std::optional<bool> Get(DesktopEffect) override { return std::nullopt; }
    bool Set(DesktopEffect, bool) override { return false; }
    int AccelerationLevel() override { return -1; }
    int SetAccelerationLevel(int) override { return -1; }
};

} // namespace

DesktopEffects& systemDesktopEffects()
{
    static X11DesktopEffects effects;
    return effects;
}

} // namespace kv
