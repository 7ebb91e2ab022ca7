// Remakes the pictures of the README's "Using Varlim" (docs/*.png) from the
// program itself: the main window is built offscreen, a sample vehicle is typed
// in, saved and selected, a sample run stands in for a recording, a window of
// it is dragged and exported, and a curve is added from the file and linked to
// the vehicle. On the acceleration diagram the curve's points are loaded, the
// envelope is computed, memorised and raced, then the gear curves and an
// overtaking time are computed. Each step goes through the control the user
// clicks. Then the vehicle tab, the power tab and the diagram tab are grabbed.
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
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "app/main1.h"
#include "curves/curve_data.h"
#include "diagram/anim.h"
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

// A clock that moves on 4 ms at every reading: the race's 20-odd seconds run
// in a moment, step for step as on the real clock.
class QuickClock : public vcl::ClockService {
public:
    QuickClock() { vcl::SetClock(this); }
    ~QuickClock() override { vcl::SetClock(nullptr); }
    double Now() override { return now_ += 4.0 / 86400000.0; }
private:
    double now_ = 46000.5;
};

// Lets the window finish its pending work: the chart lays its legend out
// again over a few rounds of events after a series is shown again.
void Settle()
{
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
}

int LineCount(const vcl::TMemo* memo)
{
    QStringList lines = memo->Lines();
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return static_cast<int>(lines.size());
}

// Every line of the memo matches the pattern.
bool AllLinesMatch(const vcl::TMemo* memo, const QString& pattern)
{
    const QRegularExpression re(QLatin1Char('^') + pattern + QLatin1Char('$'));
    const QStringList lines = memo->Lines();
    return !lines.isEmpty() && std::all_of(lines.begin(), lines.end(), [&](const QString& l) { return re.match(l).hasMatch(); });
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

    bool ok = true;
    {
        TForm1 form;
        TForm4 race(form.Diagram);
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
        check(form.CurveStore.CurveCount() == 1, "one curve added");
        check(form.lbStats->text().endsWith(QStringLiteral("Cv")), "read-out under the mouse");
        const vcl::TIniFile vehicles(programFolder + QStringLiteral("/vehicules.ini"));
        check(vehicles.ReadInteger(QStringLiteral("Exemple 1.6 16v"), QStringLiteral("nbcoeff"), -1) > 0,
              "curve linked to the vehicle");

        // Diagram: "Source mémoire" loads the last curve every 10 rpm (cv).
        Settle();
        const QImage power = form.grab().toImage();
        form.PageControl1->setCurrentWidget(form.TabSheet9);
        ClickAsTheUser(form.Button29);
        const int rows = LineCount(form.meReg);
        check(rows > 100 && rows == LineCount(form.mePow), "curve points in both memos");
        check(form.rbDCV->isChecked(), "power in cv");

        // "Max" ticked: the envelope, and the race buttons enabled for good.
        check(!form.Button37->isEnabled() && !form.Button38->isEnabled(), "race buttons wait for Max");
        ClickAsTheUser(form.cbMax);
        ClickAsTheUser(form.Button28);
        noMessage("diagram with Max");
        check(form.Series8->Count() > 0 && !form.Series1->Active(), "the envelope alone");
        check(form.Button37->isEnabled() && form.Button38->isEnabled(), "race buttons enabled");
        ClickAsTheUser(form.Button38);
        check(form.Series9->Count() == form.Series8->Count() && race.MemorisedVmax == race.CurrentVmax &&
                  race.CurrentVmax > 0,
              "envelope and Vmax memorised");
        ClickAsTheUser(form.Button37);
        check(race.isVisible(), "Animation shows the race");
        {
            QuickClock quick;
            ClickAsTheUser(race.Button1);
        }
        noMessage("race");
        std::printf("race, current vehicle:\n  %s\nmemorised:\n  %s\n",
                    qPrintable(race.Memo1->Lines().join(QStringLiteral("\n  "))),
                    qPrintable(race.Memo2->Lines().join(QStringLiteral("\n  "))));
        check(!race.Racing() && race.Memo1->Lines() == race.Memo2->Lines(), "the memorised car races alike");
        check(AllLinesMatch(race.Memo1, QStringLiteral("(\\d+-100 : |400m de \\d+km/h : |80-120 : ).*s.*")) &&
                  LineCount(race.Memo1) == 3,
              "three result lines per car");
        race.hide();

        // "Max" unticked: a curve per gear, the best accelerations, the shifts and Vmax.
        ClickAsTheUser(form.cbMax);
        ClickAsTheUser(form.Button28);
        noMessage("diagram");
        std::printf("diagram:\n  %s\n  %s\n", qPrintable(form.meDRes->Lines().join(QStringLiteral("\n  "))),
                    qPrintable(form.meDpas->Lines().join(QStringLiteral("\n  "))));
        check(LineCount(form.meDRes) == 5 && AllLinesMatch(form.meDRes, QString::fromUtf8("\\d°: [0-9,]+m/s²")),
              "best acceleration of each of the five gears");
        const QStringList shifts = form.meDpas->Lines();
        check(shifts.size() == 5 && AllLinesMatch(form.meDpas, QStringLiteral("(\\d->\\d|Vmax) : \\d+km/h \\(\\d+rpm\\)")) &&
                  shifts.last().startsWith(QStringLiteral("Vmax : ")),
              "four shifts and Vmax");

        // Overtaking: 80 to 120 km/h in third, the form's defaults.
        ClickAsTheUser(form.Button34);
        noMessage("overtaking");
        const QString time = form.lbResRepr->text();
        std::printf("overtaking 80-120 in third: %s\n", qPrintable(time));
        check(QRegularExpression(QStringLiteral("^\\d+(,\\d)?s$")).match(time).hasMatch() && time != QStringLiteral("0s") &&
                  time != QStringLiteral("60s"),
              "an overtaking time");
        // A start below third gear's lowest speed, and a sixth gear the car has not.
        const struct {
            QLineEdit* edit;
            const char* text;
            const char* message;
        } refused[] = {{form.Edit5, "20", "Vitesses invalides"}, {form.Edit8, "6", "Rapport invalide"}};
        for (const auto& r : refused) {
            const QString kept = r.edit->text();
            r.edit->setText(QString::fromLatin1(r.text));
            ClickAsTheUser(form.Button34);
            check(dialogs.messages.size() == 1 && dialogs.messages[0].text == QString::fromUtf8(r.message) &&
                      form.lbResRepr->text() == time,
                  r.message);
            dialogs.messages.clear();
            r.edit->setText(kept);
        }

        if (ok) {
            Settle();
            const QImage diagram = form.grab().toImage();
            form.PageControl1->setCurrentWidget(form.TabSheet2);
            form.pagectrl->setCurrentWidget(form.TabSheet5);
            Settle();
            const QImage vehicle = form.grab().toImage();
            ok = Save(vehicle, out + QStringLiteral("/vehicle_tab.png")) && Save(power, out + QStringLiteral("/power_tab.png")) &&
                 Save(diagram, out + QStringLiteral("/diagram_tab.png"));
        }
    }
    return ok ? 0 : 1;
}
