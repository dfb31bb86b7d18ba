/*
 * Carries numbered messages through Qt's event queue: postMessage wraps them in a MessageEvent,
 * which dispatchMessageEvent later unpacks for onMessage.
 */
#include "platform/core/messages.h"

namespace elvano::platform {

QEvent::Type MessageEvent::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void postMessage(QObject* target, int message, std::intptr_t wParam, std::intptr_t lParam)
{
    // The queue takes ownership of the event and deletes it after delivery.
    if (target) QCoreApplication::postEvent(target, new MessageEvent(message, wParam, lParam));
}

bool dispatchMessageEvent(MessageTarget* target, QEvent* e)
{
    if (e->type() != MessageEvent::eventType()) return false;
    auto* m = static_cast<MessageEvent*>(e);
    target->onMessage(m->message, m->wParam, m->lParam);
    return true;
}

}  // namespace elvano::platform
