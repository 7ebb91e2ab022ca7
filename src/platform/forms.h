#pragma once
// Forms and standard controls: thin helpers over Qt widgets that give every
// control its form name (Qt object name), its fixed geometry and a name that
// assistive tools read.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace vcl {

// A top-level window with a fixed client area.
class TForm : public QWidget {
public:
    explicit TForm(QWidget* parent = nullptr);
    void SetCaption(const QString& caption) { setWindowTitle(caption); }
    QString Caption() const { return windowTitle(); }
    void SetFixedClientSize(int w, int h);
    void CenterOnScreen();
    // The close query: false keeps the window open.
    virtual bool CloseQuery() { return true; }
protected:
    void closeEvent(QCloseEvent* e) override;
};

// Timer with the class library's Enabled semantics: enabling a running timer
// keeps its count; a new interval restarts it.
class TTimer : public QTimer {
public:
    explicit TTimer(QObject* parent, const char* name, int intervalMs);
    void SetEnabled(bool on);
    bool Enabled() const { return isActive(); }
    void SetInterval(int ms);
};

// Trace memo: lines added at the end, read back as a list. Lines reach the
// screen in batches a few times a second, so a burst of replies costs one
// repaint instead of one per line; Lines() and LineCount() always see them all.
class TMemo : public QPlainTextEdit {
public:
    explicit TMemo(QWidget* parent = nullptr);
    void Add(const QString& line);
    void Clear();
    int LineCount() const;
    QStringList Lines() const;
    QString LastLine() const;
    // Replaces every line.
    void SetLines(const QStringList& lines);
    // Removes the last line, if any.
    void DeleteLastLine();
    // Puts the waiting lines on the screen now.
    void Flush();
    // Called with every line as it is added.
    std::function<void(const QString&)> OnLineAdded;
    std::function<void()> OnDblClick;
protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
private:
    QStringList pending_;
    QTimer flushTimer_;
};

// A label that shows a value beside its caption. Assistive tools read the
// caption as its name and the text shown now as its value (and description),
// so the value is heard with what it is. Its own accessible name stays empty,
// so every new text is announced to them as a plain label's is.
class TValueLabel : public QLabel {
    Q_OBJECT
public:
    explicit TValueLabel(const QString& text, QWidget* parent = nullptr);
    // The caption label is read whenever the name is asked, so a renamed
    // caption (the English captions) names the value at once.
    void SetCaptionLabel(QLabel* caption);
    // A fixed name, for a value without a caption label of its own.
    void SetCaption(const QString& caption);
    // The caption as an assistive tool reads it.
    QString Caption() const;
private:
    QPointer<QLabel> captionLabel_;
    QString caption_;
};

void Place(QWidget* w, const char* name, int x, int y, int width, int height);
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, int x, int y, int w = -1, int h = -1);
// A value label named by its caption label, which becomes its buddy.
TValueLabel* MakeValueLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h,
                            QLabel* caption);
// A value label named by a fixed caption.
TValueLabel* MakeValueLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h,
                            const QString& caption);
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h);
// An edit, named for assistive tools by the label beside it (buddy) or by accessibleName.
QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h,
                    QLabel* label = nullptr, const QString& accessibleName = QString());
QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h, bool checked = false);
QRadioButton* MakeRadio(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h, bool checked = false);
QComboBox* MakeCombo(QWidget* parent, const char* name, const QStringList& items, int x, int y, int w, int h,
                     QLabel* label = nullptr, const QString& accessibleName = QString());
QGroupBox* MakeGroup(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h);
QListWidget* MakeList(QWidget* parent, const char* name, int x, int y, int w, int h, const QString& accessibleName = QString());
TMemo* MakeMemo(QWidget* parent, const char* name, int x, int y, int w, int h, const QString& accessibleName = QString());
QProgressBar* MakeGauge(QWidget* parent, const char* name, int x, int y, int w, int h, int max);

// Puts edit over the blanks that follow before in captioned's caption (a label,
// or a radio or check box, whose text starts after its indicator), so a row of
// caption and edits reads as one sentence.
void PlaceInCaptionBlanks(QWidget* captioned, const QString& before, const QString& blanks, QWidget* edit);
// The same over the caption's first run of two blanks or more, as the caption
// reads now; a caption without one gets the edit just after its text.
void PlaceInCaptionBlanks(QWidget* captioned, QWidget* edit);

// Looks up a child control by its form name.
template <class T> T* Find(QWidget* root, const char* name) { return root->findChild<T*>(QString::fromLatin1(name)); }

} // namespace vcl

namespace vcl {

// Status bar with fixed-width panels, as the class library's TStatusBar.
class TStatusBar : public QWidget {
public:
    TStatusBar(QWidget* parent, const char* name, const QList<QPair<QString, int>>& panels);
    void SetPanelText(int index, const QString& text);
    QString PanelText(int index) const;
protected:
    void resizeEvent(QResizeEvent* e) override;
private:
    QList<QLabel*> panels_;
};

// A check list box: a list whose items carry a tick.
class TCheckListBox : public QListWidget {
public:
    explicit TCheckListBox(QWidget* parent = nullptr);
    void AddItem(const QString& text);
    bool Checked(int index) const;
    void SetChecked(int index, bool on);
};

// Adds a page named name with its caption at the end of a page control.
QWidget* AddPage(QTabWidget* pages, const char* name, const QString& caption);

// Tab visibility by page widget, as the class library's TTabSheet.TabVisible.
void SetTabVisible(QTabWidget* pages, QWidget* page, bool visible);
bool TabVisible(QTabWidget* pages, QWidget* page);

} // namespace vcl

namespace vcl {
// Sorted list boxes order their items as the user's language does (accents
// with their base letter, case ignored), not by character code.
int CompareText(const QString& a, const QString& b);
QStringList SortedTexts(const QStringList& texts);
// Adds an item at its sorted place; returns its row.
int AddSorted(QListWidget* list, const QString& text);
}

namespace vcl {

// A filled rectangle with a one-pixel border, as the class library's TShape.
class TShape : public QWidget {
public:
    explicit TShape(QWidget* parent = nullptr);
    void SetBrushColor(const QColor& c);
    QColor BrushColor() const { return brush_; }
    void SetPenColor(const QColor& c);
    QColor PenColor() const { return pen_; }
protected:
    void paintEvent(QPaintEvent* e) override;
private:
    QColor brush_ = Qt::white;
    QColor pen_ = Qt::black;
};

TShape* MakeShape(QWidget* parent, const char* name, int x, int y, int w, int h, const QColor& brush = Qt::white,
                  const QColor& pen = Qt::black);

} // namespace vcl
