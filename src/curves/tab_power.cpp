#include <QFile>
#include <algorithm>
#include <QFrame>

#include "acquisition/save_dialog.h"
#include "app/main1.h"
#include "app/open_dialog.h"
#include "curves/curve_add.h"
#include "curves/curve_draw.h"
#include "curves/curve_export.h"
#include "curves/curve_fit.h"
#include "curves/roadload.h"
#include "curves/run_loader.h"
#include "platform/services.h"
#include "platform/whole_file.h"
#include "platform/inifile.h"
#include "vehicle/profile_file.h"

namespace {

vcl::TImage* MakeImage(QWidget* parent, const char* name, int x, int y, int w, int h, const QString& accessibleName)
{
    auto* img = new vcl::TImage(parent);
    img->setObjectName(QString::fromLatin1(name));
    img->SetBounds(x, y, w, h);
    img->setAccessibleName(accessibleName);
    return img;
}

vcl::TMemo* HiddenMemo(QWidget* parent, const char* name)
{
    vcl::TMemo* m = vcl::MakeMemo(parent, name, 0, 0, 185, 89, QString::fromLatin1(name));
    m->setVisible(false);
    return m;
}

} // namespace

const std::vector<TForm1::CurveStatRow>& TForm1::CurveStatRows()
{
    static const std::vector<CurveStatRow> rows = {
        {CurveStat::Pmax, &TForm1::Label39, "Label39", &TForm1::lbPmax, "lbPmax", "Puissance max/régime :",
         "Max power at rpm :", "0cv (0kW) - 0tr/mn", true},
        {CurveStat::Cmax, &TForm1::Label40, "Label40", &TForm1::lbCmax, "lbCmax", "Couple max/régime :",
         "Max torque at rpm :", "0Nm - 0tr/mn"},
        {CurveStat::Elasticite, &TForm1::Label41, "Label41", &TForm1::lbElasticite, "lbElasticite", "Elasticité :",
         "Elasticity :", "0"},
        {CurveStat::MeanPsi, &TForm1::Label42, "Label42", &TForm1::lbMeanPsi, "lbMeanPsi", "PME :", "MEP :", "0bar"},
        {CurveStat::PCratio, &TForm1::label49, "label49", &TForm1::lbPCratio, "lbPCratio", "%Cmax à Pmax :",
         "%Tmax at Pmax :", "0%"},
        {CurveStat::Pspe, &TForm1::Label43, "Label43", &TForm1::lbPspe, "lbPspe", "Puissance spécifique :",
         "Specific power :", "0cv/L (0kW/L)"},
        {CurveStat::Cspe, &TForm1::Label44, "Label44", &TForm1::lbCspe, "lbCspe", "Couple spécifique :",
         "Specific torque :", "0Nm/L"},
        {CurveStat::CoeffRempl, &TForm1::lbCoeffRemplCaption, "lbCoeffRemplCaption", &TForm1::lbCoeffRempl,
         "lbCoeffRempl", " Coeff. de remplissage :", nullptr, "0"},
        {CurveStat::PowEff, &TForm1::lbPowEffCaption, "lbPowEffCaption", &TForm1::lbPowEff, "lbPowEff",
         "Pmoy efficace :", nullptr, "0cv"},
    };
    return rows;
}

QList<QPair<QWidget*, QString>> TForm1::CurveStatEnglishCaptions() const
{
    QList<QPair<QWidget*, QString>> captions;
    for (const CurveStatRow& row : CurveStatRows())
        if (row.english) captions.append({this->*row.caption, QString::fromUtf8(row.english)});
    return captions;
}

