// Every caption of every window shows whole: no text wider than its control,
// cut by the control's container or covered by a control over it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <set>

#include "app/main1.h"
#include "diagnostics/graphealt.h"
#include "diagram/anim.h"
#include "platform/canvas.h"
#include "platform/chart.h"
#include "support/screenshot.h"
#include "support/scripted_services.h"
#include "support/temp_folder.h"
#include "vehicle/bvget.h"

namespace {

// One text a control shows, and the room its style gives it.
struct Caption {
    QWidget* control;
    QString text;
    QRect room;   // in the control's coordinates
    Qt::Alignment align;
};

// A mnemonic's ampersand is not drawn.
QString WithoutMnemonic(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// Where a label draws its text: inside its frame and margin, indented as the
// label indents it.
QRect LabelRoom(QLabel* l)
{
    QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    int indent = l->indent();
    if (indent < 0) indent = l->frameWidth() > 0 ? l->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    if (l->alignment() & Qt::AlignLeft) room.setLeft(room.left() + indent);
    if (l->alignment() & Qt::AlignRight) room.setRight(room.right() - indent);
    return room;
}

// The captions a control shows: a label's text, a button's, check box's or
// radio button's caption, a group box's title, a list of choices' items, the
// tabs of a tab bar. Pictures show no caption.
std::vector<Caption> CaptionsOf(QWidget* w)
{
    std::vector<Caption> out;
    QStyle* style = w->style();
    if (dynamic_cast<vcl::TImage*>(w)) return out;
    if (auto* l = qobject_cast<QLabel*>(w)) {
        if (!l->text().isEmpty()) out.push_back({w, l->text(), LabelRoom(l), l->alignment()});
    } else if (auto* b = qobject_cast<QPushButton*>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        out.push_back({w, WithoutMnemonic(b->text()), style->subElementRect(QStyle::SE_PushButtonContents, &opt, b),
                       Qt::AlignCenter});
    } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
        auto* b = static_cast<QAbstractButton*>(w);
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        const QStyle::SubElement contents =
            qobject_cast<QRadioButton*>(w) ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents;
        out.push_back({w, WithoutMnemonic(b->text()), style->subElementRect(contents, &opt, b),
                       Qt::AlignLeft | Qt::AlignVCenter});
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        if (g->title().isEmpty()) return out;
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.lineWidth = 1;
        opt.textAlignment = g->alignment();
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (g->isFlat()) opt.features |= QStyleOptionFrame::Flat;
        out.push_back({w, WithoutMnemonic(g->title()),
                       style->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g),
                       Qt::AlignLeft | Qt::AlignVCenter});
    } else if (auto* c = qobject_cast<QComboBox*>(w); c && !c->isEditable()) {
        // Each item shows in the box once chosen.
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.frame = c->hasFrame();
        const QRect field = style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        for (int i = 0; i < c->count(); ++i) out.push_back({w, c->itemText(i), field, Qt::AlignLeft | Qt::AlignVCenter});
    } else if (auto* bar = qobject_cast<QTabBar*>(w)) {
        for (int i = 0; i < bar->count(); ++i)
            if (bar->isTabVisible(i))
                out.push_back({w, WithoutMnemonic(bar->tabText(i)), bar->tabRect(i), Qt::AlignCenter});
    }
    return out;
}

std::string Describe(const Caption& c)
{
    return c.control->objectName().toStdString() + " \"" + c.text.toStdString() + "\"";
}

