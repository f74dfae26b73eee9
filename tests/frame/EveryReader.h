#pragma once
// Every reader of a file, one after another, over one made file: a window
// of its own, an aggregate with the file first and later (the later one
// saving a selection), the version probe, the folder sorter, and the merge
// with the file as its template and as a later source. Each finds what the
// test wants of it: the file read (its letters), or refused for a reason.
#include "FrameFiles.h"
#include "core/ChildTestSupport.h"
#include "merge/MergeFixtures.h"

#include "common/XmlDecoder.h"
#include "core/HprVersion.h"
#include "frame/FolderSorter.h"
#include "frame/HprLoading.h"
#include "merge/MergeHpr.h"
#include "widgets/AppState.h"
#include "widgets/Controls.h"
#include "widgets/UserSettings.h"

#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

#include <functional>
#include <optional>
#include <string>

namespace stemlyx::test {

inline const QString kUri = QStringLiteral("urn:silvanor:stanford2010");
inline const std::string kNorse = "BJ\xC3\x98RK FU\xE2\x82\xAC" "RU";
inline const std::string kMark = "\xEF\xBB\xBF";

inline std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Two stems of object `object`, species group and product of their own.
inline std::string Stems(long long firstKey, int object, int species, int product)
{
    std::string s;
    for (long long k = firstKey; k < firstKey + 2; ++k)
        s += stemlyx::testing::ProcessedStem(k, species, 58.2 + 1e-4 * double(k), 15.0);
    s = Replaced(s, "<ObjectKey>5</ObjectKey>", "<ObjectKey>" + std::to_string(object) + "</ObjectKey>");
    return Replaced(s, "<ProductKey>7</ProductKey>", "<ProductKey>" + std::to_string(product) + "</ProductKey>");
}

// A file of the object "OBJ": its species group, product and object
// definition, two stems. The letters (in the file's own bytes) name the
// species group and the contract. The declaration is line 1, the rest line 2.
inline std::string HprFile(int species, int product, int object, const std::string& letters, long long firstKey)
{
    const std::string s = std::to_string(species), p = std::to_string(product), o = std::to_string(object);
    return stemlyx::testing::HprText(
        "<MachineKey>M1</MachineKey>" + stemlyx::testing::SpeciesGroup(species, letters) +
        "<ProductDefinition><ProductKey>" + p +
        "</ProductKey><ClassifiedProductDefinition><ProductUserID agency=\"Agency A\">P" + p +
        "</ProductUserID><ProductName>Timmer</ProductName><SpeciesGroupKey>" + s +
        "</SpeciesGroupKey></ClassifiedProductDefinition></ProductDefinition><ObjectDefinition><ObjectKey>" + o +
        "</ObjectKey><ObjectUserID agency=\"Agency A\">OBJ</ObjectUserID><ContractNumber>" + letters +
        "</ContractNumber></ObjectDefinition>" + Stems(firstKey, object, species, product));
}

inline std::string Declared(const std::string& text, const std::string& encoding)
{
    return Replaced(text, "encoding=\"utf-8\"", "encoding=\"" + encoding + "\"");
}

inline std::string Utf16(const std::string& utf8, bool little, bool mark)
{
    const QString t = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    std::string out = mark ? (little ? "\xFF\xFE" : "\xFE\xFF") : "";
    for (const QChar c : t) {
        const char hi = static_cast<char>(c.unicode() >> 8), lo = static_cast<char>(c.unicode() & 0xFF);
        out += little ? lo : hi;
        out += little ? hi : lo;
    }
    return out;
}

// True when xmllint finds the file well formed; none without xmllint.
inline std::optional<bool> XmllintWellFormed(const QString& file, QString& said)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (tool.isEmpty())
        return std::nullopt;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, {QStringLiteral("--noout"), QStringLiteral("--nonet"), file});
    p.waitForFinished(60000);
    said = QString::fromUtf8(p.readAll()).left(300);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The declaration of a file written from a template that has the plain one.
inline const std::string kWrittenDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// What every reader finds in the file at `path`.
struct TReaderWant {
    // Read: the letters of species group 1 and of the contract, and the
    // bytes read as Windows-1252 that the log names.
    bool read = true;
    QString letters;
    std::size_t windows1252 = 0;
    // Refused past the root's start tag: the version probe, which reads no
    // further, reads the version (the window's load then refuses).
    bool pastTheRoot = false;
    // Refused: checks the text of a reader's message or reason.
    std::function<void(const QString&)> refusedFor;
    // The declaration of what is written with the file as the template.
    std::string declaration = kWrittenDeclaration;
    // Read, but the merge with it as the template refuses to write what
    // would not read back: its reason holds this.
    QString templateRefusal;
};

class ReaderLoop : public FrameFiles {
protected:
    QString Out() const { return Data(QStringLiteral("out.hpr")); }