void TForm1::BuildPowerTab()
{
    QWidget* t = tsPuissance;

    // Curves under the axes; the legend and the statistics on the right.
    Image1 = MakeImage(t, "Image1", 32, 25, 538, 240, QStringLiteral("Courbes de puissance et de couple"));
    img2 = MakeImage(t, "img2", 1, 25, 599, 263, QStringLiteral("Axes des courbes"));
    img2->SetTransparent(true);
    Image1->OnMouseMove = [this](int x, int y) { Image1MouseMove(Image1, 0, x, y); };
    img2->OnMouseMove = [this](int x, int y) { Image1MouseMove(img2, 0, x, y); };
    QPalette blue, red;
    blue.setColor(QPalette::WindowText, Qt::blue);
    red.setColor(QPalette::WindowText, Qt::red);
    vcl::MakeLabel(t, "lbAxisPower", QStringLiteral("P(CV)"), 2, 290, 40, 15)->setPalette(blue);
    vcl::MakeLabel(t, "lbAxisTorque", QStringLiteral("C(Nm)"), 562, 290, 40, 15)->setPalette(red);
    vcl::MakeLabel(t, "lbAxisRpm", QStringLiteral("tr/mn"), 520, 290, 40, 15);

    // The legend's frame, captioned by a label over its top edge.
    auto* legendFrame = new QFrame(t);
    vcl::Place(legendFrame, "bvLegende", 604, 30, 209, 104);
    legendFrame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Label62 = vcl::MakeLabel(t, "Label62", QStringLiteral("Légende :"), 610, 22, -1, 15);
    Label62->setAutoFillBackground(true);
    imLeg = MakeImage(t, "imLeg", 609, 40, 199, 88, QStringLiteral("Légende"));
    imLeg->OnMouseDown = [this](int button, int x, int y) { imLegMouseDown(imLeg, button, 0, x, y); };

    const std::vector<CurveStatRow>& rows = CurveStatRows();
    // Captions in one column, values in the rest of the box's inner width
    // (its frame takes 3 pixels on the right).
    constexpr int firstRow = 18, rowPitch = 18, left = 4, captionWidth = 120, right = 245;
    constexpr int valueX = left + captionWidth + 2, ownLineX = left + 10;
    const int lines = static_cast<int>(rows.size() + std::count_if(rows.begin(), rows.end(),
                                                                   [](const CurveStatRow& r) { return r.ownLine; }));
    // The rows, then the read-out under them.
    const int readOutY = firstRow + lines * rowPitch + 4;
    GroupBox9 = vcl::MakeGroup(t, "GroupBox9", QStringLiteral("Statistiques :"), 604, 138, 249, readOutY + 22);
    QFont small = GroupBox9->font();
    small.setPixelSize(10);
    int y = firstRow;
    for (const CurveStatRow& row : rows) {
        QLabel* caption = this->*row.caption =
            vcl::MakeLabel(GroupBox9, row.captionName, QString::fromUtf8(row.french), left, y, captionWidth, 17);
        if (row.ownLine) y += rowPitch;
        const int x = row.ownLine ? ownLineX : valueX;
        // The value is named by its caption, in whichever language it shows.
        QLabel* value = this->*row.value = vcl::MakeValueLabel(GroupBox9, row.valueName, QString::fromUtf8(row.initial),
                                                               x, y, right - x + 1, 17, caption);
        caption->setFont(small);
        value->setFont(small);
        y += rowPitch;
    }
    lbStats = vcl::MakeLabel(GroupBox9, "lbStats", QStringLiteral("Puissance / couple / régime"), 4, readOutY, 241, 17);
    QFont bold = lbStats->font();
    bold.setBold(true);
    lbStats->setFont(bold);

    // Group box "Contrôle" under the curves.
    QWidget* g = GroupBox14 = vcl::MakeGroup(t, "GroupBox14", QStringLiteral("Contrôle"), 1, 306, 602, 96);
    btGraphC = vcl::MakeButton(g, "btGraphC", QStringLiteral("Ajouter une courbe"), 8, 16, 130, 25);
    Label45 = vcl::MakeLabel(g, "Label45", QStringLiteral("Rapport engagé :"), 144, 20, 106, 17);
    cbGear = vcl::MakeCombo(g, "cbGear", {"1", "2", "3", "4", "5", "6"}, 252, 17, 42, 21, Label45);
    cbGear->setCurrentIndex(2);
    Label46 = vcl::MakeLabel(g, "Label46", QStringLiteral("Données :"), 300, 20, 62, 17);
    Edit28 = vcl::MakeEdit(g, "Edit28", QString(), 364, 17, 140, 21, Label46, QStringLiteral("Fichier d'acquisition"));
    Button9 = vcl::MakeButton(g, "Button9", QStringLiteral("Parcourir"), 508, 15, 86, 25);

    Label61 = vcl::MakeLabel(g, "Label61", QStringLiteral("Lissage"), 8, 48, 48, 17);
    tbLisse = new QSlider(Qt::Horizontal, g);
    vcl::Place(tbLisse, "tbLisse", 56, 44, 170, 25);
    tbLisse->setRange(0, 20);
    tbLisse->setSingleStep(1);
    tbLisse->setPageStep(1);
    tbLisse->setTickInterval(1);
    tbLisse->setTickPosition(QSlider::TicksBelow);
    tbLisse->setValue(12);
    Label61->setBuddy(tbLisse);
    tbLisse->setAccessibleName(QStringLiteral("Lissage"));
    cbSAE = vcl::MakeCheckBox(g, "cbSAE", QStringLiteral("Corrigé SAE"), 236, 47, 100, 17);
    cbRawDat = vcl::MakeCheckBox(g, "cbRawDat", QStringLiteral("Voir données brutes"), 340, 47, 146, 17);
    Button21 = vcl::MakeButton(g, "Button21", QStringLiteral("Affecter au veh."), 490, 44, 104, 25);

    cbPower = vcl::MakeCheckBox(g, "cbPower", QStringLiteral("Puissance"), 8, 74, 84, 17, true);
    cbCouple = vcl::MakeCheckBox(g, "cbCouple", QStringLiteral("Couple"), 96, 74, 70, 17, true);
    cbGrille = vcl::MakeCheckBox(g, "cbGrille", QStringLiteral("Afficher quadrillage"), 170, 74, 150, 17, true);
    Button11 = vcl::MakeButton(g, "Button11", QStringLiteral("Effacer"), 380, 70, 80, 25);
    Button4 = vcl::MakeButton(g, "Button4", QStringLiteral("Exporter données"), 464, 70, 130, 25);

    // Hidden working controls.
    Memo1 = HiddenMemo(t, "Memo1");
    Memo2 = HiddenMemo(t, "Memo2");
    Memo3 = HiddenMemo(t, "Memo3");
    Memo4 = vcl::MakeMemo(t, "Memo4", 500, 40, 300, 300, QStringLiteral("Coefficients de la courbe"));
    Memo4->setVisible(false);
    Memo4->OnDblClick = [this] { Memo4DblClick(Memo4); };
    Button3 = vcl::MakeButton(t, "Button3", QStringLiteral("load+der"), 0, 0, 75, 25);
    Button3->setVisible(false);
    Button5 = vcl::MakeButton(t, "Button5", QStringLiteral("Button5"), 0, 0, 75, 25);
    Button5->setVisible(false);
    cbAcqGraph = vcl::MakeCheckBox(t, "cbAcqGraph", QStringLiteral("tracer données acquises"), 0, 0, 150, 17);
    cbAcqGraph->setVisible(false);

    connect(btGraphC, &QPushButton::clicked, this, [this] { btGraphCClick(btGraphC); });
    connect(Button9, &QPushButton::clicked, this, [this] { Button9Click(Button9); });
    connect(Button21, &QPushButton::clicked, this, [this] { Button21Click(Button21); });
    connect(Button11, &QPushButton::clicked, this, [this] { Button11Click(Button11); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(Button4); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(Button3); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(Button5); });
}

