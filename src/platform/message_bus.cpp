#include "platform/message_bus.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>

#include <atomic>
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
    // Called by the sender, after making the event and before posting it.
    void posting() { m_posted.fetch_add(1, std::memory_order_release); }

    bool event(QEvent* e) override
    {
        // Qt's queue hands the event over under its own locks; this states
        // the same order in a form the thread sanitizer can check (Qt is not
        // built for it).
        m_posted.load(std::memory_order_acquire);
        if (e->type() != kMessageEvent)
            return QObject::event(e);
        if (m_handler)
            m_handler(static_cast<MessageEvent*>(e)->message);
        return true;
    }
    void drop() { m_handler = nullptr; }

private:
    MessageHandler m_handler;
    std::atomic<uint64_t> m_posted { 0 };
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
    auto* event = new MessageEvent(Message { target, message, wparam, lparam });
    it->second->posting();
    QCoreApplication::postEvent(it->second, event);
    return true;
}

} // namespace kv
