// The hidden switch of the main window to English captions.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QSet>
#include <QTabBar>
#include <memory>

#include "app/main1.h"
#include "support/screenshot.h"
#include "support/scripted_services.h"
#include "support/temp_folder.h"

// gtest finds this overload by argument lookup on the global QString, so failed comparisons print
// the text in quotes instead of raw bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// One pair of the caption table: a control's form name and its English text in UTF-8.
struct Caption {
    const char* name;
    const char* text;
};

// Every control the switch captions, by form name, with its English caption,
// by place in the window.
const Caption kEnglish[] = {
    {"TabSheet1", "Home"},
    {"TabSheet2", "Car configurator"},
    {"TabSheet3", "Data acquisition"},
    {"tsPuissance", "Power calculation"},
    {"tsDiag", "Diagnosis"},
    {"Label64", "Power and torque curves acquisition and calculation soft."},
    {"Label1", "Twin interface, diagnosis and calculation version"},
    {"Label2", "Vehicle list :"},
    {"Label3", "Save new / modifications"},
    {"btWmodifs", "Save"},
    {"Button7", "Delete"},
    {"btVehSelec", "Select Vehicle"},
    {"CheckBox2", "Show curves yet if available"},
    {"TabSheet5", "Transmission/Tires"},
    {"TabSheet6", "Aerodynamics/Weather"},
    {"TabSheet7", "Special parameters"},
    {"tsK", "Check calc."},
    {"TabSheet4", "RT calc. params."},
    {"GroupBox1", "Gearbox"},
    {"Label4", "Final"},
    {"Label5", "First"},
    {"Label6", "Second"},
    {"Label7", "Third"},
    {"Label8", "Fourth"},
    {"Label9", "Fifth"},
    {"Label10", "Sixth"},
    {"Button2", "Calculate speed at 1000rpm / gear ratios"},
    {"GroupBox2", "Speed at 1000rpm (kph)"},
    {"Label14", "First"},
    {"Label15", "Second"},
    {"Label16", "Third"},
    {"Label17", "Fourth"},
    {"Label18", "Fifth"},
    {"Label19", "Sixth"},
    {"GroupBox3", "Tires"},
    {"Label11", "Rim size (inches)"},
    {"Label13", "Approx circumference (m)"},
    {"Label23", "Width (mm)"},
    {"GroupBox4", "Weather"},
    {"Label20", "Temperature (°C)"},
    {"Label21", "Atm. pressure (mBar)"},
    {"GroupBox5", "Aeordynamic / Mass"},
    {"Label24", "Factor of resistance (front surface x Cx)"},
    {"Label29", "Curb weight (kg)"},
    {"Label78", "Passengers weight (kg)"},
    {"GroupBox6", "Special parameters"},
    {"Label26", "Tire friction coefficient :"},
    {"Label28", "Transmission losses (%) :"},
    {"label", "Weight of one wheel (kg) :"},
    {"Label30", "Inertia of engine+transmission (kg.m²) :"},
    {"GroupBox7", "Performance data"},
    {"Label32", "Swept vol. (cm^3) :"},
    {"Label33", "Number of cylinders"},
    {"Label22", "Vapor pressure (mBar)"},
    {"lbXY1", "Speed : 0 kph ; Power/Energy : 0 kW/kJ"},
    {"GroupBox8", "Show influence"},
    {"Label38", "Until (kph)"},
    {"rbAero", "Aerodynamics"},
    {"rbFrot", "Dry losses"},
    {"rbEc", "Kinetic energy"},
    {"GroupBox16", "Fuel Economy"},
    {"rbRTdiesel", "Diesel Engine"},
    {"rbRTess", "Petrol Engine"},
    {"Label68", "Min air/fuel ratio"},
    {"Label69", "Diesel density (g/l)"},
    {"Label70", "Unleaded fuel density (g/l)"},
    {"Label71", "==>   Fill rate (%) :"},
    {"Label72", "Sw. Vol (cc)"},
    {"rbRTMAF", "MAF Sensor present"},
    {"rbRTnoMAF", "MAF Sensor absent"},
    {"GroupBox17", "Instant Power/Torque"},
    {"Label67", "Index load value on :"},
    {"rbRTCLV", "Calculated Load Value (CLV)"},
    {"rbRTATP", "Absolute Throttle Position (ATP)"},
    {"gbSerial", "Serial Connexion"},
    {"Button1", "Connect"},
    {"Button8", "Disconnect"},
    {"GroupBox12", "Data tracking"},
    {"cbLog", "Save log"},
    {"btActiveDiag", "Go to Diag mode"},
    {"GroupBox13", "Manual command"},
    {"btCmd", "Send command"},
    {"Label47", "RPM as a function of time (captured signal)"},
    {"btRrpm", "View rpm"},
    {"btWrpm", "Acquire"},
    {"btSrpm", "Stop"},
    {"Label52", "From (0=immediately)"},
    {"Label54", "To (0=manual stop)"},
    {"Label53", "rpm"},
    {"Label55", "rpm"},
    {"btExp", "Export to file"},
    {"btAffCourbe", "Show power curve"},
    {"cbRTV", "Realtime drawing"},
    {"cbForceConn", "Force connexion"},
    {"Label62", "Legend :"},
    {"GroupBox9", "Statistics"},
    {"Label39", "Max power at rpm :"},
    {"Label40", "Max torque at rpm :"},
    {"Label41", "Elasticity :"},
    {"Label42", "MEP :"},
    {"label49", "%Tmax at Pmax :"},
    {"Label43", "Specific power :"},
    {"Label44", "Specific torque :"},
    {"lbStats", "Power / torque / rpm"},
    {"GroupBox14", "Control"},
    {"Label45", "Engaged gear"},
    {"Label46", "Data :"},
    {"Label61", "Smoothing factor"},
    {"btGraphC", "Add curve"},
    {"Button9", "Browse"},
    {"Button4", "Export data"},
    {"cbCouple", "Torque"},
    {"cbPower", "Power"},
    {"Button11", "Erase"},
    {"cbGrille", "Show grids"},
    {"Button21", "Save to veh."},
    {"GroupBox11", "PID to show"},
    {"btVisDiag", "Activate"},
    {"GroupBox15", "Data"},
    {"cbLogDiag", "Save data"},
    {"GroupBox18", "Instant Power/Torque"},
    {"Label73", "Torque (Nm)"},
    {"Label74", "Power (cv)"},
    {"Button15", "Activate"},
    {"GroupBox19", "Fuel Economy"},
    {"Button16", "Activate"},
    {"Label85", "Acceleration measurement"},
    {"Label86", "at the and of the measurement"},
    {"Label87", "Results"},
    {"Label88", "Time :"},
    {"Label90", "Speed :"},
    {"Button17", "Reset"},
    {"rbDea", "From         to"},
    {"rbLance", "           m from"},
    {"cbBeep", "Beep at the beginning and"},
    {"Button18", "Start"},
    {"GroupBox10", "Conversion tools"},
    {"cv2kw", "CV,PS (metric) => kW"},
    {"kw2cv", "kW => CV,PS (metric)"},

};

