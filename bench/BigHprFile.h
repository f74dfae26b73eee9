#pragma once
// A large .hpr for the benchmarks: the head of a real harvester file, its
// stems repeated up to the size asked for, then its tail. Each repetition is
// moved as a whole onto its own tile of a square grid (the sample's extent
// plus a margin apart), so the stems spread like those of a large harvest
// object; stem keys, stem numbers and bunch keys are fresh in every copy.
// A sample without multi-tree processed stems gets every fifth processed
// stem made multi-tree processed, in a bunch of its own. Every third log
// records no bark (under bark = over bark), as many real files do.
#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <stdexcept>

namespace stemlyx::bench {

// Felled, single-tree and (made) multi-tree processed stems.
inline QString SampleHprFile()
{
    return QStringLiteral(STEMLYX_SOURCE_DIR "/tests/data/HPR_V0300_SampleB_020125_20210211.hpr");
}

namespace big {

// Margin between two tiles, metres.
constexpr double kTileMarginM = 50;
constexpr double kMetresPerDegree = 111320;

// The bounds of every <tag>'s value in s (the tag exactly, with or without
// attributes).
inline QList<std::pair<qsizetype, qsizetype>> ValueSpans(const QByteArray& s, const QByteArray& tag)
{
    QList<std::pair<qsizetype, qsizetype>> spans;
    const QByteArray open = "<" + tag, close = "</" + tag + ">";
    for (qsizetype pos = 0; (pos = s.indexOf(open, pos)) >= 0;) {
        const qsizetype after = pos + open.size();
        pos = after;
        if (after >= s.size() || (s.at(after) != '>' && s.at(after) != ' '))
            continue;
        const qsizetype gt = s.indexOf('>', after);
        const qsizetype end = gt < 0 ? -1 : s.indexOf(close, gt);
        if (end < 0)
            break;
        spans.append({gt + 1, end});
        pos = end;
    }
    return spans;
}

// Replaces the value of every <tag> in s by f(value).
template <class F>
void ReplaceValues(QByteArray& s, const QByteArray& tag, F&& f)
{
    const auto spans = ValueSpans(s, tag);
    for (qsizetype k = spans.size() - 1; k >= 0; --k) {
        const auto [b, e] = spans[k];
        s.replace(b, e - b, f(s.mid(b, e - b)));
    }
}

// The log's under-bark diameters and volume set to its over-bark ones.
inline void DropBark(QByteArray& log)
{
    auto copyValue = [&log](const QByteArray& from, const QByteArray& to) {
        const qsizetype f = log.indexOf(from);
        const qsizetype t = log.indexOf(to);
        if (f < 0 || t < 0)
            return;
        const qsizetype fb = f + from.size(), fe = log.indexOf('<', fb);
        const QByteArray value = log.mid(fb, fe - fb);
        const qsizetype tb = t + to.size(), te = log.indexOf('<', tb);
        log.replace(tb, te - tb, value);
    };
    for (const char* at : {"Butt", "Mid", "Top"})
        copyValue("logDiameterCategory=\"" + QByteArray(at) + " ob\">", "logDiameterCategory=\"" + QByteArray(at) + " ub\">");
    copyValue("logVolumeCategory=\"m3sob\" logMeasurementCategory=\"Machine\">",
              "logVolumeCategory=\"m3sub\" logMeasurementCategory=\"Machine\">");
}

// Every third log of the stems, counting on from logs, without bark.
inline void DropBarkOfEveryThirdLog(QByteArray& stem, long long& logs)
{
    for (qsizetype pos = 0; (pos = stem.indexOf("<Log>", pos)) >= 0;) {
        const qsizetype end = stem.indexOf("</Log>", pos);
        if (end < 0)
            return;
        if (logs++ % 3 == 0) {
            QByteArray log = stem.mid(pos, end - pos);
            DropBark(log);
            stem.replace(pos, end - pos, log);
            pos += log.size();
        } else {
            pos = end;
        }
    }
}

} // namespace big

// Writes the file; false when the sample cannot be read or out not written.
// The stem keys run from firstKey + 1 upwards, one per stem.
inline bool WriteBigHprFile(const QString& out, qint64 megabytes, long long firstKey = 1000000,
                            const QString& sample = QString())
{
    using namespace big;
    QFile in(sample.isEmpty() ? SampleHprFile() : sample);
    if (!in.open(QIODevice::ReadOnly)) {
        std::cerr << "cannot read " << in.fileName().toStdString() << "\n";
        return false;
    }
    const QByteArray src = in.readAll();
    const qsizetype first = src.indexOf("<Stem>");
    const qsizetype lastEnd = src.lastIndexOf("</Stem>") + 7;
    if (first < 0 || lastEnd < first) {
        std::cerr << in.fileName().toStdString() << " has no stems\n";
        return false;
    }
    const QByteArray stems = src.mid(first, lastEnd - first);
    QList<QByteArray> pattern;
    qint64 patternBytes = 0;
    long long logs = 0;
    for (qsizetype pos = 0; (pos = stems.indexOf("<Stem>", pos)) >= 0;) {
        const qsizetype end = stems.indexOf("</Stem>", pos) + 7;
        pattern.append(stems.mid(pos, end - pos));
        DropBarkOfEveryThirdLog(pattern.back(), logs);
        patternBytes += pattern.back().size() + 3;
        pos = end;
    }
    const bool hasMultiTree = stems.contains("<MultiTreeProcessedStem>");

    // The sample's extent in degrees.
    double latMin = std::numeric_limits<double>::max(), latMax = -latMin, lonMin = latMin, lonMax = -latMin;
    for (const QByteArray& s : pattern) {
        for (const auto& [b, e] : ValueSpans(s, "Latitude")) {
            bool ok = false;
            const double v = s.mid(b, e - b).trimmed().toDouble(&ok);
            if (ok)
                latMin = std::min(latMin, v), latMax = std::max(latMax, v);
        }
        for (const auto& [b, e] : ValueSpans(s, "Longitude")) {
            bool ok = false;
            const double v = s.mid(b, e - b).trimmed().toDouble(&ok);
            if (ok)
                lonMin = std::min(lonMin, v), lonMax = std::max(lonMax, v);
        }
    }
    const bool located = latMin <= latMax && lonMin <= lonMax;
    const double cosLat = located ? std::max(0.1, std::cos((latMin + latMax) / 2 * M_PI / 180)) : 1.0;
    // Square tiles: the larger side of the sample's extent plus the margin.
    const double tileM = located ? std::max((latMax - latMin) * kMetresPerDegree,
                                            (lonMax - lonMin) * kMetresPerDegree * cosLat) +
                                       kTileMarginM
                                 : 0;
    const double tileLat = tileM / kMetresPerDegree;
    const double tileLon = tileM / (kMetresPerDegree * cosLat);
    const qint64 target = megabytes * 1024 * 1024;
    const qint64 reps = std::max<qint64>(1, (target - first + patternBytes - 1) / std::max<qint64>(1, patternBytes));
    const int side = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(reps)))));

    QFile o(out);
    if (!o.open(QIODevice::WriteOnly)) {
        std::cerr << "cannot write " << out.toStdString() << "\n";
        return false;
    }
    o.write(src.left(first));
    qint64 written = first;
    long long key = firstKey;
    long long number = 0;
    int count = 0;
    int tile = 0;
    while (written < target) {
        const double dLat = (tile / side) * tileLat;
        const double dLon = (tile % side) * tileLon;
        QHash<QByteArray, long long> bunches;  // the copy's fresh bunch keys
        auto shift = [](double d) {
            return [d](const QByteArray& v) {
                bool ok = false;
                const double x = v.trimmed().toDouble(&ok);
                return ok ? QByteArray::number(x + d, 'f', 7) : v;
            };
        };
        for (const QByteArray& s : pattern) {
            QByteArray stem = s;
            ++key;
            ReplaceValues(stem, "StemKey", [&](const QByteArray&) { return QByteArray::number(key); });
            ReplaceValues(stem, "StemNumber", [&](const QByteArray&) { return QByteArray::number(++number); });
            ReplaceValues(stem, "StemBunchKey", [&](const QByteArray& v) {
                auto it = bunches.find(v);
                if (it == bunches.end())
                    it = bunches.insert(v, key);
                return QByteArray::number(*it);
            });
            if (tile > 0) {
                ReplaceValues(stem, "Latitude", shift(dLat));
                ReplaceValues(stem, "Longitude", shift(dLon));
            }
            if (!hasMultiTree && count % 5 == 4 && stem.contains("<SingleTreeProcessedStem>")) {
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
        ++tile;
    }
    o.write(src.mid(lastEnd));
    std::cerr << "generated " << out.toStdString() << ": " << o.size() / (1024 * 1024) << " MB, " << count
              << " stems on " << tile << " tiles (" << side << " a side)\n";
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

// The text of a generated file of `megabytes` at path, written first when
// it is not there; throws when it cannot be written or read.
inline QByteArray BigHprText(const QString& path, qint64 megabytes = 100)
{
    if (!QFile::exists(path) && !WriteBigHprFile(path, megabytes))
        throw std::runtime_error("cannot write the big file");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the big file");
    return f.readAll();
}

} // namespace stemlyx::bench
