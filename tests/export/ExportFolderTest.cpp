/*
 * Checks how an export's base name is made from free text and how the folder of that name is made
 * under a parent folder. MakeExportBaseName is tested on text alone. The other tests hand
 * ExportFolderRule a parent, a name and a flag that picks Swedish (true) or English messages, then
 * read the result's ok flag, names and error text. Each of those tests works in a temporary folder
 * of its own, so nothing carries over between them.
 */
#include "export/ExportFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace stemlyx;

// Every replaced character gives exactly one character, so runs are not merged: the six dots and
// slashes of "../../" become six underscores. Å, Ä and Ö turn into lower-case a, a and o even when
// they were capitals, while é has no such letter and becomes an underscore.
TEST(ExportBaseName, ReplacesAndSanitises)
{
    const struct {
        QString in, out;
    } cases[] = {
        {QStringLiteral("Skog å.1"), QStringLiteral("Skog_a_1")},
        {QStringLiteral("ÅÄÖ äö"), QStringLiteral("aao_ao")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("______etc_passwd")},
        {QStringLiteral("a\\b:c*d?e\"f<g>h|i"), QStringLiteral("a_b_c_d_e_f_g_h_i")},
        {QStringLiteral("Trakt-12_b"), QStringLiteral("Trakt-12_b")},
        {QStringLiteral("x\ty\r\nz"), QStringLiteral("x_y__z")},
        {QStringLiteral("café"), QStringLiteral("caf_")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeExportBaseName(c.in), c.out) << c.in.toStdString();
}

TEST(ExportFolderRule, EmptyNameBecomesTestInsideTheOpenedFolder)
{
    QTemporaryDir tmp;
    const QString cwd = QDir::currentPath();
    const ExportFolder f = ExportFolderRule(tmp.path(), QString(), true);
    ASSERT_TRUE(f.ok) << f.error.toStdString();
    EXPECT_EQ(f.exportName, QStringLiteral("test"));
    // The base name appears twice, as the folder and as the start of the file name; the suffix is
    // appended as given.
    EXPECT_EQ(f.FilePath(QStringLiteral("_Stemlyx.txt")), tmp.path() + QStringLiteral("/test/test_Stemlyx.txt"));
    EXPECT_TRUE(QFileInfo(tmp.path() + QStringLiteral("/test")).isDir());
    EXPECT_EQ(QDir::currentPath(), cwd);  // never changes the current directory

    // An existing folder is no error.
    EXPECT_TRUE(ExportFolderRule(tmp.path(), QStringLiteral("test"), true).ok);
    // The parent ends in a slash here, and the expected path below still has only one before the
    // folder name.
    const ExportFolder g = ExportFolderRule(tmp.path() + QStringLiteral("/"), QStringLiteral("Skog å.1"), true);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.FilePath(QStringLiteral("_Stemlyx.txt")),
              tmp.path() + QStringLiteral("/Skog_a_1/Skog_a_1_Stemlyx.txt"));
    // An absolute path keeps its meaning if the current directory changes before the files are
    // written.
    EXPECT_TRUE(QFileInfo(g.folder).isAbsolute());
}

TEST(ExportFolderRule, FolderThatCannotBeMadeIsReported)
{
    QTemporaryDir tmp;
    // A plain file where the folder should be.
    QFile blocker(tmp.path() + QStringLiteral("/taken"));
    // Opening for writing creates the empty file that occupies the name.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ExportFolder f = ExportFolderRule(tmp.path(), QStringLiteral("taken"), false);
    EXPECT_FALSE(f.ok);
    EXPECT_TRUE(f.error.contains(QStringLiteral("Could not create the export folder")));

    // A missing parent folder is not created.
    f = ExportFolderRule(tmp.path() + QStringLiteral("/missing"), QStringLiteral("x"), true);
    // Only the last level of the path is ever made, so a mistyped parent gives an error and no new
    // folder tree.
    EXPECT_FALSE(f.ok);
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + QStringLiteral("/missing")));
    EXPECT_TRUE(f.error.startsWith(QStringLiteral("Kunde inte skapa exportkatalogen")));

    // An empty parent is refused, unlike an empty name, which falls back to "test".
    EXPECT_FALSE(ExportFolderRule(QString(), QStringLiteral("x"), true).ok);
}

