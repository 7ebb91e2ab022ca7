// The services behind message boxes, file dialogs, the clock and the beep, as
// tests script them; file dialog filters.
#include <gtest/gtest.h>

#include "platform/services.h"
#include "platform/sysutils.h"
#include "support/scripted_services.h"

using namespace vcl;

TEST(Services, AskYesNoUsesAttentionCaption)
{
    ScriptedDialogs dialogs;
    dialogs.yesNoAnswers = {true, false};
    EXPECT_TRUE(AskYesNo(QStringLiteral("Supprimer ?")));
    EXPECT_FALSE(AskYesNo(QStringLiteral("Supprimer ?")));
    // Only two answers are scripted, so this third question gets false; it is still recorded,
    // which makes three questions.
    EXPECT_FALSE(AskYesNo(QStringLiteral("Sans réponse")));
    ASSERT_EQ(dialogs.questions.size(), 3u);
    EXPECT_EQ(dialogs.questions[0].caption, QStringLiteral("Attention"));
}

TEST(Services, ClockAndBeepAreReplaceable)
{
    FakeClock clock(100.25);
    CountingBeeper beeper;
    EXPECT_DOUBLE_EQ(Now(), 100.25);
    clock.AdvanceMs(1500);
    // Now counts in days, so 1500 ms adds 1.5 / 86400 of a day; the tight tolerance checks that no
    // milliseconds are lost.
    EXPECT_NEAR(Now(), 100.25 + 1.5 / 86400.0, 1e-12);
    MessageBeep();
    EXPECT_EQ(beeper.count, 1);
}

TEST(Services, FilterTranslation)
{
    // Each "label|pattern" pair becomes its label alone, the pairs joined by ";;", and "*.*"
    // inside a label becomes "*".
    EXPECT_EQ(ToQtFilter(QStringLiteral("Fichier texte (*.txt)|*.txt|Tous les fichiers (*.*)|*.*")),
              QStringLiteral("Fichier texte (*.txt);;Tous les fichiers (*)"));
}

TEST(Services, TypedNameTakesTheChosenFilterExtension)
{
    EXPECT_EQ(FilterExtension(QStringLiteral("Fichier CSV (*.csv)"), QStringLiteral("txt")), QStringLiteral("csv"));
    EXPECT_EQ(FilterExtension(QStringLiteral("Fichier RPM (*.rpm)"), QStringLiteral("txt")), QStringLiteral("rpm"));
    // A filter with no extension keeps the given fallback.
    EXPECT_EQ(FilterExtension(QStringLiteral("Tous les fichiers (*)"), QStringLiteral("txt")), QStringLiteral("txt"));
    // With several patterns, the first one's extension is taken.
    EXPECT_EQ(FilterExtension(QStringLiteral("Images (*.png *.jpg)"), QStringLiteral("txt")), QStringLiteral("png"));
}
