// The analysis window: its tabs, creation on real and written files, the
// refresh order and progress, the no-stems path, failures during creation,
// closing, the frame handlers, the version probe and the machine dump.
#include "ChildTestSupport.h"

#include "core/ChildChart.h"
#include "core/MachineJson.h"
#include "core/ReaderShared.h"
#include "core/StrGrdFunctions.h"
#include "widgets/Controls.h"
#include "widgets/PopupMenu.h"
#include "widgets/StringGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTreeWidget>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

// Tests of the analysis window, run on shipped sample files and on small files written for each
// case. A test usually writes a file, loads it into the shared document, names it in
// CurrentFileText and then creates the window, which reads both; Open covers this path in one
// call. The fixture records message boxes, progress and frame notifications, and stepObserver
// reports the refresh steps as they happen. Language, reading mode, child factory and shared map
// picture are global, so they must be set before the window is created or the handler called.
class ChildForm : public ChildFixture {};

// The order counts: the machine dump test at the end takes the entry at index 1.
const char* const kRealFiles[] = {"HPR_V0201_SampleA_0310_20170309.hpr",
                                  "HPR_V0300_SampleB_020125_20210211.hpr",
                                  "HPR_V0303_SampleA_031900_20200320_MTPS.hpr"};

QStringList TabCaptions(const TPageControl* pc)
{
    QStringList out;
    for (int i = 0; i < pc->count(); ++i)
        out << pc->tabText(i);
    return out;
}

// ---- tabs ---------------------------------------------------------------------------

TEST_F(ChildForm, HasTwelveTabsInOrderAndOpensOnRundvirke)
{
    // The constructor alone builds the tabs and controls. FormCreate, which reads the file, is a
    // separate call, so this test needs no file.
    TChildForm form;
    const QStringList expected{QString::fromUtf8("Fällda stammar"), "Stamredovisning", "Rundvirke",
                               QString::fromUtf8("Bränsle"), "Skogsdata", "Areal", "Kartor", "Filinformation",
                               "Logg", "Exportera data", QString::fromUtf8("Geografisk avgränsning"),
                               "Control MultiTree data"};
    EXPECT_EQ(TabCaptions(form.PageControl1), expected);
    // Parallel to the captions above: entry i of both lists describes the same page. TabSheet42,
    // for example, is the page captioned "Geografisk avgränsning", and at index 8 caption and
    // object name are both "Logg".
    const QStringList pages{"TabSheet49", "TabSheet3", "TabSheet1", "TabSheet8", "TabSheet10", "TabSheet36",
                            "TabSheet22", "TabSheet41", "Logg", "TabSheet37", "TabSheet42", "TabSheet63"};
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_EQ(form.PageControl1->widget(i)->objectName(), pages[i]);
    // The start page is the third tab, index 2, and not the first one.
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet1);
}

TEST_F(ChildForm, ControlsTheTabsReadAreCreatedUnderTheirNames)
{
    TChildForm form;
    // A sample of every kind, on every main tab and inner page.
    const char* names[] = {"sgFalldaStammar", "ComboStamEnhet", "sgStockInfo", "chartStamvis", "sgSumTradslag",
                           "sgFordelningsmatris", "sgSumProdPris", "ChartToppdia", "RadioGroup1",
                           "sgUttag", "chartGrotInt", "clbTrsl", "sgStubbe", "chartStubbeVikt", "sgUttSum",
                           "CategoryPanel1", "FlowPanelUtt", "chartKvarSt", "sgHojdkurva", "ChartHeightCurve",
                           "imAreal", "lblEdErsBerAreal", "chartAreal", "sgTracking", "ChartStumpTreatm", "Memo4",
                           "sgTraedslag", "TreeView1", "Memo6", "cbInklStumpTreatment", "gbStockdataFalt",
                           "BtnExportTracking", "Memo7", "LblEdInvName", "chartAvgr", "Memo9", "MemoIncludeStemKeys",
                           "btnSaveExtractedHpr", "sgMultiTreeControlReject", "PopupMenu1", "miKopieraTabell"};
    // The lookup asks for QObject and not QWidget because the list also holds things that are no
    // widgets, such as the menu action miKopieraTabell. findChild searches the whole tree below
    // the form, so inner pages are covered too.
    for (const char* n : names)
        EXPECT_TRUE(form.findChild<QObject*>(QLatin1String(n))) << n;
    // Series are looked up through the chart by name and not with findChild.
    for (const char* n : {"serProcCat", "serProcCat2", "serProcCat3"})
        EXPECT_TRUE(form.chartProcCat->namedSeries(QLatin1String(n))) << n;
    // Result grids carry the copy menu; the product-group totals do not.
    EXPECT_EQ(form.sgSumTradslag->popupMenu(), form.PopupMenu1);
    EXPECT_EQ(form.sgSumProdGrTot->popupMenu(), nullptr);
}