std::string Rect(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// The pixels the caption's glyphs take where the style draws them, in the
// control's coordinates.
QRect InkOf(const Caption& c, const QFontMetrics& fm, QRect* block)
{
    auto* label = qobject_cast<QLabel*>(c.control);
    if (label && label->wordWrap()) {
        // Lines broken at the room's width: their boxes, leading included.
        const QRect wrapped = fm.boundingRect(QRect(0, 0, c.room.width(), 1 << 20), Qt::TextWordWrap, c.text);
        *block = QStyle::alignedRect(Qt::LeftToRight, c.align, wrapped.size(), c.room);
        return *block;
    }
    const QStringList lines = c.text.split(QLatin1Char('\n'));
    int advance = 0;
    for (const QString& line : lines) advance = std::max(advance, fm.horizontalAdvance(line));
    const int height = fm.height() + (static_cast<int>(lines.size()) - 1) * fm.lineSpacing();
    *block = QStyle::alignedRect(Qt::LeftToRight, c.align, QSize(advance, height), c.room);
    QRect ink;
    for (int i = 0; i < lines.size(); ++i) {
        const QRect glyphs = fm.tightBoundingRect(lines[i]);
        if (glyphs.isEmpty()) continue;
        const int lineLeft = QStyle::alignedRect(Qt::LeftToRight, c.align & Qt::AlignHorizontal_Mask,
                                                 QSize(fm.horizontalAdvance(lines[i]), 1), QRect(block->left(), 0, block->width(), 1))
                                 .left();
        ink |= glyphs.translated(lineLeft, block->top() + fm.ascent() + i * fm.lineSpacing());
    }
    // A glyph that leans out to the left of its place (a "T", a "J") by a
    // fraction of a pixel is drawn from the text's start all the same.
    if (!ink.isEmpty()) ink.setLeft(std::max(ink.left(), block->left()));
    return ink;
}

// What is cut of a caption, or "" when it shows whole: every pixel of its
// text lies in the room its style gives it, inside the control and each
// container up to the window, under no other control (but for blanks: an
// edit may sit in a caption's blanks).
std::string Cut(const Caption& c)
{
    const QFontMetrics fm(c.control->font());
    QRect block;
    const QRect ink = InkOf(c, fm, &block);
    if (ink.isEmpty()) return "";
    if (!c.room.contains(ink))
        return Describe(c) + " needs " + Rect(ink) + ", has " + Rect(c.room);
    QRect r = ink;
    for (QWidget* v = c.control; v && !v->isWindow(); v = v->parentWidget()) {
        if (!v->rect().contains(r)) return Describe(c) + " cut by the edge of " + v->objectName().toStdString();
        QWidget* parent = v->parentWidget();
        r.translate(v->pos());
        // The pages of a tab widget take turns in one place.
        if (qobject_cast<QStackedWidget*>(parent)) continue;
        bool above = false;
        for (QObject* o : parent->children()) {
            if (o == v) {
                above = true;
                continue;
            }
            auto* s = qobject_cast<QWidget*>(o);
            if (!above || !s || s->isWindow() || !s->isVisible() || !s->geometry().intersects(r)) continue;
            // The columns covered, in the caption's own place, hold blanks only.
            const QRect over = s->geometry().intersected(r).translated(ink.topLeft() - r.topLeft());
            bool blanksOnly = !c.text.contains(QLatin1Char('\n'));
            int x = block.left();
            for (const QChar ch : c.text) {
                const int next = x + fm.horizontalAdvance(ch);
                if (next > over.left() && x <= over.right() && !ch.isSpace()) blanksOnly = false;
                x = next;
            }
            if (!blanksOnly) return Describe(c) + " covered by " + s->objectName().toStdString();
        }
    }
    return "";
}

// Calls check with each page of every tab widget under scope in front in
// turn (a page whose tab is hidden too), the window laid out.
void EachPageInFront(QWidget* scope, const std::function<void()>& check)
{
    std::vector<QTabWidget*> outer;
    for (QTabWidget* t : scope->findChildren<QTabWidget*>()) {
        QWidget* up = t->parentWidget();
        while (up && up != scope && !qobject_cast<QTabWidget*>(up)) up = up->parentWidget();
        if (up == scope) outer.push_back(t);
    }
    if (outer.empty()) {
        QApplication::processEvents();
        check();
        return;
    }
    for (QTabWidget* t : outer)
        for (int i = 0; i < t->count(); ++i) {
            t->setCurrentIndex(i);
            EachPageInFront(t->widget(i), check);
        }
}

// What is cut of the texts a chart draws (axis titles and figures, legend
// entries): the chart shortens a text it has no room for to "...", and a
// text past the view's edge is cut by it.
std::vector<std::string> CutChartTexts(QGraphicsView* view, int* seen)
{
    std::vector<std::string> cut;
    if (!view->scene()) return cut;
    const QRect inside = view->viewport()->rect();
    for (QGraphicsItem* item : view->scene()->items()) {
        QString text;
        if (auto* t = dynamic_cast<QGraphicsTextItem*>(item)) text = t->toPlainText();
        else if (auto* t = dynamic_cast<QGraphicsSimpleTextItem*>(item)) text = t->text();
        if (text.isEmpty() || !item->isVisible()) continue;
        ++*seen;
        const std::string name = view->parentWidget()->objectName().toStdString() + " \"" + text.toStdString() + "\"";
        if (text.contains(QStringLiteral("...")) || text.contains(QChar(0x2026))) cut.push_back(name + " shortened");
        else if (!inside.contains(view->mapFromScene(item->sceneBoundingRect()).boundingRect()))
            cut.push_back(name + " cut by the edge of the chart");
    }
    return cut;
}

// What a look over the whole window found: every control whose captions
// were measured, and each caption that does not show whole.
struct CaptionReport {
    std::set<QWidget*> checked;
    std::vector<std::string> cut;
};

// Every shown caption of the window, with each page of its tab widgets in
// front in turn, as the user would see them.
CaptionReport CheckCaptions(QWidget* window)
{
    CaptionReport report;
    std::set<std::string> cut;
    window->show();
    EachPageInFront(window, [&] {
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isVisible()) continue;
            if (auto* view = qobject_cast<QGraphicsView*>(w)) {
                int seen = 0;
                for (std::string& why : CutChartTexts(view, &seen)) cut.insert(why);
                if (seen) report.checked.insert(view->parentWidget());
            }
            for (const Caption& c : CaptionsOf(w)) {
                report.checked.insert(w);
                if (std::string why = Cut(c); !why.empty()) cut.insert(why);
            }
        }
    });
    report.cut.assign(cut.begin(), cut.end());
    return report;
}

