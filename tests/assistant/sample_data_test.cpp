// The sample data set shipped for a first run, read through the assistant's
// own window: brands, models, the four figures, and a model with a missing key.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringDecoder>

#include "assistant/Ostrabemain.h"
#include "assistant_support.h"
#include "support/scripted_services.h"
#include "support/temp_folder.h"

using ostrabe::TForm1;

namespace {

const QString kSample = QStringLiteral(OSTRABE_SAMPLE_DIR);

// Lists every file under the sample folder and its subfolders, as paths relative to that folder,
// sorted so they can be compared with a fixed list; the list is empty if the folder holds no
// files.
QStringList SampleFiles()
{
    QStringList out;
    QDirIterator it(kSample, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) out << QDir(kSample).relativeFilePath(it.next());
    // Sorting makes the result independent of the order in which the directory iterator walks the
    // folders.
    out.sort();
    return out;
}

class SampleData : public ::testing::Test {
protected:
    // Copies each sample file, keeping its relative path, into the temporary program folder before
    // every test, so the window reads the sample set; the db folder is made first.
    void SetUp() override
    {
        QDir().mkpath(folder.Path(QStringLiteral("db")));
        for (const QString& name : SampleFiles()) {
            QFile f(kSample + QLatin1Char('/') + name);
            // A fatal failure here ends SetUp and names the file, and the test body is then not
            // run.
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(name);
            folder.Write(name, f.readAll());
        }
    }
    TempProgramFolder folder;
    // Collects the messages the window would show, so tests can check that none appeared.
    ScriptedDialogs dialogs;
};

TEST(SampleFiles, Windows1252WithCrLf)
{
    const QStringList files = SampleFiles();
    EXPECT_EQ(files, (QStringList{"db/Citroën.dat", "db/Peugeot.dat", "db/Renault.dat", "db/Škoda.dat", "liste.dat"}));
    for (const QString& name : files) {
        QFile f(kSample + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        ASSERT_TRUE(bytes.endsWith("\r\n")) << qPrintable(name);
        // Every line ends with CR LF, and nothing else holds a line end.
        EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")) << qPrintable(name);
        // With the check above, any lone CR or lone LF would make one of the two counts differ
        // from the CR LF count.
        EXPECT_EQ(bytes.count('\r'), bytes.count("\r\n")) << qPrintable(name);
        // Every file holds accented letters, as single Windows-1252 bytes: read as UTF-8 they fail.
        QStringDecoder utf8(QStringDecoder::Utf8);
        // The decoded text itself is unused; only the decoder's error state is checked.
        const QString asUtf8 = utf8(bytes);
        EXPECT_TRUE(utf8.hasError()) << qPrintable(name);
    }
    QFile index(kSample + QStringLiteral("/liste.dat"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    // The brand index lists the four brands in the combo's order, one per CR LF line.
    EXPECT_EQ(index.readAll(), QByteArray("Citro\xEBn\r\nPeugeot\r\nRenault\r\n\x8Akoda\r\n"));
}

TEST_F(SampleData, BrandsModelsAndFiguresShowInTheWindow)
{
    TForm1 form;
    EXPECT_TRUE(dialogs.messages.empty());
    // The combo shows the index's brands decoded to Unicode, in file order.
    EXPECT_EQ(Items(form.cb1), (QStringList{"Citroën", "Peugeot", "Renault", "Škoda"}));

    Choose(form.cb1, QStringLiteral("Renault"));
    EXPECT_EQ(Items(form.cb2), (QStringList{"Clio IV 0.9 TCe 90", "Mégane III 1.5 dCi 110", "Zoé R110"}));
    Choose(form.cb2, QStringLiteral("Mégane III 1.5 dCi 110"));
    EXPECT_EQ(Fields(form), (QStringList{"2,19 - 0,32 - 0,70", "1280", "8,4 - 15,3 - 24,0 - 33,1 - 41,5 - 49,8",
                                         "205/55 R16"}));
    // The model without a gear line.
    Choose(form.cb2, QStringLiteral("Zoé R110"));
    // The missing gear line shows as the read-error text in the gear field, while the other three
    // figures still show.
    EXPECT_EQ(Fields(form), (QStringList{"2,24 - 0,29 - 0,65", "1480", "Erreur lecture", "195/55 R16"}));

    Choose(form.cb1, QStringLiteral("Škoda"));
    EXPECT_EQ(Items(form.cb2),
              (QStringList{"Fabia 1.0 TSI 95", "Octavia Combi 2.0 TDI 150", "Superb 2.0 TSI 280 DSG 4×4"}));
    Choose(form.cb2, QStringLiteral("Superb 2.0 TSI 280 DSG 4×4"));
    EXPECT_EQ(form.le3->text(), QStringLiteral("6,9 - 11,8 - 18,2 - 25,4 - 33,6 - 41,7 - 50,2"));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(SampleData, EveryOtherModelHasItsFourFiguresAndAConsistentSCx)
{
    // The text the readers give for a missing key, used here as the marker to compare against.
    const QString err = QString::fromLatin1(ostrabe::kReadError);
    int models = 0;
    for (const QString& brand : ostrabe::ReadBrandIndex()) {
        const QStringList names = ostrabe::ReadModelNames(brand);
        EXPECT_GE(names.size(), 2) << qPrintable(brand);
        for (const QString& model : names) {
            ++models;
            const ostrabe::ModelFigures f = ostrabe::ReadModelFigures(brand, model);
            // The one model known to lack its gear line is checked only for the marker.
            if (model == QStringLiteral("Zoé R110")) {
                EXPECT_EQ(f.rpm, err);
                continue;
            }
            for (const QString& v : {f.cx, f.kg, f.rpm, f.pn}) EXPECT_NE(v, err) << qPrintable(brand + " " + model);
            // Frontal area times Cx is the SCx shown, to its two decimals.
            const QStringList cx = f.cx.split(QStringLiteral(" - "));
            ASSERT_EQ(cx.size(), 3) << qPrintable(model);
            // Worked example: for "2,19 - 0,32 - 0,70", 2.19 × 0.32 = 0.7008, within 0.0051 of
            // 0.70; the tolerance covers rounding to two decimals.
            const double area = vcl::StrToFloat(cx[0]), coef = vcl::StrToFloat(cx[1]), scx = vcl::StrToFloat(cx[2]);
            EXPECT_NEAR(area * coef, scx, 0.0051) << qPrintable(model);
            // The gear line holds one figure per gear, split on " - "; the Mégane line above gives
            // 6.
            const int gears = f.rpm.split(QStringLiteral(" - ")).size();
            EXPECT_GE(gears, 5) << qPrintable(model);
            EXPECT_LE(gears, 7) << qPrintable(model);
        }
    }
    // Eleven models across the four brands; Renault and Škoda hold three each, so Citroën and
    // Peugeot hold five between them.
    EXPECT_EQ(models, 11);
}

} // namespace
