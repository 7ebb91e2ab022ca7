/*
 * Creates standard Qt controls and gives each a form name and fixed geometry through Place, where
 * a negative width or height takes the widget's size hint. Edits, combos and value labels are also
 * named for assistive tools, either through a buddy label or, for value labels, through an
 * accessibility factory installed once. The rest adds behaviour on top of Qt: a memo that batches
 * appended lines behind a 50 ms single-shot timer, a status bar of sunken panels, locale-aware
 * sorting through one shared collator, and placing an edit over the blank run inside a caption.
 */
#include "platform/forms.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QRegularExpression>

#include <QStyle>
#include <QStyleOptionButton>

namespace vcl {

// Qt::Window makes the form a top-level window even when it has a parent.
TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window) {}

void TForm::SetFixedClientSize(int w, int h) { setFixedSize(w, h); }

void TForm::CenterOnScreen()
{
    // Without a primary screen the form stays where it is. For example, with an available area
    // 1920 wide starting at x 0, a form 800 wide moves to x 560.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        QRect r = s->availableGeometry();
        move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
    }
}

void TForm::closeEvent(QCloseEvent* e)
{
    // A subclass whose CloseQuery returns false ignores the event, so the window stays open.
    if (CloseQuery()) e->accept();
    else e->ignore();
}

TTimer::TTimer(QObject* parent, const char* name, int intervalMs) : QTimer(parent)
{
    setObjectName(QString::fromLatin1(name));
    // Only sets the interval; the timer runs once SetEnabled(true) or start() is called.
    setInterval(intervalMs);
}

void TTimer::SetEnabled(bool on)
{
    // Enabling a running timer does not restart its count.
    if (on == isActive()) return;
    if (on) start();
    else stop();
}

void TTimer::SetInterval(int ms)
{
    // An unchanged interval returns here, so a running timer keeps its count.
    if (ms == interval()) return;
    const bool was = isActive();
    setInterval(ms);
    // start() restarts the count with the new interval; a stopped timer stays stopped.
    if (was) start();
}

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    flushTimer_.setSingleShot(true);
    flushTimer_.setInterval(50);
    // The first Add after a flush starts this 50 ms timer, and every line added before it fires
    // joins the same batch.
    QObject::connect(&flushTimer_, &QTimer::timeout, this, [this] { Flush(); });
}

void TMemo::Add(const QString& line)
{
    // Text with line breaks becomes several lines, as a memo shows it.
    QString text = line;
    // "\r\n" is replaced first so it gives one break, not two. For example, "a\r\nb\rc" becomes
    // the three lines a, b and c. A trailing break adds an empty last line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList parts = text.split(QLatin1Char('\n'));
    pending_ << parts;
    // An active timer is not restarted, so a steady stream of lines still reaches the screen every
    // 50 ms instead of being put off.
    if (!flushTimer_.isActive()) flushTimer_.start();
    // The callback fires when the line is added, before the line is on the screen.
    if (OnLineAdded)
        for (const QString& part : parts) OnLineAdded(part);
}

void TMemo::Flush()
{
    // Stops the timer for the case where Flush is called directly, so it does not fire again on an
    // empty batch.
    flushTimer_.stop();
    if (pending_.isEmpty()) return;
    // One appendPlainText call per batch; each joined line becomes its own block.
    appendPlainText(pending_.join(QLatin1Char('\n')));
    pending_.clear();
}

void TMemo::Clear()
{
    // Pending lines are dropped first, so a timer that was about to fire cannot bring them back.
    pending_.clear();
    flushTimer_.stop();
    clear();
}

int TMemo::LineCount() const
{
    // An empty document still reports one block, hence the isEmpty check. Lines not yet flushed
    // are counted on top.
    const int shown = document()->isEmpty() ? 0 : document()->blockCount();
    return shown + pending_.size();
}

QStringList TMemo::Lines() const
{
    // Splitting the plain text on '\n' gives one entry per block. Pending lines follow, because
    // they will be appended after the shown ones.
    QStringList lines = document()->isEmpty() ? QStringList() : toPlainText().split(QLatin1Char('\n'));
    return lines + pending_;
}

QString TMemo::LastLine() const
{
    // Pending lines come after the shown ones, so the last pending line is the last line.
    if (!pending_.isEmpty()) return pending_.last();
    return document()->isEmpty() ? QString() : document()->lastBlock().text();
}

void TMemo::SetLines(const QStringList& lines)
{
    // Clear also discards pending lines, so the new list replaces everything.
    Clear();
    // One empty line would read back as no line at all.
    if (lines.size() == 1 && lines[0].isEmpty()) return;
    if (!lines.isEmpty()) setPlainText(lines.join(QLatin1Char('\n')));
}

