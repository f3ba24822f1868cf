#include "dialogs/widgets/capture/screen_cast_offer_query.h"

#include <QThread>

#include <memory>

namespace kv {

ScreenCastOfferQuery::ScreenCastOfferQuery(std::string busAddress, QObject* parent)
    : QObject(parent)
{
    // The thread owns its result; the answer reaches this object only while
    // it exists (the connection goes with it).
    auto result = std::make_shared<PortalScreenCast::Offer>();
    QThread* thread = QThread::create(
        [result, busAddress = std::move(busAddress)] { *result = PortalScreenCast::query(busAddress); });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(thread, &QThread::finished, this, [this, result] {
        m_offer = *result;
        emit answered();
    });
    thread->start();
}

} // namespace kv
