// Which species group is spruce, and what follows from it on real files: the
// rot page and the site-index columns of the removal summary.
#include "analyses/MapAnalyses.h"
#include "analyses/SiteIndex.h"
#include "common/Numbers.h"
#include "core/ChildTestSupport.h"
#include "widgets/Controls.h"
#include "widgets/StringGrid.h"

#include <QLabel>

#include <algorithm>

#include <gtest/gtest.h>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

TMachine Groups(const QStringList& names)
{
    TMachine m;
    for (const QString& n : names) {
        TSpGrDef d;
        d.spGrName = n;
        m.spGrDef.push_back(d);
    }
    return m;
}

QString U(const char* s) { return QString::fromUtf8(s); }

// The group of a window's machine with this exact name; -1 when none.
int GroupNamed(const TMachine& m, const QString& name)
{
    for (size_t k = 0; k < m.spGrDef.size(); ++k)
        if (m.spGrDef[k].spGrName == name)
            return int(k);
    return -1;
}

class SpruceGroupFile : public ChildFixture {};

constexpr const char* kDrySpruceFile = "HPR_V0300_SampleB_020125_20210211.hpr"; // FURU, GRAN, LAUV, TØRRGRAN

} // namespace

TEST(SpruceGroupTest, WholeNameGranFirstThenTheLastContainingIt)
{
    const struct {
        QStringList names;
        int spruce;
    } cases[] = {
        {{"FURU", "GRAN", "LAUV", U("TØRRGRAN")}, 1},
        {{"Tall", "Torrgran", "Gran"}, 2},
        {{"Tall", "Gran", U("gran tørr")}, 1},
        {{U("Tall"), U(" gran "), U("Björk"), U("Törrgran")}, 1}, // blanks around the name
        {{"Tall", "Gran", "Gran"}, 2},                             // the last of two
        {{"Tall", U("Tørrgran"), "Granskog"}, 2},                  // none is "gran": the last containing it
        {{"Tall", U("Tørrgran"), "Lauv"}, 1},
        {{"Tall", "Granat"}, 1},
        {{"Tall", U("Björk")}, -1},
        {{}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpruceGroupIndex(Groups(c.names)), c.spruce) << c.names.join(u',').toStdString();
}

// The sample files with one spruce group: the same group as the rule of the
// last group containing "gran" gave, so rot page and exports stay as they were.
TEST_F(SpruceGroupFile, OneSpruceGroupIsTheGroupItWasBefore)
{
    for (const char* name : {"HPR_V0201_SampleA_0310_20170309.hpr", "HPR_V0303_SampleA_031900_20200320_MTPS.hpr"}) {
        auto w = Open(DataFile(name));
        const TMachine& m = w->machine;
        int lastContaining = -1;
        for (size_t k = 0; k < m.spGrDef.size(); ++k)
            if (m.spGrDef[k].spGrName.contains(QStringLiteral("gran"), Qt::CaseInsensitive))
                lastContaining = int(k);
        ASSERT_GE(lastContaining, 0) << name;
        EXPECT_EQ(m.spGrDef[size_t(lastContaining)].spGrName.toLower(), QStringLiteral("gran")) << name;
        EXPECT_EQ(SpruceGroupIndex(m), lastContaining) << name;
        EXPECT_EQ(m.granSpGrIndex, lastContaining) << name;
        EXPECT_FALSE(w->rotBoxes.empty()) << name;
    }
}

TEST_F(SpruceGroupFile, DrySpruceBesideGranLeavesTheRotPageToGran)
{
    auto w = Open(DataFile(kDrySpruceFile));
    const TMachine& m = w->machine;
    const int gran = GroupNamed(m, QStringLiteral("GRAN"));
    ASSERT_GE(gran, 0);
    ASSERT_GE(GroupNamed(m, U("TØRRGRAN")), 0);
    EXPECT_EQ(m.granSpGrIndex, gran);

    // The boxes are the products of no group or of GRAN, some of GRAN's own.
    ASSERT_FALSE(w->rotBoxes.empty());
    int granProducts = 0;
    for (TCheckBox* b : w->rotBoxes) {
        const TProdDef& p = m.prodDef[size_t(b->property("Tag").toInt())];
        EXPECT_TRUE(p.spGrIndex == 0 || int(p.spGrIndex) == gran + 1) << b->text().toStdString();
        granProducts += int(p.spGrIndex) == gran + 1;
    }
    EXPECT_GT(granProducts, 0);

    int spruce = 0, placed = 0, rot = 0;
    for (const TStem& s : m.stem) {
        if (w->spGrIndexDict.value(s.spGrKey, -1) != gran) {
            EXPECT_FALSE(s.rota);
            continue;
        }
        ++spruce;
        placed += s.stemCoord.SW99X > 0 && s.stemCoord.SW99Y > 0;
        rot += s.rota;
    }
    EXPECT_EQ(spruce, 19);
    EXPECT_TRUE(w->Label13->text().startsWith(U("Andel granar med röta: ") + IntToStr(rot) + "/19 ("))
        << w->Label13->text().toStdString();
    const TMapBubbleSeries* series = w->chartRot->findBubbles("serRot");
    ASSERT_TRUE(series);
    EXPECT_EQ(series->count(), placed);
}

// The file's GRAN stems given the upper height a calculation module would
// have written: their site index stands under GRAN (column 3), the file's
// second group, and nowhere under the other groups.
TEST_F(SpruceGroupFile, SiteIndexOfGranStandsInItsColumn)
{
    auto w = Open(DataFile(kDrySpruceFile));
    TMachine& m = w->machine;
    const int gran = GroupNamed(m, QStringLiteral("GRAN"));
    ASSERT_EQ(gran, 1);
    ASSERT_EQ(GroupNamed(m, QStringLiteral("FURU")), 0);
    int given = 0;
    for (TStem& s : m.stem)
        if (w->spGrIndexDict.value(s.spGrKey, -1) == gran && s.stemCoord.SW99X > 0 && s.stemCoord.SW99Y > 0) {
            s.forestFuel.ovrehojd = QStringLiteral("G26");
            ++given;
        }
    ASSERT_GT(given, 0);
    TStringGrid& g = *w->sgUttSum;
    ASSERT_EQ(g.colCount(), int(m.spGrDef.size()) + 2);
    ASSERT_GE(w->ComboAlderSI->itemIndex(), 0);
    auto value = [](int age) {
        return IntToStr(std::min(40, int(Round(SIHeightAtAge(QStringLiteral("G26"), SiSpruce, SiSpruce, age)))));
    };
    const int age = StrToIntDef(w->ComboAlderSI->itemText(w->ComboAlderSI->itemIndex()), 100);

    struct Case {
        const char* name;
        bool chooseAge;
        int row;
        QString spruce;
    };
    for (const Case& c : {Case{"age chosen", true, 10, "G" + value(age)}, Case{"no age", false, 11, value(100)}}) {
        if (!c.chooseAge)
            w->ComboAlderSI->setItemIndex(-1);
        w->ShowSiteIndexMap();
        EXPECT_TRUE(m.SI.startsWith(u'G')) << c.name;
        EXPECT_EQ(g.cell(gran + 2, c.row), c.spruce) << c.name;
        for (int col : {2, 4, 5})
            EXPECT_EQ(g.cell(col, c.row), QString()) << c.name << " column " << col;
    }
}