CurveReader TForm1::CurveReaderNow() { return CurveReader{CurveStore, cbSAE->isChecked(), RoadLoadConstants.SaeFactor}; }

vcl::Extended TForm1::EvaluateCurve(int c, int rpm, bool wantPower) { return CurveReaderNow()(c, rpm, wantPower); }

void TForm1::Button3Click(QObject*)
{
    const bool fromFile = !cbAcqGraph->isChecked();
    QStringList lines;
    if (fromFile) {
        QFile file(Edit28->text());
        if (!file.open(QIODevice::ReadOnly))
            throw vcl::EInOutError(QStringLiteral("Impossible de lire le fichier ") + Edit28->text());
        lines = RunTextLines(file.readAll());
    } else {
        lines = Memo1->Lines();
    }
    RunTextLoad load;
    try {
        load = LoadRunRecords(lines, RunTable);
    } catch (...) {
        // A refused run is left in the run text as it was read.
        if (fromFile) Memo1->SetLines(lines);
        throw;
    }
    // A run longer than the tables is thinned: the run text becomes the lines
    // kept, so the adds that follow work on what the table holds.
    if (fromFile || load.kept.size() != lines.size()) Memo1->SetLines(load.kept);
    if (load.step > 1) StatusTrace(RunThinningTrace(static_cast<int>(load.kept.size()), load.lineCount));
}

