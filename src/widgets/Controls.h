#pragma once
// Input controls with the event rules the program's handlers are written
// for. Qt emits its change signals for changes made by code as well as by
// the user; these controls decide once which changes run a handler:
//
//   control         handler       runs when
//   TComboBox       onChange      the user picks an item (also the one already
//                                 shown) or types into an editable box; never
//                                 for setItemIndex, setText or item changes
//                                 made by code
//   TCheckBox       onClick       the check state changes, by a user click or
//                                 by code (setChecked); not when it is set to
//                                 the state it already has
//   TRadioButton    onClick       the button becomes checked, by the user or
//                                 by code; not when it is unchecked, not for
//                                 the sibling that is turned off
//   TRadioGroup     onClick       the item index changes, by the user or by
//                                 setItemIndex (to an item, not to -1)
//   TCheckListBox   onClickCheck  the user toggles an item's check box; not
//                                 for setChecked by code
//                   onClick       the user clicks an item or moves to one with
//                                 the keys; not for setItemIndex
//   TEdit           onChange      the text changes, by the user or by code
//                   onKeyPress    a character is typed (Enter is '\r'); the
//                                 handler may replace the key or set it to 0
//                                 to swallow it
//   TSpinEdit       onChange      the value changes, by the user or by code
//   TMemo           onChange      the text changes, by the user or by code
//   TPageControl    onChange      the user selects another page; not for
//                                 setActivePageIndex or pages added/removed
//   TTabControl     onChange      the user selects another tab (click, keys,
//                                 or clickTab); not for setTabIndex or tabs
//                                 added/removed
//
// Handlers run through InvokeHandler: an exception is shown as a message.
// A combo box or list that gets its first item keeps the index -1 until an
// index is set, and out-of-range indexes select nothing (-1).
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

#include <functional>
#include <vector>

class QLabel;
class QGridLayout;

namespace stemlyx {

using TNotifyEvent = std::function<void()>;
using TKeyPressEvent = std::function<void(QChar& key)>;

class TComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBox(QWidget* parent = nullptr);

    int itemIndex() const { return currentIndex(); }
    // Selects an item (-1 or an index out of range: none); runs no handler.
    void setItemIndex(int index);
    // The shown text; setText selects the first item with that text (or sets
    // the edit text of an editable box); runs no handler.
    QString text() const { return currentText(); }
    void setText(const QString& text);

    QStringList items() const;
    // Replaces the items; nothing is selected afterwards.
    void setItems(const QStringList& items);
    void clearItems();
    // An item with an associated integer (read back by itemObject).
    void addItemObject(const QString& text, int object);
    int itemObject(int index, int fallback = 0) const;

    // An editable box (typing runs onChange) or a pick list.
    void setEditable(bool editable);

    TNotifyEvent onChange;

protected:
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void hookLineEdit();
    QLineEdit* hookedEdit_ = nullptr;
};

class TCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TCheckBox(QWidget* parent = nullptr);
    explicit TCheckBox(const QString& text, QWidget* parent = nullptr);

    // Sets the state without running onClick.
    void setCheckedSilently(bool checked);

    TNotifyEvent onClick;

private:
    bool silent_ = false;
};

class TRadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit TRadioButton(QWidget* parent = nullptr);
    explicit TRadioButton(const QString& text, QWidget* parent = nullptr);

    // As QRadioButton::setChecked, and false unchecks even the checked button
    // of its exclusive siblings (leaving none checked).
    void setChecked(bool checked);

    TNotifyEvent onClick;
};

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget* parent = nullptr);
    explicit TRadioGroup(const QString& caption, QWidget* parent = nullptr);

    QStringList items() const { return items_; }
    // Replaces the items; the index is kept when it still names an item, else
    // it becomes the last item; runs no handler.
    void setItems(const QStringList& items);
    // Caption of one item.
    void setItemText(int index, const QString& text);

    int itemIndex() const { return itemIndex_; }
    // Runs onClick when the index changes to an item.
    void setItemIndex(int index);

    int columns() const { return columns_; }
    void setColumns(int columns);

    TRadioButton* button(int index) const;

    TNotifyEvent onClick;