void TMemo::DeleteLastLine()
{
    // Rebuilds the whole text from Lines(), pending lines included, so the cost grows with the
    // memo's length.
    QStringList lines = Lines();
    if (lines.isEmpty()) return;
    lines.removeLast();
    SetLines(lines);
}

void TMemo::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The base handler runs first, so its handling of the double click comes before the callback.
    QPlainTextEdit::mouseDoubleClickEvent(e);
    if (OnDblClick) OnDblClick();
}

void Place(QWidget* w, const char* name, int x, int y, int width, int height)
{
    w->setObjectName(QString::fromLatin1(name));
    // A negative size is resolved from the size hint, after adjustSize. MakeLabel's defaults of
    // -1, -1 size a label to its caption.
    if (width < 0 || height < 0) {
        w->adjustSize();
        if (width < 0) width = w->sizeHint().width();
        if (height < 0) height = w->sizeHint().height();
    }
    w->setGeometry(x, y, width, height);
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h)
{
    auto* l = new QLabel(caption, parent);
    Place(l, name, x, y, w, h);
    return l;
}

namespace {

// What an assistive tool reads of a value label: the caption as the name,
// the text shown now as the value and, unless one is set, the description.
class ValueLabelAccessible : public QAccessibleWidget {
public:
    explicit ValueLabelAccessible(TValueLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override
    {
        const auto* label = static_cast<const TValueLabel*>(widget());
        switch (t) {
        case QAccessible::Name:
            // The widget's own accessible name wins when set; otherwise the caption is read.
            return label->accessibleName().isEmpty() ? label->Caption() : label->accessibleName();
        case QAccessible::Value:
            return label->text();
        case QAccessible::Description:
            return label->accessibleDescription().isEmpty() ? label->text() : label->accessibleDescription();
        default:
            return QAccessibleWidget::text(t);
        }
    }
};

QAccessibleInterface* ValueLabelFactory(const QString& className, QObject* object)
{
    // Any other class gets null, so Qt builds its usual interface for it.
    if (className != QLatin1String(TValueLabel::staticMetaObject.className())) return nullptr;
    auto* label = qobject_cast<TValueLabel*>(object);
    return label ? new ValueLabelAccessible(label) : nullptr;
}

} // namespace

TValueLabel::TValueLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    // A function-local static, so the factory is installed only once per process, by the first
    // TValueLabel constructed.
    static const bool installed = [] {
        QAccessible::installFactory(&ValueLabelFactory);
        return true;
    }();
    (void)installed;
}

void TValueLabel::SetCaptionLabel(QLabel* caption)
{
    captionLabel_ = caption;
    // As the buddy target, the value label takes the focus when the caption's mnemonic is used.
    if (caption) caption->setBuddy(this);
}

void TValueLabel::SetCaption(const QString& caption) { caption_ = caption; }

QString TValueLabel::Caption() const
{
    // The caption label is held through a QPointer, so once that label is deleted the fixed
    // caption is returned instead.
    if (captionLabel_) return captionLabel_->text().remove(QLatin1Char('&')).trimmed();
    return caption_;
}

TValueLabel* MakeValueLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h,
                            QLabel* caption)
{
    auto* l = new TValueLabel(text, parent);
    Place(l, name, x, y, w, h);
    l->SetCaptionLabel(caption);
    return l;
}

TValueLabel* MakeValueLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h,
                            const QString& caption)
{
    auto* l = new TValueLabel(text, parent);
    Place(l, name, x, y, w, h);
    l->SetCaption(caption);
    return l;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h)
{
    auto* b = new QPushButton(caption, parent);
    Place(b, name, x, y, w, h);
    return b;
}

static void NameFor(QWidget* w, QLabel* label, const QString& accessibleName)
{
    if (label) {
        label->setBuddy(w);
        // The buddy label's text, without '&', names the control; a non-empty accessibleName then
        // replaces it.
        w->setAccessibleName(label->text().remove(QLatin1Char('&')).trimmed());
    }
    if (!accessibleName.isEmpty()) w->setAccessibleName(accessibleName);
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h,
                    QLabel* label, const QString& accessibleName)
{
    auto* e = new QLineEdit(text, parent);
    Place(e, name, x, y, w, h);
    // Puts the cursor at the start, so a text longer than the edit shows its beginning.
    e->setCursorPosition(0);
    NameFor(e, label, accessibleName);
    return e;
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h, bool checked)
{
    auto* c = new QCheckBox(caption, parent);
    c->setChecked(checked);
    Place(c, name, x, y, w, h);
    return c;
}

QRadioButton* MakeRadio(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h, bool checked)
{
    auto* r = new QRadioButton(caption, parent);
    r->setChecked(checked);
    Place(r, name, x, y, w, h);
    return r;
}

