#pragma once
// Fixture of the tests that open a real file with huge figures and read
// every text the window shows, on every page and after every choice: the
// file's logs set to a volume, the window opened, and its texts keyed by the
// choice and their place.
#include "FrameFiles.h"
#include "ShownFigures.h"

#include <QByteArray>
#include <QLabel>
#include <QMap>
#include <QPieSeries>
#include <QPieSlice>

namespace stemlyx::test {

inline const QString kInfinity = QString::fromUtf8("\u221E");

// Of the first `stems` processed stems of species key `key` in the file's
// bytes that have a log, every volume of the first log set to `volume`; the
// number of stems so changed.
inline int SetFirstLogVolumes(QByteArray& bytes, const QByteArray& key, const QByteArray& volume, int stems)
{
    int changed = 0;
    for (qsizetype at = bytes.indexOf("<Stem>"); at >= 0 && changed < stems; at = bytes.indexOf("<Stem>", at + 1)) {
        const qsizetype end = bytes.indexOf("</Stem>", at);
        const qsizetype k = bytes.indexOf("<SpeciesGroupKey>" + key + "<", at);
        const qsizetype log = bytes.indexOf("<Log>", at);
        if (k < 0 || k > end || log < 0 || log > end)
            continue;
        const qsizetype logEnd = bytes.indexOf("</Log>", log);
        for (qsizetype v = bytes.indexOf("<LogVolume ", log); v >= 0 && v < logEnd;
             v = bytes.indexOf("<LogVolume ", v + 1)) {
            const qsizetype from = bytes.indexOf('>', v) + 1, to = bytes.indexOf("</LogVolume>", from);
            bytes.replace(from, to - from, volume);
        }
        ++changed;
    }
    return changed;
}

class EveryShownText : public FrameFiles {
protected:
    // The analysis window of the file, opened as the user would.
    TChildForm& Open(const QString& path)
    {
        MainWindow().show();
        Settle();
        OpenFileList = {path};
        MainWindow().FileOpen1Accept();
        const auto windows = AnalysisWindows();
        EXPECT_FALSE(windows.isEmpty());
        return *windows.last();
    }

    // Every grid cell, named label and pie label of the window on every page
    // and after every choice of its boxes and of the per-hectare and percent
    // options, keyed by the choice and its place.
    static QMap<QString, QString> Shown(TChildForm& w)
    {
        QMap<QString, QString> out;
        auto scan = [&](const QString& choice) {
            for (const TStringGrid* g : w.findChildren<TStringGrid*>())
                for (int c = 0; c < g->colCount(); ++c)
                    for (int r = 0; r < g->rowCount(); ++r)
                        out.insert(QStringLiteral("%1 | %2[%3,%4]").arg(choice, g->objectName()).arg(c).arg(r),
                                   g->cell(c, r));
            for (const QLabel* l : w.findChildren<QLabel*>())
                if (!l->objectName().isEmpty())
                    out.insert(choice + QStringLiteral(" | ") + l->objectName(), l->text());
            // The shares the pies write beside their slices.
            for (const TChart* c : w.findChildren<TChart*>())
                for (const QAbstractSeries* series : c->chart()->series())
                    if (const auto* pie = qobject_cast<const QPieSeries*>(series))
                        for (int i = 0; i < pie->count(); ++i)
                            out.insert(QStringLiteral("%1 | %2/%3 slice %4")
                                           .arg(choice, c->objectName(), series->objectName())
                                           .arg(i),
                                       pie->slices().at(i)->label());
        };
        EveryPage(w, scan);
        EveryChoice(w, scan);
        for (TCheckBox* box : {w.cbUttHa, w.cbUttProcent, w.cbGrotHa, w.cbGrotProcent, w.cbInklFalldasGrot,
                               w.cbStubbeHa}) {
            for (int i = 0; i < 2; ++i) {
                box->click();
                EveryPage(w, [&](const QString& page) {
                    scan(box->objectName() + (box->isChecked() ? QStringLiteral("=on ") : QStringLiteral("=off ")) +
                         page);
                });
            }
        }
        return out;
    }
};

} // namespace stemlyx::test
