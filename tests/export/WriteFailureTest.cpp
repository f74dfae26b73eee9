// A write that fails part way (full disk, file size limit, failing device)
// is reported with the file and the system's reason, leaves no temporary
// file and keeps an earlier file of the same name as it was: for whole
// export files, documents saved by the merge and the save, and writers that
// hand in their content piece by piece.
#include "common/CheckedFile.h"
#include "common/Errors.h"
#include "export/ExportFiles.h"
#include "hprmodel/XmlDocument.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace stemlyx;

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

QByteArray Content(qint64 size)
{
    QByteArray b(size, '\0');
    for (qint64 i = 0; i < size; ++i)
        b[i] = char('a' + i % 23);
    return b;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Writes through to the temporary file until limit bytes have passed, then
// fails every write as a full disk does.
class FailingDevice : public QIODevice {
public:
    FailingDevice(QFile& target, qint64 limit) : target_(target), limit_(limit) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (written_ + size > limit_) {
            setErrorString(U("device full after %1 bytes").arg(limit_));
            const qint64 room = limit_ - written_;
            if (room > 0)
                written_ += target_.write(data, room);
            return -1;
        }
        const qint64 n = target_.write(data, size);
        written_ += n;
        return n;
    }

private:
    QFile& target_;
    qint64 limit_;
    qint64 written_ = 0;
};

struct WrapperScope {
    explicit WrapperScope(TWriteDeviceWrapper w) { SetWriteDeviceWrapper(std::move(w)); }
    ~WrapperScope() { SetWriteDeviceWrapper({}); }
};

#ifdef Q_OS_UNIX
// The process may write files up to limit bytes while it lives; writes past
// it fail with EFBIG as on a full disk.
struct FileSizeLimit {
    explicit FileSizeLimit(rlim_t limit)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit r = old_;
        r.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }
    rlimit old_{};
};
#endif

class WriteFailure : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        target = dir.filePath(U("out_Stemlyx.txt"));
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(earlier);
    }
    // Only the target is left in the folder, holding what it held before.
    void ExpectUntouched(const std::string& what) const
    {
        EXPECT_EQ(ReadAll(target), earlier) << what;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{U("out_Stemlyx.txt")})
            << what;
    }
    // Runs write, which must raise ERunError naming the file and reason.
    void ExpectFailure(const std::function<void()>& write, const QString& reason, const std::string& what) const
    {
        try {
            write();
            ADD_FAILURE() << what << ": reported as written";
        } catch (const ERunError& e) {
            EXPECT_TRUE(e.message().contains(target)) << what << ": " << e.what();
            EXPECT_TRUE(e.message().contains(reason)) << what << ": " << e.what();
        }
        ExpectUntouched(what);
    }

    QTemporaryDir dir;
    QString target;
    const QByteArray earlier = "earlier content\r\n";
};

} // namespace

#ifdef Q_OS_UNIX
// Below the write buffer the failure shows only at the final flush.
TEST_F(WriteFailure, FileSizeLimitReachedOnSmallAndLargeExportFiles)
{
    const struct {
        const char* name;
        qint64 size;
    } cases[] = {{"small, failing in the final flush", 2000},
                 {"buffer-sized", 12000},
                 {"large, failing in a write", 3 * 1024 * 1024}};
    for (const auto& c : cases)
        ExpectFailure(
            [&] {
                const QByteArray bytes = Content(c.size);
                FileSizeLimit limit(1000);
                WriteExportFile(target, bytes);
            },
            U("too large"), c.name);
}

TEST_F(WriteFailure, SavedDocumentOverLimitKeepsTheEarlierFile)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><HarvestedProduction>";
    for (int i = 0; i < 200; ++i)
        xml += "<Stem><StemKey>" + std::to_string(i) + "</StemKey></Stem>";
    xml += "</HarvestedProduction>";
    const auto doc = xml::Document::LoadFromString(xml);
    ExpectFailure(
        [&] {
            FileSizeLimit limit(1000);
            doc->SaveToFile(target);
        },
        U("too large"), "document");
    doc->SaveToFile(target);
    EXPECT_EQ(ReadAll(target).toStdString(), doc->SaveToString());
}
#endif