// ---- creation on real files -----------------------------------------------------------

TEST_F(ChildForm, RealFilesOpenInWindowsOfTheirOwn)
{
    // True selects Swedish, the language of the warnings, button text and dialog title compared
    // below. The test that passes false expects the English message.
    SetLanguage(true);
    const QStringList readerWarnings{QString::fromUtf8("Koordinatsystem troligen utanför giltigt intervall!"),
                                     QString::fromUtf8("Koordinatsystem utanför giltigt intervall!")};
    for (const char* file : kRealFiles) {
        SCOPED_TRACE(file);
        // The record grows over the whole test, so without this a warning from one file would be
        // counted against the next.
        messages.clear();
        const QString path = DataFile(file);
        auto form = Open(path);
        EXPECT_TRUE(form->creationError.isEmpty()) << form->creationError.toStdString();
        // Only the stem reader's own position warnings may appear.
        for (const QString& t : messages.texts())
            EXPECT_TRUE(readerWarnings.contains(t)) << t.toStdString();
        // Counts the stems of the document loaded last, so it has to be read before another file
        // is opened.
        const int inFile = HprDocV2.Get_Machine()[0].Get_Stem().Count();
        const auto& m = form->machine;
        EXPECT_GT(m.stem.size(), 0u);
        // Processed and felled stems are kept in two lists but come from the same file. Together
        // they may be fewer than the file's stems, but not more.
        EXPECT_LE(static_cast<int>(m.stem.size() + m.felledStem.size()), inFile);
        EXPECT_FALSE(m.spGrDef.empty());
        // filePath is the folder with its closing slash, without the file name.
        EXPECT_EQ(m.filePath, QStringLiteral(STEMLYX_TEST_DATA "/"));
        QString base = QLatin1String(file);
        // Cuts the four characters of ".hpr", so the three name fields are expected to propose the
        // bare file name.
        base.chop(4);
        EXPECT_EQ(form->lblEdShpName->text(), base);
        EXPECT_EQ(form->lblEdGmlName->text(), base);
        EXPECT_EQ(form->LblEdInvName->text(), base);
        // This page is hidden for a single file. The aggregate test below expects it to be
        // visible.
        EXPECT_FALSE(form->PageControl1->isTabVisible(form->PageControl1->indexOf(form->TabSheet42)));
        // The navigators run over stem indexes, so the maximum is the last index: 120 stems give
        // 119. The size is unsigned and is cast before the subtraction so that an empty list would
        // give -1 and not a huge number.
        EXPECT_EQ(form->UpDown1->maximum(), static_cast<int>(m.stem.size()) - 1);
        EXPECT_EQ(form->TrackBar4->maximum(), static_cast<int>(m.stem.size()) - 1);
        EXPECT_EQ(form->btnLaddaKarta->text(), "Ladda kartbild");
        EXPECT_EQ(form->OpenDialog1.title, QString::fromUtf8("Välj kartbild"));
        EXPECT_EQ(form->OpenDialog2.filter, "shapefiler (*.shp)|*.shp");
        // The sample files are of schemas 2 and 3, which share HprDocV2; schema 4 files are read
        // through HprDocV4.
        EXPECT_GE(form->HprVersion, 2.0f);
        EXPECT_LT(form->HprVersion, 4.0f);
    }
}

// ---- refresh order, progress, no stems ----------------------------------------------------

const QStringList kRefreshOrder{"CheckStemCoordinates", "SetupMapCharts", "FillSpeciesAndProductGrids",
                                "RefreshRoundwoodSummaries", "ComboProcCatChange", "Progress50", "RefreshMaps",
                                "DrawArealMellan", "DrawArealImage", "CalcArealFromImage", "Progress70",
                                "RefreshFuelForecasts", "RefreshForestData", "Progress90", "StemNavigatorMaximum",
                                "SetStemProfileAxes", "ShowStemReport", "FillFelledStemsGrid",
                                "FillMultiTreeControlGrids"};

