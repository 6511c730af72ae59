// A private message posted to an object's event queue, handled later on its thread.
#pragma once

#include <QEvent>
#include <QtGlobal>

#include <cstdint>

class QObject;

class CPostedMessage : public QEvent {
public:
    CPostedMessage(uint32_t message, quintptr wParam, qintptr lParam);

    // The event type of every posted message, registered with Qt on first use.
    static QEvent::Type eventType();

    uint32_t message;
    quintptr wParam;
    qintptr lParam;
};

// Queues the message for receiver (any thread may call this); a null receiver is ignored.
void PostAppMessage(QObject* receiver, uint32_t message, quintptr wParam = 0, qintptr lParam = 0);