void TForm1::Button5Click(QObject*) {}

void TForm1::Button9Click(QObject*)
{
    cbAcqGraph->setChecked(false);
    OpenDialog1().initialDir = vcl::ApplicationFolder();
    const QString path = ExecuteOpenDialog1();
    if (!path.isEmpty()) Edit28->setText(path);
}

void TForm1::btGraphCClick(QObject* Sender)
{
    const bool stored = Sender == btVehSelec;
    // What can be checked before anything changes: a vehicle without a stored
    // curve adds nothing and says nothing; a run file that is not there.
    std::optional<StoredCurve> vehicleCurve;
    if (stored) {
        vehicleCurve = ReadStoredCurve(vcl::TIniFile(VehicleFileName()), edVehName->text());
        if (!vehicleCurve) return;
    } else if (Sender != btAffCourbe && !vcl::FileExists(Edit28->text())) {
        vcl::ShowMessage(QStringLiteral("Fichier invalide"));
        return;
    }

    Memo2->Clear();
    if (!cbAcqGraph->isChecked()) Memo1->Clear();
    if (!stored) Button3Click(nullptr);
    const int n = Memo1->LineCount();

    // From here the add is computed in `add`, and the store takes it in one
    // step: whole when the add completes, or, when it stops, what it keeps by
    // then. An add past this point marks a curve shown and available, also
    // when it is refused. A stored curve is counted from the start: an error
    // after it (the gear speed, the scan) keeps it, with its count and range.
    CurveAdd add;
    add.shown = true;
    if (vehicleCurve) add = StoredCurveAdd(CurveStore, *vehicleCurve);
    const RpmRange rangeBefore = CurveStore.CommonRange();
    bool newMaximum = false;
    try {
        const int gear = vcl::StrToInt(cbGear->currentText());
        const QLineEdit* gearSpeeds[] = {edRv1, edRv2, edRv3, edRv4, edRv5, edRv6};
        const float v1000 = vcl::Single(EditToFloat(gearSpeeds[std::clamp(gear, 1, 6) - 1]));

        if (CurveStore.Full()) {
            // A refused stored curve leaves its coefficients, count and range
            // in the column past the seven curves.
            add.counted = false;
            CurveStore.Take(add);
            vcl::ShowMessage(QStringLiteral("Nombre maximal de courbes atteint, veuillez effacer."));
            return;
        }
        if (!stored) {
            // The fit needs at least as many samples as coefficients, and a curve at least one.
            const QString problem = FitSampleProblem(std::max(n - 2, 0), std::min(tbLisse->value(), CurveCoeffRows));
            if (!problem.isEmpty()) {
                CurveStore.Take(add);
                vcl::ShowMessage(problem);
                return;
            }
        }

        Memo3->Clear();
        Memo4->Clear();
        if (!stored) {
            if (cbRawDat->isChecked()) RawPointsClear();
            CurveAddInputs in;
            in.records = RunTable.data();
            in.lineCount = n;
            in.v1000 = v1000;
            in.smoothing = tbLisse->value();
            in.constants = RoadLoadConstants;
            in.withInertia = cb2->isChecked();
            in.inertia = {edInertieT->text(), edCirc->text(), edInertieR->text()};
            CurveAddResult added;
            // The samples computed before a failure are shown all the same; the
            // run text loses its last line once every sample is done.
            try {
                ComputeRunAdd(CurveStore, in, add, added);
            } catch (...) {
                ShowCurveSamples(added);
                if (added.sampled) Memo1->DeleteLastLine();
                throw;
            }
            ShowCurveSamples(added);
            newMaximum = added.newMaximum;
        }
        Memo1->DeleteLastLine();
        newMaximum = ScanAddedCurve(add, cbSAE->isChecked(), RoadLoadConstants.SaeFactor) || newMaximum;
    } catch (...) {
        // Seven curves stay seven: a stored curve refused by an error before
        // the limit's message is not counted either.
        if (CurveStore.Full()) add.counted = false;
        CurveStore.Take(add);
        throw;
    }
    CurveStore.Take(add);

    // A new rpm range changes the horizontal scale: the earlier picture and
    // its graduations no longer match the curves, so they are redrawn as
    // after a new maximum. A drawing that fails keeps the curve.
    const RpmRange range = CurveStore.CommonRange();
    const bool rescaled = newMaximum || range.lo != rangeBefore.lo || range.hi != rangeBefore.hi;
    if (rescaled) BlankCurveImages();
    ShowCurves(rescaled);
    Button21->setEnabled(true);
}