QComboBox* MakeCombo(QWidget* parent, const char* name, const QStringList& items, int x, int y, int w, int h,
                     QLabel* label, const QString& accessibleName)
{
    auto* c = new QComboBox(parent);
    c->addItems(items);
    Place(c, name, x, y, w, h);
    NameFor(c, label, accessibleName);
    return c;
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h)
{
    auto* g = new QGroupBox(caption, parent);
    Place(g, name, x, y, w, h);
    return g;
}

QListWidget* MakeList(QWidget* parent, const char* name, int x, int y, int w, int h, const QString& accessibleName)
{
    auto* l = new QListWidget(parent);
    Place(l, name, x, y, w, h);
    if (!accessibleName.isEmpty()) l->setAccessibleName(accessibleName);
    return l;
}

TMemo* MakeMemo(QWidget* parent, const char* name, int x, int y, int w, int h, const QString& accessibleName)
{
    auto* m = new TMemo(parent);
    Place(m, name, x, y, w, h);
    if (!accessibleName.isEmpty()) m->setAccessibleName(accessibleName);
    return m;
}

QProgressBar* MakeGauge(QWidget* parent, const char* name, int x, int y, int w, int h, int max)
{
    auto* p = new QProgressBar(parent);
    // The range runs from 0 to max, starting at 0, with no percentage text.
    p->setRange(0, max);
    p->setValue(0);
    p->setTextVisible(false);
    Place(p, name, x, y, w, h);
    return p;
}

} // namespace vcl

namespace vcl {

TStatusBar::TStatusBar(QWidget* parent, const char* name, const QList<QPair<QString, int>>& panels) : QWidget(parent)
{
    setObjectName(QString::fromLatin1(name));
    setAccessibleName(QStringLiteral("Barre d'état"));
    // Panels are laid out left to right at their given widths, each 19 pixels high.
    int x = 0;
    for (const auto& p : panels) {
        auto* l = new QLabel(p.first, this);
        // Panel names are the bar's name, "Panel" and the index: a bar named "sb" gets "sbPanel0",
        // "sbPanel1", and so on.
        l->setObjectName(QStringLiteral("%1Panel%2").arg(objectName()).arg(panels_.size()));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setGeometry(x, 0, p.second, 19);
        x += p.second;
        panels_ << l;
    }
}

void TStatusBar::SetPanelText(int index, const QString& text)
{
    // An index out of range is ignored.
    if (index < 0 || index >= panels_.size()) return;
    panels_[index]->setText(text);
}

void TStatusBar::resizeEvent(QResizeEvent*)
{
    // The last panel takes the rest of the bar, so its text is never clipped.
    if (!panels_.isEmpty()) {
        QLabel* last = panels_.back();
        // The last panel is never narrower than 10 pixels, even when the bar is too narrow for it.
        last->setGeometry(last->x(), 0, std::max(width() - last->x(), 10), height());
    }
}

QString TStatusBar::PanelText(int index) const
{
    return index >= 0 && index < panels_.size() ? panels_[index]->text() : QString();
}

TCheckListBox::TCheckListBox(QWidget* parent) : QListWidget(parent) {}

void TCheckListBox::AddItem(const QString& text)
{
    auto* item = new QListWidgetItem(text, this);
    // Adds the user-checkable flag to the item's existing flags, and every new item starts
    // unticked.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
}

bool TCheckListBox::Checked(int index) const
{
    const QListWidgetItem* it = item(index);
    // item() gives null for an index out of range, which reads as unticked.
    return it && it->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int index, bool on)
{
    if (QListWidgetItem* it = item(index)) it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

QWidget* AddPage(QTabWidget* pages, const char* name, const QString& caption)
{
    // Created without a parent; addTab makes the page control its parent.
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    pages->addTab(page, caption);
    return page;
}

void SetTabVisible(QTabWidget* pages, QWidget* page, bool visible)
{
    const int i = pages->indexOf(page);
    // indexOf gives -1 for a widget that is not a page, and such a call does nothing.
    if (i >= 0) pages->setTabVisible(i, visible);
}

bool TabVisible(QTabWidget* pages, QWidget* page)
{
    const int i = pages->indexOf(page);
    return i >= 0 && pages->isTabVisible(i);
}

} // namespace vcl

#include <QCollator>

namespace vcl {

namespace {
const QCollator& ListCollator()
{
    // Built once. A C locale, meaning no locale was set, falls back to French.
    static const QCollator collator = [] {
        QLocale loc = QLocale::system();
        if (loc.language() == QLocale::C) loc = QLocale(QLocale::French);
        QCollator c(loc);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        // Numeric mode off compares digits as characters, so "10" sorts before "9".
        c.setNumericMode(false);
        return c;
    }();
    return collator;
}
} // namespace

int CompareText(const QString& a, const QString& b)
{
    const int r = ListCollator().compare(a, b);
    // Texts that the collator sees as equal, such as "abc" and "ABC", are ordered by code unit.
    // This gives "ABC" first and keeps the order fixed.
    return r != 0 ? r : QString::compare(a, b);
}

QStringList SortedTexts(const QStringList& texts)
{
    // One sort key per text rather than a collation per comparison: a list of
    // thousands of vehicles sorts at start-up.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(static_cast<size_t>(texts.size()));
    for (const QString& t : texts) keys.push_back(ListCollator().sortKey(t));
    std::vector<int> order(static_cast<size_t>(texts.size()));
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // Sorts indices rather than the texts, so every key stays matched to its text; ties are broken
    // as in CompareText.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const int r = keys[static_cast<size_t>(a)].compare(keys[static_cast<size_t>(b)]);
        return (r != 0 ? r : QString::compare(texts[a], texts[b])) < 0;
    });
    QStringList out;
    out.reserve(texts.size());
    for (int i : order) out << texts[i];
    return out;
}