private:
    void rebuild();
    void buttonClicked(int index);

    QStringList items_;
    std::vector<TRadioButton*> buttons_;
    QGridLayout* layout_ = nullptr;
    int itemIndex_ = -1;
    int columns_ = 1;
    bool updating_ = false;
};

class TCheckListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TCheckListBox(QWidget* parent = nullptr);
    // The model outlives this part of the object while the list view is
    // destroyed; its handlers go first.
    ~TCheckListBox() override;

    // Every item gets a check box (unchecked) when it is added.
    int addItemText(const QString& text, bool checked = false);
    bool checked(int index) const;
    void setChecked(int index, bool checked);
    bool itemEnabled(int index) const;
    void setItemEnabled(int index, bool enabled);

    int itemIndex() const { return currentRow(); }
    void setItemIndex(int index);

    TNotifyEvent onClick;
    TNotifyEvent onClickCheck;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rowsAdded(int first, int last);
    void itemChangedByView(QListWidgetItem* item);

    int codeChange_ = 0;
    bool keyMove_ = false;
    std::vector<bool> lastChecked_;
};

class TEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TEdit(QWidget* parent = nullptr);

    TNotifyEvent onChange;
    TKeyPressEvent onKeyPress;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// An edit with its label above it.
class TLabeledEdit : public QWidget {
    Q_OBJECT
public:
    explicit TLabeledEdit(QWidget* parent = nullptr);

    QLabel* editLabel() const { return label_; }
    TEdit* edit() const { return edit_; }
    QString text() const;
    void setText(const QString& text);

private:
    QLabel* label_;
    TEdit* edit_;
};

class TSpinEdit : public QSpinBox {
    Q_OBJECT
public:
    // The full integer range until setRange narrows it.
    explicit TSpinEdit(QWidget* parent = nullptr);

    TNotifyEvent onChange;
};

// A multi-line text whose lines are read and written one by one. The line
// rules: the text "a\nb\n" holds two lines, "a\nb" also two; an empty text
// holds none; addLine("") on an empty memo gives one empty line.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr);

    int lineCount() const;
    QString line(int index) const;
    QStringList lines() const;
    // Text with CR LF line ends may hold several lines. Each call is one
    // insert that lays the text out: lines made in a loop go in with one
    // addLines or setLines.
    void addLine(const QString& text);
    void addLines(const QStringList& lines);
    void insertLine(int index, const QString& text);
    void deleteLine(int index);
    // Lines equal to the last ones set, on a text unchanged since, are not
    // set again.
    void setLines(const QStringList& lines);
    void clearLines();
    // Every line followed by CR LF (as a file would be written).
    QString text() const;
    void setText(const QString& text);

    TNotifyEvent onChange;

private:
    QStringList setLines_;
    int setRevision_ = -1;
    int setCharacters_ = -1;
};

class TPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent = nullptr);

    int activePageIndex() const { return currentIndex(); }
    // Shows a page; runs no handler.
    void setActivePageIndex(int index);

    TNotifyEvent onChange;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class TPageTabBar;
    int userInput_ = 0;
};

// A page of a TPageControl. It paints the colour the style fills a tab
// widget's frame with, so the frame is not filled again under every page
// of every nested page control on each paint.
class TTabSheet : public QWidget {
    Q_OBJECT
public:
    explicit TTabSheet(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void takeFrameColor();
    QColor color_;
};

class TTabControl : public QTabBar {
    Q_OBJECT
public:
    explicit TTabControl(QWidget* parent = nullptr);

    int tabIndex() const { return currentIndex(); }
    // Selects a tab; runs no handler.
    void setTabIndex(int index);
    // Selects a tab as a user click does: onChange runs when it changes.
    void clickTab(int index);

    // Free for the owner (the main window marks programmatic selection).
    int tag = 0;

    TNotifyEvent onChange;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
#if QT_CONFIG(wheelevent)
    void wheelEvent(QWheelEvent* event) override;
#endif

private:
    int userInput_ = 0;
};

} // namespace stemlyx