void TForm1::ShowCurveSamples(const CurveAddResult& added)
{
    const bool raw = cbRawDat->isChecked();
    for (size_t i = 0; i < added.samples.size(); ++i) {
        const CurveSample& f = added.samples[i];
        Memo2->Add(SampleLogLine(f.rpm, f.power10, f.torque10));
        RunRecord& r = RunTable[i + 1];
        r.Power10 = f.power10;
        r.Torque10 = f.torque10;
        Memo3->Add(vcl::FloatToStr(f.rpm));
        Memo4->Add(vcl::IntToStr(vcl::Trunc(f.torque10)));
        if (raw) RawPointsAdd(f.rpm, f.power10 * 0.1, f.torque10 * 0.1);
    }
}

void TForm1::BlankCurveImages()
{
    ::BlankCurveImages(CurveView{{Image1->Canvas(), Image1->Picture().width(), Image1->Picture().height()},
                                 {imLeg->Canvas(), imLeg->Picture().width(), imLeg->Picture().height()},
                                 {img2->Canvas(), img2->Picture().width(), img2->Picture().height()}});
    for (vcl::TImage* img : {img2, Image1, imLeg}) img->Invalidate();
}

void TForm1::ShowCurves(bool newMaximum)
{
    const CurveView view{{Image1->Canvas(), Image1->Picture().width(), Image1->Picture().height()},
                         {imLeg->Canvas(), imLeg->Picture().width(), imLeg->Picture().height()},
                         {img2->Canvas(), img2->Picture().width(), img2->Picture().height()}};
    ShowCurvesOptions options;
    options.power = cbPower->isChecked();
    options.torque = cbCouple->isChecked();
    options.grid = cbGrille->isChecked();
    options.vehicleName = SelectedVehicleName(StatusBar->PanelText(0));
    options.displacement = [this] { return EditToFloat(edCyl); };
    options.setStat = [this](CurveStat stat, const QString& text) {
        for (const CurveStatRow& row : CurveStatRows())
            if (row.stat == stat) (this->*row.value)->setText(text);
    };
    struct Repaint {
        TForm1* f;
        ~Repaint() { for (vcl::TImage* img : {f->img2, f->Image1, f->imLeg}) img->Invalidate(); }
    } repaint{this};
    ::ShowCurves(CurveStore, CurveReaderNow(), view, options, newMaximum);
}

