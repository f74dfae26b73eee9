// An aggregate opening of many files: each kind of per-file message (too far,
// not processed like the first file, without stems, refused when the window
// takes it) reaches one box listing the files, and the log names each file.
#include "FrameFiles.h"

#include "../support/ShownBox.h"
#include "core/ChildTestSupport.h"
#include "core/ReaderShared.h"
#include "widgets/Controls.h"
#include "widgets/Messages.h"
#include "widgets/StringGrid.h"

#include <QRegularExpression>

using namespace stemlyx;
using namespace stemlyx::test;
using stemlyx::testing::ShowThroughQt;
using stemlyx::testing::TShownBox;

namespace {

const QString kSample = QStringLiteral("HPR_V0306_SampleB_021015_20241119.hpr");

class OpeningBoxes : public FrameFiles {
protected:
    // The sample's stems dealt into `parts` files of consecutive stems, each
    // with the sample's head and tail; the parts in `empty` hold none.
    QStringList Parts(int parts, const QList<int>& empty = {}, const QString& prefix = QStringLiteral("p"))
    {
        const QString text = QString::fromUtf8(RealFileBytes(kSample));
        const qsizetype first = text.indexOf(QStringLiteral("<Stem>"));
        const qsizetype end = text.lastIndexOf(QStringLiteral("</Stem>")) + 7;
        QStringList stems;
        for (qsizetype a = first; a >= 0 && a < end; a = text.indexOf(QStringLiteral("<Stem>"), a + 1))
            stems << text.mid(a, text.indexOf(QStringLiteral("</Stem>"), a) + 7 - a);
        QStringList paths;
        for (int p = 0; p < parts; ++p) {
            QString body;
            if (!empty.contains(p + 1))
                for (qsizetype s = stems.size() * p / parts; s < stems.size() * (p + 1) / parts; ++s)
                    body += stems[s];
            const QString name = prefix + QStringLiteral("%1.hpr").arg(p + 1, 2, 10, QLatin1Char('0'));
            paths << Write(name, (text.left(first) + body + text.mid(end)).toUtf8());
        }
        return paths;
    }
    // The sample moved `north` degrees, under `name`.
    QString Moved(const QString& name, double north)
    {
        return Write(name, stemlyx::testing::MovedLatitudes(QString::fromUtf8(RealFileBytes(kSample)), north).toUtf8());
    }
    // The file marked as processed by the calculation module.
    static void MarkProcessed(const QString& path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        bytes.replace("</ObjectDefinition>", "<Extension><Xylocalc/></Extension></ObjectDefinition>");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QStringList Boxes(const QString& containing) const { return messages.texts().filter(containing); }
    QStringList Names(const QStringList& paths) const
    {
        QStringList out;
        for (const QString& p : paths)
            out << FileNamePart(p);
        return out;
    }
};

} // namespace

// A stray file of another object, 336 km off, chosen first with 20 parts of
// one object: one box names the 20 refused parts and the file they were
// compared with; the log names each.
TEST_F(OpeningBoxes, AStrayFirstFileRefusesTheOthersInOneBox)
{
    const QString far = Moved(QStringLiteral("a_far.hpr"), 3.02);
    const QStringList parts = Parts(20);
    OpenFileList = QStringList{far} + parts;
    MainWindow().FileOpen2Accept();

    const QStringList boxes = Boxes(QStringLiteral("För stort avstånd"));
    ASSERT_EQ(boxes.size(), 1) << messages.texts().join('\n').toStdString();
    EXPECT_EQ(messages.texts().size(), 1) << messages.texts().join('\n').toStdString();
    const QString box = boxes[0];
    EXPECT_TRUE(box.contains(QStringLiteral("den första filen, a_far.hpr"))) << box.toStdString();
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(box.contains(FileNamePart(parts[i]) + QStringLiteral(" ("))) << i;
    EXPECT_FALSE(box.contains(QStringLiteral("p11.hpr")));
    EXPECT_TRUE(box.endsWith(QStringLiteral("och 10 till: se loggen"))) << box.toStdString();
    EXPECT_TRUE(box.contains(QRegularExpression(QStringLiteral("p01\\.hpr \\(\\d+ stammar, avstånd 3[34]\\d\\d\\d\\d m\\)"))))
        << box.toStdString();

    ASSERT_EQ(AnalysisWindows().size(), 1);
    TChildForm* window = AnalysisWindows()[0];
    const QStringList logged = window->Memo6->lines().filter(QStringLiteral("för stort avstånd"));
    ASSERT_EQ(logged.size(), 20) << window->Memo6->lines().join('\n').toStdString();
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(logged[i].contains(FileNamePart(parts[i]) + QStringLiteral(" ("))) << i;
    EXPECT_EQ(window->Memo9->lineCount(), 20);
}

// A processed file first, then 20 unprocessed parts of which 3 hold no stems:
// one box names the 17 files not processed like the first, with the warning
// once; one box lists the empty files; the log tells it once.
TEST_F(OpeningBoxes, FilesNotProcessedAndFilesWithoutStemsOneBoxEach)
{
    const QStringList first = Parts(1, {}, QStringLiteral("a_processed"));
    MarkProcessed(first[0]);
    const QStringList parts = Parts(20, {1, 7, 14});
    OpenFileList = first + parts;
    MainWindow().FileOpen2Accept();

    const QStringList notProcessed = Boxes(QStringLiteral("inte bearbetade med beräkningsmodulen"));
    ASSERT_EQ(notProcessed.size(), 1) << messages.texts().join('\n').toStdString();
    const QString box = notProcessed[0];
    EXPECT_EQ(box.count(QStringLiteral("Redovisningen blir felaktig")), 1);
    EXPECT_TRUE(box.contains(QStringLiteral(":\r\np02.hpr\r\np03.hpr\r\np04.hpr\r\np05.hpr\r\np06.hpr\r\np08.hpr")))
        << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("p12.hpr\r\noch 7 till: se loggen\r\nRedovisningen"))) << box.toStdString();
    EXPECT_FALSE(box.contains(QStringLiteral("p01.hpr")));

    EXPECT_EQ(Boxes(QStringLiteral("Filer utan stammar")),
              QStringList{QStringLiteral("Filer utan stammar läses inte in: p01.hpr, p07.hpr, p14.hpr")});
    // Besides those two, nothing that names a file.
    EXPECT_EQ(messages.texts().filter(QStringLiteral(".hpr")).size(), 2) << messages.texts().join('\n').toStdString();

    ASSERT_EQ(AnalysisWindows().size(), 1);
    TChildForm* window = AnalysisWindows()[0];
    const QStringList log = window->Memo6->lines();
    // Each file not processed is named in the log once.
    for (const QString& name : Names(parts)) {
        const int expected = QStringList{"p01.hpr", "p07.hpr", "p14.hpr"}.contains(name) ? 0 : 1;
        EXPECT_EQ(log.filter(QStringLiteral("Filen ") + name + QStringLiteral(" är inte bearbetad")).size(), expected)
            << name.toStdString();
    }
    EXPECT_EQ(log.filter(QStringLiteral("Filer utan stammar läses inte in: p01.hpr, p07.hpr, p14.hpr")).size(), 1);

    // The unprocessed parts alone: the log tells once that the files are not
    // processed, and no box names a file not processed like the first.
    MainWindow().CloseAllExecute();
    messages.clear();
    OpenFileList = parts;
    MainWindow().FileOpen2Accept();
    ASSERT_EQ(AnalysisWindows().size(), 1);
    EXPECT_EQ(AnalysisWindows()[0]->Memo6->lines().filter(QStringLiteral("Filen/filerna är inte bearbetad(e) av Xylocalc.")).size(),
              1);
    EXPECT_TRUE(Boxes(QStringLiteral("inte bearbetade")).isEmpty());
}

