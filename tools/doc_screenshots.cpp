// Remakes the pictures of the README's "Using Varlim" (docs/*.png) from the
// program itself: the main window is built offscreen, a sample vehicle is typed
// in, saved and selected, a sample run stands in for a recording, a window of
// it is dragged and exported, and a curve is added from the file and linked to
// the vehicle, each step through the control the user clicks. Then the vehicle
// tab and the power tab are grabbed.
//
//   cmake -S . -B build/rel -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/rel --target doc_screenshots --parallel
//   build/rel/doc_screenshots docs
//
// Files the steps write go to a temporary folder that stands in for the
// program's folder; only the pictures land in the folder named. A step that
// does not end as the guide says (a message box, a button not enabled, no
// curve) is printed, nothing is saved and the exit status is 1.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "app/main1.h"
#include "curves/curve_data.h"
#include "platform/application.h"
#include "platform/inifile.h"
#include "support/click.h"
#include "support/scripted_services.h"

namespace {

// The sample vehicle, as a user types it (French numbers).
void TypeVehicle(TForm1& f)
{
    f.edVehName->setText(QStringLiteral("Exemple 1.6 16v"));
    f.edRcc->setText(QStringLiteral("4,21"));
    const char* ratios[] = {"3,73", "2,05", "1,39", "1,03", "0,82", "0"};
    QLineEdit* ratioEdits[] = {f.edR1, f.edR2, f.edR3, f.edR4, f.edR5, f.edR6};
    for (int i = 0; i < 6; ++i) ratioEdits[i]->setText(QString::fromLatin1(ratios[i]));
    f.edJante->setText(QStringLiteral("15"));
    f.edAspect->setText(QStringLiteral("55"));
    f.edLargeur->setText(QStringLiteral("195"));
    f.edTemp->setText(QStringLiteral("18"));
    f.edAltitude->setText(QStringLiteral("1005"));
    f.edSCX->setText(QStringLiteral("0,62"));
    f.edMasse->setText(QStringLiteral("1090"));
    f.edSMasse->setText(QStringLiteral("80"));
    f.edInertieR->setText(QStringLiteral("14"));
    f.edCyl->setText(QStringLiteral("1598"));
}

// A full-throttle pull in third as the recording keeps it: half a second at
// part throttle, the engine speed climbing at a rate that follows a torque
// hump, then the lift-off. Read to the whole rpm with a little noise; the
// generator's own output keeps it the same on every machine.
int SampleRun(RunSample* out, int capacity)
{
    std::mt19937 gen(7);
    const double dt = 0.05;
    double rpm = 2080, t = 0;
    int n = 0;
    auto keep = [&](double r) {
        out[n].Time = static_cast<float>(t);
        out[n].Rpm = static_cast<float>(static_cast<long>(r + 0.5) + static_cast<long>(gen() % 3) - 1);
        ++n;
        t += dt;
    };
    while (t < 0.5 && n < capacity) keep(rpm + 40 * t);
    rpm += 20;
    while (rpm < 6600 && n < capacity) {
        keep(rpm);
        const double u = (rpm - 4400) / 2300;
        rpm += (255 - 95 * u * u + 15 * u * u * u) * dt;
    }
    for (int i = 0; i < 10 && n < capacity; ++i) keep(rpm - 180.0 * i);
    return n;
}

void Mouse(QWidget* w, QEvent::Type type, int x, int y)
{
    const QPointF at(x, y);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                      ? Qt::NoButton
                                      : Qt::LeftButton;
    QMouseEvent e(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The picture in at most `colours` colours, the most frequent ones, each pixel
// taken to the nearest of them: the window's flat colours and the text's
// shades survive, and the PNG stays small.
QImage FewColours(const QImage& shot, int colours)
{
    const QImage rgb = shot.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) ++counts[line[x]];
    }
    std::vector<std::pair<int, QRgb>> byCount;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) byCount.push_back({it.value(), it.key()});
    std::sort(byCount.begin(), byCount.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    QVector<QRgb> table;
    for (size_t i = 0; i < byCount.size() && table.size() < colours; ++i) table.push_back(byCount[i].second | 0xff000000u);
    return rgb.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither | Qt::AvoidDither);
}

