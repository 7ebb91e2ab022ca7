// The data trace shows a reply's control bytes as symbols a font of the memo
// really has: no empty box where a carriage return or the prompt arrived.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <memory>

#include "app/main1.h"
#include "link/framing.h"
#include "support/screenshot.h"
#include "support/scripted_services.h"
#include "support/temp_folder.h"

namespace {

// Every byte TraceBytes turns into a symbol, with a reply's own text around.
QByteArray EveryControlByte()
{
    QByteArray bytes("41 0C 1A F8");
    for (char b = 0; b < 0x20; ++b) bytes += b;
    bytes += '\x7f';
    return bytes + ">";
}

// The characters of text that Qt, laying each out with the font as the memo
// does, draws with no glyph of its own (the empty box), each with the font
// Qt took for it.
QStringList Unshown(const QString& text, const QFont& font)
{
    QStringList missing;
    for (const QChar c : text) {
        QTextLayout layout(QString(c), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        const bool drawn = runs.size() == 1 && runs[0].glyphIndexes().size() == 1 && runs[0].glyphIndexes()[0] != 0 &&
                           runs[0].rawFont().supportsCharacter(c);
        if (!drawn)
            missing << QStringLiteral("U+%1 (%2)")
                           .arg(c.unicode(), 4, 16, QLatin1Char('0'))
                           .arg(runs.isEmpty() ? QString() : runs[0].rawFont().familyName());
    }
    return missing;
}

} // namespace

TEST(TraceSymbols, TheSymbolsFontIsInstalledAndHasThemAll)
{
    const QString family = QString::fromLatin1(obdlink::TraceSymbolsFamily);
    ASSERT_TRUE(QFontDatabase::families().contains(family)) << "scripts/install-deps installs it";
    const QRawFont raw = QRawFont::fromFont(QFont(family));
    EXPECT_EQ(raw.familyName(), family);
    for (const QChar c : obdlink::TraceBytes(EveryControlByte()))
        EXPECT_TRUE(raw.supportsCharacter(c)) << "U+" << std::hex << c.unicode();
}

TEST(TraceSymbols, TheDataTraceDrawsEverySymbol)
{
    TempProgramFolder folder;
    ScriptedDialogs dialogs;
    {
        auto form = std::make_unique<TForm1>();
        const QString line = obdlink::TraceBytes(EveryControlByte());
        // The symbols stand for the bytes: none of them is a plain character.
        EXPECT_EQ(line.size(), EveryControlByte().size());
        EXPECT_EQ(line.count(QChar(0x240D)), 1);
        EXPECT_EQ(Unshown(line, form->meData->font()), QStringList());
        // The memo's own text keeps its font: the symbols' font only fills in.
        EXPECT_EQ(QRawFont::fromFont(form->meData->font()).familyName(),
                  QRawFont::fromFont(form->Memo5->font()).familyName());

        form->DataTrace(line);
        form->meData->Flush();
        form->meData->resize(600, form->meData->height());
        EXPECT_TRUE(ShotSaved(form->meData->grab().toImage(), folder.Path(QStringLiteral("data_trace.png"))));
    }
}
