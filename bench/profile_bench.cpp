// Cost of the vehicle handlers with a large vehicules.ini: 10,000 profiles with
// a stored curve each (about 4 MB).
//
//   cmake -S . -B build/rel -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/rel --target profile_bench
//   QT_QPA_PLATFORM=offscreen build/rel/profile_bench
//
// Start-up is the main window's construction (the list read from section
// "liste" and sorted into the list box among the rest), and that list step
// alone; then a click on a vehicle (its profile loaded into the edits and the
// constants computed), "Enregistrer", "Affecter au veh." and "Supprimer", each
// through its handler, each reading and writing the whole file under its lock.
#include <QElapsedTimer>
#include <QListWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "platform/encoding.h"
#include "platform/forms.h"
#include "platform/inifile.h"

namespace {

constexpr int kVehicles = 10000;
constexpr int kRounds = 15;

class YesDialogs : public vcl::DialogService {
public:
    YesDialogs() { vcl::SetDialogs(this); }
    ~YesDialogs() override { vcl::SetDialogs(nullptr); }
    void ShowMessage(const QString& text, const QString&, vcl::MsgKind) override
    {
        std::printf("message: %s\n", text.toUtf8().constData());
    }
    bool AskYesNo(const QString&, const QString&) override { return true; }
    QString OpenFile(const vcl::FileDialogRequest&) override { return QString(); }
    QString SaveFile(const vcl::FileDialogRequest&) override { return QString(); }
};

QString Name(int i) { return QStringLiteral("Véhicule %1").arg(i, 5, 10, QLatin1Char('0')); }

QByteArray LargeFile()
{
    QString text = QStringLiteral("[liste]\r\n");
    for (int i = 0; i < kVehicles; ++i) text += Name(i) + QLatin1Char('=') + Name(i) + QStringLiteral("\r\n");
    const QString body = QString::fromUtf8(
        "couple conique=4,06\r\n1e=3,73\r\n2e=2,05\r\n3e=1,32\r\n4e=0,97\r\n5e=0,79\r\n6e=0\r\n"
        "v1e=7,33\r\nv2e=13,35\r\nv3e=20,73\r\nv4e=28,21\r\nv5e=34,64\r\nv6e=0\r\n"
        "jante=14\r\naspect=60\r\nlargeur=185\r\nPT=12\r\ninertieR=14\r\ninertieT=0,12\r\nSCX=0,65\r\n"
        "altitude=1013\r\nt°=18\r\nhumidite=12\r\nmasse=1050\r\nmasseeqpt=80\r\ncylindree=1390\r\nnbcyl=4\r\n"
        "maxrich=15\r\nrhodiesel=850\r\nrhoess=750\r\ntxrempl=85\r\nmolD=150\r\nmolE=120\r\n"
        "diesel=0\r\nmaf=1\r\nclv=0\r\n"
        "nbcoeff=10\r\nr0=1500\r\nrfin=6500\r\ncoeff0=-1,5E-6\r\ncoeff1=0,12\r\ncoeff2=45,5\r\ncoeff3=1,25\r\n"
        "coeff4=-3,5E-3\r\ncoeff5=2,25E-2\r\ncoeff6=7,5\r\ncoeff7=-0,125\r\ncoeff8=12,5\r\ncoeff9=100,25\r\n");
    for (int i = 0; i < kVehicles; ++i) text += QLatin1Char('[') + Name(i) + QStringLiteral("]\r\n") + body;
    return vcl::ToAnsi(text);
}

double Ms(QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

void Report(const char* what, const std::vector<double>& ms)
{
    std::printf("%-44s median %7.2f ms, worst %7.2f ms (budget 100 ms)\n", what, Percentile(ms, 0.5),
                Percentile(ms, 1.0));
}

void Select(TForm1& form, const QString& name)
{
    const auto found = form.lbVeh->findItems(name, Qt::MatchExactly);
    form.lbVeh->setCurrentItem(found.value(0));
}

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    YesDialogs dialogs;
    QTemporaryDir dir;
    vcl::SetApplicationFolder(dir.path());
    // The window alone, without a vehicle file, for comparison.
    std::vector<double> bare;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        TForm1 form;
        bare.push_back(Ms(t));
    }
    {
        QFile f(TForm1::VehicleFileName());
        f.open(QIODevice::WriteOnly);
        f.write(LargeFile());
        std::printf("vehicules.ini: %d profiles, %.1f MB\n", kVehicles, f.size() / 1e6);
    }

    std::vector<double> startup, list, load, save, link, erase;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer t;
        t.start();
        {
            // The constructor's list step on its own.
            QListWidget box;
            const vcl::TIniFile ini(TForm1::VehicleFileName());
            box.addItems(vcl::SortedTexts(ini.ReadSection(QStringLiteral("liste"))));
            list.push_back(Ms(t));
            if (box.count() != kVehicles - round) std::printf("list holds %d\n", box.count());
        }
        t.restart();
        TForm1 form;
        startup.push_back(Ms(t));

        const QString name = Name(100 + round);
        Select(form, name);
        t.restart();
        form.lbVehClick(form.lbVeh);
        load.push_back(Ms(t));

        form.edMasse->setText(QString::number(1100 + round));
        t.restart();
        form.btWmodifsClick(form.btWmodifs);
        save.push_back(Ms(t));

        CurveAdd curve;
        curve.curve = TorqueCurve();
        curve.curve->coeffCount = 12;
        for (int i = 0; i < 12; ++i) curve.curve->coefficients[i] = 0.5 * i - 2;
        curve.counted = true;
        form.CurveStore.Take(curve);
        t.restart();
        form.Button21Click(form.Button21);
        link.push_back(Ms(t));

        Select(form, Name(kVehicles - 1 - round));
        t.restart();
        form.Button7Click(form.Button7);
        erase.push_back(Ms(t));
    }
    Report("start-up without vehicules.ini", bare);
    Report("start-up (main window, list included)", startup);
    Report("the list alone (read, section, sort)", list);
    Report("click on a vehicle (load)", load);
    Report("\"Enregistrer\"", save);
    Report("\"Affecter au veh.\"", link);
    Report("\"Supprimer\"", erase);
    vcl::SetApplicationFolder(QString());
    return 0;
}
