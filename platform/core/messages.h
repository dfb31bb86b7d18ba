// Posted window messages: private numbers (999, 989, 10000, ...) delivered
// later through the event queue, like a posted message of the old platform.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <cstdint>

namespace elvano::platform {

constexpr int UserMessageBase = 0x0400;  // the window-message base for user messages

class MessageEvent : public QEvent {
public:
    static QEvent::Type eventType();
    MessageEvent(int message, std::intptr_t wParam = 0, std::intptr_t lParam = 0)
        : QEvent(eventType()), message(message), wParam(wParam), lParam(lParam)
    {
    }
    int message;
    std::intptr_t wParam;
    std::intptr_t lParam;
};

// Any object that takes posted messages.
class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    // Returns true when the message was handled.
    virtual bool onMessage(int message, std::intptr_t wParam, std::intptr_t lParam) = 0;
};

// Queues the message for target; it arrives when the event loop runs.
void postMessage(QObject* target, int message, std::intptr_t wParam = 0, std::intptr_t lParam = 0);

// Delivers a MessageEvent to a MessageTarget; call from QObject::event.
bool dispatchMessageEvent(MessageTarget* target, QEvent* e);

}  // namespace elvano::platform
