// A saved selection is made from the files as the window read them: a source
// overwritten since (a newer copy from the machine), or with one log volume
// edited in place, is refused by name and nothing is written; an unchanged
// source saves every confirmed stem, and so does one only touched. A source
// gone or unreadable is named for what happened.
#include "core/ChildTestSupport.h"
#include "support/FileStampOf.h"
#include "merge/MergeFixtures.h"
#include "merge/SaveExtractedHpr.h"

#include "common/FileStamp.h"
#include "widgets/Controls.h"

#include <QDir>
#include <QPushButton>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

using namespace stemlyx;
using namespace stemlyx::testing;
using namespace stemlyx::test;

namespace {

const char* const kSample = "HPR_V0306_SampleB_021015_20241119.hpr";

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The modification time of a file set back to `when`.
void SetModified(const QString& path, const QDateTime& when)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

QDateTime Modified(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.fileTime(QFileDevice::FileModificationTime);
}

// The first log volume's last digit changed: the same size.
QByteArray OneVolumeChanged(QByteArray bytes)
{
    static const QRegularExpression volume(QStringLiteral("<LogVolume[^>]*>[0-9.]*([0-9])</LogVolume>"));
    const QString text = QString::fromUtf8(bytes);
    const QRegularExpressionMatch m = volume.match(text);
    EXPECT_TRUE(m.hasMatch());
    const qsizetype at = QString(text.left(m.capturedStart(1))).toUtf8().size();
    bytes[at] = bytes[at] == '9' ? '8' : char(bytes[at] + 1);
    return bytes;
}

// Every stem key of a newer copy: the same stems under new keys, as the
// machine writes them into the next file.
QByteArray NewerCopy(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    static const QRegularExpression key(QStringLiteral("<StemKey>(\\d+)</StemKey>"));
    QString out;
    qsizetype at = 0;
    for (auto it = key.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += text.mid(at, m.capturedStart(1) - at) + QString::number(m.captured(1).toLongLong() + 900000);
        at = m.capturedEnd(1);
    }
    return (out + text.mid(at)).toUtf8();
}

class ChangedSource : public ChildFixture {
protected:
    // The real sample's stems in two halves of their own files, read as one
    // aggregate, completed, every stem confirmed.
    std::unique_ptr<TChildForm> Halves()
    {
        const QString text = QString::fromUtf8(ReadBytes(DataFile(kSample)));
        const qsizetype first = text.indexOf(QStringLiteral("<Stem>"));
        const qsizetype end = text.lastIndexOf(QStringLiteral("</Stem>")) + 7;
        QList<qsizetype> starts;
        for (qsizetype a = first; a >= 0 && a < end; a = text.indexOf(QStringLiteral("<Stem>"), a + 1))
            starts << a;
        const qsizetype middle = starts[starts.size() / 2];
        a = Write("A.hpr", (text.left(middle) + text.mid(end)).toStdString());
        b = Write("B.hpr", (text.left(first) + text.mid(middle)).toStdString());
        stems = static_cast<int>(starts.size());
        auto form = OpenAggregate({a, b});
        form->Run_SimpleXylocalc_Child();
        form->PrepAggrSplit();
        form->btnBekrAvgrClick();
        return form;
    }

    QString Out() const { return dir.filePath(QStringLiteral("saved.hpr")); }

    // Every file of the folder, for what a refused save leaves.
    QStringList Listing() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QString a, b;
    int stems = 0;
};

int StemsIn(const QString& path) { return static_cast<int>(ReadBytes(path).count("<Stem>")); }

} // namespace

