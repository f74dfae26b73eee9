/*
 * Wraps Qt widgets so that a handler member such as onChange or onClick takes the place of a
 * signal connection. The constructors connect the Qt signals to run(), which skips an unset
 * handler. The controls differ in whether a change made by code reaches the handler: the combo box
 * setters block signals, while the check list counts code changes in codeChange_ and the tab
 * controls count user input in userInput_. Edits, memos, spin edits and radio groups report
 * changes by code as well. The tab page has no handler here; it paints itself in the colour the
 * current style gives to a tab frame.
 */
#include "widgets/Controls.h"

#include "widgets/Messages.h"

#include <QAbstractItemModel>
#include <QGridLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include <climits>

namespace stemlyx {

namespace {

void run(const TNotifyEvent& handler)
{
    if (handler)
        InvokeHandler(handler);
}

QStringList splitLines(const QString& text)
{
    QString t = text;
    // CR LF has to go first, or its CR would become a line break of its own: "a\r\nb\rc" gives a,
    // b, c. An empty text gives one empty string, not an empty list.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

// Runs the key-press handler for a key event. Returns true when the event
// has been dealt with (swallowed or re-sent with the replaced key).
bool filterKeyPress(const TKeyPressEvent& handler, QKeyEvent* event, const std::function<void(QKeyEvent*)>& pass)
{
    // Keys without text, such as the arrows, bypass the handler.
    if (!handler || event->text().isEmpty())
        return false;
    QChar key = event->text().at(0);
    const QChar original = key;
    // The handler works on key itself: setting it to null swallows the key press, and another
    // character replaces the typed one.
    InvokeHandler([&] { handler(key); });
    if (key.isNull()) {
        event->accept();
        return true;
    }
    if (key != original) {
        // The new event keeps the key code and modifiers and differs in its text. It goes straight
        // to the pass function, so the handler does not run a second time for the replaced
        // character.
        QKeyEvent replaced(event->type(), event->key(), event->modifiers(), QString(key), event->isAutoRepeat(),
                           static_cast<ushort>(event->count()));
        pass(&replaced);
        return true;
    }
    return false;
}

} // namespace

// ---- TComboBox ------------------------------------------------------------

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent)
{
    // A placeholder keeps the first added item from being selected.
    setPlaceholderText(QStringLiteral(" "));
    setCurrentIndex(-1);
    // Qt emits activated when the user picks an item, not when code sets the index, so onChange
    // stays quiet for the setters below.
    connect(this, &QComboBox::activated, this, [this](int) { run(onChange); });
}

void TComboBox::setEditable(bool editable)
{
    QComboBox::setEditable(editable);
    hookLineEdit();
}

// Connects the inner line edit, which exists only while the box is editable.
// QComboBox::setEditable is not virtual, so a call through the base class misses the override
// above; the show and focus events therefore try again. hookedEdit_ prevents a second connection,
// which would run onChange twice for each typed character.
void TComboBox::hookLineEdit()
{
    QLineEdit* le = lineEdit();
    if (!le || le == hookedEdit_)
        return;
    hookedEdit_ = le;
    connect(le, &QLineEdit::textEdited, this, [this](const QString&) { run(onChange); });
}

void TComboBox::showEvent(QShowEvent* event)
{
    hookLineEdit();
    QComboBox::showEvent(event);
}

void TComboBox::focusInEvent(QFocusEvent* event)
{
    hookLineEdit();
    QComboBox::focusInEvent(event);
}

void TComboBox::setItemIndex(int index)
{
    // The blocker holds back every signal of the box, so other listeners to currentIndexChanged
    // hear nothing of this change either.
    const QSignalBlocker block(this);
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

void TComboBox::setText(const QString& text)
{
    const QSignalBlocker block(this);
    if (isEditable()) {
        setEditText(text);
        return;
    }
    // findText returns -1 for a text that is not in the list, which leaves no item selected.
    setCurrentIndex(findText(text, Qt::MatchExactly));
}

QStringList TComboBox::items() const
{
    QStringList out;
    out.reserve(count());
    for (int i = 0; i < count(); ++i)
        out << itemText(i);
    return out;
}

void TComboBox::setItems(const QStringList& items)
{
    const QSignalBlocker block(this);
    clear();
    addItems(items);
    setCurrentIndex(-1);
}

void TComboBox::clearItems()
{
    const QSignalBlocker block(this);
    clear();
}

void TComboBox::addItemObject(const QString& text, int object)
{
    const QSignalBlocker block(this);
    addItem(text, object);
}

// Reads back the number stored by addItemObject. The fallback covers an index out of range, an
// item added without a number and data that does not convert to int.
int TComboBox::itemObject(int index, int fallback) const
{
    const QVariant v = itemData(index);
    bool ok = false;
    const int n = v.toInt(&ok);
    return v.isValid() && ok ? n : fallback;
}

// ---- TCheckBox ------------------------------------------------------------

TCheckBox::TCheckBox(QWidget* parent) : TCheckBox(QString(), parent) {}

TCheckBox::TCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent)
{
    // toggled also fires when code calls setChecked, so onClick runs for that too;
    // setCheckedSilently is the way round it.
    connect(this, &QAbstractButton::toggled, this, [this](bool) {
        if (!silent_)
            run(onClick);
    });
}

void TCheckBox::setCheckedSilently(bool checked)
{
    // A flag instead of blocked signals: other listeners to toggled still learn of the change, and
    // just onClick is left out.
    silent_ = true;
    QCheckBox::setChecked(checked);
    silent_ = false;
}

// ---- TRadioButton ---------------------------------------------------------

TRadioButton::TRadioButton(QWidget* parent) : TRadioButton(QString(), parent) {}

TRadioButton::TRadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent)
{
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        // Selecting a button in a group toggles two of them, the new one on and the old one off.
        // Reacting to "on" alone gives one onClick for each selection.
        if (on)
            run(onClick);
    });
}

