// Files for the library tests, made by the tests themselves, and answering modal dialogs with
// real mouse clicks.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QTimer;
class QWidget;

// Writes a width x height JPEG of one colour; false when it cannot be written.
bool WriteJpeg(const QString& path, int width, int height, QColor colour);
// Writes a 24-bit BMP of one colour.
bool WriteBmp(const QString& path, int width, int height, QColor colour);
// Writes bytes to path.
bool WriteBytes(const QString& path, const QByteArray& bytes);
// The bytes of a file, empty when it cannot be read.
QByteArray ReadBytes(const QString& path);

// Runs answer(dialog) on the next modal dialog as soon as it is shown (from the event loop,
// while the dialog runs), or on every one when every is true; answered() tells how many were
// answered. It stops looking when it is destroyed.
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(QWidget*)> answer, bool every = false);
    ~ModalAnswer();
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;
    int answered() const { return m_answered; }

private:
    QTimer* m_timer;
    int m_answered = 0;
    QPointer<QWidget> m_last;
};

// Clicks button of a dialog with the left mouse button at its centre.
void ClickButton(QWidget* button);

// True when the colours differ by at most tolerance in each channel.
bool Near(QColor a, QColor b, int tolerance = 10);
