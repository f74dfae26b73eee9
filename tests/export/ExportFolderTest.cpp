#include "export/ExportFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace stemlyx;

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
    EXPECT_EQ(f.FilePath(QStringLiteral("_Stemlyx.txt")), tmp.path() + QStringLiteral("/test/test_Stemlyx.txt"));
    EXPECT_TRUE(QFileInfo(tmp.path() + QStringLiteral("/test")).isDir());
    EXPECT_EQ(QDir::currentPath(), cwd);  // never changes the current directory

    // An existing folder is no error.
    EXPECT_TRUE(ExportFolderRule(tmp.path(), QStringLiteral("test"), true).ok);
    const ExportFolder g = ExportFolderRule(tmp.path() + QStringLiteral("/"), QStringLiteral("Skog å.1"), true);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.FilePath(QStringLiteral("_Stemlyx.txt")),
              tmp.path() + QStringLiteral("/Skog_a_1/Skog_a_1_Stemlyx.txt"));
    EXPECT_TRUE(QFileInfo(g.folder).isAbsolute());
}

TEST(ExportFolderRule, FolderThatCannotBeMadeIsReported)
{
    QTemporaryDir tmp;
    // A plain file where the folder should be.
    QFile blocker(tmp.path() + QStringLiteral("/taken"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ExportFolder f = ExportFolderRule(tmp.path(), QStringLiteral("taken"), false);
    EXPECT_FALSE(f.ok);
    EXPECT_TRUE(f.error.contains(QStringLiteral("Could not create the export folder")));

    // A missing parent folder is not created.
    f = ExportFolderRule(tmp.path() + QStringLiteral("/missing"), QStringLiteral("x"), true);
    EXPECT_FALSE(f.ok);
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + QStringLiteral("/missing")));
    EXPECT_TRUE(f.error.startsWith(QStringLiteral("Kunde inte skapa exportkatalogen")));

    EXPECT_FALSE(ExportFolderRule(QString(), QStringLiteral("x"), true).ok);
}