// Names that hold ", ": a file without stems between two accepted ones is
// named whole in its box and gone whole from the aggregate's names; the file
// not processed like the others is the first, named whole.
TEST_F(OpeningBoxes, NamesWithCommasStayWhole)
{
    const QStringList parts = Parts(3, {2}, QStringLiteral("c, 0"));
    ASSERT_EQ(Names(parts), (QStringList{"c, 001.hpr", "c, 002.hpr", "c, 003.hpr"}));
    MarkProcessed(parts[2]);
    OpenFileList = parts;
    MainWindow().FileOpen2Accept();

    EXPECT_EQ(Boxes(QStringLiteral("Filer utan stammar")),
              QStringList{QStringLiteral("Filer utan stammar läses inte in: c, 002.hpr")});
    const QStringList notProcessed = Boxes(QStringLiteral("inte bearbetad"));
    ASSERT_EQ(notProcessed.size(), 1) << messages.texts().join('\n').toStdString();
    EXPECT_TRUE(notProcessed[0].startsWith(QStringLiteral("Filen c, 001.hpr är inte bearbetad med beräkningsmodulen.")))
        << notProcessed[0].toStdString();

    ASSERT_EQ(AnalysisWindows().size(), 1);
    TChildForm* window = AnalysisWindows()[0];
    EXPECT_EQ(window->aggrSourceFiles, (QStringList{parts[0], parts[2]}));
    EXPECT_EQ(CurrentFileText, QStringLiteral("c, 001.hpr, \r\nc, 003.hpr"));
    const QStringList log = window->Memo6->lines();
    EXPECT_EQ(log.filter(QStringLiteral("Filen c, 001.hpr är inte bearbetad med beräkningsmodulen.")).size(), 1)
        << log.join('\n').toStdString();
    EXPECT_EQ(log.filter(QStringLiteral("Filer utan stammar läses inte in: c, 002.hpr")).size(), 1);
    window->ShowFileInfo();
    const QStringList memo1 = window->Memo1->lines();
    ASSERT_GE(memo1.size(), 4);
    EXPECT_EQ(memo1.mid(1, 3), (QStringList{"Filnamn: c, 001.hpr, ", "c, 003.hpr", ""})) << memo1.join('|').toStdString();
}

