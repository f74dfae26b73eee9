// A source too large to hold is refused before it is read, naming the file
// and its size; nothing is written.
#include "merge/MergeFixtures.h"
#include "merge/MergeHpr.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace stemlyx;
using namespace stemlyx::test;

TEST(MergeSourceSize, ASourceLargerThanMemoryIsRefusedAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TFixtureFile small;
    small.stems = {TFixtureStem(1), TFixtureStem(2)};
    const QString good = WriteFixture(dir, QStringLiteral("good.hpr"), small);
    // A header and then NUL bytes to 1 TB: a sparse file, no disk taken.
    const QString huge = dir.filePath(QStringLiteral("huge.hpr"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<HarvestedProduction version=\"3.5\"><Machine>");
        ASSERT_TRUE(f.resize(qint64(1) << 40));
    }
    const QString out = dir.filePath(QStringLiteral("out.hpr"));
    for (const QStringList& files : {QStringList{huge, good}, QStringList{good, huge}}) {
        SCOPED_TRACE(files.first().toStdString());
        QElapsedTimer timer;
        timer.start();
        try {
            merge::MergeHprFiles(files, out);
            ADD_FAILURE() << "merged";
        } catch (const ERunError& e) {
            const QString text = e.message();
            EXPECT_TRUE(text.startsWith(huge + QStringLiteral(": the file is 1099511627776 bytes (1099511 MB)")))
                << text.toStdString();
            // The bound named as what it is: the memory available.
            EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\(\\d+ MB of memory available to it\\)$"))))
                << text.toStdString();
        }
        // Refused without reading it: a read of 1 TB would take hours.
        EXPECT_LT(timer.elapsed(), 60000);
        EXPECT_FALSE(QFile::exists(out));
    }
}