    // The main window's and the windows' language.
    static void Language(bool swedish)
    {
        MainSwedish = swedish;
        WriteSwedishSetting(swedish);
    }

    // The window's name of species group 1.
    static QString Species(const TChildForm& w)
    {
        const int k = w.spGrIndexDict.value(1, -1);
        return k >= 0 && k < int(w.machine.spGrDef.size()) ? w.machine.spGrDef[std::size_t(k)].spGrName : QString();
    }

    // The windows the open made, after their message boxes.
    QList<TChildForm*> Opened(const std::function<void()>& open)
    {
        MainWindow().CloseAllExecute();
        Settle();
        messages.clear();
        open();
        return AnalysisWindows();
    }

    QList<TChildForm*> OpenAggregate(const QStringList& paths)
    {
        return Opened([&] {
            OpenFileList = paths;
            MainWindow().FileOpen2Accept();
        });
    }

    // A merged or saved file: UTF-8 for every tool, the declaration it
    // should have, the letters where the file had them, and the program
    // opens it again with as many stems. ElementTree's count of its stems
    // bound to the template's namespace waits for ExpectWrittenStems.
    void ExpectWritten(const QString& written, int stems, const QString& letters, const std::string& declaration)
    {
        EXPECT_TRUE(IconvErrors(written).isEmpty()) << IconvErrors(written).toStdString();
        QString said;
        EXPECT_EQ(XmllintWellFormed(written, said), std::optional<bool>(true)) << said.toStdString();
        // Not a word from xmllint under the plain declaration (it warns of
        // a version 1.1).
        if (declaration == kWrittenDeclaration) {
            EXPECT_TRUE(said.isEmpty()) << said.toStdString();
        }
        const QString copy = Data(QStringLiteral("written/%1.hpr").arg(writtenFiles.size()));
        QDir().mkpath(QFileInfo(copy).absolutePath());
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(written, copy));
        writtenFiles.push_back({copy, stems, caseName + ": " + writer});
        EXPECT_TRUE(ReadAll(written).startsWith(QByteArray::fromStdString(declaration)))
            << ReadAll(written).left(80).toStdString();
        pugi::xml_document d;
        ASSERT_TRUE(d.load_file(written.toStdString().c_str()));
        const pugi::xml_node m = d.document_element().child("Machine");
        QString species, contract;
        for (const pugi::xml_node g : m.children("SpeciesGroupDefinition"))
            if (std::string(g.child("SpeciesGroupKey").text().get()) == "1")
                species = QString::fromUtf8(g.child("SpeciesGroupName").text().get());
        for (const pugi::xml_node o : m.children("ObjectDefinition"))
            if (std::string(o.child("ObjectKey").text().get()) == "5")
                contract = QString::fromUtf8(o.child("ContractNumber").text().get());
        EXPECT_EQ(species, letters);
        EXPECT_EQ(contract, letters);
        float version = 0;
        QString reason;
        EXPECT_TRUE(LoadHprFile(written, version, reason)) << reason.toStdString();
        EXPECT_EQ(FirstMachineStemCount(version), stems);
    }

    // ElementTree's stems of every file written so far, in one run.
    void ExpectWrittenStems()
    {
        QStringList copies;
        for (const TWritten& w : writtenFiles)
            copies << w.copy;
        const QList<int> found = ElementTreeStemsOf(copies, kUri);
        for (qsizetype i = 0; i < copies.size(); ++i)
            EXPECT_EQ(found[i], writtenFiles[std::size_t(i)].stems) << writtenFiles[std::size_t(i)].by;
        writtenFiles.clear();
    }

    // Every reader, in turn, over `path`; `other` is a readable file of the
    // same harvest object for the aggregates and merges.
    void EachReader()
    {
        Window();
        Aggregate(true);
        Aggregate(false);
        MainWindow().CloseAllExecute();
        Settle();
        Probe();
        Sorter();
        Merge(true);
        Merge(false);
    }

    QString path, other;
    TReaderWant want;
    // What the current case is called where a written file is checked later.
    std::string caseName;