// 200 files of which 199 are refused or told for one reason: one box a
// reason, in the main window's aggregate opening.
TEST_F(OpeningBoxes, TwoHundredFilesOneBoxAReason)
{
    using namespace stemlyx::testing;
    std::string version = "3.0";
    auto file = [&](const QString& name, bool processed, double lat, int stems, const std::string& dbh, long long key) {
        std::string body = SpeciesGroup(1, "Tall") + ObjectDefinition(processed);
        for (int k = 0; k < stems; ++k)
            body += ProcessedStem(key + k, 1, lat + k * 0.0001, 15.0, dbh);
        return Write(name, QByteArray::fromStdString(HprText(body, version)));
    };
    const struct Case {
        const char* reason;
        const char* box;       // text of the one box
        bool processed;        // of the 199
        double lat;
        int stems;
        const char* dbh;
    } cases[] = {
        {"too far", "För stort avstånd", false, 62.0, 2, "200"},
        {"not processed like the first", "inte bearbetade med beräkningsmodulen", false, 58.0, 2, "200"},
        {"without stems", "Filer utan stammar", true, 58.0, 0, "200"},
        {"refused when taken", "filer kunde inte läsas in", true, 58.0, 2, "abc"},
    };
    for (const char* v : {"3.0", "4.0"})
    for (const Case& c : cases) {
        version = v;
        SCOPED_TRACE(std::string(c.reason) + ", version " + v);
        MainWindow().CloseAllExecute();
        messages.clear();
        QStringList paths{file(QStringLiteral("first.hpr"), true, 58.0, 3, "200", 1)};
        for (int i = 1; i < 200; ++i)
            paths << file(QStringLiteral("f%1.hpr").arg(i, 3, 10, QLatin1Char('0')), c.processed, c.lat, c.stems, c.dbh,
                          1000 * i);
        OpenFileList = paths;
        MainWindow().FileOpen2Accept();
        const QStringList texts = messages.texts();
        EXPECT_EQ(texts.size(), 1) << texts.join("\n----\n").toStdString();
        ASSERT_EQ(texts.filter(QString::fromUtf8(c.box)).size(), 1) << texts.join("\n----\n").toStdString();
        EXPECT_TRUE(texts.filter(QString::fromUtf8(c.box))[0].contains(QStringLiteral("och 189 till: se loggen")));
    }
}