TEST_F(WriteFailure, DeviceFailingAfterSomeBytes)
{
    const struct {
        const char* name;
        qint64 size, limit;
    } cases[] = {{"small", 300, 100}, {"small, failing at the last byte", 300, 299}, {"large", 5 * 1024 * 1024, 1024 * 1024}};
    for (const auto& c : cases) {
        WrapperScope seam([&](QFile& f) { return std::make_unique<FailingDevice>(f, c.limit); });
        ExpectFailure([&] { WriteExportFile(target, Content(c.size)); }, U("device full after %1 bytes").arg(c.limit),
                      c.name);
    }
}

#ifdef Q_OS_LINUX
// A device whose writes are taken into Qt's buffer and fail only when it is
// flushed, as on a full disk.
TEST_F(WriteFailure, FullDeviceFailingInTheFlush)
{
    for (const qint64 size : {qint64(2000), qint64(2 * 1024 * 1024)}) {
        WrapperScope seam([](QFile&) {
            auto full = std::make_unique<QFile>(U("/dev/full"));
            full->open(QIODevice::WriteOnly);
            return full;
        });
        ExpectFailure([&] { WriteExportFile(target, Content(size)); }, U("No space left on device"),
                      std::to_string(size) + " bytes");
    }
}
#endif

TEST_F(WriteFailure, PiecesAfterAFailureAreRefusedAndNothingIsRenamed)
{
    WrapperScope seam([](QFile& f) { return std::make_unique<FailingDevice>(f, 250); });
    TCheckedFile out(target);
    ASSERT_TRUE(out.open());
    EXPECT_TRUE(out.write(Content(200)));
    EXPECT_FALSE(out.write(Content(100)));
    EXPECT_FALSE(out.write(Content(10)));
    EXPECT_FALSE(out.commit());
    EXPECT_EQ(out.reason(), U("device full after 250 bytes"));
    EXPECT_EQ(out.message(), U("Cannot write file \"%1\": device full after 250 bytes").arg(target));
    ExpectUntouched("pieces");
}

TEST_F(WriteFailure, WrittenInPiecesOrWholeThroughTheSameSteps)
{
    const QByteArray bytes = Content(70000);
    {
        // The seam device passes everything on when it has room.
        WrapperScope seam([](QFile& f) { return std::make_unique<FailingDevice>(f, 1 << 20); });
        TCheckedFile out(target);
        for (qsizetype at = 0; at < bytes.size(); at += 4096)
            ASSERT_TRUE(out.write(bytes.mid(at, 4096)));
        ASSERT_TRUE(out.commit()) << out.message().toStdString();
    }
    EXPECT_EQ(ReadAll(target), bytes);
    WriteFileChecked(target, QByteArray("new"));
    EXPECT_EQ(ReadAll(target), QByteArray("new"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{U("out_Stemlyx.txt")});
}

TEST_F(WriteFailure, FolderThatCannotTakeTheFile)
{
    const struct {
        const char* name;
        QString path;
    } cases[] = {{"missing folder", dir.filePath(U("missing/a.txt"))}, {"a folder by that name", dir.path()}};
    for (const auto& c : cases) {
        TCheckedFile out(c.path);
        EXPECT_FALSE(out.open()) << c.name;
        EXPECT_FALSE(out.write(QByteArray("x"))) << c.name;
        EXPECT_FALSE(out.commit()) << c.name;
        EXPECT_FALSE(out.reason().isEmpty()) << c.name;
        EXPECT_TRUE(out.message().contains(c.path)) << c.name;
        ExpectUntouched(c.name);
    }
}

TEST_F(WriteFailure, AbandonedWriterLeavesNothing)
{
    {
        TCheckedFile out(dir.filePath(U("new.txt")));
        ASSERT_TRUE(out.write(QByteArray("half")));
    }
    ExpectUntouched("abandoned");
}
