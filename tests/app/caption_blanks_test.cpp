// Edits that sit in the blanks of a caption ("De [80] à", "[1000] m depuis",
// "Cylindrée : [1000] cc") cover none of its text, in French and after the
// switch to English captions.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSet>
#include <memory>

#include "app/main1.h"
#include "support/screenshot.h"
#include "support/scripted_services.h"
#include "support/temp_folder.h"

namespace {

struct InBlanks {
    QWidget* caption;
    QLineEdit* edit;
};

// Every edit of the window that lies over a caption beside it.
std::vector<InBlanks> EditsOverCaptions(QWidget* window)
{
    std::vector<InBlanks> out;
    for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
        if (!e->parentWidget() || e->isHidden()) continue;
        for (QWidget* s : e->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            const bool captioned = qobject_cast<QLabel*>(s) || qobject_cast<QRadioButton*>(s) || qobject_cast<QCheckBox*>(s);
            if (captioned && s->geometry().intersects(e->geometry())) out.push_back({s, e});
        }
    }
    return out;
}

// The columns of the caption that hold ink (its text, or a radio's circle),
// in the caption's own coordinates.
std::vector<bool> InkColumns(QWidget* caption)
{
    const QImage img = caption->grab().toImage();
    std::vector<bool> ink(static_cast<size_t>(img.width()), false);
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            if (qGray(img.pixel(x, y)) < 200) ink[static_cast<size_t>(x)] = true;
    return ink;
}

// What is wrong with the edit's place over its caption, or "" when nothing:
// it covers no ink, and starts just after ink on its left.
std::string Misplaced(const InBlanks& p)
{
    const std::vector<bool> ink = InkColumns(p.caption);
    const int from = p.edit->x() - p.caption->x();
    const int to = from + p.edit->width() - 1;
    std::string name = p.edit->objectName().toStdString() + " over " + p.caption->objectName().toStdString() + " \"" +
                       (qobject_cast<QLabel*>(p.caption) ? qobject_cast<QLabel*>(p.caption)->text()
                                                          : qobject_cast<QAbstractButton*>(p.caption)->text())
                           .toStdString() +
                       "\": ";
    for (int x = std::max(from, 0); x <= to && x < static_cast<int>(ink.size()); ++x)
        if (ink[static_cast<size_t>(x)]) return name + "covers ink at column " + std::to_string(x);
    int left = from - 1;
    while (left >= 0 && !ink[static_cast<size_t>(left)]) --left;
    if (left < 0) return name + "no text before it";
    if (from - left > 12) return name + std::to_string(from - left) + " px after the text before it";
    return "";
}

class CaptionBlanks : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitMainUnitGlobals();
        form = std::make_unique<TForm1>();
    }
    void TearDown() override
    {
        form.reset();
        FinalizeMainUnitGlobals();
    }
    TempProgramFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;
};

} // namespace

TEST_F(CaptionBlanks, EditsCoverNoTextInFrenchNorInEnglish)
{
    for (const char* language : {"fr", "en"}) {
        SCOPED_TRACE(language);
        if (QLatin1String(language) == QLatin1String("en")) form->Button20->click();
        const std::vector<InBlanks> pairs = EditsOverCaptions(form.get());
        QSet<QWidget*> edits;
        for (const InBlanks& p : pairs) {
            edits.insert(p.edit);
            EXPECT_EQ(Misplaced(p), "");
        }
        EXPECT_TRUE(edits.contains(form->edDe));
        EXPECT_TRUE(edits.contains(form->edM));
        EXPECT_TRUE(edits.contains(form->edRTcyl));
        // Pictures for a person to look at.
        for (QWidget* group : {static_cast<QWidget*>(form->GroupBox20), static_cast<QWidget*>(form->GroupBox16)})
            EXPECT_TRUE(ShotSaved(group->grab().toImage(), folder.Path(group->objectName() + QLatin1Char('_') +
                                                                       QLatin1String(language) + QStringLiteral(".png"))));
    }
    // The English captions' own blanks: "From [80] to", "[1000] m from", and
    // "Sw. Vol (cc)", which has none, followed by its edit.
    EXPECT_LT(form->edDe->x(), form->edA->x());
    EXPECT_GT(form->edRTcyl->x(), form->Label72->x() + form->Label72->fontMetrics().horizontalAdvance(form->Label72->text()));
}