TEST(ExportFolderRule, FolderThatExistsButTakesNoFilesGetsTheWriteMessage)
{
    QTemporaryDir tmp;
    QString parent = tmp.path(), name = QStringLiteral("readonly");
    ASSERT_TRUE(QDir(parent).mkdir(name));
    const QString folder = parent + u'/' + name;
    // Without the write right the folder can still be listed and entered, but an ordinary user
    // cannot add a file to it.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile probe(folder + QStringLiteral("/probe"));
    if (probe.open(QIODevice::WriteOnly)) {
        // Rights do not stop this user (root): a folder of the system that
        // takes no files does.
        probe.close();
        // The probe has to go, or the check for an empty folder at the end would find it.
        probe.remove();
        // Only parent and name move to the system folder; the variable folder still names the
        // temporary one, which the last lines restore and inspect.
        parent = QStringLiteral("/sys");
        name = QStringLiteral("kernel");
        QFile sys(parent + u'/' + name + QStringLiteral("/probe"));
        if (!QFileInfo(parent + u'/' + name).isDir() || sys.open(QIODevice::WriteOnly))
            GTEST_SKIP() << "no folder here refuses a new file";
    }
    struct Case {
        bool swedish;
        QString start;
    };
    const Case cases[] = {
        {false, QStringLiteral("Could not write in the existing export folder ")},
        {true, QStringLiteral("Kunde inte skriva i den befintliga exportkatalogen ")},
    };
    for (const Case& c : cases) {
        const ExportFolder f = ExportFolderRule(parent, name, c.swedish);
        EXPECT_FALSE(f.ok);
        EXPECT_TRUE(f.error.startsWith(c.start + QDir::toNativeSeparators(parent + u'/' + name) + QStringLiteral(" ("))) << f.error.toStdString();
        // The system's reason stands in the parentheses.
        const qsizetype open = f.error.indexOf(u'('), close = f.error.indexOf(QStringLiteral(");"));
        // At least one character must stand between the parentheses: in "(x);" the positions are 0
        // and 2, and 2 > 1 holds, while "();" gives 1 and fails.
        EXPECT_GT(close, open + 1) << f.error.toStdString();
        // A folder that exists must not be reported with the wording for one that could not be
        // made, in either language.
        EXPECT_FALSE(f.error.contains(QStringLiteral("create")) || f.error.contains(QStringLiteral("skapa")));
    }
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // No probe file is left behind.
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST(ExportFolderRule, FolderThatCannotBeMadeGivesTheSystemsReason)
{
    QTemporaryDir tmp;
    QFile blocker(tmp.path() + QStringLiteral("/taken"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const struct {
        QString parent, name;
    } cases[] = {
        {tmp.path(), QStringLiteral("taken")},                      // a file of that name
        {tmp.path() + QStringLiteral("/missing"), QStringLiteral("x")}, // no parent folder
    };
    for (const auto& c : cases) {
        const ExportFolder f = ExportFolderRule(c.parent, c.name, false);
        EXPECT_FALSE(f.ok);
        EXPECT_TRUE(f.error.startsWith(QStringLiteral("Could not create the export folder ") +
                                       QDir::toNativeSeparators(c.parent + u'/' + c.name) + QStringLiteral(" (")))
            << f.error.toStdString();
        // The search text is two characters here, a space and the parenthesis, so the reason
        // starts at open + 2 and the bound below is one higher than in the test above.
        const qsizetype open = f.error.indexOf(QStringLiteral(" (")), close = f.error.indexOf(QStringLiteral(");"));
        EXPECT_GT(close, open + 2) << f.error.toStdString();
    }
}
