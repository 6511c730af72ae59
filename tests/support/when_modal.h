// Acting on a modal dialog from inside the event loop that runs it.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs action once on the first modal widget of type T that becomes active (checked every few
// milliseconds by the running event loop). The action must end the dialog. Returns the timer,
// which stops and deletes itself after the action.
template <typename T>
QTimer* WhenModal(std::function<void(T*)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        T* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(dialog);
    });
    timer->start();
    return timer;
}