void TRadioButton::setChecked(bool checked)
{
    // Qt refuses to uncheck the checked button of an auto-exclusive group, so exclusivity is
    // lifted for the moment of the change. This is what lets TRadioGroup go back to no selection.
    if (!checked && isChecked() && autoExclusive()) {
        setAutoExclusive(false);
        QRadioButton::setChecked(false);
        setAutoExclusive(true);
        return;
    }
    QRadioButton::setChecked(checked);
}

// ---- TRadioGroup ----------------------------------------------------------

TRadioGroup::TRadioGroup(QWidget* parent) : TRadioGroup(QString(), parent) {}

TRadioGroup::TRadioGroup(const QString& caption, QWidget* parent) : QGroupBox(caption, parent)
{
    layout_ = new QGridLayout(this);
}

TRadioButton* TRadioGroup::button(int index) const
{
    return index >= 0 && index < static_cast<int>(buttons_.size()) ? buttons_[static_cast<std::size_t>(index)]
                                                                    : nullptr;
}

// Deletes the buttons and creates them anew from items_ and columns_, so pointers from button()
// are invalid afterwards. The selection survives as itemIndex_, and updating_ keeps restoring it
// from running onClick.
void TRadioGroup::rebuild()
{
    updating_ = true;
    for (TRadioButton* b : buttons_)
        delete b;
    buttons_.clear();
    const int n = items_.size();
    const int cols = std::max(1, columns_);
    // Rounded up, and filled column by column: 5 items in 2 columns give (5 + 1) / 2 = 3 rows,
    // with items 0 to 2 in the first column and 3 and 4 in the second.
    const int perCol = (n + cols - 1) / cols;
    for (int i = 0; i < n; ++i) {
        auto* b = new TRadioButton(items_[i], this);
        b->setObjectName(objectName() + QStringLiteral("_item") + QString::number(i));
        b->onClick = [this, i] { buttonClicked(i); };
        layout_->addWidget(b, perCol ? i % perCol : 0, perCol ? i / perCol : 0);
        buttons_.push_back(b);
    }
    // A selection beyond a shortened list moves to the last item: index 4 with 3 items left
    // becomes 2, and with no items it becomes -1.
    if (itemIndex_ >= n)
        itemIndex_ = n - 1;
    if (itemIndex_ >= 0)
        buttons_[static_cast<std::size_t>(itemIndex_)]->setChecked(true);
    updating_ = false;
}

