#pragma once
// Files built from the stems of a real sample: stems copied with fresh keys,
// moved by degrees or placed anew, or with their positions taken out.
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cmath>

namespace stemlyx::testing {

// Metres of a degree of latitude, near enough for moving stems in tests.
inline constexpr double kMetresPerDegree = 111320;

class TSampleStems {
public:
    explicit TSampleStems(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return;
        const QString text = QString::fromUtf8(f.readAll());
        for (qsizetype a = text.indexOf(QStringLiteral("<Stem>")); a >= 0;
             a = text.indexOf(QStringLiteral("<Stem>"), a + 1)) {
            const qsizetype b = text.indexOf(QStringLiteral("</Stem>"), a) + 7;
            if (stems.isEmpty())
                head = text.left(a);
            stems << text.mid(a, b - a);
            tail = text.mid(b);
        }
    }

    // The file of these stems.
    QString File(const QStringList& body) const { return head + body.join(QStringLiteral("\n")) + tail; }
    // The index of the stem element with this key, -1 when none has it.
    qsizetype ElementWithKey(long long key) const
    {
        const QString tag = QStringLiteral("<StemKey>%1</StemKey>").arg(key);
        for (qsizetype i = 0; i < stems.size(); ++i)
            if (stems[i].contains(tag))
                return i;
        return -1;
    }

    // The stem with key `key`: its StemKey, StemNumber and bunch key.
    static QString WithKey(QString stem, long long key)
    {
        for (const char* tag : {"StemKey", "StemNumber", "StemBunchKey"}) {
            const QRegularExpression re(QStringLiteral("(<%1>)[^<]*(</%1>)").arg(QLatin1String(tag)));
            stem.replace(re, QStringLiteral("\\1%1\\2").arg(key));
        }
        return stem;
    }

    // Every latitude and longitude of the stem moved by the degrees given,
    // or, by `place`, set to them.
    static QString Moved(const QString& stem, double lat, double lon, bool place = false)
    {
        QString out = stem;
        for (const auto& [tag, by] : {std::pair{QStringLiteral("Latitude"), lat}, std::pair{QStringLiteral("Longitude"), lon}}) {
            const QRegularExpression re(QStringLiteral("(<%1[^>]*>)([^<]*)").arg(tag));
            QString next;
            qsizetype at = 0;
            for (auto it = re.globalMatch(out); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const double v = place ? by : m.captured(2).toDouble() + by;
                next += out.mid(at, m.capturedStart() - at) + m.captured(1) + QString::number(v, 'f', 7);
                at = m.capturedEnd();
            }
            out = next + out.mid(at);
        }
        return out;
    }

    // Degrees north and east of `metres` north and east at latitude lat.
    static std::pair<double, double> Degrees(double north, double east, double lat)
    {
        return {north / kMetresPerDegree, east / (kMetresPerDegree * std::cos(lat * std::acos(-1.0) / 180))};
    }

    // The stem without any position.
    static QString WithoutPositions(QString stem)
    {
        static const QRegularExpression re(QStringLiteral("<StemCoordinates[^>]*>.*?</StemCoordinates>"),
                                           QRegularExpression::DotMatchesEverythingOption);
        return stem.remove(re);
    }

    static bool SingleTreeProcessed(const QString& stem)
    {
        return stem.contains(QStringLiteral("<SingleTreeProcessedStem>"));
    }

    // The first latitude and longitude of the stem.
    static double Latitude(const QString& stem)
    {
        static const QRegularExpression re(QStringLiteral("<Latitude[^>]*>([^<]*)"));
        return re.match(stem).captured(1).toDouble();
    }
    static double Longitude(const QString& stem)
    {
        static const QRegularExpression re(QStringLiteral("<Longitude[^>]*>([^<]*)"));
        return re.match(stem).captured(1).toDouble();
    }

    QString head, tail;
    QStringList stems;
};

} // namespace stemlyx::testing