// The tab widget that shows page, if page is one of its pages.
QTabWidget* PagesOf(QWidget* page)
{
    // A QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the page's
    // grandparent.
    QWidget* stack = page->parentWidget();
    auto* pages = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    // The indexOf test rejects widgets that have a tab widget as grandparent but are not among its
    // pages.
    return pages && pages->indexOf(page) >= 0 ? pages : nullptr;
}

// What the user reads on a control: tab text, group box title, caption, edit
// text, memo lines, list or combo items.
QString Shown(QWidget* w)
{
    // Pages are tested first and marked with "tab:", so a page's tab text is never mistaken for
    // the page widget's own text.
    if (QTabWidget* pages = PagesOf(w)) return QStringLiteral("tab:") + pages->tabText(pages->indexOf(w));
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    // Covers push, radio and check buttons alike.
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* m = dynamic_cast<vcl::TMemo*>(w)) return m->Lines().join(QLatin1Char('\n'));
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        QStringList items;
        for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
        // Joins every item with '|' and adds the current one, e.g. items A and B with B current
        // give "A|B @B", so a change in either shows up.
        return items.join(QLatin1Char('|')) + QStringLiteral(" @") + c->currentText();
    }
    if (auto* l = qobject_cast<QListWidget*>(w)) {
        QStringList items;
        for (int i = 0; i < l->count(); ++i) items << l->item(i)->text();
        return items.join(QLatin1Char('|'));
    }
    // Any other widget reads as empty, so it never counts as changed.
    return QString();
}

