// ScreenCastOfferQuery: what the desktop portal offers for screen casting,
// asked on a thread of its own (a new bus connection and three calls, which
// a busy or hung portal may keep waiting for long), so that the window
// asking stays responsive. answered() comes on the GUI thread. The object
// owns its thread: going before the answer, it cuts the calls short and
// joins it.
#pragma once

#include "platform/cancellation.h"
#include "platform/wayland/portal_screen_cast.h"

#include <QObject>

#include <optional>
#include <string>
#include <thread>

namespace kv {

class ScreenCastOfferQuery : public QObject {
    Q_OBJECT
public:
    // Starts asking the portal on the bus at busAddress (empty: the session
    // bus).
    explicit ScreenCastOfferQuery(std::string busAddress = {}, QObject* parent = nullptr);
    ~ScreenCastOfferQuery() override;

    // None until answered.
    const std::optional<PortalScreenCast::Offer>& offer() const { return m_offer; }
    // Whether the answer says the portal records single windows and the
    // desktop's chooser has windows to offer.
    bool offersWindows() const
    {
        return m_offer && m_offer->available && (m_offer->sourceTypes & PortalScreenCast::kWindow)
            && m_offer->listsWindows;
    }

signals:
    void answered();

private:
    std::optional<PortalScreenCast::Offer> m_offer;
    Cancellation m_cancel;
    std::thread m_thread;
};

} // namespace kv