TEST_F(ChildForm, FileWithoutStemsShowsTheMessageAndStillRefreshesInOrder)
{
    SetLanguage(false);
    const QString path = Write("empty.hpr", HprText(SpeciesGroup(1, "Tall") + ObjectDefinition(false), "3.0"));
    // FormCreate takes no argument. The file reaches it through the document that Load fills and
    // through this name, so both must be in place first.
    Load(path);
    CurrentFileText = path;

    // Steps and progress positions as they happen during creation.
    QStringList steps;
    QList<int> positions;
    // Connected after Load, so only positions set from here on are recorded. valueChanged fires
    // when the value really changes, so setting the same position twice would appear once.
    QObject::connect(&bar, &QProgressBar::valueChanged, [&](int v) { positions << v; });
    auto* form = new TChildForm;
    std::unique_ptr<TChildForm> owner(form);
    // The observer has to be in place between construction and FormCreate. That is why the window
    // is built by hand here and not with Open, which would return after the steps had already run.
    form->stepObserver = [&](const QString& s) { steps << s; };
    form->FormCreate();

    EXPECT_EQ(messages.texts(), QStringList{"No stems in present file."});
    // The message does not cut the refresh short: the full list of steps still runs on the empty
    // machine, in its fixed order.
    EXPECT_EQ(steps, kRefreshOrder);
    // The same three stops appear in kRefreshOrder as Progress50, Progress70 and Progress90.
    EXPECT_EQ(positions, (QList<int>{50, 70, 90}));
    EXPECT_TRUE(form->machine.stem.empty());
    // No stems give 0 - 1 = -1, so no index counts as valid.
    EXPECT_EQ(form->UpDown1->maximum(), -1);
    EXPECT_EQ(form->TrackBar4->maximum(), -1);
    // The species definition is read even though there is no stem to use it.
    EXPECT_EQ(form->machine.spGrDef.size(), 1u);
}

TEST_F(ChildForm, OnlyFelledStemsGiveTheNavigatorMaximumMinusOne)
{
    const QString path = Write(
        "felled.hpr", HprText(SpeciesGroup(1, "Tall") + ObjectDefinition(false) + FelledStem(1, 1, 58.5, 15.5) +
                                  FelledStem(2, 1, 58.5001, 15.5001)));
    auto form = Open(path);
    EXPECT_TRUE(form->creationError.isEmpty()) << form->creationError.toStdString();
    // Felled stems go to their own list. The navigators count only the processed ones, so two
    // felled stems still leave the maximum at 0 - 1 = -1.
    EXPECT_EQ(form->machine.felledStem.size(), 2u);
    EXPECT_EQ(form->UpDown1->maximum(), -1);
    EXPECT_EQ(form->TrackBar4->maximum(), -1);
}

TEST_F(ChildForm, AggregateCreationReadsDefinitionsOnly)
{
    const QString path = Write("first.hpr", HprText(SpeciesGroup(1, "Tall") + ObjectDefinition(false) +
                                                    ProcessedStem(1, 1, 58.5, 15.5)));
    Load(path);
    CurrentFileText = path;
    // Must be set before FormCreate. In this mode the creation takes only the definitions from the
    // file, so the one processed stem written above may not turn up in either machine.
    AggregateReading = true;
    QStringList steps;
    auto* form = new TChildForm;
    std::unique_ptr<TChildForm> owner(form);
    form->stepObserver = [&](const QString& s) { steps << s; };
    // A leftover value planted on purpose: finding 0 afterwards shows that the creation resets the
    // extent of the aggregate and does not merely leave it untouched.
    form->aggrMachine.maxX = 5;
    form->FormCreate();
    // Not even the progress steps are reported, so the whole refresh is left out in this mode.
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_TRUE(form->machine.stem.empty());
    EXPECT_TRUE(form->aggrMachine.stem.empty());
    EXPECT_EQ(form->aggrMachine.maxX, 0);
    EXPECT_EQ(form->aggrMachine.minX, TMachine::NoExtentMin);
    EXPECT_EQ(form->machine.spGrDef.size(), 1u);
    EXPECT_TRUE(form->PageControl1->isTabVisible(form->PageControl1->indexOf(form->TabSheet42)));
}

