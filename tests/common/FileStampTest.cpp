// The stamp of a file as read: the hash depends on the bytes alone, however
// they are fed, and tells a file with one byte changed from the one read.
#include "common/FileStamp.h"
#include "support/FileStampOf.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace stemlyx;

namespace {

std::string Bytes(std::size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(random() & 0xFF);
    return s;
}

std::uint64_t HashOf(std::string_view s, const std::vector<std::size_t>& cuts)
{
    TContentHash h;
    std::size_t at = 0;
    for (std::size_t cut : cuts) {
        h.add(s.substr(at, cut - at));
        at = cut;
    }
    h.add(s.substr(at));
    return h.value();
}

} // namespace

TEST(FileStamp, TheHashIsThatOfTheBytesHoweverTheyAreCut)
{
    for (std::size_t n : {0u, 1u, 3u, 7u, 8u, 31u, 32u, 33u, 64u, 100u, 1000u, 65537u}) {
        SCOPED_TRACE(n);
        const std::string s = Bytes(n, static_cast<unsigned>(n));
        const std::uint64_t whole = HashOf(s, {});
        std::vector<std::size_t> ones;
        for (std::size_t k = 1; k < n && k < 200; ++k)
            ones.push_back(k);
        EXPECT_EQ(HashOf(s, ones), whole);
        EXPECT_EQ(HashOf(s, {n / 3, n / 3, n / 2}), whole);
        if (n > 40)
            EXPECT_EQ(HashOf(s, {5, 37, n - 1}), whole);
    }
}

// Values of the 64-bit hash with seed 0 as xxhsum -H1 gives them, for
// texts shorter than a stripe, of several stripes and a tail, and the head
// of a real file: a fault that every cut shares shows here.
TEST(FileStamp, TheHashHasTheValuesOfTheKnownHash)
{
    QFile sample(QStringLiteral(STEMLYX_TEST_DATA "/HPR_V0300_SampleB_020125_20210211.hpr"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const std::string head = sample.read(1000).toStdString();
    const struct {
        std::string text;
        std::uint64_t hash;
    } cases[] = {{"", 0xef46db3751d8e999ULL},
                 {"a", 0xd24ec4f1a98c6e5bULL},
                 {"The quick brown fox jumps over the lazy dog, 0123456789 times.", 0x1fddfa27f9f6e335ULL},
                 {head, 0x6f8825286966d3d0ULL}};
    for (const auto& c : cases) {
        EXPECT_EQ(HashOf(c.text, {}), c.hash) << c.text.substr(0, 20);
        if (c.text.size() > 40)
            EXPECT_EQ(HashOf(c.text, {3, 35, c.text.size() - 2}), c.hash) << c.text.substr(0, 20);
    }
}

TEST(FileStamp, OneChangedByteOrOneMoreChangesTheHash)
{
    for (std::size_t n : {1u, 5u, 31u, 32u, 33u, 4096u}) {
        SCOPED_TRACE(n);
        const std::string s = Bytes(n, 7);
        const std::uint64_t h = HashOf(s, {});
        for (std::size_t at : {std::size_t(0), n / 2, n - 1}) {
            std::string t = s;
            t[at] = static_cast<char>(t[at] ^ 1);
            EXPECT_NE(HashOf(t, {}), h) << at;
        }
        EXPECT_NE(HashOf(s + '\0', {}), h);
        EXPECT_NE(HashOf(s.substr(0, n - 1), {}), h);
    }
    // Zeros of different lengths are different files.
    EXPECT_NE(HashOf(std::string(32, '\0'), {}), HashOf(std::string(64, '\0'), {}));
    EXPECT_NE(HashOf(std::string(), {}), HashOf(std::string(1, '\0'), {}));
}

TEST(FileStamp, AFileReadInPiecesHasTheStampOfItsBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.hpr"));
    // More than one piece of the reading.
    const std::string s = Bytes((std::size_t(9) << 20) + 13, 3);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(s.data(), static_cast<qint64>(s.size())), static_cast<qint64>(s.size()));
    }
    const TFileStamp stamp = ReadFileStamp(path);
    ASSERT_TRUE(stamp.isValid());
    EXPECT_EQ(stamp.size, static_cast<qint64>(s.size()));
    EXPECT_EQ(stamp.hash, HashOf(s, {}));
    EXPECT_TRUE(FileSizeAndTime(path).sameSizeAndTime(stamp));
    EXPECT_EQ(ReadFileStamp(path), stamp);

    EXPECT_FALSE(ReadFileStamp(dir.filePath(QStringLiteral("missing.hpr"))).isValid());
    EXPECT_FALSE(FileSizeAndTime(dir.filePath(QStringLiteral("missing.hpr"))).isValid());
    EXPECT_FALSE(FileSizeAndTime(dir.path()).isValid());
}

namespace {

void Put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

void SetTime(const QString& path, const QDateTime& when)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace

// A file against its stamp: size and time as stamped is unchanged without a
// read; where either moved, the bytes decide; a path that names nothing is
// missing, and a folder, a pipe or a link to nothing in the file's place is
// unreadable whoever reads (root too).
TEST(FileStamp, CheckAgainstStampTellsWhatHappened)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    using State = TStampCheck::State;
    const QByteArray bytes = "<HarvestedProduction>one two three</HarvestedProduction>\n";
    enum class Act { None, Touch, SameSizeOtherBytes, OtherSize, SameSizeOtherBytesTimeKept, Remove, Folder, Pipe, Link };
    const struct Case {
        const char* what;
        Act act;
        State state;
        int error;
    } cases[] = {
        {"as read", Act::None, State::Unchanged, 0},
        {"touched", Act::Touch, State::Unchanged, 0},
        {"one byte other", Act::SameSizeOtherBytes, State::Changed, 0},
        {"longer", Act::OtherSize, State::Changed, 0},
        // Size and time are trusted: the merge compares the bytes it reads.
        {"one byte other, size and time kept", Act::SameSizeOtherBytesTimeKept, State::Unchanged, 0},
        {"removed", Act::Remove, State::Missing, 0},
        {"a folder", Act::Folder, State::Unreadable, EISDIR},
        {"a pipe", Act::Pipe, State::Unreadable, 0},
        {"a link to nothing", Act::Link, State::Unreadable, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("a.hpr"));
        Put(path, bytes);
        const TFileStamp stamp = ReadFileStamp(path);
        ASSERT_TRUE(stamp.isValid());
        QByteArray other = bytes;
        other[25] = 'X';
        switch (c.act) {
        case Act::None: break;
        case Act::Touch: SetTime(path, stamp.modified.addSecs(7)); break;
        case Act::SameSizeOtherBytes:
            Put(path, other);
            SetTime(path, stamp.modified.addSecs(1));
            break;
        case Act::OtherSize: Put(path, bytes + "x"); break;
        case Act::SameSizeOtherBytesTimeKept:
            Put(path, other);
            SetTime(path, stamp.modified);
            break;
        case Act::Remove: ASSERT_TRUE(QFile::remove(path)); break;
        case Act::Folder:
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_TRUE(QDir().mkdir(path));
            break;
        case Act::Pipe:
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
            break;
        case Act::Link:
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere")), path));
            break;
        }
        const TStampCheck got = CheckAgainstStamp(path, stamp);
        EXPECT_EQ(int(got.state), int(c.state));
        EXPECT_EQ(got.error, c.error);
        if (::unlink(QFile::encodeName(path).constData()) != 0)
            ::rmdir(QFile::encodeName(path).constData());
    }
}