void TRadioGroup::setItems(const QStringList& items)
{
    items_ = items;
    rebuild();
}

// Changes the label in place without a rebuild, so the button and the selection stay. items_ is
// updated too, or the next rebuild would bring the old text back.
void TRadioGroup::setItemText(int index, const QString& text)
{
    if (TRadioButton* b = button(index)) {
        items_[index] = text;
        b->setText(text);
    }
}

void TRadioGroup::setColumns(int columns)
{
    columns_ = std::max(1, columns);
    rebuild();
}

void TRadioGroup::buttonClicked(int index)
{
    if (updating_)
        return;
    // Stored before the handler runs, so onClick already reads the new index.
    itemIndex_ = index;
    run(onClick);
}

// Selects as a click would, including onClick. The index is limited to the buttons there are: 7
// with three buttons selects 2. Setting the current index again does nothing, and -1 clears the
// selection without running onClick.
void TRadioGroup::setItemIndex(int index)
{
    if (index < -1)
        index = -1;
    if (index >= static_cast<int>(buttons_.size()))
        index = static_cast<int>(buttons_.size()) - 1;
    if (index == itemIndex_)
        return;
    if (index < 0) {
        updating_ = true;
        if (TRadioButton* b = button(itemIndex_))
            b->setChecked(false);
        itemIndex_ = -1;
        updating_ = false;
        return;
    }
    buttons_[static_cast<std::size_t>(index)]->setChecked(true); // runs buttonClicked
}

// ---- TCheckListBox --------------------------------------------------------

TCheckListBox::TCheckListBox(QWidget* parent) : QListWidget(parent)
{
    connect(model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { rowsAdded(first, last); });
    connect(model(), &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
        // The range is cut to the size of lastChecked_, because erasing past its end would be
        // undefined.
        if (first < static_cast<int>(lastChecked_.size()))
            lastChecked_.erase(lastChecked_.begin() + first,
                               lastChecked_.begin() + std::min<int>(last + 1, static_cast<int>(lastChecked_.size())));
    });
    connect(model(), &QAbstractItemModel::modelReset, this, [this] { lastChecked_.clear(); });
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { itemChangedByView(item); });
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem*) {
        if (codeChange_ == 0)
            run(onClick);
    });
    connect(this, &QListWidget::currentRowChanged, this, [this](int) {
        // Covers selection by keyboard. A mouse click also changes the row, but itemClicked above
        // reports that, and without the keyMove_ test onClick would run twice.
        if (codeChange_ == 0 && keyMove_)
            run(onClick);
    });
}

TCheckListBox::~TCheckListBox()
{
    // QListWidget clears its items after this destructor has run: the row
    // handlers must not see that on a half-destroyed object.
    if (QAbstractItemModel* m = model())
        disconnect(m, nullptr, this, nullptr);
    disconnect(this, nullptr, this, nullptr);
}

void TCheckListBox::rowsAdded(int first, int last)
{
    ++codeChange_;
    for (int i = first; i <= last; ++i) {
        QListWidgetItem* it = item(i);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        // An item without check state data shows no box, so it starts unchecked; an item that
        // arrives with a state keeps it.
        if (it->data(Qt::CheckStateRole).isNull())
            it->setCheckState(Qt::Unchecked);
        lastChecked_.insert(lastChecked_.begin() + std::min<int>(i, static_cast<int>(lastChecked_.size())),
                            it->checkState() == Qt::Checked);
    }
    --codeChange_;
}

// Qt sends itemChanged for a new text or changed flags as well, so the state is compared with the
// remembered one to find real check changes. The memory is updated during code changes too: after
// setChecked(i, true) the entry is true, and the user's unchecking then counts as a change.
void TCheckListBox::itemChangedByView(QListWidgetItem* item)
{
    const int i = row(item);
    if (i < 0 || i >= static_cast<int>(lastChecked_.size()))
        return;
    const bool now = item->checkState() == Qt::Checked;
    const bool changed = lastChecked_[static_cast<std::size_t>(i)] != now;
    lastChecked_[static_cast<std::size_t>(i)] = now;
    if (changed && codeChange_ == 0)
        run(onClickCheck);
}

