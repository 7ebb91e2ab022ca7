#pragma once
// A window's picture, saved for a person to look at into the test's own
// temporary folder (never a shared path, so test runs side by side do not
// write over each other). The test asserts that it was saved, reads back as
// it was taken, and shows something: more than one colour.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

inline ::testing::AssertionResult ShotSaved(const QImage& shot, const QString& path)
{
    if (shot.isNull() || shot.width() == 0 || shot.height() == 0)
        return ::testing::AssertionFailure() << "no picture taken";
    if (!shot.save(path)) return ::testing::AssertionFailure() << "cannot save " << path.toStdString();
    const QImage back(path);
    if (back.size() != shot.size())
        return ::testing::AssertionFailure() << path.toStdString() << " does not read back at its size";
    const QRgb first = back.pixel(0, 0);
    for (int y = 0; y < back.height(); ++y)
        for (int x = 0; x < back.width(); ++x)
            if (back.pixel(x, y) != first) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << path.toStdString() << " is blank";
}
