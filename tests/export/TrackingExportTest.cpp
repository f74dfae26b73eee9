// The tracking export: heading, values, trimming, the shapefile mode and
// the clipboard.
#include "ExportTestSupport.h"

#include "export/TrackingExport.h"
#include "widgets/Controls.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

// Checks the text that TrackingText builds from points made in memory, and then what the export
// button does with it in text mode, in shapefile mode and when writing fails. The button tests put
// name and mode into the form before the click and afterwards look at the folder, the clipboard,
// Label34 and the messages. This heading opens every expected text.
const QString kHead = QStringLiteral(
    "TrackingKey\tObjectKey\tY_(SweRef99)\tX_(SweRef99)\tLong_(WGS84)\tLat_(WGS84)\tAltitude\tCoordinateDate\r\n");

// Longitude and latitude are fixed, so the expected lines differ only in what a test passes in. X
// carries the northing and is written under the heading Y_(SweRef99).
TTrackData Point(int key, int obj, double x, double y, double alt, const QString& date)
{
    TTrackData t;
    t.TrackingKey = key;
    t.ObjectKey = obj;
    t.X = x;
    t.Y = y;
    t.Longitude = 15.25;
    t.Latitude = 60.5;
    t.Altitude = alt;
    t.CoordinateDateStr = date;
    return t;
}

class TrackingExport : public ExportFixture {};

TEST_F(TrackingExport, LinesHoldTheEightColumns)
{
    // The second point holds the edge cases: key -1 is written as "-" while object key -7 stays a
    // number, and its empty date leaves no tab at the end. The altitudes 102.5 and 103.5 become
    // 102 and 104, so halves go to the even number.
    const std::vector<TTrackData> points = {Point(3, 5, 6700000.5, 512345, 102.5, QStringLiteral("2020-03-20T10:00:00")),
                                            Point(-1, -7, 6700001, 512346.25, 103.5, QString())};
    EXPECT_EQ(TrackingText(points),
              kHead + QStringLiteral("3\t5\t6700000.5\t512345\t15.25\t60.5\t102\t2020-03-20T10:00:00\r\n"
                                     "-\t-7\t6700001\t512346.25\t15.25\t60.5\t104\r\n"));
    // No points still give the heading.
    EXPECT_EQ(TrackingText({}), kHead);
    // The second argument changes the name of the grid in the heading.
    EXPECT_TRUE(TrackingText({}, true).startsWith(QStringLiteral("TrackingKey\tObjectKey\tY_(LKS-92)\tX_(LKS-92)\t")));
}

TEST_F(TrackingExport, ButtonWritesTheFileAndCopiesIt)
{
    form->machine.TrackData = {Point(1, 2, 1, 2, 0, QStringLiteral("d"))};
    form->lblEdShpName->setText(QStringLiteral("obj"));
    form->rbTextfil->setChecked(true);
    form->chkbxCopyToClipboard->setChecked(true);
    form->BtnExportTracking->click();
    const QByteArray bytes = ReadAll(Out(QStringLiteral("obj"), QStringLiteral("obj_Tracking.txt")));
    // The bytes are compared undecoded, so line ends and encoding count too.
    EXPECT_EQ(bytes, (kHead + QStringLiteral("1\t2\t1\t2\t15.25\t60.5\t0\td\r\n")).toLatin1());
    EXPECT_FALSE(form->Label34->isHidden());
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromLatin1(bytes));
}

// The folder is made but stays empty, and neither Label34 nor a message appears.
TEST_F(TrackingExport, ShapeModeOnlyCreatesTheFolder)
{
    form->lblEdShpName->setText(QStringLiteral("shp"));
    form->rbShape->setChecked(true);
    form->BtnExportTracking->click();
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("shp"))).isDir());
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("shp"))).isEmpty());
    EXPECT_TRUE(form->Label34->isHidden());
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(TrackingExport, FailureShowsTheMessageInTheWindowsLanguage)
{
    // A folder that bears the output file's name makes the write fail with a reason known
    // beforehand.
    QDir(dir.path()).mkpath(QStringLiteral("x/x_Tracking.txt"));
    form->lblEdShpName->setText(QStringLiteral("x"));
    form->rbTextfil->setChecked(true);
    // Set on the form itself, so the message comes in English.
    form->ChildSwedish = false;
    form->BtnExportTracking->click();
    // The message, then the file and the system's reason.
    ASSERT_EQ(messages.texts().size(), 1);
    const QStringList lines = messages.texts()[0].split(u'\n');
    ASSERT_EQ(lines.size(), 2) << messages.texts()[0].toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Could not generate text file. Try shorter file name."));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("x/x_Tracking.txt\": Is a directory"))) << lines[1].toStdString();
    EXPECT_TRUE(form->Label34->isHidden());
}

} // namespace