int TCheckListBox::addItemText(const QString& text, bool isChecked)
{
    // codeChange_ is a counter because these calls nest: setChecked below raises it to 2 and
    // lowers it to 1, where a plain flag would already be off.
    ++codeChange_;
    addItem(text);
    const int i = count() - 1;
    setChecked(i, isChecked);
    --codeChange_;
    return i;
}

bool TCheckListBox::checked(int index) const
{
    const QListWidgetItem* it = item(index);
    return it && it->checkState() == Qt::Checked;
}

void TCheckListBox::setChecked(int index, bool isChecked)
{
    if (QListWidgetItem* it = item(index)) {
        ++codeChange_;
        it->setCheckState(isChecked ? Qt::Checked : Qt::Unchecked);
        --codeChange_;
    }
}

bool TCheckListBox::itemEnabled(int index) const
{
    const QListWidgetItem* it = item(index);
    return it && (it->flags() & Qt::ItemIsEnabled);
}

void TCheckListBox::setItemEnabled(int index, bool enabled)
{
    if (QListWidgetItem* it = item(index)) {
        ++codeChange_;
        it->setFlags(enabled ? (it->flags() | Qt::ItemIsEnabled) : (it->flags() & ~Qt::ItemIsEnabled));
        --codeChange_;
    }
}

// Moves the current row without running onClick, even when called during a key press; an index out
// of range leaves no current row.
void TCheckListBox::setItemIndex(int index)
{
    ++codeChange_;
    setCurrentRow(index >= 0 && index < count() ? index : -1);
    --codeChange_;
}

void TCheckListBox::keyPressEvent(QKeyEvent* event)
{
    keyMove_ = true;
    QListWidget::keyPressEvent(event);
    keyMove_ = false;
}

// ---- TEdit ----------------------------------------------------------------

TEdit::TEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this](const QString&) { run(onChange); });
}

void TEdit::keyPressEvent(QKeyEvent* event)
{
    // The filter comes before the base class, so a swallowed or replaced character never enters
    // the text in its typed form.
    if (!filterKeyPress(onKeyPress, event, [this](QKeyEvent* e) { QLineEdit::keyPressEvent(e); }))
        QLineEdit::keyPressEvent(event);
}

TLabeledEdit::TLabeledEdit(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    label_ = new QLabel(this);
    edit_ = new TEdit(this);
    label_->setBuddy(edit_);
    layout->addWidget(label_);
    layout->addWidget(edit_);
}

QString TLabeledEdit::text() const
{
    return edit_->text();
}

void TLabeledEdit::setText(const QString& text)
{
    edit_->setText(text);
}

// ---- TSpinEdit ------------------------------------------------------------

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent)
{
    // QSpinBox starts with the range 0 to 99 and would force other values into it.
    setRange(INT_MIN, INT_MAX);
    connect(this, &QSpinBox::valueChanged, this, [this](int) { run(onChange); });
}

// ---- TMemo ----------------------------------------------------------------

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] { run(onChange); });
}

// Counts lines as the rest of the class does: an empty last block is just the end of the line
// before it. "a\nb\n" has three blocks but two lines, and an empty text has one block and no
// lines.
int TMemo::lineCount() const
{
    const QTextDocument* doc = document();
    int n = doc->blockCount();
    if (doc->lastBlock().text().isEmpty())
        --n;
    return std::max(0, n);
}

QString TMemo::line(int index) const
{
    if (index < 0 || index >= lineCount())
        return QString();
    return document()->findBlockByNumber(index).text();
}

QStringList TMemo::lines() const
{
    QStringList out;
    const int n = lineCount();
    out.reserve(n);
    // Steps from block to block and stops at lineCount(), which leaves out the empty last block.
    QTextBlock b = document()->begin();
    for (int i = 0; i < n && b.isValid(); ++i, b = b.next())
        out << b.text();
    return out;
}

