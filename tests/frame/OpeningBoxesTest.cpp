// An aggregate opening of many files: each kind of per-file message (too far,
// not processed like the first file, without stems, refused when the window
// takes it) reaches one box listing the files, and the log names each file.
#include "FrameFiles.h"

#include "core/ChildTestSupport.h"
#include "widgets/Controls.h"
#include "widgets/Messages.h"

#include <QRegularExpression>

using namespace stemlyx;
using namespace stemlyx::test;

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
