/*
 * Builds the acquisition group of the third tab and runs its controls: the engine-speed gauge,
 * arming and stopping acquisition through Link, the run drawing on img1, a time window dragged on
 * that drawing, and the export or curve display of that window. Samples flow from RunSamples and
 * RunSampleCount into DrawRunGraph and RunFileText. The mouse handlers fill Selection, which the
 * export and curve buttons both read. Those two buttons are disabled when a new engine-speed view
 * starts, and a mouse release that sets the selection times enables them again.
 */
#include <QFrame>
#include <optional>

#include "acquisition/run_view.h"
#include "acquisition/save_dialog.h"
#include "app/main1.h"
#include "app/open_dialog.h"
#include "curves/run_loader.h"
#include "platform/services.h"
#include "platform/whole_file.h"

// The lambda below builds the dialog once, on the first call, and every later call returns that
// same object, so a fileName stored by one export is still there for the next.
vcl::FileDialogRequest& SaveDialog1()
{
    static vcl::FileDialogRequest dialog = [] {
        vcl::FileDialogRequest r;
        r.filter = RunFileFilter();
        r.filterIndex = 1;
        r.defaultExt = QStringLiteral("*.txt");
        r.overwritePrompt = true;
        return r;
    }();
    return dialog;
}

void TForm1::BuildAcquisitionGroup()
{
    // A second call returns at once, since the widgets already exist and building them again would
    // create duplicates with fresh button connections.
    if (gbAcquisition) return;
    QWidget* g = gbAcquisition = vcl::MakeGroup(TabSheet3, "gbAcquisition", QStringLiteral("Acquisition"), 240, 2, 612, 250);

    // btRrpm and btWrpm start disabled, so at first only the stop button can be clicked.
    btRrpm = vcl::MakeButton(g, "btRrpm", QStringLiteral("Visualiser régime"), 8, 20, 125, 25);
    btRrpm->setEnabled(false);
    btWrpm = vcl::MakeButton(g, "btWrpm", QStringLiteral("Lancer acquisition"), 8, 48, 125, 25);
    btWrpm->setEnabled(false);
    btSrpm = vcl::MakeButton(g, "btSrpm", QStringLiteral("Stopper"), 8, 76, 125, 25);

    Label52 = vcl::MakeLabel(g, "Label52", QStringLiteral("A partir de (0=immédiat)"), 8, 106, 152, 15);
    edRstart = vcl::MakeEdit(g, "edRstart", QStringLiteral("0"), 8, 122, 60, 21, Label52);
    Label53 = vcl::MakeLabel(g, "Label53", QStringLiteral("tr/min"), 72, 125, 40, 15);
    Label54 = vcl::MakeLabel(g, "Label54", QStringLiteral("Jusqu'à (0=arrêt manuel)"), 8, 148, 152, 15);
    edRstop = vcl::MakeEdit(g, "edRstop", QStringLiteral("0"), 8, 164, 60, 21, Label54);
    Label55 = vcl::MakeLabel(g, "Label55", QStringLiteral("tr/min"), 72, 167, 40, 15);

    cbUseSpd = vcl::MakeCheckBox(g, "cbUseSpd", QStringLiteral("Utiliser la vitesse"), 8, 192, 135, 17);
    cbRTV = vcl::MakeCheckBox(g, "cbRTV", QStringLiteral("Visualiser en temps réel"), 8, 212, 135, 17, true);
    cbRTV->setVisible(false);
    cbForceConn = vcl::MakeCheckBox(g, "cbForceConn", QStringLiteral("Forcer la connection"), 8, 228, 135, 17, true);
    cbForceConn->setVisible(false);
    // cbRH takes cbRTV's place, but both are hidden, so neither covers the other.
    cbRH = vcl::MakeCheckBox(g, "cbRH", QStringLiteral("test horloge resyncro"), 8, 212, 135, 17);
    cbRH->setVisible(false);

    // The gauge counts tens of rpm, because ShowEngineSpeed sets rpm / 10, and lbRpmMax shows its
    // maximum times ten.
    pbRPM = vcl::MakeGauge(g, "pbRPM", 163, 25, 14, 183, 700);
    pbRPM->setOrientation(Qt::Vertical);
    pbRPM->setMinimum(0);
    pbRPM->setTextVisible(false);
    pbRPM->setAccessibleName(QStringLiteral("Régime moteur"));
    lbRpmMax = vcl::MakeLabel(g, "lbRpmMax", QStringLiteral("7000"), 178, 25, 30, 15);
    vcl::MakeLabel(g, "lbGaugeUnit", QStringLiteral("x1000 rpm"), 140, 8, 66, 15);
    vcl::MakeLabel(g, "lbGaugeZero", QStringLiteral("0"), 179, 193, 20, 15);
    lbRpm = vcl::MakeValueLabel(g, "lbRpm", QStringLiteral("0tr/mn"), 140, 214, 68, 15, QStringLiteral("Régime moteur"));
    lbRpm->setAutoFillBackground(true);  // changes at every reply: repaint it alone

    Label47 = vcl::MakeLabel(g, "Label47", QStringLiteral("Régime moteur fonction du temps (signal acquis) :"), 209, 8, 399, 15);
    // Shape1 draws a one-pixel box just outside img1, which sits one pixel in from each of its
    // edges.
    Shape1 = new QFrame(g);
    vcl::Place(Shape1, "Shape1", 208, 24, 401, 185);
    Shape1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Shape1->setLineWidth(1);
    img1 = new vcl::TImage(g);
    img1->setObjectName(QStringLiteral("img1"));
    img1->SetBounds(209, 25, 399, 183);
    img1->setAccessibleName(QStringLiteral("Régime moteur fonction du temps"));
    // The picture covers the whole control: nothing beneath needs repainting.
    img1->setAttribute(Qt::WA_OpaquePaintEvent);
    // Picture mouse events reach the selection handlers with a zero shift state, and those
    // handlers use only x.
    img1->OnMouseDown = [this](int button, int x, int y) { img1MouseDown(img1, button, 0, x, y); };
    img1->OnMouseMove = [this](int x, int y) { img1MouseMove(img1, 0, x, y); };
    img1->OnMouseUp = [this](int button, int x, int y) { img1MouseUp(img1, button, 0, x, y); };

    QPalette red;
    red.setColor(QPalette::WindowText, Qt::red);
    QLabel* axisRpm = vcl::MakeLabel(g, "lbAxisRpm", QStringLiteral("RPM"), 212, 26, 26, 13);
    QLabel* axisTime = vcl::MakeLabel(g, "lbAxisTime", QStringLiteral("T(s)"), 580, 177, 26, 13);
    // The axis captions lie over the picture; being transparent to the mouse lets a press on them
    // still start a selection on img1, and raising them keeps them visible above it.
    for (QLabel* l : {axisRpm, axisTime}) {
        l->setPalette(red);
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->raise();
    }

    // The selection box starts at img1's left edge, one pixel wide and hidden; mouse events pass
    // through it to img1, so a press inside an existing box starts a new selection.
    bvSelec = new QFrame(g);
    vcl::Place(bvSelec, "bvSelec", 209, 25, 1, 165);
    bvSelec->setFrameStyle(QFrame::Box | QFrame::Plain);
    bvSelec->setAttribute(Qt::WA_TransparentForMouseEvents);
    bvSelec->setVisible(false);
    edSelec = vcl::MakeEdit(g, "edSelec", QStringLiteral("0s -> 0s"), 209, 216, 180, 21, nullptr,
                            QStringLiteral("Fenêtre sélectionnée"));
    edSelec->setReadOnly(true);
    edSelec->setVisible(false);
    btExp = vcl::MakeButton(g, "btExp", QStringLiteral("Exporter vers fichier"), 460, 214, 148, 25);
    btExp->setEnabled(false);
    btAffCourbe = vcl::MakeButton(g, "btAffCourbe", QStringLiteral("Afficher les courbes de performance"), 209, 214, 240, 25);
    btAffCourbe->setEnabled(false);
    btAffCourbe->setVisible(false);

    QObject::connect(btRrpm, &QPushButton::clicked, this, [this] { btRrpmClick(btRrpm); });
    QObject::connect(btWrpm, &QPushButton::clicked, this, [this] { btWrpmClick(btWrpm); });
    QObject::connect(btSrpm, &QPushButton::clicked, this, [this] { btSrpmClick(btSrpm); });
    QObject::connect(btExp, &QPushButton::clicked, this, [this] { btExpClick(btExp); });
    QObject::connect(btAffCourbe, &QPushButton::clicked, this, [this] { btAffCourbeClick(btAffCourbe); });
}