namespace {

// Files of one reason of refusal, and a good one, in either schema family.
class RefusedFirstFiles : public OpeningBoxes {
protected:
    enum class Kind { Good, ManyGroups, NoStems, BadValue };
    QString File(Kind kind, const QString& name, long long key)
    {
        using namespace stemlyx::testing;
        std::string body;
        // Groups of their own keys: more than a window shows in the file itself.
        const bool many = kind == Kind::ManyGroups;
        const int first = many ? 1001 : 1;
        for (int g = 0; g < (many ? reading::kMaxSpeciesGroups + 1 : 1); ++g)
            body += SpeciesGroup(first + g, g == 0 ? "Tall" : "G" + std::to_string(g));
        // The refused ones carry the module's settings, the good ones not.
        body += ObjectDefinition(kind != Kind::Good);
        if (kind != Kind::NoStems)
            for (int k = 0; k < 2; ++k)
                body += ProcessedStem(key + k, first, 58.0 + k * 0.0001, 15.0, kind == Kind::BadValue ? "abc" : "200");
        return Write(name, QByteArray::fromStdString(HprText(body, version)));
    }
    QStringList Files(const QList<Kind>& kinds)
    {
        QStringList paths;
        for (int i = 0; i < kinds.size(); ++i)
            paths << File(kinds[i], QStringLiteral("s%1.hpr").arg(i + 1, 3, 10, QLatin1Char('0')), 1000 * (i + 1));
        return paths;
    }
    // Opens the files as one aggregate; counts the windows made.
    void OpenAggregate(const QStringList& paths)
    {
        MainWindow().CloseAllExecute();
        Settle();
        messages.clear();
        made = 0;
        SetChildFactory([this]() -> QWidget* {
            ++made;
            return CreateShownChildWindow();
        });
        OpenFileList = paths;
        MainWindow().FileOpen2Accept();
    }
    QString Dump() const { return messages.texts().join(QStringLiteral("\n----\n")); }

    std::string version = "3.0";
    int made = 0;
};

// The box of the files left out lists each of the first ten once, on its
// own line and under its path alone, ends with the count of the others and
// is not cut; the log names every one.
void ExpectListed(const QString& box, const QStringList& refused, TChildForm* window)
{
    EXPECT_EQ(FittedBoxText(box), box) << box.toStdString();
    EXPECT_TRUE(box.startsWith(QStringLiteral("%1 filer kunde inte läsas in:\r\n").arg(refused.size())))
        << box.toStdString();
    const QStringList lines = box.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 1 + std::min<qsizetype>(refused.size(), kBoxItemCount) +
                                (refused.size() > kBoxItemCount ? 1 : 0))
        << box.toStdString();
    for (int k = 0; k < refused.size(); ++k) {
        const QString name = FileNamePart(refused[k]);
        if (k < kBoxItemCount) {
            EXPECT_TRUE(lines[k + 1].startsWith(QStringLiteral("Filen ") + refused[k] + QStringLiteral(" kan inte öppnas: ")))
                << lines[k + 1].toStdString();
            EXPECT_EQ(box.count(name), 1) << name.toStdString();
        } else {
            EXPECT_FALSE(box.contains(name)) << name.toStdString();
        }
    }
    if (refused.size() > kBoxItemCount)
        EXPECT_TRUE(box.endsWith(QStringLiteral("\r\noch %1 till: se loggen").arg(refused.size() - kBoxItemCount)))
            << box.toStdString();
    if (!window)
        return;
    const QStringList log = window->Memo6->lines();
    for (const QString& path : refused)
        EXPECT_EQ(log.filter(QStringLiteral("Filen ") + path + QStringLiteral(" kan inte öppnas: ")).size(), 1)
            << path.toStdString();
}

} // namespace

