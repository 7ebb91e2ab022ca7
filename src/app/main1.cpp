/*
 * Builds and runs the main Varlim window. The constructor lays out the tab pages, status bar and
 * hidden debug box, runs each Build step, then sets tab visibility from the debug box, fills the
 * dashboard list and loads the stored vehicle names from the INI file beside the program. The free
 * helpers read and set the text of whatever control they are handed, so callers need not know its
 * kind. RunApplication creates the four windows and hands the main one's Diagram to the fourth. It
 * runs the loop until the main window is really closed, then deletes the windows in reverse order.
 */
#include "app/main1.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QTimer>

#include "diagnostics/graphealt.h"
#include "diagram/anim.h"
#include "platform/application.h"
#include "platform/services.h"
#include "vehicle/bvget.h"

// Global pointer to the main window: the constructor sets it, and the destructor clears it only
// while it still points at that window.
TForm1* Form1 = nullptr;

QString TForm1::VehicleFileName() { return vcl::ApplicationFolder() + QStringLiteral("vehicules.ini"); }

// The page control that shows control as one of its pages, if any.
static QTabWidget* PagesOf(const QWidget* control)
{
    // A QTabWidget parents each page to its internal stack, so the tab widget sits two levels up.
    // The indexOf check keeps only controls that are real pages, not other widgets of that stack;
    // a null control gives null.
    const QWidget* stack = control ? control->parentWidget() : nullptr;
    auto* pages = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    return pages && pages->indexOf(const_cast<QWidget*>(control)) >= 0 ? pages : nullptr;
}

// Kinds are tried in a fixed order and the first match wins. A TMemo is tested before
// QPlainTextEdit, so a memo is read through its Lines, joined with newlines. A null control, or
// any kind not listed, gives an empty string.
QString ControlText(const QWidget* control)
{
    if (auto* e = qobject_cast<const QLineEdit*>(control)) return e->text();
    if (auto* l = qobject_cast<const QLabel*>(control)) return l->text();
    if (auto* c = qobject_cast<const QComboBox*>(control)) return c->currentText();
    if (auto* m = dynamic_cast<const vcl::TMemo*>(control)) return m->Lines().join(QLatin1Char('\n'));
    if (auto* m = qobject_cast<const QPlainTextEdit*>(control)) return m->toPlainText();
    if (auto* b = qobject_cast<const QAbstractButton*>(control)) return b->text();
    if (auto* g = qobject_cast<const QGroupBox*>(control)) return g->title();
    if (QTabWidget* pages = PagesOf(control)) return pages->tabText(pages->indexOf(const_cast<QWidget*>(control)));
    return QString();
}

// Only labels, buttons, group boxes, line edits and pages are handled; any other control is left
// unchanged.
void SetControlText(QWidget* control, const QString& text)
{
    if (auto* l = qobject_cast<QLabel*>(control)) {
        // An edit named after its label keeps being named after it.
        QWidget* buddy = l->buddy();
        // Captions are compared with ampersands removed and spaces trimmed, so "&Nom " and "Nom"
        // count as the same name.
        const auto shown = [](QString s) { return s.remove(QLatin1Char('&')).trimmed(); };
        // Only an accessible name that still equals the old caption follows the new one; a name
        // set to anything else is kept.
        if (buddy && buddy->accessibleName() == shown(l->text())) buddy->setAccessibleName(shown(text));
        l->setText(text);
    } else if (auto* b = qobject_cast<QAbstractButton*>(control)) {
        b->setText(text);
    } else if (auto* g = qobject_cast<QGroupBox*>(control)) {
        g->setTitle(text);
    } else if (auto* e = qobject_cast<QLineEdit*>(control)) {
        e->setText(text);
    } else if (QTabWidget* pages = PagesOf(control)) {
        pages->setTabText(pages->indexOf(control), text);
    }
}

vcl::Extended EditToFloat(const QString& text) { return vcl::StrToFloat(text); }
// The control form parses the text that ControlText gives, so a null or unlisted control parses an
// empty string.
vcl::Extended EditToFloat(const QWidget* control) { return vcl::StrToFloat(ControlText(control)); }

