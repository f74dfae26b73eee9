// The real harvester files read through the readers below 4.0 and, rewritten
// into the 4.0 layout, through the 4.0 readers: the same machine, field by
// field, but for the fields that differ by design.
#include "reading40/Reading40Support.h"

#include "common/Numbers.h"
#include "core/MachineJson.h"
#include "core/SimpleXylocalc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <map>
#include <set>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

// Paths of the values that differ between two JSON trees, e.g.
// "stem[3].log[0].m3sob" (a missing or extra array element is a difference of
// the array's path).
void Diff(const QJsonValue& a, const QJsonValue& b, const QString& path, std::map<QString, QString>& out)
{
    if (a.type() != b.type()) {
        out.emplace(path, QStringLiteral("type"));
        return;
    }
    if (a.isObject()) {
        const QJsonObject oa = a.toObject(), ob = b.toObject();
        QStringList keys = oa.keys();
        for (const QString& k : ob.keys())
            if (!keys.contains(k))
                keys << k;
        for (const QString& k : keys)
            Diff(oa.value(k), ob.value(k), path.isEmpty() ? k : path + u'.' + k, out);
    } else if (a.isArray()) {
        const QJsonArray aa = a.toArray(), ab = b.toArray();
        if (aa.size() != ab.size())
            out.emplace(path, QStringLiteral("length %1 / %2").arg(aa.size()).arg(ab.size()));
        for (qsizetype i = 0; i < std::min(aa.size(), ab.size()); ++i)
            Diff(aa.at(i), ab.at(i), path + u'[' + QString::number(i) + u']', out);
    } else if (a != b) {
        out.emplace(path, a.toVariant().toString() + QStringLiteral(" / ") + b.toVariant().toString());
    }
}

// The differing fields with their array indexes taken out ("stem[].dbh").
std::set<QString> DifferingFields(const TMachine& older, const TMachine& v4)
{
    std::map<QString, QString> diffs;
    Diff(QJsonDocument::fromJson(MachineToJson(older)).object(), QJsonDocument::fromJson(MachineToJson(v4)).object(),
         QString(), diffs);
    std::set<QString> fields;
    static const QRegularExpression index(QStringLiteral("\\[\\d+\\]"));
    for (const auto& [path, what] : diffs)
        fields.insert(QString(path).replace(index, QStringLiteral("[]")));
    return fields;
}

// What the bench tool prints of a window.
struct TSums {
    size_t stems = 0, felled = 0, logs = 0, species = 0, products = 0;
    double m3sub = 0, m3sob = 0, felledM3sub = 0;
    bool operator==(const TSums&) const = default;
};

TSums Sums(const TMachine& m)
{
    TSums s;
    s.stems = m.stem.size();
    s.felled = m.felledStem.size();
    s.species = m.spGrDef.size();
    s.products = m.prodDef.size();
    for (const TStem& t : m.stem) {
        s.logs += t.log.size();
        s.m3sub += t.m3sub;
        s.m3sob += t.m3sob;
    }
    for (const TStem& t : m.felledStem)
        s.felledM3sub += t.m3sub;
    return s;
}

void PrintTo(const TSums& s, std::ostream* os)
{
    *os << "stems=" << s.stems << " felled=" << s.felled << " logs=" << s.logs << " m3sub=" << s.m3sub
        << " m3sob=" << s.m3sob << " felled_m3sub=" << s.felledM3sub << " species=" << s.species
        << " products=" << s.products;
}

struct TRealFile {
    const char* name;
    float version;
    size_t stems, felled, logs;
    size_t speciesElements, speciesGroups; // definitions; distinct user id and bark function
    size_t productElements;
};

// Counts of the files themselves.
const TRealFile kRealFiles[] = {
    {"HPR_V0201_MaxiXplorer_0310_20170309.hpr", 2.1f, 9, 0, 40, 4, 4, 9},
    {"HPR_V0300_TimberMaticH_020125_20210211.hpr", 3.0f, 29, 2, 57, 4, 4, 20},
    {"HPR_V0303_MaxiXplorer_031900_20200320_MTPS.hpr", 3.3f, 4, 0, 6, 6, 4, 16},
};

size_t KeyCount(const TMachine& m)
{
    size_t n = 0;
    for (const TSpGrDef& d : m.spGrDef)
        n += d.spGrKeyArr.size();
    return n;
}

size_t ProductKeyCount(const TMachine& m)
{
    size_t n = 0;
    for (const TProdDef& d : m.prodDef)
        n += d.prodKeyArr.size();
    return n;
}

// Fields that differ by design: the 4.0 bark functions have a name (the
// older views read none); the 4.0 object area is a number ("0" when the file
// gives none); a longitude below 10 degrees is stored exactly as read (the
// older reader stores it after adding and taking off 10, a few units of the
// last place off).
const std::set<QString>& ByDesign()
{
    static const std::set<QString> fields{QStringLiteral("spGrDef[].barkFuncName"), QStringLiteral("oaiInfo.ObjectArea"),
                                          QStringLiteral("stem[].stemCoord.long"), QStringLiteral("stem[].stemCoord.lat")};
    return fields;
}