// The name an assistive tool reads for a control; for a page, its tab's.
QString AccessibleName(QWidget* w)
{
    if (QTabWidget* pages = PagesOf(w)) {
        // A tab's accessible name comes from the tab bar's child at the page's index; a missing
        // interface at either step gives an empty name.
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(pages->tabBar());
        QAccessibleInterface* tab = bar ? bar->child(pages->indexOf(w)) : nullptr;
        return tab ? tab->text(QAccessible::Name) : QString();
    }
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
}

using Snapshot = QHash<QWidget*, QString>;

Snapshot TakeSnapshot(TForm1& form)
{
    Snapshot s;
    // The window title is stored under the form itself, since findChildren does not return the
    // form.
    s.insert(&form, form.windowTitle());
    // Takes all descendants, not only direct children.
    for (QWidget* w : form.findChildren<QWidget*>()) s.insert(w, Shown(w));
    return s;
}

// The controls whose text differs between two snapshots of the same window.
QSet<QWidget*> Changed(const Snapshot& before, const Snapshot& after)
{
    QSet<QWidget*> changed;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (before.value(it.key()) != it.value()) changed.insert(it.key());
    return changed;
}

} // namespace

class EnglishCaptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm1>();
    }
    void TearDown() override
    {
        form.reset();
    }
    // The one control of the window with this form name.
    QWidget* Control(const char* name)
    {
        // Searches recursively by object name; EXPECT rather than ASSERT lets the test go on, and
        // the caller gets nullptr when nothing matched.
        const auto found = form->findChildren<QWidget*>(QString::fromLatin1(name));
        EXPECT_EQ(found.size(), 1) << name;
        return found.isEmpty() ? nullptr : found.first();
    }
    // click() acts even though the button is hidden, so the switch runs without showing it.
    void Switch() { form->Button20->click(); }

    TempProgramFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;
};

TEST_F(EnglishCaptionsTest, HiddenButtonOnTheHomeTab)
{
    EXPECT_EQ(form->Button20->objectName(), QStringLiteral("Button20"));
    EXPECT_EQ(form->Button20->text(), QStringLiteral("Translate into English"));
    EXPECT_EQ(form->Button20->parentWidget(), form->TabSheet1);
    EXPECT_TRUE(form->Button20->isHidden());
    EXPECT_EQ(form->EnglishCaptions, 0);
}

TEST_F(EnglishCaptionsTest, EveryPairOfTheTableAfterTheSwitch)
{
    // Checks the table's size at compile time, so adding or removing a pair fails the build until
    // the count is updated.
    static_assert(std::size(kEnglish) == 139, "the caption table has 139 pairs");
    // The program's table holds exactly these controls, each once.
    const auto table = form->EnglishCaptionTable();
    // Compares the program's table with kEnglish index by index, so the two must list the controls
    // in the same order.
    ASSERT_EQ(table.size(), static_cast<qsizetype>(std::size(kEnglish)));
    QSet<QWidget*> inTable;
    for (qsizetype i = 0; i < table.size(); ++i) {
        ASSERT_NE(table[i].first, nullptr) << kEnglish[i].name;
        EXPECT_EQ(table[i].first->objectName(), QString::fromLatin1(kEnglish[i].name));
        inTable.insert(table[i].first);
    }
    // A set the same size as the table proves that no control appears twice.
    EXPECT_EQ(inTable.size(), table.size());

    // Each control exists once, under its form name, with a French caption.
    for (const Caption& c : kEnglish) {
        QWidget* w = Control(c.name);
        ASSERT_NE(w, nullptr) << c.name;
        // Before the switch no control already shows its English text, so every later match is the
        // switch's doing.
        EXPECT_NE(Shown(w), QString::fromUtf8(c.text)) << c.name;
    }

    Switch();
    for (const Caption& c : kEnglish) {
        QWidget* w = Control(c.name);
        const QString english = QString::fromUtf8(c.text);
        // Pages read as "tab:" plus the text, but their accessible name below is the bare text.
        const QString expected = PagesOf(w) ? QStringLiteral("tab:") + english : english;
        EXPECT_EQ(Shown(w), expected) << c.name;
        EXPECT_EQ(AccessibleName(w), english) << c.name;
    }
}

