#pragma once
// Reading and driving the assistant's window as a user does.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QStringList>

#include "assistant/Ostrabemain.h"

inline QStringList Items(const QComboBox* cb)
{
    QStringList out;
    for (int i = 0; i < cb->count(); ++i) out << cb->itemText(i);
    return out;
}

// Chooses an item as the user does: selection, then the activation signal.
inline void Choose(QComboBox* cb, const QString& text)
{
    const int i = cb->findText(text, Qt::MatchExactly);
    ASSERT_GE(i, 0) << qPrintable(text);
    cb->setCurrentIndex(i);
    emit cb->activated(i);
}

// The four figures the window shows.
inline QStringList Fields(const ostrabe::TForm1& f)
{
    return {f.le1->text(), f.le2->text(), f.le3->text(), f.le4->text()};
}