void TMemo::addLine(const QString& text)
{
    addLines(QStringList{text});
}

void TMemo::addLines(const QStringList& newLines)
{
    if (newLines.isEmpty())
        return;
    // One insert for all (each insert lays the document out and signals),
    // with the text that adding the lines one by one would give.
    QString body;
    // Tells whether the text so far ends in a line break. If so, each line is added with a break
    // after it: an empty memo given b and c gets "b\nc\n". Otherwise the break goes in front: "a"
    // given b and c becomes "a\nb\nc".
    bool lastEmpty = document()->lastBlock().text().isEmpty();
    for (const QString& l : newLines) {
        const QString part = splitLines(l).join(QLatin1Char('\n'));
        if (lastEmpty) {
            body += part + QLatin1Char('\n');
        } else {
            body += QLatin1Char('\n') + part;
            lastEmpty = part.isEmpty() || part.endsWith(QLatin1Char('\n'));
        }
    }
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    c.insertText(body);
}

void TMemo::insertLine(int index, const QString& text)
{
    if (index < 0 || index > lineCount())
        return;
    // The position after the last line may have no block: "a" has one line and no block 1. addLine
    // handles both kinds of text end.
    if (index == lineCount()) {
        addLine(text);
        return;
    }
    QTextCursor c(document()->findBlockByNumber(index));
    c.movePosition(QTextCursor::StartOfBlock);
    c.insertText(splitLines(text).join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void TMemo::deleteLine(int index)
{
    if (index < 0 || index >= lineCount())
        return;
    QTextBlock b = document()->findBlockByNumber(index);
    QTextCursor c(b);
    c.movePosition(QTextCursor::StartOfBlock);
    if (b.next().isValid())
        c.setPosition(b.next().position(), QTextCursor::KeepAnchor);
    else
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.removeSelectedText();
}

void TMemo::setLines(const QStringList& newLines)
{
    // The same lines again leave the text as it is: laying out a long text
    // anew costs more than comparing it.
    const QTextDocument* doc = document();
    // The revision rises with edits to the document, so a text changed since the last call is set
    // again even if the same lines are passed. When the call is skipped, onChange does not run.
    if (newLines == setLines_ && doc->revision() == setRevision_ && doc->characterCount() == setCharacters_)
        return;
    QString all;
    for (const QString& l : newLines)
        all += splitLines(l).join(QLatin1Char('\n')) + QLatin1Char('\n');
    setPlainText(all);
    setLines_ = newLines;
    // Read after setPlainText, which itself changes the revision.
    setRevision_ = doc->revision();
    setCharacters_ = doc->characterCount();
}

void TMemo::clearLines()
{
    clear();
}

// Ends every line with CR LF, the last one included, so a memo set to "a" returns "a\r\n". setText
// turns these back into single breaks.
QString TMemo::text() const
{
    QString out;
    for (const QString& l : lines())
        out += l + QStringLiteral("\r\n");
    return out;
}

void TMemo::setText(const QString& text)
{
    setPlainText(splitLines(text).join(QLatin1Char('\n')));
}

// ---- TPageControl ---------------------------------------------------------

class TPageTabBar : public QTabBar {
public:
    explicit TPageTabBar(TPageControl* owner) : QTabBar(owner), owner_(owner) {}

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        // currentChanged arrives while the base class handles the event, so a count above zero
        // there means that the user switched the page. TPageControl reads it before running
        // onChange.
        ++owner_->userInput_;
        QTabBar::mousePressEvent(e);
        --owner_->userInput_;
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        ++owner_->userInput_;
        QTabBar::keyPressEvent(e);
        --owner_->userInput_;
    }
#if QT_CONFIG(wheelevent)
    void wheelEvent(QWheelEvent* e) override
    {
        ++owner_->userInput_;
        QTabBar::wheelEvent(e);
        --owner_->userInput_;
    }
#endif

private:
    TPageControl* owner_;
};

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent)
{
    setTabBar(new TPageTabBar(this));
    connect(this, &QTabWidget::currentChanged, this, [this](int) {
        if (userInput_ > 0)
            run(onChange);
    });
}