TEST_F(EnglishCaptionsTest, BlanksOfTheCaptionsKept)
{
    Switch();
    EXPECT_EQ(form->Label71->text(), QStringLiteral("==>   Fill rate (%) :"));
    EXPECT_EQ(form->Label53->text(), QStringLiteral("rpm"));
    EXPECT_EQ(form->Label55->text(), QStringLiteral("rpm"));
    // Both columns of the gear page read the same gear names.
    EXPECT_EQ(form->Label5->text(), form->Label14->text());
    EXPECT_EQ(form->Label10->text(), QStringLiteral("Sixth"));
    EXPECT_EQ(form->Label19->text(), QStringLiteral("Sixth"));
    // Nine spaces in the radio caption leave room for the edit placed between "From" and "to".
    EXPECT_EQ(form->rbDea->text(), QStringLiteral("From") + QString(9, QLatin1Char(' ')) + QStringLiteral("to"));
    EXPECT_EQ(form->rbLance->text(), QString(11, QLatin1Char(' ')) + QStringLiteral("m from"));
    EXPECT_EQ(form->GroupBox20->title(), QStringLiteral("Performances"));
}

TEST_F(EnglishCaptionsTest, PanelAndTracesReset)
{
    // Puts a vehicle name in the status bar and lines in both traces, so the switch has something
    // to reset.
    form->edVehName->setText(QStringLiteral("Clio"));
    form->btVehSelec->click();
    ASSERT_EQ(form->StatusBar->PanelText(0), QStringLiteral("Véhicule sélectionné : Clio"));
    form->StatusTrace(QStringLiteral("ELM327 v1.5"));
    form->DataTrace(QStringLiteral("010C"));
    form->meData->Flush();

    Switch();
    EXPECT_EQ(form->EnglishCaptions, 1);
    EXPECT_EQ(form->StatusBar->PanelText(0), QStringLiteral("No vehicle selected"));
    EXPECT_EQ(form->StatusBar->PanelText(1), QStringLiteral("OBD Offline"));
    // Each memo is cut down to its English heading line, dropping the traces written before.
    EXPECT_EQ(form->Memo5->Lines(), QStringList{QStringLiteral("Varlim >> status tracking")});
    EXPECT_EQ(form->meData->Lines(), QStringList{QStringLiteral("Varlim >> data tracking")});

    // Handlers write their French texts as before.
    form->btVehSelec->click();
    EXPECT_EQ(form->StatusBar->PanelText(0), QStringLiteral("Véhicule sélectionné : Clio"));
    form->StatusTrace(QStringLiteral("Connexion"));
    EXPECT_EQ(form->Memo5->Lines(), QStringList({QStringLiteral("Varlim >> status tracking"), QStringLiteral("Connexion")}));
}