// 199 files refused as the window takes them as its first (more species
// groups than a window shows) and a good one last: one box, as when the good
// file comes first; one window, made once, holding the good file alone.
TEST_F(RefusedFirstFiles, RefusedAtTheCreationGatherInOneBox)
{
    for (const char* v : {"3.0", "4.0"}) {
        version = v;
        SCOPED_TRACE(std::string("version ") + v);
        QList<Kind> kinds(199, Kind::ManyGroups);
        const QStringList last = Files(kinds << Kind::Good);
        const QStringList first = Files(QList<Kind>{Kind::Good} + QList<Kind>(199, Kind::ManyGroups));
        for (const QStringList& paths : {last, first}) {
            const bool goodFirst = paths == first;
            SCOPED_TRACE(goodFirst ? "good file first" : "good file last");
            const QString good = goodFirst ? paths.front() : paths.back();
            const QStringList refused = goodFirst ? paths.mid(1) : paths.mid(0, 199);
            OpenAggregate(paths);
            ASSERT_EQ(messages.texts().size(), 1) << Dump().toStdString();
            const QString box = messages.texts()[0];
            EXPECT_TRUE(box.contains(QStringLiteral("Filen har fler än 250 trädslagsgrupper; så många kan inte visas.")))
                << box.toStdString();
            ASSERT_EQ(AnalysisWindows().size(), 1);
            TChildForm* window = AnalysisWindows()[0];
            ExpectListed(box, refused, window);
            EXPECT_EQ(made, 1);
            EXPECT_EQ(window->aggrSourceFiles, QStringList{good});
            EXPECT_EQ(window->windowTitle(), good);
            EXPECT_EQ(TabTexts(), QStringList{FileNamePart(good)});
            EXPECT_EQ(CurrentFileText, FileNamePart(good));
            // Nothing of the refused files stays in the window.
            EXPECT_EQ(window->machine.spGrDef.size(), 1u);
            EXPECT_EQ(window->ComboTrsl1->count(), 2);
            EXPECT_EQ(window->aggrMachine.stem.size(), 2u);
            EXPECT_EQ(window->sgFileData->rowCount(), 201);
            EXPECT_EQ(window->sgFileData->colTexts(0).mid(1).filter(QStringLiteral(".hpr")).size(), 200);
        }
    }
}

// Every file refused, for one reason or for several, in any order; files
// without stems; files refused at the creation, between the others: one box
// a reason, and the window is made once at most.
TEST_F(RefusedFirstFiles, OneBoxAReasonWhateverTheOrder)
{
    const QString noValid = QStringLiteral("Ingen fil klarade valideringen!");
    for (const char* v : {"3.0", "4.0"}) {
        version = v;
        SCOPED_TRACE(std::string("version ") + v);

        // All 200 refused at the creation.
        const QStringList many = Files(QList<Kind>(200, Kind::ManyGroups));
        OpenAggregate(many);
        ASSERT_EQ(messages.texts().size(), 2) << Dump().toStdString();
        ExpectListed(messages.texts()[0], many, nullptr);
        EXPECT_EQ(messages.texts()[1], noValid);
        EXPECT_TRUE(AnalysisWindows().isEmpty());
        EXPECT_TRUE(TabTexts().isEmpty());
        EXPECT_LE(made, 1);

        // 200 files without stems: no window is made.
        const QStringList empty = Files(QList<Kind>(200, Kind::NoStems));
        OpenAggregate(empty);
        ASSERT_EQ(messages.texts().size(), 2) << Dump().toStdString();
        EXPECT_TRUE(messages.texts()[0].startsWith(QStringLiteral("Filer utan stammar läses inte in: s001.hpr, s002.hpr")));
        EXPECT_TRUE(messages.texts()[0].endsWith(QStringLiteral("s010.hpr, och 190 till: se loggen")))
            << messages.texts()[0].toStdString();
        EXPECT_EQ(messages.texts()[1], noValid);
        EXPECT_TRUE(AnalysisWindows().isEmpty());
        EXPECT_EQ(made, 0);

        // Refused at the creation, without stems, with a value that does not
        // convert, each before and after the good files.
        QList<Kind> kinds;
        for (int r = 0; r < 4; ++r)
            kinds << Kind::ManyGroups << Kind::NoStems << Kind::BadValue;
        kinds << Kind::Good;
        for (int r = 0; r < 4; ++r)
            kinds << Kind::BadValue << Kind::NoStems << Kind::ManyGroups;
        kinds << Kind::Good;
        for (int r = 0; r < 8; ++r)
            kinds << Kind::NoStems << Kind::ManyGroups << Kind::BadValue;
        const QStringList mixed = Files(kinds);
        OpenAggregate(mixed);
        ASSERT_EQ(messages.texts().size(), 2) << Dump().toStdString();
        ASSERT_EQ(AnalysisWindows().size(), 1);
        TChildForm* window = AnalysisWindows()[0];
        QStringList refused, withoutStems;
        for (int i = 0; i < kinds.size(); ++i) {
            if (kinds[i] == Kind::ManyGroups || kinds[i] == Kind::BadValue)
                refused << mixed[i];
            else if (kinds[i] == Kind::NoStems)
                withoutStems << FileNamePart(mixed[i]);
        }
        ExpectListed(messages.texts()[0], refused, window);
        EXPECT_EQ(messages.texts()[1], QStringLiteral("Filer utan stammar läses inte in: ") +
                                           withoutStems.mid(0, kBoxItemCount).join(QStringLiteral(", ")) +
                                           QStringLiteral(", och 6 till: se loggen"));
        EXPECT_EQ(made, 1);
        EXPECT_EQ(window->aggrSourceFiles, (QStringList{mixed[12], mixed[25]}));
        EXPECT_EQ(window->aggrMachine.stem.size(), 4u);
        EXPECT_EQ(window->machine.spGrDef.size(), 1u);
        EXPECT_FALSE(window->firstFileXylocalc);
        EXPECT_FALSE(window->machine.Xylocalc);
        EXPECT_EQ(window->windowTitle(),
                  QStringLiteral("Aggregerad presentation - se \"Filinformation\" för ingående filer"));
        EXPECT_EQ(CurrentFileText, QStringLiteral("s013.hpr, \r\ns026.hpr"));
        EXPECT_EQ(LoadedFilesMask, 1 << 25);
    }
}