// What the reading of a window's first file leaves in its controls and
// state, for comparing two windows.
QStringList ReadState(TChildForm& form)
{
    // The dump covers the machine itself; the entries after it cover what the reading leaves
    // outside the machine, such as the version, the index tables and the controls.
    QStringList out{QString::fromUtf8(MachineToJson(form.machine)), QString::number(form.HprVersion),
                    QString::number(form.firstFileXylocalc), form.Memo6->lines().join(u'|'),
                    QString::number(form.TreeView1->topLevelItemCount())};
    for (auto it = form.spGrIndexDict.keyValueBegin(); it != form.spGrIndexDict.keyValueEnd(); ++it)
        out << QStringLiteral("sp %1 %2").arg(it->first).arg(it->second);
    for (auto it = form.prodIndexDict.keyValueBegin(); it != form.prodIndexDict.keyValueEnd(); ++it)
        out << QStringLiteral("prod %1 %2").arg(it->first).arg(it->second);
    // Each list is stored with the name of its box, so a mismatch shows which control differs. Two
    // windows built by the same constructor list their children in the same order, which makes the
    // results comparable line by line.
    for (QComboBox* c : form.findChildren<QComboBox*>()) {
        QStringList items;
        for (int i = 0; i < c->count(); ++i)
            items << c->itemText(i);
        out << c->objectName() + QStringLiteral(": ") + items.join(u',');
    }
    // Caption, checked and enabled state are all recorded, since a refused file could leave a
    // change in any of them.
    for (QAbstractButton* b : form.findChildren<QAbstractButton*>())
        out << b->objectName() + QStringLiteral(" ") + b->text() + QString::number(b->isChecked()) +
                   QString::number(b->isEnabled());
    for (TLabeledEdit* e : {form.lblEdShpName, form.lblEdGmlName, form.LblEdInvName})
        out << e->text();
    return out;
}

// An aggregate window whose first file is refused, at its creation or by
// its reading, takes the next file as its first: nothing of the refused
// file stays, and the window is as one created for the next file.
TEST_F(ChildForm, AggregateWindowRetakesItsFirstFileAsIfCreatedForIt)
{
    // Both schemas are run because they are held in different documents, HprDocV2 for 3.0 and
    // HprDocV4 for 4.0.
    for (const std::string version : {"3.0", "4.0"}) {
        SCOPED_TRACE(version);
        const QString good = Write("good.hpr", HprText(SpeciesGroup(1, "Tall") + ObjectDefinition(false) +
                                                           ProcessedStem(1, 1, 58.5, 15.5),
                                                       version));
        // The module's settings and other definitions, without stems.
        QFile real(DataFile(version == "3.0" ? "xylocalc_results_3_0.hpr" : "xylocalc_results_4_0.hpr"));
        ASSERT_TRUE(real.open(QIODevice::ReadOnly));
        std::string settings = real.readAll().toStdString();
        // Cuts from the first start tag to the end of the last end tag, with everything between.
        // The 7 is the length of "</Stem>": with the first tag at 100 and the last end tag at 900,
        // 900 + 7 - 100 = 807 characters go.
        settings.erase(settings.find("<Stem>"), settings.rfind("</Stem>") + 7 - settings.find("<Stem>"));
        const QString processed = Write("processed.hpr", settings);
        std::string groups;
        // The "<=" makes one group more than the limit, which is what gets the file refused. Keys
        // start at 100 and are all different.
        for (int g = 0; g <= reading::kMaxSpeciesGroups; ++g)
            groups += SpeciesGroup(100 + g, "G" + std::to_string(g));
        const QString many = Write("many.hpr", HprText(groups + ObjectDefinition(true), version));

        AggregateReading = true;
        // Takes the same path as the frame: load, name the file, create. CreateChildWindow returns
        // a plain pointer, so the caller has to own the window.
        auto created = [&](const QString& path) {
            Load(path);
            CurrentFileText = path;
            return std::unique_ptr<TChildForm>(CreateChildWindow());
        };
        std::unique_ptr<TChildForm> reference = created(good);
        ASSERT_TRUE(reference->creationError.isEmpty()) << reference->creationError.toStdString();
        // Kept as plain strings, so loading other files afterwards cannot change what the later
        // windows are compared with.
        const QStringList expected = ReadState(*reference);
        for (const QString& refused : {processed, many}) {
            SCOPED_TRACE(refused.toStdString());
            messages.clear();
            std::unique_ptr<TChildForm> form = created(refused);
            // The two refused files differ in when they fail. The one without stems is created
            // without error and is only replaced later, while the one with too many groups already
            // fails at its creation.
            EXPECT_EQ(form->creationError.isEmpty(), refused == processed) << form->creationError.toStdString();
            // The frame of an aggregate reports a refusal at the creation.
            EXPECT_TRUE(messages.entries.empty()) << messages.texts().join(u'|').toStdString();
            // Shows that the first file did leave traces. Without this difference the equality
            // after the retake would prove nothing.
            EXPECT_NE(ReadState(*form), expected);
            Load(good);
            CurrentFileText = good;
            form->RetakeFirstFile();
            EXPECT_TRUE(form->creationError.isEmpty()) << form->creationError.toStdString();
            EXPECT_EQ(ReadState(*form), expected);
            // The window holds the document by a weak reference, which does not keep it alive.
            // After the retake it must lock to the document loaded now, not to that of the refused
            // file.
            EXPECT_EQ(form->definitionsDocument.lock(), (version == "3.0" ? HprDocV2.OwnerDocument()
                                                                           : HprDocV4.OwnerDocument()));
            // A file refused again at the retake: its message, no box.
            const int shown = static_cast<int>(messages.entries.size());
            Load(many);
            CurrentFileText = many;
            form->RetakeFirstFile();
            // The message is recognised by the limit it names, not by its full wording.
            EXPECT_TRUE(form->creationError.contains(QStringLiteral("250"))) << form->creationError.toStdString();
            EXPECT_EQ(static_cast<int>(messages.entries.size()), shown);
        }
        // The mode is global and would otherwise still be on for whatever runs next.
        AggregateReading = false;
    }
}