TEST_F(EnglishCaptionsTest, NothingElseChanges)
{
    const Snapshot before = TakeSnapshot(*form);
    Switch();
    const Snapshot after = TakeSnapshot(*form);

    // The status panel is looked up by name because it is changed without being in the caption
    // table.
    QSet<QWidget*> expected{form->Memo5, form->meData, Control("StatusBarPanel0")};
    for (const auto& [control, text] : form->EnglishCaptionTable()) expected.insert(control);
    const QSet<QWidget*> changed = Changed(before, after);
    // Checks both ways: nothing outside the expected set changes, and every expected control does
    // change.
    for (QWidget* w : changed)
        EXPECT_TRUE(expected.contains(w)) << w->objectName().toStdString() << " became " << after.value(w).toStdString();
    for (QWidget* w : expected) EXPECT_TRUE(changed.contains(w)) << w->objectName().toStdString();

    // A few texts that stay French.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Varlim v2 beta TRI-interface --------- Version Test n°022g FR"));
    EXPECT_EQ(form->gbAcquisition->title(), QStringLiteral("Acquisition"));
    EXPECT_EQ(form->Label65->text(), QStringLiteral("Varlim 2"));
    EXPECT_EQ(form->Button22->text(), QStringLiteral("Exporter"));
    EXPECT_EQ(form->PageControl1->tabText(form->PageControl1->indexOf(form->TabSheet9)),
              QStringLiteral("Diagramme d'acceleration"));
    EXPECT_EQ(form->lbPmax->text(), QStringLiteral("0cv (0kW) - 0tr/mn"));
    // The engine load value label keeps its text, which must be non-empty for the comparison to
    // mean anything.
    QLabel* lb0104 = form->PidValueLabels[ItemLoad];
    EXPECT_EQ(lb0104->text(), before.value(lb0104));
    EXPECT_FALSE(lb0104->text().isEmpty());
    EXPECT_EQ(form->cbIf->itemText(0), QStringLiteral("ELM323"));
    // The first item of the PID list equals the first '|' section of its snapshot taken before the
    // switch.
    EXPECT_EQ(form->clbPid->item(0)->text(), before.value(form->clbPid).section(QLatin1Char('|'), 0, 0));
}

TEST_F(EnglishCaptionsTest, SecondSwitchGivesTheSame)
{
    Switch();
    const Snapshot first = TakeSnapshot(*form);
    form->StatusTrace(QStringLiteral("ELM327 v1.5"));
    form->DataTrace(QStringLiteral("41 0C 1A F8"));
    // Writes traces and a French panel text between the two switches, so the second switch has
    // something to undo.
    form->StatusBar->SetPanelText(0, QStringLiteral("Véhicule sélectionné : Clio"));

    Switch();
    EXPECT_EQ(form->EnglishCaptions, 1);
    // The second switch resets these again, giving exactly the first snapshot, with one heading
    // line in each memo.
    EXPECT_TRUE(Changed(first, TakeSnapshot(*form)).isEmpty());
    EXPECT_EQ(form->Memo5->LineCount(), 1);
    EXPECT_EQ(form->meData->LineCount(), 1);
}

TEST_F(EnglishCaptionsTest, ControlsNamedByTheirLabelsFollow)
{
    Switch();
    // Edits with no name of their own take the text of their label, so their names follow the
    // switch.
    EXPECT_EQ(AccessibleName(form->edRcc), QStringLiteral("Final"));
    EXPECT_EQ(AccessibleName(form->edRv6), QStringLiteral("Sixth"));
    EXPECT_EQ(AccessibleName(form->edRstart), QStringLiteral("From (0=immediately)"));
    EXPECT_EQ(AccessibleName(form->lbPmax), QStringLiteral("Max power at rpm :"));
    EXPECT_EQ(AccessibleName(form->lbCoeffRempl), QStringLiteral("Coeff. de remplissage :"));
    // An edit with a name of its own keeps it.
    EXPECT_EQ(AccessibleName(form->Edit28), QStringLiteral("Fichier d'acquisition"));
}

// Edits that sit in the blanks of a caption ("De [80] à", "[1000] m depuis",
// "Cylindrée : [1000] cc") cover none of its text, in French and after the switch.
namespace {

// An edit paired with a sibling caption whose rectangle it overlaps.
struct InBlanks {
    QWidget* caption;
    QLineEdit* edit;
};

// Every edit of the window that lies over a caption beside it.
std::vector<InBlanks> EditsOverCaptions(QWidget* window)
{
    std::vector<InBlanks> out;
    for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
        // Hidden edits and edits without a parent are skipped; hidden captions are not.
        if (!e->parentWidget() || e->isHidden()) continue;
        // Only siblings under the same parent are compared, so both geometries are in the same
        // coordinates.
        for (QWidget* s : e->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            const bool captioned = qobject_cast<QLabel*>(s) || qobject_cast<QRadioButton*>(s) || qobject_cast<QCheckBox*>(s);
            // An edit that overlaps several captions gives one pair for each.
            if (captioned && s->geometry().intersects(e->geometry())) out.push_back({s, e});
        }
    }
    return out;
}