// The box of files refused when the window takes them: each file once, on
// one line; the first ten, then the count of the others; the box fits a
// 1366 x 768 screen as the Qt service shows it.
TEST_F(RefusedFirstFiles, TheBoxOfRefusedFilesNamesEachOnceAndFits)
{
    for (const Kind kind : {Kind::ManyGroups, Kind::BadValue}) {
        SCOPED_TRACE(kind == Kind::ManyGroups ? "too many groups" : "a value that does not convert");
        const QStringList paths = Files(QList<Kind>{Kind::Good} + QList<Kind>(49, kind));
        OpenAggregate(paths);
        ASSERT_EQ(messages.texts().size(), 1) << Dump().toStdString();
        const QString box = messages.texts()[0];
        ExpectListed(box, paths.mid(1), AnalysisWindows().value(0));
        EXPECT_TRUE(box.endsWith(QStringLiteral("och 39 till: se loggen")));
        if (kind == Kind::BadValue)
            EXPECT_TRUE(box.contains(QStringLiteral("Could not convert variant")) && box.contains(QStringLiteral("; Stam: ")))
                << box.toStdString();
        const TShownBox shown = ShowThroughQt(box);
        ASSERT_TRUE(shown.seen);
        EXPECT_LE(shown.frame.height(), 768);
        EXPECT_LE(shown.frame.width(), 1366);
        EXPECT_TRUE(shown.frame.contains(shown.ok));
    }
}

