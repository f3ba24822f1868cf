#include "platform/message_bus.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <mutex>

namespace kv {

namespace {

const QEvent::Type kMessageEvent = QEvent::Type(QEvent::registerEventType());

class MessageEvent : public QEvent {
public:
    explicit MessageEvent(const Message& m)
        : QEvent(kMessageEvent)
        , message(m)
    {
    }
    Message message;
};

// Lives on the thread that registered the window and calls its handler there.
class Receiver : public QObject {
public:
    explicit Receiver(MessageHandler handler)
        : m_handler(std::move(handler))
    {
    }
    bool event(QEvent* e) override
    {
        if (e->type() != kMessageEvent)
            return QObject::event(e);
        if (m_handler)
            m_handler(static_cast<MessageEvent*>(e)->message);
        return true;
    }
    void drop() { m_handler = nullptr; }

private:
    MessageHandler m_handler;
};

struct Registry {
    std::mutex lock;
    std::map<WindowId, Receiver*> receivers;
    WindowId next = 1;
};

Registry& registry()
{
    static Registry r;
    return r;
}

} // namespace

WindowId RegisterWindow(MessageHandler handler)
{
    auto* receiver = new Receiver(std::move(handler));
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    WindowId id = r.next++;
    if (r.next == 0)
        r.next = 1;
    r.receivers[id] = receiver;
    return id;
}

void UnregisterWindow(WindowId id)
{
    Receiver* receiver = nullptr;
    {
        Registry& r = registry();
        std::lock_guard guard(r.lock);
        auto it = r.receivers.find(id);
        if (it == r.receivers.end())
            return;
        receiver = it->second;
        r.receivers.erase(it);
    }
    receiver->drop();
    // Queued events for it are discarded with it.
    receiver->deleteLater();
}

bool PostMessage(WindowId target, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    auto it = r.receivers.find(target);
    if (it == r.receivers.end())
        return false;
    QCoreApplication::postEvent(it->second, new MessageEvent(Message { target, message, wparam, lparam }));
    return true;
}

} // namespace kv