std::string Lines(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

} // namespace

class WholeCaptions : public ::testing::Test {
protected:
    TempProgramFolder folder;
    ScriptedDialogs dialogs;
};

TEST_F(WholeCaptions, EveryCaptionOfTheMainWindowInFrenchAndInEnglish)
{
    auto form = std::make_unique<TForm1>();
    // Every tab a user reaches (a vehicle selected, the link online), and the
    // constants with every digit of their values.
    for (QWidget* tab : {form->TabSheet3, form->tsPuissance, form->tsDiag, form->TabSheet9})
        vcl::SetTabVisible(form->PageControl1, tab, true);
    vcl::SetTabVisible(form->pagectrl, form->tsK, true);
    form->ComputeRoadLoadConstants();
    form->ShowRoadLoadConstants();
    ASSERT_TRUE(form->lbK1->text().endsWith(QStringLiteral(" W/(km/h)^3")));

    for (const char* language : {"fr", "en"}) {
        SCOPED_TRACE(language);
        if (QLatin1String(language) == QLatin1String("en")) form->Button20->click();
        const CaptionReport report = CheckCaptions(form.get());
        EXPECT_TRUE(report.cut.empty()) << Lines(report.cut);
        // The look reached every kind of control, on every tab.
        for (QWidget* w : std::initializer_list<QWidget*>{
                 form->Label45, form->Button26, form->Button29, form->lbK1, form->Label85, form->Label86, form->Label61,
                 form->GroupBox18, form->cbBeep, form->rbDea, form->cbGear, form->cbSyncMeth, form->PageControl1->tabBar(),
                 form->pagectrl->tabBar(), form->Label92, form->Label65, form->Chart1})
            EXPECT_TRUE(report.checked.count(w)) << w->objectName().toStdString();
    }
    // The English captions' controls still do their job beside them.
    EXPECT_GE(form->tbLisse->width(), 100);
    EXPECT_GE(form->lbAcc->width(), 150);
    EXPECT_EQ(form->lbAcc->x(), form->lbMaxAcc->x());
}