private:
    struct TWritten {
        QString copy;
        int stems;
        std::string by;
    };
    std::vector<TWritten> writtenFiles;
    const char* writer = "";

    void ExpectLogNamesTheBytes(const TChildForm& w) const
    {
        const QString line = w.Memo6->lines().filter(QStringLiteral("Windows-1252")).join(u'|');
        if (want.windows1252 == 0)
            EXPECT_TRUE(line.isEmpty()) << line.toStdString();
        else
            EXPECT_TRUE(line.contains(QFileInfo(path).fileName()) &&
                        line.contains(QStringLiteral(" %1 byte").arg(want.windows1252)))
                << line.toStdString();
    }

    void Window()
    {
        SCOPED_TRACE("window");
        const auto windows = Opened([&] {
            OpenFileList = {path};
            MainWindow().FileOpen1Accept();
        });
        if (want.read) {
            ASSERT_EQ(windows.size(), 1) << messages.texts().join(u'|').toStdString();
            EXPECT_EQ(Species(*windows[0]), want.letters);
            EXPECT_EQ(windows[0]->machine.oaiInfo.ContractNo, want.letters);
            EXPECT_EQ(windows[0]->machine.stem.size(), 2u);
            ExpectLogNamesTheBytes(*windows[0]);
        } else {
            EXPECT_TRUE(windows.isEmpty());
            ASSERT_EQ(messages.entries.size(), 1u);
            want.refusedFor(messages.entries[0].text);
        }
    }

    // The file first or later; a later one is saved from, all stems but one.
    void Aggregate(bool first)
    {
        SCOPED_TRACE(first ? "aggregate, first" : "aggregate, later");
        const auto windows = OpenAggregate(first ? QStringList{path, other} : QStringList{other, path});
        ASSERT_EQ(windows.size(), 1) << messages.texts().join(u'|').toStdString();
        TChildForm& w = *windows[0];
        if (!want.read) {
            EXPECT_EQ(w.aggrSourceFiles, QStringList{other});
            EXPECT_EQ(w.aggrMachine.stem.size(), 2u);
            ASSERT_FALSE(messages.entries.empty());
            want.refusedFor(messages.entries[0].text);
            return;
        }
        EXPECT_EQ(Species(w), want.letters);
        EXPECT_EQ(w.aggrMachine.stem.size(), 4u);
        ExpectLogNamesTheBytes(w);
        if (first)
            return;
        SCOPED_TRACE("selection save");
        TDelimitSelection& sel = w.delimitSelection;
        ASSERT_TRUE(sel.matches(w.aggrMachine));
        for (int i = 0; i < sel.size(); ++i)
            sel.selected[std::size_t(i)] =
                StemOfEntry(w.aggrMachine, w.aggrMachine.stemNumArr[std::size_t(i)])->stemKey != 21;
        w.ShowDelimitSelection();
        QFile::remove(Out());
        messages.clear();
        messages.saveFileAnswers.push_back(Out());
        w.btnSaveExtractedHpr->click();
        EXPECT_EQ(messages.entries.size(), 1u) << messages.texts().join(u'|').toStdString();
        writer = "selection save";
        ExpectWritten(Out(), 3, want.letters, kWrittenDeclaration);
    }

    void Probe()
    {
        SCOPED_TRACE("version probe");
        try {
            EXPECT_FLOAT_EQ(GetHprVersion(path), 3.0f);
            EXPECT_TRUE(want.read || want.pastTheRoot) << "probed";
        } catch (const ERunError& e) {
            EXPECT_FALSE(want.read || want.pastTheRoot) << e.what();
            // The window shows the reason in its language.
            if (!want.read)
                want.refusedFor(QString::fromStdString(ReadingRefusalMessage(e, MainSwedish)));
        }
    }

    void Sorter()
    {
        SCOPED_TRACE("folder sorter");
        const THprIdentity id = ReadHprIdentity(path);
        EXPECT_EQ(id.readable, want.read) << id.problem.toStdString();
        if (want.read) {
            EXPECT_EQ(id.contract, want.letters);
            EXPECT_EQ(id.objectKey, 5u);
            EXPECT_TRUE(ObjectFolderName(id).startsWith(QStringLiteral("VO") + SanitiseFolderPart(want.letters) + u'_'))
                << ObjectFolderName(id).toStdString();
        } else {
            want.refusedFor(id.problem);
        }
    }

    void Merge(bool asTemplate)
    {
        SCOPED_TRACE(asTemplate ? "merge, template" : "merge, later");
        QFile::remove(Out());
        try {
            const merge::TMergeResult r =
                merge::MergeHprFiles(asTemplate ? QStringList{path, other} : QStringList{other, path}, Out());
            EXPECT_TRUE(want.read) << "merged";
            EXPECT_TRUE(!asTemplate || want.templateRefusal.isEmpty()) << "merged";
            EXPECT_EQ(r.stems, 4);
            EXPECT_TRUE(r.conflicts.empty());
            writer = asTemplate ? "merge, template" : "merge, later";
            ExpectWritten(Out(), 4, want.letters, asTemplate ? want.declaration : kWrittenDeclaration);
        } catch (const merge::ESourceRefused& e) {
            EXPECT_FALSE(want.read) << e.what();
            EXPECT_EQ(e.path(), path);
            if (!want.read)
                want.refusedFor(e.reason(MainSwedish));
            EXPECT_FALSE(QFile::exists(Out()));
        } catch (const ERunError& e) {
            if (asTemplate && !want.templateRefusal.isEmpty())
                EXPECT_TRUE(e.message().contains(want.templateRefusal)) << e.what();
            else
                ADD_FAILURE() << e.what();
            EXPECT_FALSE(QFile::exists(Out()));
        }
    }
};

} // namespace stemlyx::test
