// An aggregate whose refused files come first in the selection: the window's
// caption, its tab, its export name, the log's summary line on confirming and
// the line of a saved selection are those of the accepted files opened alone,
// however many files were refused before them.
#include "FrameFiles.h"

#include "core/ChildTestSupport.h"
#include "widgets/Controls.h"

#include <QPushButton>
#include <QTabBar>

using namespace stemlyx;
using namespace stemlyx::test;

namespace {

const QString kSample = QStringLiteral("HPR_V0306_SampleB_021015_20241119.hpr");
const QString kAggregated = QStringLiteral("Aggregerad presentation - se \"Filinformation\" för ingående filer");

enum class Kind {
    Good,    // a part of the sample's stems (schema 4.0: three stems of its own)
    NoStems, // no stems at all
    NotXml,  // not well-formed
    Far,     // a good part moved 1 degree north, beyond the merge limit
};

// What a person sees of the aggregate.
struct TOutcome {
    qsizetype accepted = 0;
    QString caption, tab, exportName;
    QStringList summary; // the confirmation's count line in the log
    QStringList saved;   // the saved selection's lines after "** Ny Export **"
};

class AcceptedFiles : public FrameFiles {
protected:
    void SetUp() override
    {
        FrameFiles::SetUp();
        const QString text = QString::fromUtf8(RealFileBytes(kSample));
        const qsizetype first = text.indexOf(QStringLiteral("<Stem>"));
        const qsizetype end = text.lastIndexOf(QStringLiteral("</Stem>")) + 7;
        head = text.left(first);
        tail = text.mid(end);
        for (qsizetype a = first; a >= 0 && a < end; a = text.indexOf(QStringLiteral("<Stem>"), a + 1))
            stems << text.mid(a, text.indexOf(QStringLiteral("</Stem>"), a) + 7 - a);
    }

    // One file of the kind; part p of `parts` of the sample's stems for a
    // good or far one.
    QByteArray Text(Kind kind, int p, int parts, bool v4, int serial)
    {
        using namespace stemlyx::testing;
        if (kind == Kind::NotXml)
            return "<HarvestedProduction version=\"3.6\"><Machine>";
        if (v4) {
            std::string body = SpeciesGroup(1, "Tall") + ObjectDefinition(false);
            if (kind != Kind::NoStems)
                for (int k = 0; k < 3; ++k)
                    body += ProcessedStem(1000LL * serial + k, 1, (kind == Kind::Far ? 59.0 : 58.0) + k * 0.0001,
                                          15.0 + serial * 0.0002);
            return QByteArray::fromStdString(HprText(body, "4.0"));
        }
        QString body;
        if (kind != Kind::NoStems)
            for (qsizetype s = stems.size() * p / parts; s < stems.size() * (p + 1) / parts; ++s)
                body += stems[s];
        const QString text = head + body + tail;
        return (kind == Kind::Far ? stemlyx::testing::MovedLatitudes(text, 1.0) : text).toUtf8();
    }

    // The files of the kinds, named prefix + number; the good ones deal the
    // sample's stems among them.
    QStringList Files(const QString& prefix, const QList<Kind>& kinds, bool v4)
    {
        const int parts = static_cast<int>(std::count_if(kinds.begin(), kinds.end(),
                                                         [](Kind k) { return k == Kind::Good || k == Kind::Far; }));
        QStringList paths;
        int p = 0;
        for (int i = 0; i < kinds.size(); ++i) {
            const bool part = kinds[i] == Kind::Good || kinds[i] == Kind::Far;
            const QString name = prefix + QStringLiteral("%1.hpr").arg(i + 1, 3, 10, QLatin1Char('0'));
            paths << Write(name, Text(kinds[i], part ? p : 0, std::max(parts, 1), v4, i + 1));
            if (part)
                ++p;
        }
        return paths;
    }

