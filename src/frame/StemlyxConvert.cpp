/*
 * Runs the window that converts .pri files to .hpr and has .hpr files processed through
 * RunXylocalc. Choosing files puts paths into hprFiles, directly or by way of convertPriFiles; a
 * settings document goes into OpenDialog2File; btnProcessFilesClick then works through the queue
 * with that document and empties it. The buttons are enabled in this order, which keeps processing
 * from starting before a settings document is chosen. Memo1 logs the progress, while Memo2, in a
 * panel that folds, takes the details of errors.
 */
#include "frame/StemlyxConvert.h"

#include "frame/FileOps.h"
#include "frame/PriConversion.h"
#include "frame/StemlyxMain.h"
#include "frame/XylocalcRunner.h"
#include "widgets/AppState.h"
#include "widgets/Controls.h"
#include "widgets/Platform.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

namespace stemlyx {

namespace {

QString nameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

// Used for both measuring and painting; with different flags the computed height would not fit the
// drawn text.
constexpr int kWrapFlags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter;

// A push button whose caption wraps within the panel's width.
class TWrapButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    // Makes the layout ask heightForWidth; otherwise a long caption would get the height of the
    // size hint and could be clipped.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // The 16 are the 8 pixels that paintEvent leaves free on each side: a button 225 wide
        // wraps its text at 209. max keeps the width positive for very narrow buttons, and 10000
        // is merely ample height.
        const QRect r = fontMetrics().boundingRect(QRect(0, 0, std::max(1, width - 16), 10000), kWrapFlags, text());
        // A text 34 pixels high gives a button of 48, of which painting leaves 4 free at the top
        // and at the bottom.
        return std::max(30, r.height() + 14);
    }
    QSize sizeHint() const override { return QSize(200, heightForWidth(200)); }
    QSize minimumSizeHint() const override { return QSize(60, 30); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        // With text and icon removed the style draws only the button itself; otherwise it would
        // add its own caption beneath the wrapped one. An icon set on such a button is therefore
        // not shown.
        opt.text.clear();
        opt.icon = QIcon();
        painter.drawControl(QStyle::CE_PushButton, opt);
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(rect().adjusted(8, 4, -8, -4), kWrapFlags, text());
    }
};

// A check box whose caption wraps beside its box.
class TWrapCheckBox : public TCheckBox {
public:
    using TCheckBox::TCheckBox;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const QRect r =
            fontMetrics().boundingRect(QRect(0, 0, std::max(1, width - textIndent()), 10000), kWrapFlags, text());
        // The base class is named on purpose: this class's own sizeHint calls heightForWidth, and
        // the two would call each other without end. Its height is the lower bound, so the box has
        // room beside a one-line caption.
        return std::max(QCheckBox::sizeHint().height(), r.height() + 4);
    }
    QSize sizeHint() const override { return QSize(200, heightForWidth(200)); }
    QSize minimumSizeHint() const override { return QSize(60, QCheckBox::minimumSizeHint().height()); }

protected:
    // Where the caption starts: the style's left edge for the contents plus a gap of 2.
    // heightForWidth and paintEvent both use it, so the text wraps when drawn as it did when
    // measured.
    int textIndent() const
    {
        QStyleOptionButton opt;
        initStyleOption(&opt);
        return style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, this).left() + 2;
    }
    // The whole widget takes clicks, including the wrapped lines of the caption.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        opt.text.clear();
        const QRect box = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, this);
        // Centres the box on the full height: a box of 16 in a widget of 40 starts at 12.
        opt.rect = QRect(box.left(), (height() - box.height()) / 2, box.width(), box.height());
        painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, opt);
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        painter.drawText(rect().adjusted(textIndent(), 0, 0, 0), kWrapFlags, text());
    }
};

} // namespace