int AddSorted(QListWidget* list, const QString& text)
{
    // Sorting is turned off so the widget does not move the item after insertion. The scan is
    // linear, and <= 0 puts an equal text after the existing ones. For example, "b" inserted into
    // "a", "c" lands at row 1.
    list->setSortingEnabled(false);
    int row = 0;
    while (row < list->count() && CompareText(list->item(row)->text(), text) <= 0) ++row;
    list->insertItem(row, text);
    return row;
}

} // namespace vcl

#include <QPainter>

namespace vcl {

TShape::TShape(QWidget* parent) : QWidget(parent) {}

void TShape::SetBrushColor(const QColor& c)
{
    brush_ = c;
    update();
}

void TShape::SetPenColor(const QColor& c)
{
    pen_ = c;
    update();
}

void TShape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Fills first and then draws the border at width - 1 and height - 1, so the one-pixel border
    // stays inside the widget.
    p.fillRect(rect(), brush_);
    p.setPen(pen_);
    p.drawRect(0, 0, width() - 1, height() - 1);
}

TShape* MakeShape(QWidget* parent, const char* name, int x, int y, int w, int h, const QColor& brush, const QColor& pen)
{
    auto* s = new TShape(parent);
    s->SetBrushColor(brush);
    s->SetPenColor(pen);
    Place(s, name, x, y, w, h);
    return s;
}

} // namespace vcl

namespace vcl {

namespace {

// Where the caption's text starts inside captioned: after the indicator of a
// radio or check box.
int CaptionTextLeft(QWidget* captioned)
{
    auto* b = qobject_cast<QAbstractButton*>(captioned);
    // A label's text starts at its left edge.
    if (!b) return 0;
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    const QStyle::SubElement sub =
        qobject_cast<QRadioButton*>(b) ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents;
    // The rect is the button's own size, so the style's answer is relative to the button.
    opt.rect = QRect(0, 0, b->width(), b->height());
    return b->style()->subElementRect(sub, &opt, b).left();
}

} // namespace

void PlaceInCaptionBlanks(QWidget* captioned, const QString& before, const QString& blanks, QWidget* edit)
{
    const QFontMetrics fm(captioned->font());
    // The blanks start at the captioned widget's x, plus the indicator offset, plus the width of
    // the text before them.
    const int x = captioned->x() + CaptionTextLeft(captioned) + fm.horizontalAdvance(before);
    const int gap = fm.horizontalAdvance(blanks);
    // The edit is inset 3 pixels on each side of the blanks, with a width of at least 8. For
    // example, blanks 30 wide give an edit 24 wide at x + 3. Only x and width change; y and height
    // stay as they are.
    edit->setGeometry(x + 3, edit->y(), std::max(gap - 6, 8), edit->height());
}

void PlaceInCaptionBlanks(QWidget* captioned, QWidget* edit)
{
    QString text;
    if (auto* l = qobject_cast<QLabel*>(captioned)) text = l->text();
    else if (auto* b = qobject_cast<QAbstractButton*>(captioned)) text = b->text();
    // A single space is an ordinary word gap, so only two or more mark a place for an edit.
    static const QRegularExpression blankRun(QStringLiteral("  +"));
    const QRegularExpressionMatch m = blankRun.match(text);
    if (m.hasMatch()) {
        PlaceInCaptionBlanks(captioned, text.left(m.capturedStart()), m.captured(), edit);
        return;
    }
    const QFontMetrics fm(captioned->font());
    // With no blank run, the edit goes one space past the end of the caption, and only its x
    // changes.
    edit->move(captioned->x() + CaptionTextLeft(captioned) + fm.horizontalAdvance(text + QLatin1Char(' ')), edit->y());
}

} // namespace vcl
