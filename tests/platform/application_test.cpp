/*
 * Tests for the platform layer. The dialog tests read what a ScriptedDialogs object recorded when
 * an escaped exception is reported. The real message box is checked for how it clips long text and
 * whether it shows text as plain text. TTimer is checked for its enabling rules, TCanvas for its
 * line and fill pixels, and TMemo for how it splits lines and batches screen updates.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <stdexcept>

#include "platform/application.h"
#include "platform/canvas.h"
#include "platform/forms.h"
#include "platform/services.h"
#include "support/click.h"
#include "support/scripted_services.h"
#include "support/wait_until.h"

using namespace vcl;

TEST(Application, ExceptionInHandlerIsShownAndLoopGoesOn)
{
    ScriptedDialogs dialogs;
    QPushButton button;
    int after = 0;
    // The handler throws an EConvertError whose message has no final period; the dialog is
    // expected to add one and to use the caption "Varlim" with the Error kind.
    QObject::connect(&button, &QPushButton::clicked, [] { throw EConvertError(QStringLiteral("'x' n'est pas une valeur entière correcte")); });
    // A click delivered as an event goes through notify.
    button.resize(50, 20);
    ClickAsTheUser(&button);
    // This zero-delay timer is queued after the throwing click, so it counting to one shows the
    // event loop kept running after the exception was reported.
    QTimer::singleShot(0, [&] { ++after; });
    QCoreApplication::processEvents();
    EXPECT_EQ(after, 1);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("'x' n'est pas une valeur entière correcte."));
    EXPECT_EQ(dialogs.messages[0].caption, QStringLiteral("Varlim"));
    EXPECT_EQ(dialogs.messages[0].kind, MsgKind::Error);
}

// Errors from outside the program's own family still tell the user something.
TEST(Application, ForeignExceptionsAreShownWithAFrenchText)
{
    ScriptedDialogs dialogs;
    // Catches anything and passes the current exception to ShowEscapedException.
    const auto show = [](auto thrower) {
        try {
            thrower();
        } catch (...) {
            ShowEscapedException(std::current_exception());
        }
    };
    // A std::exception's what() is wrapped as "Erreur inattendue (...).". bad_alloc gets its own
    // text. A non-exception value and an Exception with an empty message both fall back to the
    // generic text.
    show([] { throw std::out_of_range("vector::_M_range_check"); });
    show([] { throw std::bad_alloc(); });
    show([] { throw 42; });
    show([] { throw Exception(QString()); });
    ASSERT_EQ(dialogs.messages.size(), 4u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Erreur inattendue (vector::_M_range_check)."));
    EXPECT_EQ(dialogs.messages[1].text, QStringLiteral("Mémoire insuffisante."));
    EXPECT_EQ(dialogs.messages[2].text, QStringLiteral("Erreur inattendue."));
    EXPECT_EQ(dialogs.messages[3].text, QStringLiteral("Erreur inattendue."));
    // Whatever is thrown, the user never gets an empty dialog.
    for (const auto& m : dialogs.messages) EXPECT_FALSE(m.text.isEmpty());
}

// What the real message box service lays out: the box is closed by a timer
// that waits for it to be the modal window.
QString TextOfTheRealBox(const std::function<void()>& show)
{
    QString shown;
    // The interval of zero makes the timer fire on each pass of the modal box's own event loop
    // until a QMessageBox is the active modal widget. It then records the text, flags any
    // non-plain format, stops itself and closes the box with No so that AskYesNo returns.
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            if (box->textFormat() != Qt::PlainText) shown += QStringLiteral(" [laid out as markup]");
            closer.stop();
            box->done(QMessageBox::No);
        }
    });
    closer.start();
    // show blocks inside the modal loop, and the closer runs from within it.
    show();
    return shown;
}

TEST(Services, TheRealMessageBoxNeverLaysOutAMegabyte)
{
    // Passing nullptr makes Dialogs() use the real message box service rather than a scripted one.
    SetDialogs(nullptr);
    const QString huge = QStringLiteral("début ") + QString(1000000, QLatin1Char('9'));
    const QString ellipsis(QChar(0x2026));
    // A million-character text is expected to be cut to MessageBoxTextLimit characters followed by
    // one ellipsis character, for both ShowMessage and AskYesNo.
    const QString expected = huge.left(MessageBoxTextLimit) + ellipsis;
    EXPECT_EQ(TextOfTheRealBox([&] { Dialogs().ShowMessage(huge, QStringLiteral("Varlim"), MsgKind::Error); }), expected);
    EXPECT_EQ(TextOfTheRealBox([&] { (void)Dialogs().AskYesNo(huge, QStringLiteral("Attention")); }), expected);
    // A text of normal length is shown as it is.
    EXPECT_EQ(TextOfTheRealBox([] { ShowMessage(QStringLiteral("Fichier invalide")); }), QStringLiteral("Fichier invalide"));
    // A quoted field that looks like markup is shown as written.
    EXPECT_EQ(TextOfTheRealBox([] { ShowMessage(QStringLiteral("'<b>12</b>' n'est pas un entier")); }),
              QStringLiteral("'<b>12</b>' n'est pas un entier"));
}

TEST(Timer, EnabledStartsAndStops)
{
    QObject owner;
    TTimer t(&owner, "toTimer", 1000000);
    // A newly built TTimer starts disabled.
    EXPECT_FALSE(t.Enabled());
    t.SetEnabled(true);
    EXPECT_TRUE(t.Enabled());
    EXPECT_EQ(t.interval(), 1000000);
    t.SetEnabled(false);
    EXPECT_FALSE(t.Enabled());
    EXPECT_EQ(t.objectName(), QStringLiteral("toTimer"));
}

TEST(Timer, EnablingARunningTimerKeepsItsCount)
{
    QObject owner;
    TTimer t(&owner, "tReset", 300);
    t.setSingleShot(true);
    int fired = 0;
    QObject::connect(&t, &QTimer::timeout, [&] { ++fired; });
    t.SetEnabled(true);
    // A third of the count passes with no events run, so the timer cannot
    // fire meanwhile however long the machine makes this take.
    while (t.remainingTime() > 200) QThread::msleep(5);
    const int left = t.remainingTime();
    // Enabling an already running timer must not restart it, so remainingTime may only shrink.
    t.SetEnabled(true);   // must not push the deadline back
    EXPECT_LE(t.remainingTime(), left);
    EXPECT_TRUE(WaitUntil([&] { return fired > 0; }));
    // Being single-shot, it fires exactly once.
    EXPECT_EQ(fired, 1);
}

TEST(Canvas, LinesLeaveOutTheirEndPointAndRectanglesFill)
{
    TImage img;
    img.SetBounds(0, 0, 20, 10);
    TCanvas& c = img.Canvas();
    c.brushColor = Qt::white;
    // The rectangle reaches one pixel past every edge of the 20 by 10 image, so the brush fills
    // all of it.
    c.Rectangle(-1, -1, 21, 11);
    EXPECT_EQ(c.Pixel(5, 5), QColor(Qt::white));
    // In BGR order 255 is the red byte, so this is red, while 0xFF0000 is blue.
    c.penColor = ColorFromBgr(255);
    c.MoveTo(0, 5);
    // The line paints x from 0 to 9 and leaves x=10 white, yet the pen position moves to 10.
    c.LineTo(10, 5);
    EXPECT_EQ(c.Pixel(0, 5), QColor(Qt::red));
    EXPECT_EQ(c.Pixel(9, 5), QColor(Qt::red));
    EXPECT_EQ(c.Pixel(10, 5), QColor(Qt::white));
    EXPECT_EQ(c.PenX(), 10);
    EXPECT_EQ(ColorFromBgr(0xFF0000), QColor(Qt::blue));
}

TEST(Memo, LinesAndCount)
{
    TMemo m;
    EXPECT_EQ(m.LineCount(), 0);
    m.Add(QStringLiteral("Varlim >> suivi des états"));
    m.Add(QStringLiteral("ligne 2"));
    EXPECT_EQ(m.LineCount(), 2);
    EXPECT_EQ(m.Lines().last(), QStringLiteral("ligne 2"));
    // "\r\n", "\n" and "\r" each end a line, so the leading "\r\n" adds an empty line before the
    // three words: four lines in all.
    m.Add(QStringLiteral("\r\nOuverture\nde\rport"));
    EXPECT_EQ(m.Lines().mid(2), (QStringList{QString(), QStringLiteral("Ouverture"), QStringLiteral("de"), QStringLiteral("port")}));
    m.Clear();
    EXPECT_EQ(m.LineCount(), 0);
}

TEST(Memo, LinesReachTheScreenInOneBatch)
{
    TMemo m;
    QStringList seen;
    m.OnLineAdded = [&](const QString& l) { seen << l; };
    int repaintsAsked = 0;
    QObject::connect(&m, &QPlainTextEdit::textChanged, [&] { ++repaintsAsked; });
    for (int i = 0; i < 50; ++i) m.Add(QString::number(i));
    // Every line is there to read at once, before the screen shows them.
    EXPECT_EQ(m.LineCount(), 50);
    EXPECT_EQ(m.LastLine(), QStringLiteral("49"));
    EXPECT_EQ(seen.size(), 50);
    // Lines and the OnLineAdded callback update at once on each Add, but the widget text has not
    // changed yet.
    EXPECT_EQ(repaintsAsked, 0);
    QElapsedTimer t;
    t.start();
    while (m.toPlainText().isEmpty() && t.elapsed() < kSafetyNetMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // All 50 lines arrive in a single textChanged.
    EXPECT_EQ(repaintsAsked, 1);
    EXPECT_EQ(m.toPlainText().split(QLatin1Char('\n')).size(), 50);
    EXPECT_EQ(m.Lines(), seen);
    m.Add(QStringLiteral("50"));
    // Clear right after an Add leaves nothing, neither the count nor the list.
    m.Clear();
    EXPECT_EQ(m.LineCount(), 0);
    EXPECT_TRUE(m.Lines().isEmpty());
}