    // The files opened as one aggregate, every stem confirmed, and the
    // selection saved as `saveAs`.
    TOutcome Open(const QStringList& paths, const QString& saveAs)
    {
        TOutcome o;
        MainWindow().CloseAllExecute();
        Settle();
        messages.clear();
        OpenFileList = paths;
        MainWindow().FileOpen2Accept();
        const auto windows = AnalysisWindows();
        EXPECT_EQ(windows.size(), 1);
        if (windows.size() != 1)
            return o;
        TChildForm& w = *windows[0];
        o.accepted = w.aggrSourceFiles.size();
        o.caption = w.windowTitle();
        o.tab = TabTexts().value(0);
        o.exportName = w.lblEdShpName->text();
        w.btnBekrAvgrClick();
        o.summary = w.Memo6->lines().filter(QStringLiteral(" upparbetade stammar och "));
        messages.saveFileAnswers.push_back(saveAs);
        w.btnSaveExtractedHpr->click();
        const QStringList memo8 = w.Memo8->lines();
        o.saved = memo8.mid(memo8.lastIndexOf(QStringLiteral("** Ny Export **")) + 1);
        return o;
    }

    QString head, tail;
    QStringList stems;
};

} // namespace

TEST_F(AcceptedFiles, CaptionLogAndExportNameFollowTheAcceptedFilesWhereverTheyStand)
{
    const struct Case {
        const char* what;
        QList<Kind> before; // refused files chosen before the good ones
        QList<Kind> files;  // then these: the good ones and any refused among them
        bool v4;
    } cases[] = {
        {"35 without stems, then 5 parts", QList<Kind>(35, Kind::NoStems), QList<Kind>(5, Kind::Good), false},
        {"150 refused, then 49 parts and a far one among them",
         [] {
             QList<Kind> k;
             for (int i = 0; i < 150; ++i)
                 k << (i % 3 == 1 ? Kind::NotXml : Kind::NoStems);
             return k;
         }(),
         QList<Kind>(10, Kind::Good) + QList<Kind>{Kind::Far} + QList<Kind>(39, Kind::Good), false},
        {"35 without stems, then one part", QList<Kind>(35, Kind::NoStems), QList<Kind>{Kind::Good}, false},
        {"schema 4.0: 40 refused, then 3 files", QList<Kind>(20, Kind::NoStems) + QList<Kind>(20, Kind::NotXml),
         QList<Kind>(3, Kind::Good), true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString prefix = QStringLiteral("c%1_").arg(++n);
        const QStringList paths = Files(prefix, c.before + c.files, c.v4);
        // The good files alone, in their order: the reference.
        QStringList good;
        qsizetype stemCount = 0;
        for (qsizetype i = c.before.size(); i < paths.size(); ++i)
            if (c.files[i - c.before.size()] == Kind::Good) {
                good << paths[i];
                stemCount += Read(paths[i]).count("<Stem>");
            }
        const TOutcome alone = Open(good, Data(prefix + QStringLiteral("alone-saved.hpr")));
        const TOutcome all = Open(paths, Data(prefix + QStringLiteral("saved.hpr")));

        EXPECT_EQ(all.accepted, good.size());
        EXPECT_EQ(all.caption, alone.caption);
        EXPECT_EQ(all.tab, alone.tab);
        EXPECT_EQ(all.exportName, alone.exportName);
        EXPECT_EQ(all.summary, alone.summary);
        EXPECT_EQ(all.saved, alone.saved);

        const QString total = QStringLiteral(" av totalt %1 stammar.").arg(stemCount);
        if (good.size() > 1) {
            EXPECT_EQ(all.caption, kAggregated);
            EXPECT_EQ(all.tab, kAggregated);
            EXPECT_TRUE(all.exportName.endsWith(QLatin1String("_mm"))) << all.exportName.toStdString();
            const QString merged = QStringLiteral("Filerna ovan har slagits samman/avgränsats till ");
            EXPECT_EQ(all.summary.size(), 1);
            EXPECT_TRUE(all.summary.value(0).startsWith(merged) && all.summary.value(0).endsWith(total))
                << all.summary.join(u'|').toStdString();
            EXPECT_EQ(all.saved.size(), 2);
            EXPECT_TRUE(all.saved.value(1).startsWith(merged) && all.saved.value(1).endsWith(total))
                << all.saved.join(u'|').toStdString();
        } else {
            // One file: its path and name, no mark, no merge line.
            EXPECT_EQ(all.caption, good[0]);
            EXPECT_EQ(all.tab, FileNamePart(good[0]));
            EXPECT_FALSE(all.exportName.endsWith(QLatin1String("_mm")));
            EXPECT_TRUE(all.summary.isEmpty()) << all.summary.join(u'|').toStdString();
            EXPECT_EQ(all.saved.size(), 2);
            EXPECT_TRUE(all.saved.value(1).startsWith(QStringLiteral("Alla "))) << all.saved.join(u'|').toStdString();
        }
    }
}