TEST_F(WholeCaptions, EveryCaptionOfTheOtherWindows)
{
    auto form = std::make_unique<TForm1>();
    TForm2 gears;
    TForm3 boost;
    TForm4 race(form->Diagram);
    for (QWidget* window : std::initializer_list<QWidget*>{&gears, &boost, &race}) {
        SCOPED_TRACE(window->windowTitle().toStdString());
        const CaptionReport report = CheckCaptions(window);
        EXPECT_TRUE(report.cut.empty()) << Lines(report.cut);
        EXPECT_FALSE(report.checked.empty());
    }
    EXPECT_TRUE(CheckCaptions(&gears).checked.count(gears.Label4));
}

// The look itself, on a small window of its own: each way a caption can be
// cut is found, and what shows whole is not reported.
TEST_F(WholeCaptions, TheLookFindsEachWayACaptionIsCut)
{
    QWidget window;
    window.setObjectName(QStringLiteral("window"));
    window.resize(400, 200);
    auto* group = vcl::MakeGroup(&window, "group", QStringLiteral("Groupe"), 0, 0, 400, 200);
    const QString text = QStringLiteral("Supprimer valeur");
    const int advance = group->fontMetrics().horizontalAdvance(text);
    struct Case {
        QWidget* control;
        bool cut;
    };
    const Case cases[] = {
        {vcl::MakeLabel(group, "narrowLabel", QStringLiteral("Rapport engagé :"), 8, 20, 60, 17), true},
        {vcl::MakeLabel(group, "wideLabel", QStringLiteral("Rapport engagé :"), 8, 40, 200, 17), false},
        {vcl::MakeButton(group, "narrowButton", text, 8, 60, advance - 4, 25), true},
        {vcl::MakeButton(group, "wideButton", text, 200, 60, advance + 16, 25), false},
        {vcl::MakeCheckBox(group, "narrowCheck", text, 8, 90, advance, 17), true},
        {vcl::MakeRadio(group, "wideRadio", text, 200, 90, advance + 40, 17), false},
        {vcl::MakeGroup(group, "narrowGroup", QStringLiteral("Puissance / Couple instantanné"), 8, 110, 60, 40), true},
        // Past the edge of its container.
        {vcl::MakeLabel(group, "outside", text, 380, 160, advance + 10, 17), true},
        // Covered by a control laid over it later, or only in its blanks.
        {vcl::MakeLabel(group, "covered", QStringLiteral("Couple (Nm) :"), 8, 160, 100, 17), true},
        {vcl::MakeLabel(group, "blanks", QStringLiteral("De          à"), 200, 130, 120, 17), false},
    };
    vcl::MakeEdit(group, "overText", QString(), 40, 158, 50, 21);
    // A chart too small for its axis title shortens it.
    QWidget window2;
    auto* chart = new vcl::TChart(&window2, "smallChart");
    chart->setGeometry(0, 0, 160, 70);
    chart->LeftAxis().SetTitle(QStringLiteral("Accélération (m/s² ou km/h/s)"));
    const CaptionReport charts = CheckCaptions(&window2);
    EXPECT_TRUE(charts.checked.count(chart));
    EXPECT_TRUE(std::any_of(charts.cut.begin(), charts.cut.end(),
                            [](const std::string& why) { return why.find("smallChart") == 0; }));
    vcl::PlaceInCaptionBlanks(group->findChild<QLabel*>(QStringLiteral("blanks")),
                              vcl::MakeEdit(group, "inBlanks", QString(), 0, 128, 40, 21));
    const CaptionReport report = CheckCaptions(&window);
    for (const Case& c : cases) {
        const std::string name = c.control->objectName().toStdString();
        EXPECT_TRUE(report.checked.count(c.control)) << name;
        const bool reported = std::any_of(report.cut.begin(), report.cut.end(),
                                          [&](const std::string& why) { return why.rfind(name + " ", 0) == 0; });
        EXPECT_EQ(reported, c.cut) << name;
    }
}