namespace {

// Files an aggregate cannot read, one a reason, made from the sample.
QList<std::pair<QString, QByteArray>> UnreadableFiles(const QByteArray& sample)
{
    QByteArray doctype = sample;
    doctype.insert(doctype.indexOf("<HarvestedProduction"),
                   "<!DOCTYPE HarvestedProduction [ <!ENTITY site \"Stand 12\"> ]>\n");
    // Without the sample's byte-order mark, which the declaration must not
    // contradict.
    QByteArray encoding = sample.startsWith("\xEF\xBB\xBF") ? sample.mid(3) : sample;
    const qsizetype at = encoding.indexOf("encoding=\"");
    encoding.replace(at, encoding.indexOf('"', at + 10) - at + 1, "encoding=\"KOI8-R\"");
    QByteArray entity = sample;
    entity.replace(entity.indexOf("<StemKey>"), 9, "<StemKey>&site;");
    QByteArray ampersand = sample;
    ampersand.replace(ampersand.indexOf("<StemKey>"), 9, "<StemKey>1 & 2");
    return {
        {QStringLiteral("r_cut_short.hpr"), sample.left(sample.size() * 2 / 3)},
        {QStringLiteral("r_doctype.hpr"), doctype},
        {QStringLiteral("r_koi8.hpr"), encoding},
        {QStringLiteral("r_ampersand.hpr"), ampersand},
        {QStringLiteral("r_entity.hpr"), entity},
        {QStringLiteral("r_text.hpr"), "Stand 12, felled stems\n"},
        {QStringLiteral("r_root.hpr"), "<?xml version=\"1.0\"?>\n<Other/>\n"},
        {QStringLiteral("r_empty.hpr"), ""},
        {QStringLiteral("r_no_machine.hpr"), "<?xml version=\"1.0\"?>\n<HarvestedProduction version=\"3.0\"/>\n"},
    };
}

} // namespace

// The box of the files an aggregate could not read, in a folder of a long
// name: each item keeps its reason whole in English as in Swedish (a long
// item names the file without its folder), the box keeps to a 1366 x 768
// screen, and the log keeps the whole items with their paths.
TEST_F(OpeningBoxes, TheRefusedBoxKeepsEachReasonWholeInBothLanguages)
{
    const QByteArray sample = RealFileBytes(kSample);
    const QString folder = QStringLiteral("harvest_2024/contract_4711_north/stand_12/");
    const QString good = Write(folder + QStringLiteral("a_good.hpr"), sample);
    QStringList all;
    for (const auto& [name, bytes] : UnreadableFiles(sample))
        all << Write(folder + name, bytes);
    ASSERT_GT(all.first().size(), 60);
    for (const int count : {4, 9})
        for (const bool swedish : {true, false}) {
            SCOPED_TRACE(std::to_string(count) + (swedish ? " files, Swedish" : " files, English"));
            const QStringList refused = all.mid(0, count);
            MainWindow().CloseAllExecute();
            Settle();
            WriteSwedishSetting(swedish);
            MainSwedish = swedish;
            messages.clear();
            OpenFileList = QStringList{good} + refused;
            MainWindow().FileOpen2Accept();
            const QStringList boxes =
                messages.texts().filter(swedish ? QStringLiteral("filer kunde inte läsas in:")
                                                : QStringLiteral("files could not be read:"));
            ASSERT_EQ(boxes.size(), 1) << messages.texts().join('\n').toStdString();
            const QString box = boxes[0];
            EXPECT_EQ(FittedBoxText(box), box);
            const QStringList lines = box.split(QStringLiteral("\r\n"));
            ASSERT_EQ(lines.size(), 1 + count) << box.toStdString() << "\n----\n" << messages.texts().join(QStringLiteral("\n----\n")).toStdString();
            ASSERT_EQ(AnalysisWindows().size(), 1);
            const QStringList log = AnalysisWindows()[0]->Memo6->lines();
            const QString opened = swedish ? QStringLiteral(" kan inte öppnas: ") : QStringLiteral(" cannot be opened: ");
            const QString file = swedish ? QStringLiteral("Filen ") : QStringLiteral("The file ");
            for (int k = 0; k < count; ++k) {
                const QString& line = lines[k + 1];
                const QStringList logged = log.filter(file + refused[k] + opened);
                ASSERT_EQ(logged.size(), 1) << refused[k].toStdString();
                const QString reason = logged[0].mid(logged[0].indexOf(opened) + opened.size());
                EXPECT_FALSE(line.endsWith(QStringLiteral(" ..."))) << line.toStdString();
                EXPECT_TRUE(line == logged[0] || line == file + FileNamePart(refused[k]) + opened + reason)
                    << line.toStdString() << "\n" << logged[0].toStdString();
            }
        }
    MainSwedish = true;
}
