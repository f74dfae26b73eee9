// Checks of the stem positions after reading: position-based features off
// when nothing is positioned, the object marker on the overview map, the
// missing-position report, interpolated positions for multi-tree-handled
// stems and the runs of repeated positions.
#include "common/Numbers.h"
#include "core/StandExtent.h"
#include "core/StemlyxChild.h"
#include "widgets/Controls.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace stemlyx {

namespace {

// Multi-tree-handled stems get a position only between two positioned
// stems closer than this, metres.
constexpr double kMthInterpolationLimit = 50.0;

} // namespace

void TChildForm::FindMapStand(TMachine& m)
{
    std::vector<TFarGroup> groups;
    const std::vector<TFarPosition> far = FindStand(m, &groups);
    QStringList lines;
    // A stem left out alone is named by its own line; every other group
    // apart from the stand by one line for the group.
    QSet<std::int64_t> inGroupLine;
    for (const TFarGroup& g : groups) {
        if (g.leftOut && g.stemKeys.size() == 1)
            continue;
        for (const std::int64_t key : g.stemKeys)
            inGroupLine.insert(key);
        if (!farStemsLogged.contains(g.stemKeys.front())) {
            farStemsLogged.insert(g.stemKeys.front());
            lines << FarGroupText(g, ChildSwedish);
        }
    }
    for (const TFarPosition& f : far)
        if (!inGroupLine.contains(f.stemKey) && !farStemsLogged.contains(f.stemKey)) {
            farStemsLogged.insert(f.stemKey);
            lines << FarPositionText(f, ChildSwedish);
        }
    if (!noUsablePositionLogged && NoUsablePosition(m)) {
        noUsablePositionLogged = true;
        lines << NoUsablePositionText(ChildSwedish);
    }
    // Each tracking point without a position is named once, whichever
    // machine's stand is found.
    lines << TrackPointsWithoutPositionText(machine.TrackData, std::min(trackPointsLogged, machine.TrackData.size()),
                                            ChildSwedish);
    trackPointsLogged = machine.TrackData.size();
    if (!lines.isEmpty())
        Memo6->addLines(lines);
}

void TChildForm::CheckStemCoordinates()
{
    FindMapStand(machine);
    if (machine.maxX == 0) {
        cbInklKoord->setChecked(false);
        cbInklKoord->setEnabled(false);
        rbTextfil->setChecked(true);
        rbShape->setEnabled(false);
        imSverige->setVisible(false);
        shapeObjMark->setVisible(false);
        TrackBar3->setEnabled(false);
        btnLaddaKarta->setEnabled(false);
        return;
    }

    PlaceObjectMarker();

    if (machine.missingCoord[0] > 0 || machine.missingCoord[1] > 0)
        Memo6->addLine(QStringLiteral("\r\nKoordinater saknas för ") + QString::number(machine.missingCoord[1]) +
                       QStringLiteral(" MTH-stammar samt ") + QString::number(machine.missingCoord[0]) +
                       QStringLiteral(" enskilt upparbetade stammar."));
    if (machine.missingCoord[1] > 0)
        AssignMthCoordinates();

    // Runs of stems at exactly the same position; a run's start is told by
    // the longitude.
    std::vector<TStem>& stems = machine.stem;
    int run = 0;
    for (size_t j = 0; j < stems.size(); ++j) {
        TStem& cur = stems[j];
        cur.stemCoordRepeatedNo = 0;
        cur.stemCoordRepeated = false;
        if (j == 0)
            continue;
        TStem& prev = stems[j - 1];
        if (cur.stemCoord.lat == prev.stemCoord.lat && cur.stemCoord.long_ == prev.stemCoord.long_) {
            cur.stemCoordRepeated = true;
            prev.stemCoordRepeated = true;
            cur.stemCoordRepeatedNo = prev.stemCoordRepeatedNo + 1;
            if (j > 1 && prev.stemCoord.long_ != stems[j - 2].stemCoord.long_)
                ++run;
            prev.stemCoordRepeated_BatchNo = run;
            cur.stemCoordRepeated_BatchNo = run;
        }
    }
}

void TChildForm::AssignMthCoordinates()
{
    std::vector<TStem>& stems = machine.stem;
    const int n = static_cast<int>(stems.size());
    int refRT90X = 0, refRT90Y = 0;
    std::int64_t refX = 0, refY = 0;
    int assigned = 0;

    for (int i = 0; i < n; ++i) {
        TStem& s = stems[static_cast<size_t>(i)];
        if (s.mth && s.stemCoord.SW99X == 0.0) {
            int k = i + 1;
            int g = 1;
            while (k < n && stems[static_cast<size_t>(k)].stemCoord.SW99X == 0.0) {
                if (stems[static_cast<size_t>(k)].mth)
                    ++g;
                ++k;
            }
            if (refX != 0 && k < n) {
                const TStemCoord& next = stems[static_cast<size_t>(k)].stemCoord;
                const double d = std::sqrt((next.SW99Y - static_cast<double>(refY)) * (next.SW99Y - static_cast<double>(refY)) +
                                           (next.SW99X - static_cast<double>(refX)) * (next.SW99X - static_cast<double>(refX)));
                if (d < kMthInterpolationLimit) {
                    const double stepX = (next.SW99X - static_cast<double>(refX)) / (g + 1);
                    const double stepY = (next.SW99Y - static_cast<double>(refY)) / (g + 1);
                    int m = g;
                    for (int j = k - 1; j >= i && stems[static_cast<size_t>(j)].stemCoord.SW99X == 0.0; --j) {
                        TStem& t = stems[static_cast<size_t>(j)];
                        if (!t.mth)
                            continue;
                        t.assignedCoord = true;
                        t.stemCoord.RT90X = SaturatedInt(refRT90X + Round(m * stepX));
                        t.stemCoord.RT90Y = SaturatedInt(refRT90Y + Round(m * stepY));
                        t.stemCoord.SW99X = static_cast<double>(refX + Round(m * stepX));
                        t.stemCoord.SW99Y = static_cast<double>(refY + Round(m * stepY));
                        ++assigned;
                        --m;
                    }
                }
            }
        } else if (s.stemCoord.SW99X > 0) {
            refRT90X = s.stemCoord.RT90X;
            refRT90Y = s.stemCoord.RT90Y;
            refX = Round(s.stemCoord.SW99X);
            refY = Round(s.stemCoord.SW99Y);
        }
    }

    if (assigned > 0)
        Memo6->addLine(QString::number(assigned) + QStringLiteral(" MTH-stammar har tilldelats koordinater."));
    machine.missingCoord[1] -= assigned;
}

void TChildForm::PlaceObjectMarker()
{
    const std::int64_t left = Round((machine.minY - 262599) * 0.000461121040584185);
    const std::int64_t top = Round((7661289 - machine.minX) * 0.0004603377590205485);
    if (left <= 0 || top <= 0) {
        imSverige->setVisible(false);
        shapeObjMark->setVisible(false);
        return;
    }
    // The marker is a child of the map: its position is relative to the
    // map's edges.
    shapeObjMark->move(static_cast<int>(left), static_cast<int>(top));
}

} // namespace stemlyx