bool Save(const QImage& picture, const QString& path)
{
    if (!FewColours(picture, 48).save(path, "PNG", 0)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    vcl::TApplication app(argc, argv);
    app.SetTitle(QStringLiteral("Varlim"));
    const QString out = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs")).absolutePath();
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(out));
        return 1;
    }
    // The pictures show a French system's window: numbers with a comma.
    vcl::SetDecimalSeparator(QLatin1Char(','));
    // The program's folder, as ./run installs it. The run file is named from
    // the scratch folder, whose random name would otherwise shift the text of
    // the file name's edit from one picture to the next.
    QTemporaryDir scratch;
    QDir::setCurrent(scratch.path());
    const QString programFolder = scratch.filePath(QStringLiteral("varlim/dist"));
    QDir().mkpath(programFolder);
    vcl::SetApplicationFolder(programFolder);
    const QString runFile = QStringLiteral("varlim/dist/pleine_charge.txt");
    ScriptedDialogs dialogs;
    InitMainUnitGlobals();

    bool ok = true;
    {
        TForm1 form;
        form.show();
        // What the guide says the user sees at each step; a message box shown
        // on the way is a step that went wrong.
        auto check = [&](bool holds, const char* what) {
            if (!holds) std::fprintf(stderr, "not as the guide says: %s\n", what);
            ok = ok && holds;
        };
        auto noMessage = [&](const char* step) {
            for (const ShownMessage& m : dialogs.messages) std::fprintf(stderr, "%s: %s\n", step, qPrintable(m.text));
            check(dialogs.messages.empty(), step);
            dialogs.messages.clear();
        };

        // Vehicle: typed, gear speeds from the ratios, saved, picked from the
        // list, selected: the work tabs appear.
        form.PageControl1->setCurrentWidget(form.TabSheet2);
        check(!vcl::TabVisible(form.PageControl1, form.TabSheet3), "work tabs hidden before a selection");
        TypeVehicle(form);
        ClickAsTheUser(form.Button2);
        ClickAsTheUser(form.btWmodifs);
        ClickAsTheUser(form.lbVeh->viewport());
        ClickAsTheUser(form.btVehSelec);
        noMessage("vehicle");
        check(form.StatusBar->PanelText(0) == QStringLiteral("Véhicule sélectionné : Exemple 1.6 16v"), "vehicle named");
        for (QWidget* tab : {form.TabSheet3, form.tsPuissance, form.TabSheet9})
            check(vcl::TabVisible(form.PageControl1, tab), "work tabs shown after the selection");

        // The run, as "Stopper" leaves a recording: drawn on the view. Then a
        // drag over the pull alone, which enables "Exporter vers fichier".
        form.PageControl1->setCurrentWidget(form.TabSheet3);
        LinkData& link = form.LinkRecord;
        link.RunSampleCount = SampleRun(link.RunSamples.data(), static_cast<int>(link.RunSamples.size()));
        link.Acquiring = true;
        ClickAsTheUser(form.btSrpm);
        check(!form.btExp->isEnabled(), "export waits for a drag");
        const float last = link.RunSamples[static_cast<size_t>(link.RunSampleCount - 1)].Time;
        const float pxPerSecond = (form.img1->width() - 30) / static_cast<float>(static_cast<int>(last + 1));
        const int from = 30 + static_cast<int>(0.55f * pxPerSecond);
        const int to = 30 + static_cast<int>((last - 0.45f) * pxPerSecond);
        Mouse(form.img1, QEvent::MouseButtonPress, from, 90);
        Mouse(form.img1, QEvent::MouseMove, (from + to) / 2, 90);
        Mouse(form.img1, QEvent::MouseButtonRelease, to, 90);
        check(form.btExp->isEnabled(), "export enabled by the drag");
        dialogs.saveAnswers.push_back(runFile);
        ClickAsTheUser(form.btExp);
        noMessage("run export");
        check(QFileInfo(runFile).size() > 0, "run file written");

        // Power tab: the file, "Ajouter une courbe", the read-out under the
        // mouse, "Affecter au veh." confirmed.
        form.PageControl1->setCurrentWidget(form.tsPuissance);
        dialogs.openAnswers.push_back(runFile);
        ClickAsTheUser(form.Button9);
        ClickAsTheUser(form.btGraphC);
        Mouse(form.Image1, QEvent::MouseMove, 300, 120);
        dialogs.yesNoAnswers.push_back(true);
        ClickAsTheUser(form.Button21);
        noMessage("curve");
        check(CurveStore.CurveCount == 1, "one curve added");
        check(form.lbStats->text().endsWith(QStringLiteral("Cv")), "read-out under the mouse");
        const vcl::TIniFile vehicles(programFolder + QStringLiteral("/vehicules.ini"));
        check(vehicles.ReadInteger(QStringLiteral("Exemple 1.6 16v"), QStringLiteral("nbcoeff"), -1) > 0,
              "curve linked to the vehicle");

        if (ok) {
            QApplication::processEvents();
            const QImage power = form.grab().toImage();
            form.PageControl1->setCurrentWidget(form.TabSheet2);
            form.pagectrl->setCurrentWidget(form.TabSheet5);
            QApplication::processEvents();
            const QImage vehicle = form.grab().toImage();
            ok = Save(vehicle, out + QStringLiteral("/vehicle_tab.png")) && Save(power, out + QStringLiteral("/power_tab.png"));
        }
    }
    FinalizeMainUnitGlobals();
    return ok ? 0 : 1;
}