// ---- failures during creation --------------------------------------------------------------

TEST_F(ChildForm, FailuresEndTheCreationAndAreShownOnce)
{
    struct Case {
        const char* name;
        std::string text;
        bool load; // the frame could load it (the failure is in the window)
    };
    const Case cases[] = {
        {"not xml", "this is no xml", false},
        {"no machine", "<HarvestedProduction xmlns=\"urn:silvanor:stanford2010\" version=\"3.0\"/>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        const QString path = Write(QStringLiteral("bad.hpr"), c.text);
        // Text that is not XML cannot be loaded, so only its name is passed on and the window has
        // to report the failure by itself.
        if (c.load)
            Load(path);
        CurrentFileText = path;
        // A failed creation still returns a window. The failure is told by creationError and by
        // one error box with the same text.
        std::unique_ptr<TChildForm> form(CreateChildWindow());
        ASSERT_TRUE(form);
        EXPECT_FALSE(form->creationError.isEmpty());
        // ASSERT and not EXPECT, because the next lines read entry 0.
        ASSERT_EQ(messages.entries.size(), 1u);
        EXPECT_EQ(messages.entries[0].text, form->creationError);
        EXPECT_EQ(messages.entries[0].type, TMsgDlgType::Error);
    }
}

TEST_F(ChildForm, SchemaFourFileWithoutStemsShowsTheNoStemsMessage)
{
    const QString path = Write(QStringLiteral("four.hpr"), HprText(SpeciesGroup(1, "Tall"), "4.0"));
    Load(path);
    CurrentFileText = path;
    std::unique_ptr<TChildForm> form(CreateChildWindow());
    ASSERT_TRUE(form);
    // A file without stems is not a failed creation: the user gets a message, but creationError
    // stays empty and the definitions are kept.
    EXPECT_TRUE(form->creationError.isEmpty()) << form->creationError.toStdString();
    EXPECT_EQ(form->HprVersion, 4.0f);
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].text, QString::fromUtf8("Den aktuella filen innehåller inte några stammar."));
    EXPECT_EQ(form->machine.spGrDef.size(), 1u);
}

TEST_F(ChildForm, RegisteredFactoryCreatesAndReadsTheWindow)
{
    RegisterChildWindow();
    const QString path = Write("one.hpr", HprText(SpeciesGroup(1, "Tall") + ObjectDefinition(false) +
                                                  ProcessedStem(1, 1, 58.5, 15.5)));
    Load(path);
    CurrentFileText = path;
    // The first pair of brackets fetches the registered factory, the second runs it. The factory
    // returns a plain QWidget pointer, which the test takes over.
    std::unique_ptr<QWidget> w(ChildFactory()());
    auto* form = qobject_cast<TChildForm*>(w.get());
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->creationError.isEmpty());
    EXPECT_EQ(form->machine.stem.size(), 1u);
    // The factory is global; clearing it keeps the registration from reaching other tests.
    SetChildFactory(nullptr);
}

