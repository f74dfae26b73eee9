#pragma once
// A large .hpr for the benchmarks: the head of a real harvester file, its
// stems repeated with fresh stem keys up to the size asked for (every fifth
// processed stem made multi-tree processed), then its tail.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>
#include <iostream>
#include <stdexcept>

namespace stemlyx::bench {

inline QString SampleHprFile()
{
    return QStringLiteral(STEMLYX_SOURCE_DIR "/tests/data/HPR_V0300_SampleB_020125_20210211.hpr");
}

// Writes the file; false when the sample cannot be read or out not written.
// The stem keys follow firstKey.
inline bool WriteBigHprFile(const QString& out, qint64 megabytes, long long firstKey = 1000000)
{
    QFile in(SampleHprFile());
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray src = in.readAll();
    const qsizetype first = src.indexOf("<Stem>");
    const qsizetype lastEnd = src.lastIndexOf("</Stem>") + 7;
    if (first < 0 || lastEnd < first)
        return false;
    const QByteArray stems = src.mid(first, lastEnd - first);
    QList<QByteArray> pattern;
    for (qsizetype pos = 0; (pos = stems.indexOf("<Stem>", pos)) >= 0;) {
        const qsizetype end = stems.indexOf("</Stem>", pos) + 7;
        pattern.append(stems.mid(pos, end - pos));
        pos = end;
    }
    QFile o(out);
    if (!o.open(QIODevice::WriteOnly))
        return false;
    o.write(src.left(first));
    qint64 written = first;
    long long key = firstKey;
    int count = 0;
    while (written < megabytes * 1024 * 1024) {
        for (const QByteArray& s : pattern) {
            QByteArray stem = s;
            const qsizetype k = stem.indexOf("<StemKey>");
            const qsizetype ke = stem.indexOf("</StemKey>");
            if (k >= 0 && ke > k)
                stem.replace(k + 9, ke - k - 9, QByteArray::number(++key));
            // Every fifth processed stem is made multi-tree processed, in a
            // bunch of its own, so the file has felled, single-tree and
            // multi-tree stems.
            if (count % 5 == 4 && stem.contains("<SingleTreeProcessedStem>")) {
                stem.replace("<SingleTreeProcessedStem>",
                             "<MultiTreeProcessedStem><StemBunchKey>" + QByteArray::number(key) + "</StemBunchKey>");
                stem.replace("</SingleTreeProcessedStem>", "</MultiTreeProcessedStem>");
                stem.replace("<ProcessingCategory>SingleTreeProcessing</ProcessingCategory>",
                             "<ProcessingCategory>MultiTreeProcessing</ProcessingCategory>");
            }
            o.write(stem);
            o.write("\n\t\t");
            written += stem.size() + 3;
            ++count;
        }
    }
    o.write(src.mid(lastEnd));
    std::cerr << "generated " << out.toStdString() << ": " << o.size() / (1024 * 1024) << " MB, " << count
              << " stems\n";
    return o.error() == QFile::NoError;
}

// The file of the benchmarks, made once per process in a temporary folder;
// STEMLYX_BENCH_MB sets its size (default 100 MB).
inline const QString& BigHprFile()
{
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        const char* mb = std::getenv("STEMLYX_BENCH_MB");
        const QString p = dir.filePath("big.hpr");
        if (!WriteBigHprFile(p, mb ? std::atoll(mb) : 100))
            throw std::runtime_error("cannot generate " + p.toStdString());
        path = p;
    }
    return path;
}

} // namespace stemlyx::bench
