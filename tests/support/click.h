#pragma once
// A left click delivered as the window system delivers it, so an error
// escaping the handler is shown by the application object, through the
// scripted dialogs.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

inline void ClickAsTheUser(QWidget* widget)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}