// The fields of ByDesign hold what the design says.
void ExpectDesignedDifferences(const TMachine& a, const TMachine& b, const xml::IXMLNode& machine4)
{
    for (size_t k = 0; k < b.spGrDef.size(); ++k) {
        EXPECT_EQ(a.spGrDef[k].barkFuncName, QString());
        EXPECT_EQ(b.spGrDef[k].barkFuncName, b.spGrDef[k].barkFunc);
    }
    EXPECT_EQ(b.oaiInfo.ObjectArea, FloatToStr(StrToFloatDef(a.oaiInfo.ObjectArea, 0.0)));
    const hpr::v40::IXMLStemHarvestedProductionTypeList stems = hpr::v40::IXMLMachineHarvestedProductionType(machine4).Get_Stem();
    std::map<std::int64_t, xml::IXMLNode> byKey;
    for (int e = 0; e < stems.Count(); ++e)
        byKey[static_cast<std::int64_t>(stems.Get_Item(e).Get_StemKey())] = stems.Get_Item(e);
    for (size_t i = 0; i < b.stem.size(); ++i) {
        const TStemCoord& ca = a.stem[i].stemCoord;
        const TStemCoord& cb = b.stem[i].stemCoord;
        EXPECT_NEAR(ca.long_, cb.long_, 1e-9);
        EXPECT_NEAR(ca.lat, cb.lat, 1e-9);
        ASSERT_TRUE(byKey.count(b.stem[i].stemKey));
        const xml::IXMLNode item = byKey[b.stem[i].stemKey].FindChild("StemCoordinates");
        EXPECT_EQ(cb.long_, StrToFloat(item.FindChild("Longitude").Text()));
        EXPECT_EQ(cb.lat, StrToFloat(item.FindChild("Latitude").Text()));
    }
}

class ReadingPaths : public Reading40Fixture {
protected:
    // The file through both families; the 4.0 copy carries every species-group
    // and product key 2^32 higher (the same low 32 bits) and every stem key
    // unchanged.
    void ReadBoth(const TRealFile& file)
    {
        const QString path = DataFile(file.name);
        HprDocV2 = hpr::v21::LoadHarvestedProduction(path);
        older = Read2x(file.version);
        TRewriteOptions options;
        options.definitionKeyOffset = std::uint64_t{1} << 32;
        v4 = Read40(RewriteFileTo40(path, options));
    }

    std::unique_ptr<TChildForm> older, v4;
};

TEST_F(ReadingPaths, RewrittenFilesReadAsTheirOriginals)
{
    for (const bool diameterVectors : {false, true})
        for (const TRealFile& file : kRealFiles) {
            SCOPED_TRACE(std::string(file.name) + (diameterVectors ? " with diameter vectors" : ""));
            ParseDiameterVector = diameterVectors;
            ReadBoth(file);
            const TMachine& a = older->machine;
            const TMachine& b = v4->machine;

            EXPECT_EQ(b.stem.size(), file.stems);
            EXPECT_EQ(b.felledStem.size(), file.felled);
            EXPECT_EQ(Sums(b).logs, file.logs);
            EXPECT_EQ(b.spGrDef.size(), file.speciesGroups);
            EXPECT_EQ(KeyCount(b), file.speciesElements);
            EXPECT_EQ(ProductKeyCount(b), file.productElements);
            EXPECT_EQ(Sums(a), Sums(b));
            EXPECT_GT(b.maxX, 0) << "no stem has a grid position";

            const std::set<QString> fields = DifferingFields(a, b);
            for (const QString& field : fields)
                EXPECT_TRUE(ByDesign().count(field)) << "differs: " << field.toStdString();
            EXPECT_TRUE(fields.count(QStringLiteral("spGrDef[].barkFuncName")));
            ExpectDesignedDifferences(a, b, HprDocV4.Get_Machine().Get_Item(0));
        }
}

TEST_F(ReadingPaths, LocalCompletionGivesTheSameStemsForBoth)
{
    for (const TRealFile& file : kRealFiles) {
        SCOPED_TRACE(file.name);
        ReadBoth(file);
        ASSERT_FALSE(older->machine.Xylocalc);
        ASSERT_FALSE(v4->machine.Xylocalc);
        Run_SimpleXylocalc(older->machine, older->machine.spGrDef, older->spGrIndexDict);
        Run_SimpleXylocalc(v4->machine, v4->machine.spGrDef, v4->spGrIndexDict);
        for (const QString& field : DifferingFields(older->machine, v4->machine))
            EXPECT_TRUE(ByDesign().count(field)) << field.toStdString();
        double height = 0;
        for (const TStem& t : v4->machine.stem)
            height += t.forestFuel.tradhojd;
        EXPECT_GT(height, 0.0) << "completion estimated no tree height";
    }
}

} // namespace