void TForm1::DrawRunGraph()
{
    // While recording the run is redrawn at every reply: the painter keeps that
    // from growing with the run.
    static RunGraphPainter painter;
    // The gauge maximum sets the rpm scale, so when ShowEngineSpeed raises it, the painter redraws
    // everything instead of appending.
    painter.Draw(img1->Picture(), img1->Canvas(), pbRPM->maximum(), RunSamples.data(), RunSampleCount);
    // Drawing only changes the picture; the widget shows it once invalidated.
    img1->Invalidate();
}

void TForm1::ShowEngineSpeed(int rpm)
{
    // The gauge maximum only grows. With a maximum of 700 (7000 rpm) and rpm 7450, the new maximum
    // is 7 * 100 + 100 = 800, shown as 8000, and the value becomes 745. Exactly 7000 rpm keeps the
    // scale.
    if (pbRPM->maximum() * 10 < rpm) {
        pbRPM->setMaximum((rpm / 1000) * 100 + 100);
        lbRpmMax->setText(vcl::IntToStr(pbRPM->maximum() * 10));
    }
    pbRPM->setValue(rpm / 10);
    lbRpm->setText(vcl::IntToStr(rpm) + QStringLiteral("tr/mn"));
}

void TForm1::btRrpmClick(QObject*)
{
    // Only gears 1 to 6 take a speed from edRv1 to edRv6; any other value leaves gearSpeed empty
    // for Link.
    const int gear = vcl::StrToInt(ControlText(cbGear));
    const QLineEdit* gearSpeeds[] = {edRv1, edRv2, edRv3, edRv4, edRv5, edRv6};
    std::optional<float> gearSpeed;
    if (gear >= 1 && gear <= 6) gearSpeed = static_cast<float>(EditToFloat(gearSpeeds[gear - 1]));
    // A new view drops the old window, so export, curve button and selection box stay off until
    // the next selection.
    btExp->setEnabled(false);
    btAffCourbe->setEnabled(false);
    bvSelec->setVisible(false);
    edSelec->setVisible(false);
    Link.StartEngineSpeedView(gearSpeed);
}