// The columns of the caption that hold ink (its text, or a radio's circle),
// in the caption's own coordinates.
std::vector<bool> InkColumns(QWidget* caption)
{
    // Renders the caption on its own, so the edit drawn over it does not appear in the image.
    const QImage img = caption->grab().toImage();
    std::vector<bool> ink(static_cast<size_t>(img.width()), false);
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            if (qGray(img.pixel(x, y)) < 200) ink[static_cast<size_t>(x)] = true;
    return ink;
}

// What is wrong with the edit's place over its caption, or "" when nothing:
// it covers no ink, and starts just after ink on its left.
std::string Misplaced(const InBlanks& p)
{
    const std::vector<bool> ink = InkColumns(p.caption);
    // Both widgets share a parent, so subtracting x values gives caption columns; e.g. caption
    // x=10, edit x=60, width 40 gives columns 50 to 89.
    const int from = p.edit->x() - p.caption->x();
    const int to = from + p.edit->width() - 1;
    const auto* label = qobject_cast<QLabel*>(p.caption);
    // Pairs come from EditsOverCaptions, so a caption that is not a label is a radio or a check
    // box, and the button cast holds.
    const QString caption = label ? label->text() : qobject_cast<QAbstractButton*>(p.caption)->text();
    const std::string name = p.edit->objectName().toStdString() + " over \"" + caption.toStdString() + "\": ";
    // Clamps to column 0 and to the image width, so only the part of the edit over the caption is
    // checked.
    for (int x = std::max(from, 0); x <= to && x < static_cast<int>(ink.size()); ++x)
        if (ink[static_cast<size_t>(x)]) return name + "covers ink at column " + std::to_string(x);
    // Walks left over blank columns to the nearest ink; a radio's circle counts as ink, so an edit
    // at the start of a radio caption still has ink before it.
    int left = from - 1;
    while (left >= 0 && !ink[static_cast<size_t>(left)]) --left;
    if (left < 0) return name + "no text before it";
    // A gap of 12 px passes; e.g. ink ending at column 30 with the edit at 50 gives "20 px after".
    if (from - left > 12) return name + std::to_string(from - left) + " px after the text before it";
    return "";
}

} // namespace

TEST_F(EnglishCaptionsTest, EditsInCaptionBlanksCoverNoTextInFrenchNorInEnglish)
{
    for (const char* language : {"fr", "en"}) {
        SCOPED_TRACE(language);
        // The first pass checks the French captions; the switch happens once, before the English
        // pass.
        if (QLatin1String(language) == QLatin1String("en")) Switch();
        const std::vector<InBlanks> pairs = EditsOverCaptions(form.get());
        QSet<QWidget*> edits;
        for (const InBlanks& p : pairs) {
            edits.insert(p.edit);
            EXPECT_EQ(Misplaced(p), "");
        }
        // These three must be among the pairs found in both languages, so an empty search cannot
        // pass.
        EXPECT_TRUE(edits.contains(form->edDe));
        EXPECT_TRUE(edits.contains(form->edM));
        EXPECT_TRUE(edits.contains(form->edRTcyl));
        // Pictures for a person to look at.
        for (QWidget* group : {static_cast<QWidget*>(form->GroupBox20), static_cast<QWidget*>(form->GroupBox16)})
            EXPECT_TRUE(ShotSaved(group->grab().toImage(), folder.Path(group->objectName() + QLatin1Char('_') +
                                                                       QLatin1String(language) + QStringLiteral(".png"))));
    }
    // The English captions' own blanks: "From [80] to", "[1000] m from", and
    // "Sw. Vol (cc)", which has none, followed by its edit.
    EXPECT_LT(form->edDe->x(), form->edA->x());
    // Label72's text end is its x plus the text's advance width; the edit must start past it,
    // since "Sw. Vol (cc)" has no blank to hold it.
    EXPECT_GT(form->edRTcyl->x(), form->Label72->x() + form->Label72->fontMetrics().horizontalAdvance(form->Label72->text()));
}