TForm1::TForm1(QWidget* parent) : vcl::TForm(parent)
{
    // Set before the Build steps run, so anything they reach through Form1 already finds this
    // window.
    Form1 = this;
    setObjectName(QStringLiteral("Form1"));
    SetCaption(QStringLiteral("Varlim v2 beta TRI-interface --------- Version Test n°022g FR"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    SetFixedClientSize(855, 538);

    // The form resource: tabs in their order, then what lies outside them.
    PageControl1 = new QTabWidget(this);
    vcl::Place(PageControl1, "PageControl1", 0, 0, 855, 430);
    PageControl1->setDocumentMode(true);
    struct Page { QWidget** field; const char* name; const char* caption; };
    const Page pages[] = {
        {&TabSheet1, "TabSheet1", "Accueil"},
        {&TabSheet2, "TabSheet2", "Configuration voitures"},
        {&TabSheet3, "TabSheet3", "Acquisition données"},
        {&tsPuissance, "tsPuissance", "Détermination puissance"},
        {&tsDiag, "tsDiag", "Diagnostique"},
        {&TabSheet8, "TabSheet8", "TabSheet8"},
        {&TabSheet9, "TabSheet9", "Diagramme d'acceleration"},
    };
    // Each entry stores the created page in the member it points to, so the tab order is the order
    // of this table.
    for (const Page& p : pages) *p.field = vcl::AddPage(PageControl1, p.name, QString::fromUtf8(p.caption));
    StatusBar = new vcl::TStatusBar(this, "StatusBar",
                                    {{QStringLiteral("Aucun véhicule sélectionné"), 500}, {QStringLiteral("OBD Offline"), 50}});
    StatusBar->setGeometry(0, 519, 855, 19);
    CheckBox1 = vcl::MakeCheckBox(this, "CheckBox1", QStringLiteral("debug : selection auto ibiza"), 650, 2, 200, 17);
    CheckBox1->setVisible(false);

    // The Build steps fill the members used below (clbPid, lbVeh, tbLisse and the rest), so they
    // run after the pages exist and before any visibility or list setup.
    BuildHomeTab();
    BuildVehicleTab();
    BuildAcquisitionTab();
    BuildPowerTab();
    BuildDiagTab();
    BuildSerialOptionsTab();
    BuildDiagramTab();
    BuildTimers();
    PageControl1->setCurrentWidget(TabSheet1);

    // 1. Own fields.
    EnglishCaptions = 0;
    Link.ResetGearCapture();

    // 2. Work tabs wait for a vehicle, the diagnostics tab for the link.
    const bool show = CheckBox1->isChecked();
    vcl::SetTabVisible(pagectrl, tsK, show);
    vcl::SetTabVisible(PageControl1, tsPuissance, show);
    vcl::SetTabVisible(PageControl1, tsDiag, show);
    vcl::SetTabVisible(PageControl1, TabSheet3, show);
    vcl::SetTabVisible(PageControl1, TabSheet9, show);
    // Read back from the tab itself, so the button is enabled exactly when the diagnostics tab is
    // shown.
    btVisDiag->setEnabled(vcl::TabVisible(PageControl1, tsDiag));
    vcl::SetTabVisible(PageControl1, TabSheet8, false);

    // 3. Dashboard items.
    for (int i = 0; i < DashboardItemCount; ++i) {
        const QString& label = Dashboard.PidLabels[static_cast<size_t>(i)];
        clbPid->AddItem(label);
        PidValueLabels[static_cast<size_t>(i)]->setText(label);
    }

    // 4. The stored vehicles.
    {
        vcl::TIniFile ini(VehicleFileName());
        // The "liste" section's entries are sorted before they are listed, so the list order does
        // not follow the file.
        lbVeh->addItems(vcl::SortedTexts(ini.ReadSection(QStringLiteral("liste"))));

        // 5. Debug auto-selection, only with the hidden box ticked.
        if (CheckBox1->isChecked()) DebugAutoSelect();

        // 6. Smoothing range.
        tbLisse->setMaximum(20);
    } // 7. INI object freed.

    CenterOnScreen();
}

TForm1::~TForm1()
{
    // The diagnostics log stays open while its box is ticked; it goes with its window.
    if (Dashboard.DiagLogHandle != -1) CloseDiagLog(Dashboard.DiagLogHandle);
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::BuildHomeTab()
{
    QWidget* t = TabSheet1;
    QFont big = font();
    big.setPointSize(28);
    big.setBold(true);
    Label65 = vcl::MakeLabel(t, "Label65", QStringLiteral("Varlim 2"), 40, 40, 400, 50);
    Label65->setFont(big);
    Label64 = vcl::MakeLabel(t, "Label64", QStringLiteral("Programme d'acquisition et de calcul de courbes de couple et de puissance."), 40, 110, 760, 20);
    Label1 = vcl::MakeLabel(t, "Label1", QStringLiteral("Version test triple interface, diagnostique et calcul expérimental"), 40, 140, 760, 20);
    Button19 = vcl::MakeButton(t, "Button19", QStringLiteral("About / A propos"), 40, 200, 150, 27);
    QObject::connect(Button19, &QPushButton::clicked, this, [this] { Button19Click(Button19); });
    Button20 = vcl::MakeButton(t, "Button20", QStringLiteral("Translate into English"), 200, 200, 150, 27);
    Button20->setVisible(false);
    QObject::connect(Button20, &QPushButton::clicked, this, [this] { Button20Click(Button20); });
}

void TForm1::BuildTimers()
{
    toTimer = new vcl::TTimer(this, "toTimer", 1000000);
    tReset = new vcl::TTimer(this, "tReset", 2000);
    // tReset and tInitrpm fire once per start rather than repeating.
    tReset->setSingleShot(true);
    tInitrpm = new vcl::TTimer(this, "tInitrpm", 2000);
    tInitrpm->setSingleShot(true);
    accTimer = new vcl::TTimer(this, "accTimer", 1000);
    Timer1 = new vcl::TTimer(this, "Timer1", 25);
    // The Connect steps run only after all five timers exist, since they wire these members.
    ConnectTimers();
    ConnectLinkTimers();
    ConnectDiagTimers();
}

bool TForm1::CloseQuery()
{
    // Starts at false, so the close is refused unless FormCloseQuery sets CanClose; here it always
    // sets true.
    bool canClose = false;
    FormCloseQuery(this, canClose);
    return canClose;
}

QString NextFreeLogName()
{
    // Tries log1.log, log2.log and so on in the program folder, and returns the first name that
    // does not exist yet.
    for (int n = 1;; ++n) {
        const QString name = vcl::ApplicationFolder() + QStringLiteral("log") + QString::number(n) + QStringLiteral(".log");
        if (!vcl::FileExists(name)) return name;
    }
}

void TForm1::FormCloseQuery(QObject* Sender, bool& CanClose)
{
    // Runs the Button8 handler with no sender before the window closes.
    Button8Click(nullptr);
    // The log name is looked up, and nothing is written there.
    if (cbLog && cbLog->isChecked()) (void)NextFreeLogName();
    CanClose = true;
}

void TForm1::Button19Click(QObject*)
{
    vcl::Dialogs().ShowMessage(QStringLiteral("Varlim Beta2 - programme de mesure de couple et de puissance par OBD-II\n"
                                              "2006-2026, l'équipe Varlim"),
                               vcl::ApplicationTitle(), vcl::MsgKind::Information);
}

namespace {
// Watches the main window's close: once it is really closed (not refused by the
// close query), the loop ends whatever other window is still open.
class MainWindowCloseWatch : public QObject {
public:
    using QObject::QObject;
protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // The check is posted with a zero delay because the close event comes before the window
        // decides. When it runs, a refused close leaves the window visible and the loop goes on.
        if (e->type() == QEvent::Close) {
            auto* w = static_cast<QWidget*>(watched);
            QTimer::singleShot(0, this, [w] {
                if (!w->isVisible()) QCoreApplication::quit();
            });
        }
        // The event is never consumed, so the window's own close handling still runs.
        return false;
    }
};
} // namespace

void EndLoopWhenClosed(QWidget* mainWindow)
{
    // The watcher is parented to the window, so it is deleted along with it.
    mainWindow->installEventFilter(new MainWindowCloseWatch(mainWindow));
}

int RunApplication(int argc, char** argv)
{
    vcl::TApplication app(argc, argv);
    try {
        app.SetTitle(QStringLiteral("Varlim"));
        auto* f1 = new TForm1;
        auto* f2 = new TForm2;
        auto* f3 = new TForm3;
        // The fourth window is given the main window's Diagram. Deletion below runs in reverse
        // order of creation, so that window goes before the main one.
        auto* f4 = new TForm4(f1->Diagram);
        EndLoopWhenClosed(f1);
        f1->show();
        app.exec();
        delete f4;
        delete f3;
        delete f2;
        delete f1;
    } catch (...) {
        // Any exception is shown, and the exit code stays 0 either way; app.exec()'s return value
        // is not used.
        vcl::ShowEscapedException(std::current_exception());
    }
    return 0;
}