TEST_F(ChangedSource, ASourceChangedSinceItWasReadIsRefusedByName)
{
    const struct Case {
        const char* what;
        bool second;   // B changes, else A
        bool newer;    // overwritten by a newer copy, else one log volume edited
        bool keepTime; // the time set back to what it was when read
        bool swedish;
    } cases[] = {
        {"the first half overwritten by a newer copy", false, true, false, true},
        {"the second half overwritten by a newer copy, its time kept", true, true, true, false},
        {"one log volume edited in place", true, false, false, true},
        {"one log volume edited, size and time kept", false, false, true, true},
        {"one log volume edited, size and time kept, in English", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLanguage(c.swedish);
        auto form = Halves();
        ASSERT_EQ(form->machine.stem.size() + form->machine.felledStem.size(), std::size_t(stems));
        // What the window read is what is on disk.
        ASSERT_EQ(form->aggrSourceStamps.size(), 2u);
        EXPECT_EQ(form->aggrSourceStamps[0], ReadFileStamp(a));
        EXPECT_EQ(form->aggrSourceStamps[1], ReadFileStamp(b));

        const QString changed = c.second ? b : a;
        const QDateTime when = Modified(changed);
        const QByteArray bytes = ReadBytes(changed);
        const QByteArray now = c.newer ? NewerCopy(bytes) : OneVolumeChanged(bytes);
        ASSERT_NE(now, bytes);
        if (!c.newer) {
            ASSERT_EQ(now.size(), bytes.size());
        }
        // A newer copy comes later: a second on, whatever the clock's steps.
        WriteBytes(changed, now);
        SetModified(changed, c.keepTime ? when : when.addSecs(1));

        // An earlier file of the chosen name stays as it was.
        const bool earlier = c.second;
        if (earlier)
            WriteBytes(Out(), "earlier\n");
        const QStringList listing = Listing();
        messages.clear();
        messages.saveFileAnswers.push_back(Out());
        form->btnSaveExtractedHpr->click();

        const QString name = FileNamePart(changed);
        const QString refusal = c.swedish ? name + QStringLiteral(" har ändrats sedan den lästes in; öppna filerna igen")
                                          : name + QStringLiteral(" has changed since it was read; open the files again");
        ASSERT_FALSE(messages.entries.empty());
        EXPECT_EQ(messages.lastText(), refusal);
        EXPECT_EQ(messages.entries.back().type, TMsgDlgType::Error);
        EXPECT_EQ(Listing(), listing);
        if (earlier) {
            EXPECT_EQ(ReadBytes(Out()), "earlier\n");
        } else {
            EXPECT_FALSE(QFile::exists(Out()));
        }
        EXPECT_FALSE(frame.busyVisible);
        EXPECT_FALSE(bar.isVisible());

        // Put back as it was read, the same window saves every stem.
        WriteBytes(changed, bytes);
        SetModified(changed, when);
        QFile::remove(Out());
        messages.clear();
        messages.saveFileAnswers.push_back(Out());
        form->btnSaveExtractedHpr->click();
        EXPECT_EQ(StemsIn(Out()), stems) << messages.texts().join(u'|').toStdString();
        QFile::remove(Out());
    }
}

TEST_F(ChangedSource, UnchangedSourcesSaveEveryConfirmedStem)
{
    SetLanguage(true);
    auto form = Halves();
    // Read again unchanged (opened and closed, the same bytes): still the file read.
    SetModified(a, Modified(a));
    messages.clear();
    messages.saveFileAnswers.push_back(Out());
    form->btnSaveExtractedHpr->click();
    EXPECT_TRUE(messages.texts().filter(QStringLiteral("ändrats")).isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(StemsIn(Out()), stems);
    EXPECT_EQ(stems, 141);
    const QStringList memo8 = form->Memo8->lines();
    ASSERT_EQ(memo8.size(), 3) << memo8.join(u'|').toStdString();
    EXPECT_TRUE(memo8[2].startsWith(QStringLiteral("Filerna ovan har slagits samman/avgränsats till ")));
    EXPECT_TRUE(memo8[2].endsWith(QStringLiteral(" av totalt 141 stammar."))) << memo8[2].toStdString();
}

// The merge itself compares each file it reads with its stamp, on either
// way of reading it: a change of the bytes alone, size and time kept, is
// refused before anything is written.
TEST_F(ChangedSource, TheMergeComparesTheBytesItReads)
{
    const struct Case {
        const char* what;
        bool foreignByte; // a name that is not UTF-8 makes the merge read whole documents
    } cases[] = {
        {"stems printed from their files", false},
        {"whole documents", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFixtureFile fa;
        fa.stems = {TFixtureStem(1), TFixtureStem(2)};
        TFixtureFile fb;
        fb.tag = QStringLiteral("B");
        fb.stems = {TFixtureStem(3), TFixtureStem(4)};
        QByteArray second = FixtureText(fb).toUtf8();
        if (c.foreignByte)
            second.replace("<SpeciesGroupName>Tall</SpeciesGroupName>", "<SpeciesGroupName>T\xE4ll</SpeciesGroupName>");
        const QString pa = dir.filePath(QStringLiteral("ma.hpr")), pb = dir.filePath(QStringLiteral("mb.hpr"));
        WriteBytes(pa, FixtureText(fa).toUtf8());
        WriteBytes(pb, second);
        merge::TSourceStamps read{{pa, ReadFileStamp(pa)}, {pb, ReadFileStamp(pb)}};
        const QString out = dir.filePath(QStringLiteral("merged.hpr"));

        // Unchanged: written, every stem.
        EXPECT_EQ(merge::MergeHprFiles({pa, pb}, out, nullptr, QDateTime::currentDateTime(), &read).stems, 4);
        QFile::remove(out);

        // A stem key's digit changed, size and time kept.
        const QDateTime when = Modified(pb);
        QByteArray edited = second;
        edited.replace("<StemKey>4</StemKey>", "<StemKey>5</StemKey>");
        ASSERT_EQ(edited.size(), second.size());
        WriteBytes(pb, edited);
        SetModified(pb, when);
        ASSERT_TRUE(FileSizeAndTime(pb).sameSizeAndTime(read[pb]));
        try {
            merge::MergeHprFiles({pa, pb}, out, nullptr, QDateTime::currentDateTime(), &read);
            ADD_FAILURE() << "merged a changed source";
        } catch (const merge::ESourceChanged& e) {
            EXPECT_EQ(e.path(), pb);
        }
        EXPECT_FALSE(QFile::exists(out));
        // Without stamps the merge reads the file as it is now.
        EXPECT_EQ(merge::MergeHprFiles({pa, pb}, out).stems, 4);
        QFile::remove(out);
    }
}

namespace {

// Whatever stands at a path goes: a file, a link, a pipe or an empty folder.
void RemoveEntry(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::unlink(name.constData()) != 0)
        ::rmdir(name.constData());
}

// Every entry of a folder (files, folders, pipes, links), for what a refused
// save leaves.
QStringList EveryEntry(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// A source touched since it was read (the same bytes, a new time: a sync or
// a backup tool) is saved; one gone, renamed or unreadable is refused with
// what happened, in the window's language, and nothing is written. Run as
// root too: a folder, a pipe or a link to nothing put in the file's place is
// unreadable whoever reads it.
TEST_F(ChangedSource, WhatHappenedToASourceDecidesTheSave)
{
    enum class Act { Touch, Rewrite, Delete, Rename, Folder, Pipe, DanglingLink, GoneAndFolder };
    const struct Case {
        const char* what;
        Act act;
        bool second; // B, else A
        bool swedish;
        const char* refusal; // empty: saved; %1 the name, %2 the other's
    } cases[] = {
        {"touched", Act::Touch, false, true, ""},
        {"the same bytes written again, a new time", Act::Rewrite, true, false, ""},
        {"deleted", Act::Delete, false, true, "%1 finns inte längre; öppna filerna igen"},
        {"deleted, in English", Act::Delete, true, false, "%1 no longer exists; open the files again"},
        {"renamed", Act::Rename, true, true, "%1 finns inte längre; öppna filerna igen"},
        {"renamed, in English", Act::Rename, false, false, "%1 no longer exists; open the files again"},
        {"a folder in its place", Act::Folder, false, true, "%1 kan inte läsas (Is a directory); öppna filerna igen"},
        {"a folder in its place, in English", Act::Folder, true, false,
         "%1 cannot be read (Is a directory); open the files again"},
        {"a pipe in its place", Act::Pipe, true, true, "%1 kan inte läsas (ingen vanlig fil); öppna filerna igen"},
        {"a pipe in its place, in English", Act::Pipe, false, false,
         "%1 cannot be read (not a regular file); open the files again"},
        {"a link to nothing in its place", Act::DanglingLink, false, true,
         "%1 kan inte läsas (No such file or directory); öppna filerna igen"},
        {"a link to nothing in its place, in English", Act::DanglingLink, true, false,
         "%1 cannot be read (No such file or directory); open the files again"},
        {"one deleted, the other a folder", Act::GoneAndFolder, false, true,
         "%1 finns inte längre; öppna filerna igen\r\n%2 kan inte läsas (Is a directory); öppna filerna igen"},
        {"one deleted, the other a folder, in English", Act::GoneAndFolder, true, false,
         "%1 no longer exists; open the files again\r\n%2 cannot be read (Is a directory); open the files again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLanguage(c.swedish);
        auto form = Halves();
        const QString source = c.second ? b : a, other = c.second ? a : b;
        const QByteArray bytes = ReadBytes(source);
        const QDateTime when = Modified(source);
        const QString renamed = dir.filePath(QStringLiteral("renamed.hpr"));
        switch (c.act) {
        case Act::Touch: SetModified(source, when.addSecs(5)); break;
        case Act::Rewrite:
            WriteBytes(source, bytes);
            SetModified(source, when.addSecs(2));
            break;
        case Act::Delete: ASSERT_TRUE(QFile::remove(source)); break;
        case Act::Rename: ASSERT_TRUE(QFile::rename(source, renamed)); break;
        case Act::Folder:
            ASSERT_TRUE(QFile::remove(source));
            ASSERT_TRUE(QDir().mkdir(source));
            break;
        case Act::Pipe:
            ASSERT_TRUE(QFile::remove(source));
            ASSERT_EQ(::mkfifo(QFile::encodeName(source).constData(), 0644), 0);
            break;
        case Act::DanglingLink:
            ASSERT_TRUE(QFile::remove(source));
            ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere.hpr")), source));
            break;
        case Act::GoneAndFolder:
            ASSERT_TRUE(QFile::remove(source));
            ASSERT_TRUE(QFile::remove(other));
            ASSERT_TRUE(QDir().mkdir(other));
            break;
        }
        if (c.act == Act::Touch || c.act == Act::Rewrite) {
            ASSERT_FALSE(FileSizeAndTime(source).sameSizeAndTime(form->aggrSourceStamps[c.second ? 1 : 0]));
        }

        const QStringList before = EveryEntry(dir.path());
        messages.clear();
        messages.saveFileAnswers.push_back(Out());
        form->btnSaveExtractedHpr->click();
        if (QString::fromUtf8(c.refusal).isEmpty()) {
            EXPECT_TRUE(messages.texts().filter(QStringLiteral("\r\n")).isEmpty() &&
                        messages.texts().filter(QRegularExpression(QStringLiteral("ändrats|changed|läsas|read"))).isEmpty())
                << messages.texts().join(u'|').toStdString();
            EXPECT_EQ(StemsIn(Out()), stems);
            const int read = ElementTreeStems(Out(), QStringLiteral("urn:silvanor:stanford2010"));
            if (read != -2) {
                EXPECT_EQ(read, stems);
            }
            QStringList after = QStringList(before) << QStringLiteral("saved.hpr");
            after.sort();
            EXPECT_EQ(EveryEntry(dir.path()), after);
        } else {
            const QString refusal = QString::fromUtf8(c.refusal)
                                        .replace(QStringLiteral("%1"), FileNamePart(source))
                                        .replace(QStringLiteral("%2"), FileNamePart(other));
            ASSERT_FALSE(messages.entries.empty());
            EXPECT_EQ(messages.lastText(), refusal);
            EXPECT_EQ(messages.entries.back().type, TMsgDlgType::Error);
            EXPECT_FALSE(messages.lastText().contains(QStringLiteral("Line")));
            // Nothing written, nothing left over.
            EXPECT_EQ(EveryEntry(dir.path()), before);
            EXPECT_FALSE(QFile::exists(Out()));
            EXPECT_FALSE(frame.busyVisible);
        }
        form.reset();
        for (const QString& p : {a, b, renamed, Out()})
            RemoveEntry(p);
    }
}

// A source whose bytes change between the scan of the streamed save and the
// printing of its stems, its size and time put back: what was printed is not
// what was checked, so the save is refused by name and nothing is written. A
// source only touched between the two is printed as scanned.
TEST_F(ChangedSource, TheStreamedSaveComparesTheBytesItPrints)
{
    const struct Case {
        const char* what;
        bool edit;     // one stem key changed, else the time alone
        bool stamps;   // with the stamps of the reading, else the merge alone
        bool viaSave;  // through the save button, else the merge itself
        bool swedish;
    } cases[] = {
        {"edited, with stamps", true, true, false, true},
        {"edited, without stamps", true, false, false, true},
        {"edited, through the save", true, true, true, true},
        {"edited, through the save, in English", true, true, true, false},
        {"touched, with stamps", false, true, false, true},
        {"touched, through the save", false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLanguage(c.swedish);
        TFixtureFile fa;
        fa.stems = {TFixtureStem(1), TFixtureStem(2)};
        TFixtureFile fb;
        fb.tag = QStringLiteral("B");
        fb.stems = {TFixtureStem(3), TFixtureStem(4)};
        std::unique_ptr<TChildForm> form;
        QString pa, pb;
        merge::TSourceStamps read;
        if (c.viaSave) {
            form = Halves();
            pa = a;
            pb = b;
        } else {
            pa = dir.filePath(QStringLiteral("ma.hpr"));
            pb = dir.filePath(QStringLiteral("mb.hpr"));
            WriteBytes(pa, FixtureText(fa).toUtf8());
            WriteBytes(pb, FixtureText(fb).toUtf8());
            if (c.stamps)
                read = {{pa, ReadFileStamp(pa)}, {pb, ReadFileStamp(pb)}};
        }
        const QByteArray bytes = ReadBytes(pb);
        const QDateTime when = Modified(pb);
        static const QRegularExpression key(QStringLiteral("<StemKey>(\\d)"));
        const QRegularExpressionMatch m = key.match(QString::fromUtf8(bytes));
        ASSERT_TRUE(m.hasMatch());
        QByteArray edited = bytes;
        edited[m.capturedStart(1)] = m.captured(1) == QStringLiteral("9") ? '8' : char(m.captured(1)[0].toLatin1() + 1);
        ASSERT_EQ(edited.size(), bytes.size());

        // Between the scan and the print of the second file's stems.
        int printed = 0;
        merge::StreamedPrintHook() = [&](const QString& path) {
            if (path != pb)
                return;
            ++printed;
            if (c.edit) {
                WriteBytes(pb, edited);
                SetModified(pb, when);
            } else {
                SetModified(pb, when.addSecs(3));
            }
        };
        const QStringList before = EveryEntry(dir.path());
        const QString out = Out();
        bool refused = false;
        if (c.viaSave) {
            messages.clear();
            messages.saveFileAnswers.push_back(out);
            form->btnSaveExtractedHpr->click();
            refused = !messages.entries.empty() && messages.entries.back().type == TMsgDlgType::Error;
            if (c.edit) {
                EXPECT_EQ(messages.lastText(),
                          c.swedish ? QStringLiteral("B.hpr har ändrats sedan den lästes in; öppna filerna igen")
                                    : QStringLiteral("B.hpr has changed since it was read; open the files again"));
            }
        } else {
            try {
                merge::MergeHprFiles({pa, pb}, out, nullptr, QDateTime::currentDateTime(), c.stamps ? &read : nullptr);
            } catch (const merge::ESourceChanged& e) {
                refused = true;
                EXPECT_EQ(e.path(), pb);
            }
        }
        merge::StreamedPrintHook() = nullptr;
        EXPECT_EQ(printed, 1);
        EXPECT_EQ(refused, c.edit);
        if (c.edit) {
            EXPECT_EQ(EveryEntry(dir.path()), before);
            EXPECT_FALSE(QFile::exists(out));
        } else {
            const int expected = c.viaSave ? stems : 4;
            EXPECT_EQ(StemsIn(out), expected);
            const int read = ElementTreeStems(out, QStringLiteral("urn:silvanor:stanford2010"));
            if (read != -2) {
                EXPECT_EQ(read, expected);
            }
        }
        form.reset();
        for (const QString& p : {pa, pb, out})
            RemoveEntry(p);
    }
}
