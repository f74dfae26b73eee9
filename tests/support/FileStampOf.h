#pragma once
// The stamp a file has on disk now, read whole a piece at a time: what a
// reader's stamp of the same bytes must equal.
#include "common/FileStamp.h"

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

} // namespace stemlyx
