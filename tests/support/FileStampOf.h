#pragma once
// The stamp a file has on disk now, read whole a piece at a time: what a
// reader's stamp of the same bytes must equal; and the writes and times
// that change a file under a stamp.
#include "common/FileStamp.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>

#include <string>

namespace stemlyx {

// Invalid when the file cannot be read.
inline TFileStamp ReadFileStamp(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return TFileStamp();
    TFileStamp s;
    s.modified = f.fileTime(QFileDevice::FileModificationTime);
    TContentHash hash;
    constexpr qint64 piece4M = qint64(4) << 20;
    std::string piece(static_cast<std::size_t>(piece4M), '\0');
    qint64 total = 0;
    for (;;) {
        const qint64 got = f.read(piece.data(), piece4M);
        if (got < 0)
            return TFileStamp();
        if (got == 0)
            break;
        hash.add(std::string_view(piece.data(), static_cast<std::size_t>(got)));
        total += got;
    }
    s.size = total;
    s.hash = hash.value();
    return s;
}

// The file's bytes replaced.
inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The modification time of a file set to `when`.
inline void SetModified(const QString& path, const QDateTime& when)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace stemlyx