// Creates the widgets, lays them out, connects them and sets the start state. FormCreate must come
// last, as it fills in widgets made here and reads which radio button is checked.
TConvertForm::TConvertForm(QWidget* parent) : TMdiChild(parent)
{
    setObjectName(QStringLiteral("ConvertForm"));
    setWindowTitle(QStringLiteral("Konvertering / beräkning"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // With margins of 8 on both sides, 225 pixels remain for the captions, which is why the longer
    // ones wrap.
    Panel1->setFixedWidth(241);
    // The parent is Panel1, so the panel deletes the buttons. btnKlar is made without wrapping and
    // gets an icon in FormCreate, which TWrapButton would not draw.
    auto button = [this](const char* name, bool wraps = true) {
        QPushButton* b = wraps ? new TWrapButton(Panel1) : new QPushButton(Panel1);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    btnShiftPri = button("btnShiftPri", false);
    btnShiftPri->setText(QStringLiteral("1."));
    btnShiftPri->setFixedWidth(32);
    rbPri = new TRadioButton(Panel1);
    rbPri->setObjectName(QStringLiteral("rbPri"));
    rbHpr = new TRadioButton(Panel1);
    rbHpr->setObjectName(QStringLiteral("rbHpr"));
    btnLoadPriHpr = button("btnLoadPriHpr");
    btnLoadSettingsDoc = button("btnLoadSettingsDoc");
    btnProcessFiles = button("btnProcessFiles");
    cbExtendFilename = new TWrapCheckBox(Panel1);
    cbExtendFilename->setObjectName(QStringLiteral("cbExtendFilename"));
    btnInst = button("btnInst");
    btnKlar = button("btnKlar", false);

    auto* left = new QVBoxLayout(Panel1);
    left->setContentsMargins(8, 8, 8, 8);
    auto* first = new QHBoxLayout;
    auto* radios = new QVBoxLayout;
    radios->addWidget(rbPri);
    radios->addWidget(rbHpr);
    first->addWidget(btnShiftPri, 0, Qt::AlignTop);
    first->addLayout(radios, 1);
    left->addLayout(first);
    left->addSpacing(8);
    left->addWidget(btnLoadPriHpr);
    left->addWidget(btnLoadSettingsDoc);
    left->addWidget(btnProcessFiles);
    left->addSpacing(8);
    left->addWidget(cbExtendFilename);
    left->addSpacing(16);
    left->addWidget(btnInst);
    // Takes up the spare height, which keeps btnKlar at the bottom of the panel.
    left->addStretch(1);
    left->addWidget(btnKlar);

    Memo1 = new TMemo(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);

    CategoryPanelGroup1 = new QWidget(this);
    CategoryPanelGroup1->setObjectName(QStringLiteral("CategoryPanelGroup1"));
    CategoryPanel1 = new QWidget(CategoryPanelGroup1);
    CategoryPanel1->setObjectName(QStringLiteral("CategoryPanel1"));
    CategoryPanel1Header = new QToolButton(CategoryPanel1);
    CategoryPanel1Header->setObjectName(QStringLiteral("CategoryPanel1Header"));
    CategoryPanel1Header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    CategoryPanel1Header->setArrowType(Qt::RightArrow);
    CategoryPanel1Header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Memo2 = new TMemo(CategoryPanel1);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setReadOnly(true);
    auto* panel = new QVBoxLayout(CategoryPanel1);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(0);
    panel->addWidget(CategoryPanel1Header);
    panel->addWidget(Memo2, 1);
    auto* group = new QVBoxLayout(CategoryPanelGroup1);
    group->setContentsMargins(1, 1, 1, 1);
    group->addWidget(CategoryPanel1);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(CategoryPanelGroup1);
    right->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel1);
    layout->addWidget(Memo1, 1);
    layout->addLayout(right);

    // Connects a button to a member function through InvokeHandler. The inner lambda copies the
    // handler, because the parameter is gone by the time of the click.
    auto on = [this](QPushButton* b, void (TConvertForm::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { InvokeHandler([this, handler] { (this->*handler)(); }); });
    };
    on(btnShiftPri, &TConvertForm::btnShiftPriClick);
    on(btnLoadPriHpr, &TConvertForm::btnLoadPriHprClick);
    on(btnLoadSettingsDoc, &TConvertForm::btnLoadSettingsDocClick);
    on(btnProcessFiles, &TConvertForm::btnProcessFilesClick);
    on(btnInst, &TConvertForm::btnInstClick);
    on(btnKlar, &TConvertForm::btnKlarClick);
    // Both radio buttons share one handler, which looks at their state and not at which one
    // called.
    rbPri->onClick = [this] { rbHprClick(); };
    rbHpr->onClick = [this] { rbHprClick(); };
    connect(CategoryPanel1Header, &QToolButton::clicked, this, [this] {
        if (collapsed_)
            CategoryPanel1Expand();
        else
            CategoryPanel1Collapse();
    });

    // Start state.
    rbHpr->setChecked(true);
    // Both steps start locked: this one opens once hprFiles has an entry, the next once a settings
    // document is chosen.
    btnLoadSettingsDoc->setEnabled(false);
    btnProcessFiles->setEnabled(false);
    cbExtendFilename->setChecked(true);
    Memo2->hide();
    FormCreate();
}

QString TConvertForm::SelLang(const QString& sweStr, const QString& engStr) const
{
    // The qualified name is needed: inside the class, SelLang means this member, which would hide
    // the free function.
    return stemlyx::SelLang(MainSwedish, sweStr, engStr);
}

void TConvertForm::FormCreate()
{
    setWindowState(windowState() | Qt::WindowMaximized);
    btnKlar->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    // Many files can be chosen for a run, but only one settings document, which then applies to
    // each of them.
    OpenDialog1.multiSelect = true;
    OpenDialog2.multiSelect = false;
    OpenDialog2.title = SelLang(QStringLiteral("Välj inställningsdokument för beräkningsmodul"),
                                QStringLiteral("Select settingsdocument for calcualtion module (Xylocalc.dll)"));
    OpenDialog2.filter = SelLang(QStringLiteral("XML-filer (*.xml)|*.xml"), QStringLiteral("XML-files (*.xml)|*.xml"));
    // Relies on the constructor having checked rbHpr; the texts are for hpr files at first.
    setDialogTexts();
    rbPri->setText(SelLang(QStringLiteral("Konvertera pri-filer till hpr"), QStringLiteral("Convert pri-files to hpr")));
    rbHpr->setText(SelLang(QStringLiteral("Utgå från hpr-filer"), QStringLiteral("Use hpr-files")));
    btnLoadPriHpr->setText(SelLang(QStringLiteral("2. Välj filer för bearbetning"), QStringLiteral("2. Select files for processing")));
    btnLoadSettingsDoc->setText(SelLang(QStringLiteral("3. Välj inställningsdokument för beräkningsmodul om aktuellt"),
                                        QStringLiteral("3. Select settings document for calculation module")));
    btnProcessFiles->setText(SelLang(QStringLiteral("4. Bearbeta filer"), QStringLiteral("4. Process files")));
    btnKlar->setText(SelLang(QStringLiteral("Avsluta"), QStringLiteral("Exit")));
    btnInst->setText(SelLang(QStringLiteral("Skapa/redigera inställningsdokument"), QStringLiteral("Create/edit settings document")));
    cbExtendFilename->setText(SelLang(QStringLiteral("Utöka filnamn vid konvertering/ bearbetning"),
                                      QStringLiteral("Extend file name when converting/processing")));
    CategoryPanel1Header->setText(SelLang(QStringLiteral("Tryck för detaljerade felmeddelanden"),
                                          QStringLiteral("Click for detailed error message")));
    btnLoadPriHpr->setToolTip(QStringLiteral("Eventuellt konverterade filer hamnar i samma katalog som ursprungsfilerna"));
    rbPri->setToolTip(QStringLiteral("Konverterade filer hamnar i samma katalog som ursprungsfilerna"));
    // Must follow the setText calls, since the tips copy the captions.
    for (QPushButton* b : {btnLoadSettingsDoc, btnInst})
        b->setToolTip(b->text());
    // A third of the main window's client width, as high as the collapsed
    // panel.
    int clientWidth = 1103;
    // Without a main window 1103 is used, and a third of it rounds to 368. The width is set once
    // here; a later resize changes only the height.
    if (TMainForm* main = MainForm())
        clientWidth = main->ClientArea()->width();
    CategoryPanelGroup1->setFixedWidth(static_cast<int>(std::lround(clientWidth / 3.0)));
    // Needs the header's text to be in place, as the collapsed height comes from the header's size
    // hint.
    CategoryPanel1Collapse();
}

// Has to run again whenever the choice of file type changes, or the dialog would keep offering the
// other type.
void TConvertForm::setDialogTexts()
{
    if (rbHpr->isChecked()) {
        OpenDialog1.title = SelLang(QStringLiteral("Välj hpr-filer för beräkning"), QStringLiteral("Select hpr-files for calculations"));
        OpenDialog1.filter = SelLang(QStringLiteral("hpr-filer (*.hpr)|*.hpr"), QStringLiteral("hpr-files (*.hpr)|*.hpr"));
    } else {
        OpenDialog1.title = SelLang(QStringLiteral("Välj pri-filer för konvertering"), QStringLiteral("Select pri-files för conversions"));
        OpenDialog1.filter = SelLang(QStringLiteral("pri-filer (*.pri)|*.pri"), QStringLiteral("pri-files (*.pri)|*.pri"));
    }
}

int TConvertForm::headerHeight() const
{
    return CategoryPanel1Header->sizeHint().height();
}

void TConvertForm::CategoryPanel1Expand()
{
    collapsed_ = false;
    CategoryPanel1Header->setArrowType(Qt::DownArrow);
    Memo2->show();
    // Falls back to 433 as long as the window has no height of its own.
    const int h = height() > 0 ? height() : 433;
    CategoryPanelGroup1->setFixedHeight(h);
    // The 2 are the group layout's margins of 1 at the top and the bottom.
    CategoryPanel1->setFixedHeight(h - 2);
}

void TConvertForm::CategoryPanel1Collapse()
{
    collapsed_ = true;
    CategoryPanel1Header->setArrowType(Qt::RightArrow);
    Memo2->hide();
    CategoryPanel1->setFixedHeight(headerHeight());
    // The same 2 pixels of margin as in the expanded state.
    CategoryPanelGroup1->setFixedHeight(headerHeight() + 2);
}

void TConvertForm::resizeEvent(QResizeEvent* event)
{
    TMdiChild::resizeEvent(event);
    // The expanded heights are fixed numbers, so they are set again for the new size. The
    // collapsed height depends on the header alone and needs nothing.
    if (!collapsed_)
        CategoryPanel1Expand();
}

void TConvertForm::btnShiftPriClick()
{
    // Checks the button that is off now, and relies on the pair being exclusive to clear the
    // other.
    if (rbHpr->isChecked())
        rbPri->setChecked(true);
    else
        rbHpr->setChecked(true);
}

void TConvertForm::rbHprClick()
{
    setDialogTexts();
}

void TConvertForm::btnLoadPriHprClick()
{
    QStringList files;
    // A true result must come with at least one file, since first() is called on the list below.
    if (Messages().openFileDialog(OpenDialog1, files)) {
        // Kept for btnLoadSettingsDocClick, which takes the start folder of later dialogs from it.
        OpenDialog1Files = files;
        // The first file's suffix decides for the whole selection, whatever radio button is
        // checked; toUpper lets "a.pri" and "A.PRI" count alike.
        if (!files.first().toUpper().endsWith(QLatin1String(".PRI"))) {
            QStringList lines{QString(), SelLang(QStringLiteral("Valda hpr-filer:"), QStringLiteral("Selected hpr-files:"))};
            for (const QString& f : files) {
                // The queue grows with each selection until a run empties it; a file chosen twice
                // is in it twice.
                hprFiles.append(f);
                lines << nameOf(f);
            }
            Memo1->addLines(lines);
        } else {
            convertPriFiles(files);
        }
    }
    // Asks the queue, not the dialog: files from an earlier choice are enough, while a selection
    // whose conversions all failed adds nothing that would unlock the button.
    if (!hprFiles.isEmpty())
        btnLoadSettingsDoc->setEnabled(true);
}

// Converts the files one by one and queues those that succeed. A failed file gets its note in the
// log and the loop goes on with the next.
void TConvertForm::convertPriFiles(const QStringList& files)
{
    Memo1->addLine(QString());
    Memo1->addLine(QStringLiteral("Konverterar pri-filer till hpr:"));
    int converted = 0;
    for (const QString& f : files) {
        Memo1->addLine(nameOf(f));
        // The index of the name just added. The name is there while the conversion runs, and
        // replaceLine then swaps it for the outcome.
        const int line = Memo1->lineCount() - 1;
        auto replaceLine = [&](const QString& text) {
            Memo1->deleteLine(line);
            Memo1->insertLine(line, text);
        };
        QString error;
        bool ok = false;
        try {
            ok = ConvertPri2Hpr(f, error);
        } catch (...) {
            // An exception leaves no reason to show, so the line says only that; continue keeps
            // the file out of the queue and the count.
            replaceLine(nameOf(f) + QStringLiteral(" - misslyckad konvertering, ingen information tillgänglig"));
            continue;
        }
        if (ok) {
            QString base = f.left(f.size() - 4);
            if (cbExtendFilename->isChecked()) {
                // base changes only if the rename succeeded, so the queued path follows the file's
                // actual name: "a.pri" is queued as "a_konverterad.hpr", or as "a.hpr" when the
                // rename fails.
                if (ReplaceFile(base + QStringLiteral(".hpr"), base + QStringLiteral("_konverterad.hpr")))
                    base += QStringLiteral("_konverterad");
            }
            hprFiles.append(base + QStringLiteral(".hpr"));
            replaceLine(nameOf(base + QStringLiteral(".hpr")) + QStringLiteral(" - OK"));
            ++converted;
        } else {
            replaceLine(nameOf(f) + QStringLiteral(" - misslyckad konvertering, se vidare i högerspalten"));
            // The log line points to the right-hand column, and the reason is written there
            // between blank lines.
            Memo2->addLine(QString());
            Memo2->addLine(SelLang(QStringLiteral("Fel vid konvertering av "), QStringLiteral("Error when converting ")) +
                           nameOf(f) + QStringLiteral(":"));
            Memo2->addLine(error);
            Memo2->addLine(QString());
        }
    }
    // Failures are in the second number only: one failure among four files gives "3 of 4".
    Memo1->addLine(QString::number(converted) + SelLang(QStringLiteral(" av "), QStringLiteral(" of ")) +
                   QString::number(files.size()) +
                   SelLang(QStringLiteral(" pri-filer har konverterats till hpr."),
                           QStringLiteral(" pri-files have been converted to hpr.")));
}

void TConvertForm::btnLoadSettingsDocClick()
{
    OpenDialog2.initialDir = ProgramFolder() + QStringLiteral("Xylocalc/");
    QStringList chosen;
    // Cancelling keeps the document chosen earlier and the state of the buttons.
    if (!Messages().openFileDialog(OpenDialog2, chosen))
        return;
    OpenDialog2File = chosen.first();
    Memo1->addLine(QString());
    Memo1->addLine(SelLang(QStringLiteral("Valt inställningsdokument:"), QStringLiteral("Selected settings doc:")));
    Memo1->addLine(nameOf(OpenDialog2File));
    btnProcessFiles->setEnabled(true);
    // The folder of the latest selection becomes the start folder of this form's file dialog and
    // of two dialogs in the main window. The test is needed, as first() must not be called on an
    // empty list.
    if (!OpenDialog1Files.isEmpty()) {
        const QString folder = QFileInfo(OpenDialog1Files.first()).absolutePath();
        OpenDialog1.initialDir = folder;
        if (TMainForm* main = MainForm()) {
            main->FileOpen1Dialog.initialDir = folder;
            main->FileOpen2Dialog.initialDir = folder;
        }
    }
}

// Works through the queue with the chosen settings document, logs a result with its time for each
// file, and then puts the form back to the state where files must be chosen.
void TConvertForm::btnProcessFilesClick()
{
    Memo1->addLine(QString());
    Memo1->addLine(SelLang(QStringLiteral("Bearbetar filer:"), QStringLiteral("Processing files:")));
    int count = 0;
    // as_const keeps the loop from detaching the list, which would copy it if it were shared.
    for (const QString& path : std::as_const(hprFiles)) {
        QElapsedTimer timer;
        timer.start();
        // Ends the loop but not the function: the summary still follows and the queue is emptied,
        // so the files must be chosen again after this.
        if (XylocalcRunnerPath().isEmpty()) {
            Messages().showMessage(XylocalcRunnerMissingText());
            Memo1->addLine(QStringLiteral("Saknar: ") + XylocalcRunnerExpectedPath());
            break;
        }
        try {
            const TXylocalcOutcome outcome = RunXylocalc(OpenDialog2File, path);
            // The name for the log line; it changes if the file is renamed below.
            QString current = path;
            if (outcome.ok()) {
                if (cbExtendFilename->isChecked()) {
                    QString why;
                    const QString renamed = TagXylocalcProcessed(path, &why);
                    // Getting the same path back is the sign that the rename failed, and why then
                    // holds the reason. The file still counts as processed.
                    if (renamed == path)
                        Memo1->addLine(QStringLiteral("File name not extended with \"_Xylocalc.hpr\". Error message: ") + why);
                    current = renamed;
                }
                ++count;
            }
            // Milliseconds to seconds, with the rename included: 1530 is logged as 1.53.
            const double seconds = static_cast<double>(timer.elapsed()) / 1000.0;
            Memo1->addLine(outcome.status + nameOf(current) + QStringLiteral(" (") + QString::number(seconds, 'f', 2) +
                           QStringLiteral(" sec)"));
            if (!outcome.ok())
                Memo1->addLine(QStringLiteral("Error: ") + outcome.failureText());
            Memo1->addLine(QString());
        } catch (...) {
            // Only this file is affected; the loop continues with the next one.
            Memo2->addLine(ExceptionText(std::current_exception()));
        }
    }
    // Back to the start state, since the queue is about to be emptied.
    btnLoadSettingsDoc->setEnabled(false);
    btnProcessFiles->setEnabled(false);
    Memo1->addLine(QString::number(count) + SelLang(QStringLiteral(" av "), QStringLiteral(" of ")) +
                   QString::number(hprFiles.size()) +
                   SelLang(QStringLiteral(" hpr-filer har bearbetats och uppdaterats med data på stamnivå."),
                           QStringLiteral(" hpr-files have been processed and uppdated with data for each stem.")));
    Memo1->addLine(QString(96, QLatin1Char('-')));
    // Has to come after the summary, which uses the size of the list.
    hprFiles.clear();
}

void TConvertForm::btnInstClick()
{
    // Nothing is taken over from the editor here: a document made in it must still be chosen with
    // btnLoadSettingsDoc.
    if (!StartXylocalcSettingsEditor())
        Messages().showMessage(XylocalcEditorMissingText());
}

void TConvertForm::btnKlarClick()
{
    closeWindow();
}

} // namespace stemlyx