// ---- version probe --------------------------------------------------------------------------

TEST_F(ChildForm, VersionProbeReadsTheRootAttribute)
{
    struct Case {
        std::string root;
        float version;
    };
    // The number is read from the front of the text: blanks around it are skipped and what follows
    // is dropped, so "3.3b" gives 3.3. A missing attribute or one without a leading number gives 0
    // and no exception.
    const Case cases[] = {
        {"version=\"2.1\"", 2.1f}, {"version=\"3.3\"", 3.3f},  {"version=\"4.0\"", 4.0f},
        {"", 0.0f},                {"version=\"3.3b\"", 3.3f}, {"version=\"abc\"", 0.0f},
        {"version=\" 2 \"", 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        // The XML declaration has a version attribute of its own, 1.0, and a comment follows it.
        // The probe must pass both and read the root element.
        const QString path = Write("v.hpr", "<?xml version=\"1.0\"?><!-- c --><HarvestedProduction " + c.root +
                                                "><Machine/></HarvestedProduction>");
        EXPECT_FLOAT_EQ(GetHprVersion(path), c.version);
    }
}

TEST_F(ChildForm, VersionProbeStopsAtTheRootStartTag)
{
    // The body after the start tag is never parsed: broken XML there is not seen.
    const QString path = Write("cut.hpr", "<HarvestedProduction version=\"3.5\"><Machine><Stem></Machine>&&&");
    EXPECT_FLOAT_EQ(GetHprVersion(path), 3.5f);
    // A missing file or a text without a root element throws, unlike a root without the attribute,
    // which gives 0.
    EXPECT_THROW(GetHprVersion(dir.filePath("missing.hpr")), ERunError);
    EXPECT_THROW(GetHprVersion(Write("text.hpr", "plain text")), ERunError);
}

// ---- closing -------------------------------------------------------------------------------

TEST_F(ChildForm, ClosingOneWindowKeepsTheOtherWindowsPictureAndData)
{
    const QString path = Write("one.hpr", HprText(SpeciesGroup(1, "Tall") + ObjectDefinition(false) +
                                                  ProcessedStem(1, 1, 58.5, 15.5)));
    auto first = Open(path);
    auto second = Open(path);
    auto picture = std::make_shared<QImage>(4, 4, QImage::Format_RGB32);
    SetSharedMapPicture(picture);
    first->MapPicture = SharedMapPicture();
    second->MapPicture = SharedMapPicture();
    // Drops the test's own reference, so that the picture's release after the last window closes
    // can be observed.
    picture.reset();

    // Shown first, so that finding it hidden afterwards is the work of the closing.
    bar.show();
    // A closed window deletes itself later, so the unique_ptr has to give it up or it would be
    // deleted twice. The QPointer turns null when the deletion happens.
    QPointer<TChildForm> closed = first.release();
    closed->close();
    QApplication::processEvents();
    EXPECT_FALSE(bar.isVisible());
    ASSERT_EQ(frame.destroyed.size(), 1u);
    ASSERT_TRUE(second->MapPicture);
    EXPECT_EQ(second->MapPicture->width(), 4);
    EXPECT_TRUE(SharedMapPicture());
    EXPECT_FALSE(second->spGrIndexDict.isEmpty());
    EXPECT_EQ(second->machine.stem.size(), 1u);
    // Deferred deletions are not carried out by the processEvents call above, so they are
    // delivered explicitly here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());

    second->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The window has deleted itself by now; release forgets the pointer without deleting again.
    second.release();
    // The shared picture goes with the last window, whereas closing the first one left it in
    // place.
    EXPECT_FALSE(SharedMapPicture());
    EXPECT_EQ(frame.destroyed.size(), 2u);
}

// ---- frame handlers -----------------------------------------------------------------------------

TEST_F(ChildForm, CopyTableCopiesTheGridThePopupWasOpenedOn)
{
    TChildForm form;
    TStringGrid* grid = form.sgUttSum;
    grid->setColCount(2);
    grid->setRowCount(2);
    // setCell takes the column first: (1, 0) is the second cell of the first row.
    grid->setCell(0, 0, "a");
    grid->setCell(1, 0, "b");
    grid->setCell(0, 1, "12.5");
    grid->setCell(1, 1, "-0.5");
    // A marker text: if it is still there after the click, nothing was copied. The memo set as
    // popup component is no grid, so the handler must leave the clipboard alone.
    QApplication::clipboard()->setText("before");
    form.PopupMenu1->setPopupComponent(form.Memo6);
    form.miKopieraTabellClick();
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
    form.PopupMenu1->setPopupComponent(grid);
    form.findChild<QAction*>("miKopieraTabell")->trigger();
    // Cells are parted by tabs and each row, the last one too, ends in a carriage return and line
    // feed. In the expected text "12.5" gets a decimal comma while "-0.5" keeps its point.
    EXPECT_EQ(QApplication::clipboard()->text(), "a\tb\r\n12,5\t-0.5\r\n");
}

TEST_F(ChildForm, OwnerDrawnTabsReadDownwardsInsideTheShiftedRectangle)
{
    // Each character gets its own line, blanks at the end included. The breaks stand only between
    // characters, so seven characters have six breaks.
    EXPECT_EQ(VerticalTabCaption("Karta  "), "K\r\na\r\nr\r\nt\r\na\r\n \r\n ");
    EXPECT_EQ(VerticalTabCaption(""), "");

    TChildForm form;
    QImage image(40, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The block ends the painter before the pixels are read.
        QPainter p(&image);
        p.setPen(Qt::black);
        form.PageControl11DrawTab(form.PageControl11, 0, QRect(0, 0, 40, 200), p);
    }
    // Starts as an inside-out box, so the first dark pixel sets every side. If no pixel is dark,
    // bottom stays at -1, which is what the check after the loop looks for.
    int top = image.height(), left = image.width(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                top = std::min(top, y);
                left = std::min(left, x);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(bottom, 0) << "nothing drawn";
    // The rectangle passed in starts at 0, 0, so these are the least distances by which the text
    // must be shifted down and right.
    EXPECT_GE(top, 10);
    EXPECT_GE(left, 5);
    // Five letters stacked: far taller than one line.
    EXPECT_GT(bottom - top, 4 * QFontMetrics(QApplication::font()).height());
}

TEST_F(ChildForm, ResizeSetsTheTabWidthAndRelaysTheShownForestPage)
{
    TChildForm form;
    QStringList steps;
    form.stepObserver = [&](const QString& s) { steps << s; };
    form.resize(1200, 800);
    form.show();
    // Lets the layout run, so that the pages have their real width when the tab width is computed
    // from it.
    QApplication::processEvents();

    struct Case {
        QWidget* page;
        QWidget* forestPage;
        QStringList relaid;
    };
    // A forest page is laid out again only while TabSheet10 is the main page in front. The last
    // case has the same forest page as the first but another main page, and expects nothing.
    const Case cases[] = {
        {form.TabSheet10, form.TabSheet39, {"PageControl7Change"}},
        {form.TabSheet10, form.TabSheet2, {"PageControl9Change"}},
        {form.TabSheet10, form.TabSheet61, {}},
        {form.TabSheet1, form.TabSheet39, {}},
    };
    for (const Case& c : cases) {
        form.PageControl1->setActivePageIndex(form.PageControl1->indexOf(c.page));
        form.PageControl7->setActivePageIndex(form.PageControl7->indexOf(c.forestPage));
        // Changing the pages can report steps too; only those of the resize handler should count.
        steps.clear();
        form.PageControl1Resize();
        EXPECT_EQ(steps, c.relaid);
        // The width always comes from page 0, whichever page is in front, and the division drops
        // the remainder: 1180 / 11 gives 107.
        EXPECT_EQ(form.PageControl1TabWidth, form.PageControl1->widget(0)->width() / 11);
    }
    EXPECT_GT(form.PageControl1TabWidth, 0);
}

TEST_F(ChildForm, ActivationSelectsOnlyThisWindowsTab)
{
    TChildForm form;
    QWidget other;
    std::vector<QWidget*> selected;
    SetChildActivationHandler([&](QWidget* w) { selected.push_back(w); });
    form.WMMDIActivate(nullptr);
    form.WMMDIActivate(&other);
    form.WMMDIActivate(&form);
    // With no handler set, activating this window must simply do nothing, so the list keeps its
    // one entry. Clearing it also removes the global reference to the local list.
    SetChildActivationHandler(nullptr);
    form.WMMDIActivate(&form);
    EXPECT_EQ(selected, std::vector<QWidget*>{&form});
}

// ---- settings tree -------------------------------------------------------------------------------

TEST_F(ChildForm, SettingsTreeShowsElementsAttributesAndTexts)
{
    TChildForm form;
    const QString path = Write("s.hpr", "<Root><XylocalcSettings version=\"2\"><Item>text</Item><Empty a=\"1\" b=\"x\"/>"
                                        "<Outer><Inner>v</Inner></Outer></XylocalcSettings></Root>");
    auto doc = xml::Document::LoadFromFile(path);
    form.AddSettingsNode(doc->DocumentElement().FindChild("XylocalcSettings"), nullptr);
    // An empty node must add nothing; the count of one top-level item below depends on that.
    form.AddSettingsNode(xml::IXMLNode(), nullptr);
    // One line per node, indented by depth.
    QStringList lines;
    // Visits a node before its children, so the lines come in reading order. It is a std::function
    // because the lambda has to call itself by name.
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
        lines << QString(depth * 2, u' ') + item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    ASSERT_EQ(form.TreeView1->topLevelItemCount(), 1);
    walk(form.TreeView1->topLevelItem(0), 0);
    // An attribute becomes a child with its value one level further down, and stands before the
    // element's own content. So a="1" on Empty gives "a" at depth 2 and "1" at depth 3, indented
    // by 4 and 6 blanks.
    EXPECT_EQ(lines, (QStringList{"XylocalcSettings", "  version", "    2", "  Item", "    text", "  Empty", "    a",
                                  "      1", "    b", "      x", "  Outer", "    Inner", "      v"}));
}

// ---- machine dump -------------------------------------------------------------------------------

TEST_F(ChildForm, MachineJsonHoldsEveryStemLogAndDefinition)
{
    auto form = Open(DataFile(kRealFiles[1]));
    const TMachine& m = form->machine;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(MachineToJson(m), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonObject root = doc.object();
    const QJsonArray stems = root["stem"].toArray();
    // Has to stop the test on a mismatch, since the loop below uses the same index in the array
    // and in the machine.
    ASSERT_EQ(stems.size(), static_cast<qsizetype>(m.stem.size()));
    EXPECT_EQ(root["felledStem"].toArray().size(), static_cast<qsizetype>(m.felledStem.size()));
    EXPECT_EQ(root["spGrDef"].toArray().size(), static_cast<qsizetype>(m.spGrDef.size()));
    EXPECT_EQ(root["prodDef"].toArray().size(), static_cast<qsizetype>(m.prodDef.size()));
    EXPECT_EQ(root["stemNumArr"].toArray().size(), static_cast<qsizetype>(m.stemNumArr.size()));
    for (size_t i = 0; i < m.stem.size(); ++i) {
        const QJsonObject s = stems[static_cast<qsizetype>(i)].toObject();
        const TStem& t = m.stem[i];
        // toInteger reads 64 bits; toInt would give 0 for a key beyond the range of int.
        EXPECT_EQ(s["stemKey"].toInteger(), t.stemKey);
        EXPECT_DOUBLE_EQ(s["m3sub"].toDouble(), t.m3sub);
        // The dump calls the field "long"; the member has an underscore because long is a C++
        // keyword.
        EXPECT_DOUBLE_EQ(s["stemCoord"].toObject()["long"].toDouble(), t.stemCoord.long_);
        const QJsonArray logs = s["log"].toArray();
        ASSERT_EQ(logs.size(), static_cast<qsizetype>(t.log.size()));
        for (size_t j = 0; j < t.log.size(); ++j)
            EXPECT_EQ(logs[static_cast<qsizetype>(j)].toObject()["logLength"].toInt(), t.log[j].logLength);
    }
    // Needs a sample file with at least one product definition, since entry 0 is read on both
    // sides.
    EXPECT_EQ(root["prodDef"].toArray()[0].toObject()["prodName"].toString(), m.prodDef[0].prodName);
    EXPECT_EQ(root["MachAppl"].toString(), m.MachAppl);
}

} // namespace
