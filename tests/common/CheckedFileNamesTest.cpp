// The checked writer at names up to the system's limit and one past it.
#include "common/CheckedFile.h"
#include "common/Errors.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace stemlyx;

namespace {

// A name of `bytes` bytes in UTF-8, with letters of two bytes in it.
QString NameOfBytes(int bytes)
{
    QString name = QString::fromUtf8("björk-");
    while (name.toUtf8().size() + 4 < bytes)
        name += (name.toUtf8().size() + 6 <= bytes) ? QString::fromUtf8("ö") : QStringLiteral("x");
    while (name.toUtf8().size() + 4 < bytes)
        name += u'x';
    return name + QStringLiteral(".txt");
}

} // namespace

TEST(CheckedFileNames, NamesUpToTheLimitAreWrittenAndOnePastItLeavesNothing)
{
    for (const int bytes : {240, 250, 255, 256}) {
        SCOPED_TRACE(bytes);
        QTemporaryDir dir;
        const QString name = NameOfBytes(bytes);
        ASSERT_EQ(name.toUtf8().size(), bytes);
        const QString path = dir.filePath(name);
        // Written new, then replacing the earlier file.
        for (const QByteArray& content : {QByteArray("first"), QByteArray("second text")}) {
            if (bytes <= 255) {
                EXPECT_NO_THROW(WriteFileChecked(path, content));
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                EXPECT_EQ(f.readAll(), content);
            } else {
                try {
                    WriteFileChecked(path, content);
                    ADD_FAILURE() << "no error";
                } catch (const ERunError& e) {
                    EXPECT_EQ(e.message(), WriteFailedMessage(path, QStringLiteral("File name too long")));
                }
            }
        }
        // Nothing but the target itself is left in the folder.
        const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_EQ(left, bytes <= 255 ? QStringList{name} : QStringList{});
    }
}
