#include "dialogs/widgets/capture/screen_cast_offer_query.h"

namespace kv {

ScreenCastOfferQuery::ScreenCastOfferQuery(std::string busAddress, QObject* parent)
    : QObject(parent)
{
    m_thread = std::thread([this, busAddress = std::move(busAddress)] {
        PortalScreenCast::Offer offer = PortalScreenCast::query(busAddress, &m_cancel);
        // Posted to this object: dropped should it go first (its destructor
        // joins this thread before the object is gone).
        QMetaObject::invokeMethod(
            this,
            [this, offer = std::move(offer)] {
                m_offer = offer;
                emit answered();
            },
            Qt::QueuedConnection);
    });
}

ScreenCastOfferQuery::~ScreenCastOfferQuery()
{
    m_cancel.cancel();
    m_thread.join();
}

} // namespace kv
