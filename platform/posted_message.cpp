/*
 * Wraps a message number and two word-sized values in a Qt event and posts it to the receiver's
 * queue.
 */
#include "platform/posted_message.h"

#include <QCoreApplication>

CPostedMessage::CPostedMessage(uint32_t message_, quintptr wParam_, qintptr lParam_)
    : QEvent(eventType()), message(message_), wParam(wParam_), lParam(lParam_)
{
}

QEvent::Type CPostedMessage::eventType()
{
    // The function-local static is registered once, on the first call, and is shared by all
    // messages.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void PostAppMessage(QObject* receiver, uint32_t message, quintptr wParam, qintptr lParam)
{
    if (receiver == nullptr)
        return;
    QCoreApplication::postEvent(receiver, new CPostedMessage(message, wParam, lParam));
}