// Runs no onChange when called outside an input event. Called from a handler during one,
// userInput_ is still above zero and the page change is reported. An index out of range keeps the
// current page.
void TPageControl::setActivePageIndex(int index)
{
    if (index >= 0 && index < count())
        setCurrentIndex(index);
}

// The tab widget handles some keys itself, such as Ctrl+Tab, without the tab bar seeing them, so
// they are counted here.
void TPageControl::keyPressEvent(QKeyEvent* event)
{
    ++userInput_;
    QTabWidget::keyPressEvent(event);
    --userInput_;
}

// ---- TTabSheet -------------------------------------------------------------

TTabSheet::TTabSheet(QWidget* parent) : QWidget(parent) { takeFrameColor(); }

void TTabSheet::takeFrameColor()
{
    // The middle of a frame the style draws: flat in the styles of a tab
    // widget's pane; a style that draws it see-through leaves the page so.
    // The pages of a window share style and palette: the last is kept.
    static const QStyle* lastStyle = nullptr;
    static qint64 lastPalette = 0;
    static QColor lastColor;
    const QStyle* st = style();
    // The probe is drawn again only for another style or palette; otherwise the pages share the
    // colour found before. The style pointer is just compared, not used.
    if (st != lastStyle || palette().cacheKey() != lastPalette) {
        QStyleOptionTabWidgetFrame o;
        o.initFrom(this);
        o.rect = QRect(0, 0, 64, 64);
        o.shape = QTabBar::RoundedNorth;
        QImage probe(64, 64, QImage::Format_ARGB32_Premultiplied);
        probe.fill(Qt::transparent);
        {
            QPainter p(&probe);
            st->drawPrimitive(QStyle::PE_FrameTabWidget, &o, &p, nullptr);
        }
        const QColor c = probe.pixelColor(32, 32);
        lastStyle = st;
        lastPalette = palette().cacheKey();
        lastColor = c.alpha() == 255 ? c : QColor();
    }
    color_ = lastColor;
    // This attribute tells Qt not to clear the background, so it may be set only while paintEvent
    // fills the whole exposed area. Without a solid colour it is off, paintEvent draws nothing and
    // the parent shows through.
    setAttribute(Qt::WA_OpaquePaintEvent, color_.isValid());
}

void TTabSheet::paintEvent(QPaintEvent* event)
{
    if (!color_.isValid())
        return;
    QPainter p(this);
    p.fillRect(event->rect(), color_);
}

void TTabSheet::changeEvent(QEvent* event)
{
    // The colour is taken again before the base class handles the change, so the next paint uses
    // the new one.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        takeFrameColor();
    QWidget::changeEvent(event);
}

// ---- TTabControl ---------------------------------------------------------

TTabControl::TTabControl(QWidget* parent) : QTabBar(parent)
{
    connect(this, &QTabBar::currentChanged, this, [this](int) {
        if (userInput_ > 0)
            run(onChange);
    });
}

void TTabControl::setTabIndex(int index)
{
    if (index >= 0 && index < count())
        setCurrentIndex(index);
}

// Switches the tab on behalf of the user: the raised count makes onChange run, unlike in
// setTabIndex. Clicking the current tab changes nothing, so no onChange follows.
void TTabControl::clickTab(int index)
{
    if (index < 0 || index >= count())
        return;
    ++userInput_;
    setCurrentIndex(index);
    --userInput_;
}

// The three input overrides raise the count just around the base class call, as TPageTabBar does
// for the page control.
void TTabControl::mousePressEvent(QMouseEvent* event)
{
    ++userInput_;
    QTabBar::mousePressEvent(event);
    --userInput_;
}

void TTabControl::keyPressEvent(QKeyEvent* event)
{
    ++userInput_;
    QTabBar::keyPressEvent(event);
    --userInput_;
}

#if QT_CONFIG(wheelevent)
void TTabControl::wheelEvent(QWheelEvent* event)
{
    ++userInput_;
    QTabBar::wheelEvent(event);
    --userInput_;
}
#endif

} // namespace stemlyx