void TForm1::btWrpmClick(QObject*)
{
    // Arms first, then starts the view only when it is not already on; btRrpm is disabled after
    // both.
    Link.ArmAcquisition();
    if (!RpmViewOn) btRrpmClick(nullptr);
    btRrpm->setEnabled(false);
}

void TForm1::btSrpmClick(QObject*) { Link.StopAcquisition(); }

void TForm1::img1MouseDown(QObject*, int, int, int X, int)
{
    // The box is placed in group coordinates, hence img1's x added to the image x; it starts one
    // pixel wide and is raised above the picture and the axis captions.
    BeginSelection(Selection, X);
    bvSelec->setVisible(true);
    edSelec->setVisible(true);
    bvSelec->setGeometry(img1->x() + X, bvSelec->y(), 1, bvSelec->height());
    bvSelec->raise();
}

void TForm1::img1MouseMove(QObject*, int, int X, int)
{
    // A value of -1 means the cursor is at or left of the start, and the box keeps its last width.
    const int width = SelectionDragWidth(Selection, X);
    if (width >= 0) bvSelec->resize(width, bvSelec->height());
}

void TForm1::img1MouseUp(QObject*, int, int, int X, int)
{
    const int width = EndSelection(Selection, X);
    if (width >= 0) bvSelec->resize(width, bvSelec->height());
    // Uses the drawing's own time axis. Example: img1 is 399 wide and the last sample is at 9.3 s,
    // so the span is trunc(10.3) = 10 and (399 - 30) / 10 = 36.9 px/s.
    const float pxPerSecond = RunPixelsPerSecond(img1->width(), RunSamples.data(), RunSampleCount);
    // The start comes from the box's left edge taken back into image coordinates, the end from the
    // release x. A release left of the start gives an end before the start, which holds no sample.
    SetSelectionTimes(Selection, bvSelec->x() - img1->x(), X, pxPerSecond);
    edSelec->setText(SelectionText(Selection.SelectionStart, Selection.SelectionEnd));
    btExp->setEnabled(true);
    btAffCourbe->setEnabled(true);
}

void TForm1::btExpClick(QObject*)
{
    // An empty file would replace a run the user kept, for nothing.
    const QByteArray text = RunFileText(RunSamples.data(), RunSampleCount, Selection);
    if (text.isEmpty()) {
        vcl::ShowMessage(QStringLiteral("Aucun échantillon dans la fenêtre sélectionnée : rien n'est exporté."));
        return;
    }
    // The shared dialog keeps the last chosen file name, but it is pointed at the application
    // folder each time.
    vcl::FileDialogRequest& dialog = SaveDialog1();
    dialog.initialDir = vcl::ApplicationFolder();
    const QString path = vcl::Dialogs().SaveFile(dialog);
    // An empty path means the dialog was cancelled, so nothing is written and no trace is shown.
    if (path.isEmpty()) return;
    dialog.fileName = path;
    StatusTrace(QStringLiteral("Démarrage de l'extraction."));
    // Only EInOutError is caught here; when it is raised, the end trace is skipped.
    try {
        vcl::SaveWholeFile(path, text);
    } catch (const vcl::EInOutError& e) {
        // The old file, if any, is left as it was; the user must know the run was not saved.
        vcl::ShowMessage(e.Message());
        return;
    }
    StatusTrace(QStringLiteral("Extraction terminée."));
}

void TForm1::btAffCourbeClick(QObject*)
{
    // The curve is built from the same RunFile text the export would write. The acquisition-graph
    // box is checked and Memo1 is filled with its lines, then the power tab is shown and the
    // add-curve handler runs as if clicked, and CurveStore is marked available last.
    cbAcqGraph->setChecked(true);
    Memo1->SetLines(RunTextLines(RunFileText(RunSamples.data(), RunSampleCount, Selection)));
    PageControl1->setCurrentWidget(tsPuissance);
    btGraphCClick(btAffCourbe);
    CurveStore.MarkAvailable();
}