void TForm1::Image1MouseMove(QObject*, int, int X, int)
{
    const TCurveStore& s = CurveStore;
    // Before the first drawing there is no scale to read the mouse with.
    if (!s.CurveDrawn() || s.CurveScaleRpm() == 0) return;
    const float r = vcl::Single(vcl::FDiv(X - 29, s.CurveScaleRpm()) + s.CurveRpmMin());
    if (!(s.CurveRpmMin() < r && r < s.CurveRpmMax())) return;
    const int n = static_cast<int>(vcl::Trunc(r));
    if (!CurveCovers(s, s.SelectedCurve(), n)) return;
    const long long p = vcl::Trunc(EvaluateCurve(s.SelectedCurve(), n, true)) / 10;
    const long long c = vcl::Trunc(EvaluateCurve(s.SelectedCurve(), n, false)) / 10;
    lbStats->setText(vcl::IntToStr(n) + QStringLiteral("tr/mn - ") + vcl::IntToStr(c) + QStringLiteral("Nm - ") +
                     vcl::IntToStr(p) + QStringLiteral("Cv"));
}

void TForm1::imLegMouseDown(QObject*, int, int, int, int Y)
{
    CurveStore.SelectCurve(static_cast<int>(vcl::Trunc(vcl::FDiv(Y, imLeg->Picture().height()) * 8)));
}

void TForm1::Button11Click(QObject*)
{
    CurveStore.Clear();
    BlankCurveImages();
}

void TForm1::Button4Click(QObject*)
{
    const TCurveStore& s = CurveStore;
    if (s.CurveCount() <= 0) {
        vcl::ShowMessage(QStringLiteral("Aucune courbe à exporter."));
        return;
    }
    // The range of the run last loaded; without a run text in the table, the
    // curves' common range.
    const int last = Memo1->LineCount() - 1;
    const bool runInTable = last >= 0 && last < RunTextMaxLines;
    const int a = ExportRangeEnd(runInTable ? RunTable[0].Rpm : s.CurveRpmMin());
    const int b = ExportRangeEnd(runInTable ? RunTable[static_cast<size_t>(last)].Rpm : s.CurveRpmMax());
    const QStringList lines = CurveExportLines(CurveReaderNow(), s.CurveCount() - 1, a, b);
    // A range that ends below its start gives no line: an empty file would
    // replace one the user kept, for nothing.
    if (lines.isEmpty()) {
        vcl::ShowMessage(QStringLiteral("Aucune ligne à exporter : la plage de régime de la courbe est vide."));
        return;
    }

    vcl::FileDialogRequest& dialog = SaveDialog1();
    dialog.fileName = SelectedVehicleName(StatusBar->PanelText(0)) + QStringLiteral(".csv");
    const QString path = vcl::Dialogs().SaveFile(dialog);
    if (path.isEmpty()) return;
    dialog.fileName = path;
    Memo2->SetLines(lines);
    vcl::SaveWholeFile(path, CurveExportBytes(lines));
}

void TForm1::RawPointsClear()
{
    Series1->Clear();
    Series2->Clear();
}

void TForm1::RawPointsAdd(double rpm, double power, double torque)
{
    Series1->AddXY(rpm, power);
    Series2->AddXY(rpm, torque);
}

void TForm1::Memo4DblClick(QObject*) { Memo4->setVisible(false); }
