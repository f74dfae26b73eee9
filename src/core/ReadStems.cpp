// Stem reader for files below schema 4.0: the "Stem" elements of the current
// 2.1 document become the processed and felled stems of a TMachine, with
// their logs, positions, boom data, harvester extensions, diameter vectors and
// the calculation module's results.
#include "common/Errors.h"
#include "common/Numbers.h"
#include "core/CoordTransform.h"
#include "core/HprDocuments.h"
#include "core/StemlyxChild.h"
#include "hprmodel/XmlDocument.h"
#include "widgets/AppState.h"
#include "widgets/Controls.h"
#include "widgets/Messages.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace stemlyx {

namespace {

using xml::IXMLNode;

// Namespace in which the harvester maker writes its own stem values (the
// size of a multi-tree bunch and the reject reason of its multi-tree
// control). Elements in it match by local name and namespace together.
constexpr std::string_view kHarvesterMakerNs = "urn:harvester-maker:stanford2010:extension";

const QString kBasePosition = QStringLiteral("Base machine position");
const QString kCraneTipPosition = QStringLiteral("Crane tip position when felling the tree");
const QString kProductPosition = QStringLiteral("Product position");

// Room the diameter vector starts with; it grows beyond when needed.
constexpr int kDiaVectorRoom = 600;

// ---- generic node helpers ---------------------------------------------------------

// First child element of that name in the parent's namespace; null when none.
IXMLNode Child(const IXMLNode& parent, std::string_view name)
{
    return parent ? parent.FindChild(name) : IXMLNode();
}

// The element's text; empty for a null view.
QString TextOf(const IXMLNode& node)
{
    return node ? node.Text() : QString();
}

// Present with a non-empty value.
bool HasValue(const IXMLNode& node)
{
    return node && node.NodeValue().isValid();
}

template <class F>
void ForEachChild(const IXMLNode& parent, std::string_view name, F&& f)
{
    if (!parent)
        return;
    const pugi::xml_node p = parent.DomNode();
    for (pugi::xml_node ch = p.first_child(); ch; ch = ch.next_sibling())
        if (ch.type() == pugi::node_element && xml::ns::Matches(ch, name, p))
            f(IXMLNode(parent.OwnerDocument(), ch));
}

std::vector<IXMLNode> Children(const IXMLNode& parent, std::string_view name)
{
    std::vector<IXMLNode> out;
    ForEachChild(parent, name, [&](const IXMLNode& n) { out.push_back(n); });
    return out;
}

std::vector<IXMLNode> ElementChildren(const IXMLNode& parent)
{
    std::vector<IXMLNode> out;
    if (!parent)
        return out;
    for (pugi::xml_node ch = parent.DomNode().first_child(); ch; ch = ch.next_sibling())
        if (ch.type() == pugi::node_element)
            out.push_back(IXMLNode(parent.OwnerDocument(), ch));
    return out;
}

IXMLNode FirstElementChild(const IXMLNode& parent)
{
    if (!parent)
        return IXMLNode();
    for (pugi::xml_node ch = parent.DomNode().first_child(); ch; ch = ch.next_sibling())
        if (ch.type() == pugi::node_element)
            return IXMLNode(parent.OwnerDocument(), ch);
    return IXMLNode();
}

// Element child number index (from 0); the list-index error when absent.
IXMLNode ElementAt(const std::vector<IXMLNode>& children, int index)
{
    if (index < 0 || index >= static_cast<int>(children.size()))
        throw ERunError::listIndex(index);
    return children[static_cast<size_t>(index)];
}

// Child node number index among all child nodes (module results).
IXMLNode ChildAt(const IXMLNode& parent, int index)
{
    return parent.ChildNodes().Get(index);
}

// A child of the harvester maker's namespace, by local name.
IXMLNode MakerChild(const IXMLNode& ext, std::string_view localName)
{
    if (!ext)
        return IXMLNode();
    for (pugi::xml_node ch = ext.DomNode().first_child(); ch; ch = ch.next_sibling())
        if (ch.type() == pugi::node_element && xml::ns::LocalOf(ch.name()) == localName &&
            xml::ns::EqualUri(xml::ns::UriOf(ch), kHarvesterMakerNs))
            return IXMLNode(ext.OwnerDocument(), ch);
    return IXMLNode();
}

QString AttrText(const IXMLNode& node, std::string_view name)
{
    const QVariant v = node.GetAttribute(name);
    return v.isValid() ? v.toString() : QString();
}

int CardinalAttr(const IXMLNode& node, std::string_view name)
{
    return static_cast<int>(xml::conv::ToCardinal(node ? node.GetAttribute(name) : QVariant()));
}

int CardinalElem(const IXMLNode& node)
{
    return static_cast<int>(xml::conv::ToCardinal(node ? node.NodeValue() : QVariant()));
}

void SetBioAdapt(TStem& t, const QString& text)
{
    if (text == QLatin1String("None"))
        t.bioAdapt = 0;
    else if (text == QLatin1String("Stumps"))
        t.bioAdapt = 1;
    else if (text == QLatin1String("Logging residues"))
        t.bioAdapt = 2;
    else if (text == QLatin1String("Logging residues and stumps"))
        t.bioAdapt = 3;
}

GridSystem ResolveGrid(const QString& name)
{
    if (auto g = GridSystemFromName(name))
        return *g;
    double x = 0, y = 0;
    GeodeticToGrid(0.0, 0.0, x, y, name); // raises the unknown-system error
    return GridSystem::SWEREF99;
}

void Project(TStemCoord& c, double lat, double lon, GridSystem grid)
{
    double x = 0, y = 0;
    GeodeticToGrid(lat, lon, x, y, GridSystem::RT90);
    c.RT90X = static_cast<int>(Round(x));
    c.RT90Y = static_cast<int>(Round(y));
    GeodeticToGrid(lat, lon, c.SW99X, c.SW99Y, grid);
}

void UpdateExtent(TMachine& m, const TStemCoord& c)
{
    if (c.SW99X < m.minX) {
        m.minX = static_cast<int>(Round(c.SW99X));
        m.minRT90X = c.RT90X;
    }
    if (c.SW99X > m.maxX)
        m.maxX = static_cast<int>(Round(c.SW99X));
    if (c.SW99Y < m.minY) {
        m.minY = static_cast<int>(Round(c.SW99Y));
        m.minRT90Y = c.RT90Y;
    }
    if (c.SW99Y > m.maxY)
        m.maxY = static_cast<int>(Round(c.SW99Y));
}

// The stem's base-machine item (the last one so named, else the first) and
// its crane-tip item (the last one so named, else none).
struct PositionItems {
    std::vector<IXMLNode> all;
    IXMLNode base;
    IXMLNode craneTip;
};

PositionItems FindPositionItems(const IXMLNode& stem)
{
    PositionItems p;
    p.all = Children(stem, "StemCoordinates");
    for (const IXMLNode& item : p.all) {
        const QString rp = AttrText(item, "receiverPosition");
        if (rp == kBasePosition)
            p.base = item;
        else if (rp == kCraneTipPosition)
            p.craneTip = item;
    }
    if (!p.base && !p.all.empty())
        p.base = p.all.front();
    return p;
}

// Latitude and longitude both below 1 degree: the texts are blanked in the
// document, so that the position counts as missing from here on.
void BlankZeroPosition(const IXMLNode& item)
{
    const IXMLNode latNode = Child(item, "Latitude");
    const QString latText = TextOf(latNode);
    if (latText.isEmpty() || StrToFloat(latText) >= 1.0)
        return;
    const IXMLNode lonNode = Child(item, "Longitude");
    if (StrToFloat(TextOf(lonNode)) >= 1.0)
        return;
    latNode.SetText(QString());
    lonNode.SetText(QString());
}

// ---- the reader -------------------------------------------------------------------

class StemReader {
public:
    StemReader(TChildForm& form, TMachine& target)
        : form_(form), target_(target), grid_(ResolveGrid(CoordSyst))
    {
    }

    void Run(int first, int last);

private:
    void readFelled(const IXMLNode& s, std::int64_t key, const QString& category);
    void readProcessed(const IXMLNode& s, std::int64_t key, const QString& category);

    void felledPosition(const IXMLNode& s, TStem& t);
    void processedPositions(const IXMLNode& s, TStem& t);
    void gnssValues(const IXMLNode& ext, TStemCoord& c);
    void boomPositioning(const IXMLNode& s, TStem& t);
    void fellCutInfo(const IXMLNode& ext, TStem& t);
    void cabinBoomDistance(const IXMLNode& ext, TStem& t);

    void logs(const IXMLNode& s, bool singleTree, TStem& t);
    void logPosition(const IXMLNode& logExt, TLog& log);

    void stemCodeAndStump(const IXMLNode& s, TStem& t);
    void makerValues(const IXMLNode& ext, TStem& t, bool withBunch);
    void defects(const IXMLNode& ext, TStem& t);
    void diameterVector(const IXMLNode& s, const IXMLNode& ext, TStem& t);

    void moduleResults(const IXMLNode& ext, TStem& t, bool felled);

    void outOfBoundsMessage(bool processedBase);
    void writeLogLines();
    void cutBack();

    TChildForm& form_;
    TMachine& target_;
    const GridSystem grid_;

    int firstProcessed_ = 0; // index of the first processed stem of this call
    int processed_ = -1;
    int felled_ = -1;
    int category_ = 0;
    int correctedCount_ = 0;
    int joinedCount_ = 0;
    QString correctedList_;
    QString joinedList_;
    bool latCorrected_ = false;
    bool lonCorrected_ = false;
    bool productPosition_ = false;
};

void StemReader::Run(int first, int last)
{
    if (HprDocV2.IsNull())
        throw ERunError::listIndex(0);
    const hpr::v21::IXMLStemHarvestedProductionTypeList stems = HprDocV2.Get_Machine()[0].Get_Stem();

    const int P = static_cast<int>(target_.stem.size());
    const int F = static_cast<int>(target_.felledStem.size());
    // Room for every stem of the range that exists; an index beyond the list
    // fails before anything is written for it.
    const int n = std::max(0, std::min(last, stems.Count() - 1) - std::max(first, 0) + 1);
    target_.stem.resize(static_cast<size_t>(P + n));
    target_.felledStem.resize(static_cast<size_t>(F + n));
    target_.stemNumArr.resize(static_cast<size_t>(P + F + n));
    firstProcessed_ = P;
    processed_ = P - 1;
    felled_ = F - 1;

    try {
        for (int i = first; i <= last; ++i) {
            const hpr::v21::IXMLStemHarvestedProductionType s = stems[i];
            const std::int64_t key = s.Get_StemKey();
            if (form_.stemKeyDict.contains(key))
                continue;
            form_.stemKeyDict.insert(key, true);
            const QString category = TextOf(Child(s, "ProcessingCategory"));
            if (category == QLatin1String("SingleTreeProcessing") || category == QLatin1String("MultiTreeProcessing"))
                readProcessed(s, key, category);
            else
                readFelled(s, key, category);
        }
    } catch (...) {
        cutBack();
        throw;
    }
    writeLogLines();
    cutBack();
}

// Leaves exactly the stems filled so far, and the felling order of them.
void StemReader::cutBack()
{
    target_.stem.resize(static_cast<size_t>(processed_ + 1));
    target_.felledStem.resize(static_cast<size_t>(felled_ + 1));
    target_.stemNumArr.resize(static_cast<size_t>(processed_ + 1 + felled_ + 1));
    if (form_.cbInklFalldaStamordn)
        form_.cbInklFalldaStamordn->setEnabled(!target_.felledStem.empty());
}

void StemReader::writeLogLines()
{
    if (!form_.Memo6)
        return;
    const QString lead = AggregateReading ? QString() : QStringLiteral("\r\n");
    if (correctedCount_ > 0) {
        correctedList_.chop(2);
        const QString list = form_.SelLang(QStringLiteral("DBH-värde har korrigerats för stam med index "),
                                           QStringLiteral(" DBH corrected for stems with index ")) +
                             correctedList_ + QLatin1Char('.');
        const QString count =
            AggregateReading
                ? form_.SelLang(QStringLiteral(" DBH-värde(n) har korrigerats. "),
                                QStringLiteral(" DBH-values have been corrected."))
                : form_.SelLang(QStringLiteral(" DBH-värde(n) har korrigerats. "),
                                QStringLiteral(" DBH-values have been corrected. "));
        form_.Memo6->addLine(lead + QString::number(correctedCount_) + count + list);
    }
    if (joinedCount_ > 0) {
        joinedList_.chop(2);
        const QString list = form_.SelLang(QStringLiteral("Sammanslagning har skett för stam med index "),
                                           QStringLiteral("Stem indexes have been merged ")) +
                             joinedList_ + QLatin1Char('.');
        const QString count = form_.SelLang(QStringLiteral(" sammanslagning(ar) av stammar har gjorts. "),
                                            QStringLiteral(" stems have been merged. "));
        form_.Memo6->addLine(lead + QString::number(joinedCount_) + count + list);
    }
}

void StemReader::outOfBoundsMessage(bool processedBase)
{
    if (processed_ != 1)
        return;
    Messages().showMessage(processedBase
                               ? form_.SelLang(QStringLiteral("Koordinatsystem troligen utanför giltigt intervall!"),
                                               QStringLiteral("Coordinates may be out of valid bounds!"))
                               : form_.SelLang(QStringLiteral("Koordinatsystem utanför giltigt intervall!"),
                                               QStringLiteral("Coordinates out of valid bounds!")));
}

// ---- felled stems -----------------------------------------------------------------

void StemReader::readFelled(const IXMLNode& s, std::int64_t key, const QString& category)
{
    const hpr::v21::IXMLStemHarvestedProductionType stem(s);
    ++felled_;
    target_.stemNumArr[static_cast<size_t>(processed_ + felled_ + 1)] = FelledEntry(felled_);
    TStem& t = target_.felledStem[static_cast<size_t>(felled_)];
    t.felled = true;
    t.stemKey = key;
    t.stemNumber = stem.Get_StemNumber();
    t.objKey = static_cast<int>(stem.Get_ObjectKey());
    t.spGrKey = static_cast<int>(stem.Get_SpeciesGroupKey());
    t.harvDate = TextOf(Child(s, "HarvestDate"));
    SetBioAdapt(t, TextOf(Child(s, "BioEnergyAdaption")));

    felledPosition(s, t);

    const bool singleTree = category == QLatin1String("SingleTreeFelling");
    const IXMLNode body = Child(s, singleTree ? "SingleTreeFelledStem" : "MultiTreeFelledStem");
    const IXMLNode refDiam = Child(body, "ReferenceDiameter");
    const QString refText = TextOf(refDiam);
    if (!refText.isEmpty()) {
        t.refDiam = StrToInt(refText);
        std::int64_t& height = target_.refDiamHeight[singleTree ? 2 : 3];
        if (height == 0)
            height = CardinalAttr(refDiam, "referenceDiameterHeight");
    }
    const IXMLNode dbh = Child(body, "DBH");
    t.dbh = dbh ? CardinalElem(dbh) : 0;
    if (!singleTree)
        t.mth = true;
    ForEachChild(body, "StemVolume", [&](const IXMLNode& v) {
        const QString cat = AttrText(v, "stemVolumeCategory");
        if (cat == QLatin1String("m3sobEstimated"))
            t.m3sob = StrToFloat(v.Text());
        else if (cat == QLatin1String("m3subEstimated"))
            t.m3sub = StrToFloat(v.Text());
    });

    const IXMLNode ext = Child(s, "Extension");
    makerValues(ext, t, !singleTree);
    cabinBoomDistance(ext, t);

    category_ = 1;
    t.oldDbh = -1;
    moduleResults(ext, t, true);
}

void StemReader::felledPosition(const IXMLNode& s, TStem& t)
{
    t.stemCoord.RT90X = t.stemCoord.RT90Y = 0;
    t.stemCoord.SW99X = t.stemCoord.SW99Y = 0.0;
    const PositionItems items = FindPositionItems(s);
    if (!items.base)
        return;
    // A position at latitude and longitude 0 is no position, as for a
    // processed stem.
    BlankZeroPosition(items.base);
    const QString latText = TextOf(Child(items.base, "Latitude"));
    if (latText.isEmpty())
        return;
    t.stemCoord.lat = StrToFloat(latText);
    t.stemCoord.long_ = StrToFloat(TextOf(Child(items.base, "Longitude")));
    t.stemCoord.alt = StrToFloat(TextOf(Child(items.base, "Altitude")));
    float lat = static_cast<float>(t.stemCoord.lat);
    float lon = static_cast<float>(t.stemCoord.long_);
    if (lat < 10.0f) {
        lat = lat + 10.0f;
        outOfBoundsMessage(false);
    }
    if (lon < 10.0f) {
        lon = lon + 10.0f;
        outOfBoundsMessage(false);
    }
    Project(t.stemCoord, lat, lon, grid_);
    UpdateExtent(target_, t.stemCoord);
}

// ---- processed stems --------------------------------------------------------------

void StemReader::readProcessed(const IXMLNode& s, std::int64_t key, const QString& category)
{
    const hpr::v21::IXMLStemHarvestedProductionType stem(s);
    const bool singleTree = category == QLatin1String("SingleTreeProcessing");
    const IXMLNode ext = Child(s, "Extension");

    ++processed_;
    const int q = processed_ - 1;
    // A stem the module marked as joined, read in this same call, takes the
    // logs of the element that follows it when that carries no results.
    const bool continuation = q >= firstProcessed_ && target_.stem[static_cast<size_t>(q)].forestFuel.sammanslagen &&
                              !Child(ext, "XylocalcResults");
    TStem* rec = nullptr;
    if (continuation) {
        ++joinedCount_;
        joinedList_ += QString::number(processed_) + QStringLiteral(", ");
        --processed_;
        rec = &target_.stem[static_cast<size_t>(q)];
        rec->joinHeight = rec->heightLastCut;
    } else {
        target_.stemNumArr[static_cast<size_t>(processed_ + felled_ + 1)] = processed_;
        rec = &target_.stem[static_cast<size_t>(processed_)];
        TStem& t = *rec;
        t.felled = false;
        t.stemKey = key;
        t.stemNumber = stem.Get_StemNumber();
        t.objKey = static_cast<int>(stem.Get_ObjectKey());
        t.spGrKey = static_cast<int>(stem.Get_SpeciesGroupKey());
        t.harvDate = TextOf(Child(s, "HarvestDate"));
        stemCodeAndStump(s, t);

        const IXMLNode singleBody = Child(s, "SingleTreeProcessedStem");
        const std::vector<IXMLNode> grades = Children(singleBody, "StemGrade");
        t.GradeValue.assign(grades.size(), 0);
        t.GradeStart.assign(grades.size(), 0);
        for (size_t g = 0; g < grades.size(); ++g) {
            const IXMLNode gv = Child(grades[g], "GradeValue");
            t.GradeValue[g] = StrToInt(TextOf(gv));
            t.GradeStart[g] = CardinalAttr(gv, "gradeStartPosition");
        }

        SetBioAdapt(t, TextOf(Child(s, "BioEnergyAdaption")));

        const IXMLNode body = singleTree ? singleBody : Child(s, "MultiTreeProcessedStem");
        const IXMLNode refDiam = Child(body, "ReferenceDiameter");
        std::int64_t& height = target_.refDiamHeight[singleTree ? 0 : 1];
        if (height == 0)
            height = CardinalAttr(refDiam, "referenceDiameterHeight");
        t.refDiam = StrToInt(TextOf(refDiam));
        t.refH = CardinalAttr(refDiam, "referenceDiameterHeight");
        if (singleTree) {
            t.dbh = CardinalElem(Child(body, "DBH"));
            category_ = 0;
        } else {
            const IXMLNode dbh = Child(body, "DBH");
            t.dbh = dbh ? CardinalElem(dbh) : 0;
            t.mth = true;
            category_ = 1;
        }

        processedPositions(s, t);
        boomPositioning(s, t);
    }

    TStem& t = *rec;
    logs(s, singleTree, t);
    fellCutInfo(ext, t);
    cabinBoomDistance(ext, t);
    defects(ext, t);
    diameterVector(s, ext, t);

    // A continuation has no results of its own; the stem it joins keeps its
    // DBH correction.
    if (!continuation) {
        t.oldDbh = -1;
        moduleResults(ext, t, false);
    }
    makerValues(ext, t, true);
}

void StemReader::processedPositions(const IXMLNode& s, TStem& t)
{
    for (TStemCoord* c : {&t.stemCoord, &t.stemCoordCraneTip}) {
        c->lat = c->long_ = c->alt = 0.0;
        c->RT90X = c->RT90Y = 0;
        c->SW99X = c->SW99Y = 0.0;
    }
    const PositionItems items = FindPositionItems(s);
    if (items.all.empty()) {
        ++target_.missingCoord[static_cast<size_t>(category_)];
        return;
    }
    latCorrected_ = lonCorrected_ = false;
    BlankZeroPosition(items.base);

    const QString latText = TextOf(Child(items.base, "Latitude"));
    if (latText.isEmpty()) {
        ++target_.missingCoord[static_cast<size_t>(category_)];
    } else {
        TStemCoord& c = t.stemCoord;
        c.lat = StrToFloat(latText);
        c.long_ = StrToFloat(TextOf(Child(items.base, "Longitude")));
        c.alt = StrToFloat(TextOf(Child(items.base, "Altitude")));
        if (c.lat < 10.0) {
            c.lat += 10.0;
            latCorrected_ = true;
            outOfBoundsMessage(true);
        }
        if (c.long_ < 10.0) {
            c.long_ += 10.0;
            lonCorrected_ = true;
            outOfBoundsMessage(true);
        }
        Project(c, c.lat, c.long_, grid_);
        UpdateExtent(target_, c);
        if (latCorrected_)
            c.lat -= 10.0;
        if (lonCorrected_)
            c.long_ -= 10.0;
    }

    // Crane tip: a value below 10 degrees is corrected for the projection
    // from its own value, as the base position is, and stored as read.
    const QString craneLat = TextOf(Child(items.craneTip, "Latitude"));
    if (!items.craneTip || craneLat.isEmpty())
        return;
    TStemCoord& k = t.stemCoordCraneTip;
    k.lat = StrToFloat(craneLat);
    k.long_ = StrToFloat(TextOf(Child(items.craneTip, "Longitude")));
    k.alt = StrToFloat(TextOf(Child(items.craneTip, "Altitude")));
    double lat = k.lat;
    double lon = k.long_;
    if (lat < 10.0) {
        lat += 10.0;
        outOfBoundsMessage(false);
    }
    if (lon < 10.0) {
        lon += 10.0;
        outOfBoundsMessage(false);
    }
    Project(k, lat, lon, grid_);
    gnssValues(Child(s, "Extension"), k);
}

void StemReader::gnssValues(const IXMLNode& ext, TStemCoord& c)
{
    if (!ext)
        return;
    IXMLNode n = Child(ext, "QualityIndicatorGNSS");
    if (HasValue(n))
        c.QualityIndicator = n.Text();
    n = Child(ext, "NoOfSatellitesInUseGNSS");
    if (HasValue(n))
        c.NoOfSatellites = StrToInt(n.Text());
    n = Child(ext, "AccuracyCoordinateHorizontal");
    if (HasValue(n))
        c.AccuracyCoordinate = static_cast<float>(StrToFloat(n.Text()));
    n = Child(ext, "QualityIndicatorBearing");
    if (HasValue(n))
        c.QualityIndicatorBearing = n.Text();
    n = Child(ext, "AccuracyMachineBearing");
    if (HasValue(n))
        c.AccuracyMachineBearing = static_cast<float>(StrToFloat(n.Text()));
    n = Child(ext, "BearingAsDecimal");
    if (HasValue(n))
        c.BearingAsDecimal = static_cast<float>(StrToFloat(n.Text()));
}

void StemReader::boomPositioning(const IXMLNode& s, TStem& t)
{
    auto readOne = [&t](const IXMLNode& b) {
        if (b.AttributeCount() == 0)
            return;
        const QString kind = b.AttributeByIndex(0).Text();
        const bool felling = kind == QLatin1String("Felling");
        if (!felling && kind != QLatin1String("Last log cut"))
            return;
        const std::vector<IXMLNode> ch = ElementChildren(b);
        const int v1 = StrToInt(ElementAt(ch, 0).Text());
        const int v2 = StrToInt(ElementAt(ch, 1).Text());
        const int v3 = ch.size() >= 3 ? StrToInt(ch[2].Text()) : 0;
        if (felling) {
            t.boomAngFell = v1;
            t.boomExtFell = v2;
            t.BearingFell = v3;
        } else {
            t.boomAngLastLog = v1;
            t.boomExtLastLog = v2;
            t.BearingLastLog = v3;
        }
    };
    const IXMLNode b1 = Child(s, "BoomPositioning");
    if (!b1)
        return;
    readOne(b1);
    const pugi::xml_node next = b1.DomNode().next_sibling();
    if (next && next.type() == pugi::node_element && xml::ns::Matches(next, "BoomPositioning", s.DomNode()))
        readOne(IXMLNode(s.OwnerDocument(), next));
}

void StemReader::fellCutInfo(const IXMLNode& ext, TStem& t)
{
    IXMLNode info = Child(ext, "FellCutInfo");
    int j = 0;
    if (info)
        j = Child(info, "FellCutCoordinates") ? 1 : 0;
    else
        info = Child(ext, "ExtensionContent");
    if (!info)
        return;
    const std::vector<IXMLNode> ch = ElementChildren(info);
    t.stemCoord.machineDirection = static_cast<int>(Round(StrToFloat(ElementAt(ch, j).Text())));
    t.stemCoord.craneAngle = static_cast<int>(Round(StrToFloat(ElementAt(ch, j + 1).Text())));
}

void StemReader::cabinBoomDistance(const IXMLNode& ext, TStem& t)
{
    const IXMLNode first = FirstElementChild(ext);
    if (!first)
        return;
    t.CabinBoomDistance = first.LocalName() == QLatin1String("CabinBoomDistance") ? StrToInt(first.Text()) : 0;
}

// ---- logs -------------------------------------------------------------------------

void StemReader::logs(const IXMLNode& s, bool singleTree, TStem& t)
{
    const IXMLNode body = Child(s, singleTree ? "SingleTreeProcessedStem" : "MultiTreeProcessedStem");
    const std::vector<IXMLNode> list = Children(body, "Log");
    const size_t b = t.log.size();
    const int m = static_cast<int>(list.size());
    t.log.resize(b + list.size());

    for (int y = 0; y < m; ++y) {
        const hpr::v21::IXMLLogHarvestedProductionType logNode(list[static_cast<size_t>(y)]);
        TLog& log = t.log[b + static_cast<size_t>(y)];
        log.logKey = static_cast<int>(logNode.Get_LogKey());
        log.prodKey = static_cast<int>(logNode.Get_ProductKey());

        // Every matching item sets the log's value; the stem totals take the
        // log's values once, after all its items.
        ForEachChild(logNode, "LogVolume", [&](const IXMLNode& v) {
            if (AttrText(v, "logMeasurementCategory") != QLatin1String("Machine"))
                return;
            const QString cat = AttrText(v, "logVolumeCategory");
            if (cat == QLatin1String("m3sob") || cat == QLatin1String("m3sobEstimated")) {
                const QString text = v.Text();
                if (!text.isEmpty())
                    log.m3sob = StrToFloat(text);
            } else if (cat == QLatin1String("m3sub") || cat == QLatin1String("m3subEstimated")) {
                const QString text = v.Text();
                if (!text.isEmpty())
                    log.m3sub = StrToFloat(text);
            } else if (cat == QLatin1String("m3 (price)")) {
                log.m3price = StrToFloat(v.Text());
            }
        });
        t.m3sob += log.m3sob;
        t.m3sub += log.m3sub;
        t.m3price += log.m3price;

        const IXMLNode cutting = Child(logNode, "CuttingCategory");
        if (cutting) {
            const IXMLNode reason = cutting.ChildNodes().First();
            if (reason)
                log.manCutReason = reason.Text();
        }

        const IXMLNode logExt = Child(logNode, "Extension");
        const IXMLNode price = Child(logExt, "LogPrice");
        if (price)
            log.price = StrToFloat(price.Text());

        if (Child(logExt, "LogCoordinates"))
            logPosition(logExt, log);

        const IXMLNode measurement = Child(logNode, "LogMeasurement");
        ForEachChild(measurement, "LogDiameter", [&](const IXMLNode& d) {
            const QString cat = AttrText(d, "logDiameterCategory");
            int* field = nullptr;
            if (cat == QLatin1String("Top ob"))
                field = &log.diamTopOb;
            else if (cat == QLatin1String("Top ub"))
                field = &log.diamTopUb;
            else if (cat == QLatin1String("Mid ob"))
                field = &log.diamMidOb;
            else if (cat == QLatin1String("Mid ub"))
                field = &log.diamMidUb;
            else if (cat == QLatin1String("Butt ob"))
                field = &log.diamButtOb;
            else if (cat == QLatin1String("Butt ub"))
                field = &log.diamButtUb;
            if (field)
                *field = StrToInt(d.Text());
        });
        if (y == m - 1)
            t.diamLastCut = log.diamTopOb != 0 ? log.diamTopOb : log.diamMidOb;

        log.logLength = CardinalElem(Child(measurement, "LogLength"));
        t.heightLastCut += log.logLength;

        if (y == 0) {
            t.FirstLogStartTime = QStringLiteral("0");
            t.LastLogStartTime = QStringLiteral("0");
        }
        log.LogCutEndTime = QStringLiteral("0");
        log.LogCutStartTime = QStringLiteral("0");
        const IXMLNode start = Child(logExt, "CuttingStartTime");
        if (start) {
            log.LogCutStartTime = start.Text();
            t.LastLogStartTime = log.LogCutStartTime;
            if (y == 0)
                t.FirstLogStartTime = log.LogCutStartTime;
        }
        const IXMLNode end = Child(logExt, "CuttingEndTime");
        if (end)
            log.LogCutEndTime = end.Text();
    }
}

void StemReader::logPosition(const IXMLNode& logExt, TLog& log)
{
    TStemCoord& c = log.logCoord;
    IXMLNode firstCoords;
    ForEachChild(logExt, "LogCoordinates", [&](const IXMLNode& lc) {
        if (!firstCoords)
            firstCoords = lc;
        for (pugi::xml_attribute a : lc.DomNode().attributes()) {
            const std::string_view name = xml::ns::LocalOf(a.name());
            const QString value = QString::fromUtf8(a.value());
            if (name == "receiverPosition")
                productPosition_ = value == kProductPosition;
            else if (!productPosition_)
                continue;
            else if (name == "qualityIndicatorGNSS")
                c.QualityIndicator = value;
            else if (name == "noOfSatellitesInUseGNSS")
                c.NoOfSatellites = StrToIntDef(value, 0);
            else if (name == "accuracyCoordinate")
                c.AccuracyCoordinate = static_cast<float>(StrToFloatDef(value, 0.0));
        }
    });

    if (productPosition_) {
        // A missing or empty value leaves that coordinate 0.
        auto number = [](const IXMLNode& n) {
            const QString text = TextOf(n);
            return text.isEmpty() ? 0.0 : StrToFloat(text);
        };
        c.lat = number(Child(firstCoords, "Latitude"));
        c.long_ = number(Child(firstCoords, "Longitude"));
        c.alt = number(Child(firstCoords, "Altitude"));
        const IXMLNode date = Child(firstCoords, "CoordinateDate");
        if (date)
            c.coordDate = date.Text();
        const IXMLNode ext = Child(firstCoords, "Extension");
        if (ext) {
            const IXMLNode qib = Child(ext, "QualityIndicatorBearing");
            if (qib)
                c.QualityIndicatorBearing = qib.Text();
            const IXMLNode bad = Child(ext, "BearingAsDecimal");
            if (bad)
                c.BearingAsDecimal = static_cast<float>(StrToFloat(bad.Text()));
        }
    }
    Project(c, c.lat, c.long_, grid_);
}

// ---- extensions -------------------------------------------------------------------

void StemReader::stemCodeAndStump(const IXMLNode& s, TStem& t)
{
    t.stemcode.clear();
    const IXMLNode code = Child(s, "StemCode");
    if (HasValue(code))
        t.stemcode = code.Text();
    t.StumpTreatment = false;
    const IXMLNode stump = Child(s, "StumpTreatment");
    if (HasValue(stump))
        t.StumpTreatment = xml::conv::ToBoolean(stump.NodeValue());
}

void StemReader::makerValues(const IXMLNode& ext, TStem& t, bool withBunch)
{
    if (withBunch) {
        const IXMLNode bunch = MakerChild(ext, "StemCountInBunch");
        t.StemCountInBunch = bunch ? StrToInt(bunch.Text()) : 0;
    }
    const IXMLNode reject = MakerChild(ext, "RejectReason");
    t.MTPControlRejectReason = reject ? StrToInt(reject.Text()) : -1;
}

void StemReader::defects(const IXMLNode& ext, TStem& t)
{
    size_t k = 0;
    ForEachChild(ext, "StandIn_UserDefinedDefect", [&](const IXMLNode& d) {
        t.IndicatorType.resize(k + 1);
        t.IndicatorStart.resize(k + 1);
        t.IndicatorEnd.resize(k + 1);
        t.IndicatorType[k] = StrToInt(d.Text());
        t.IndicatorStart[k] = StrToInt(AttrText(d, "defectStartPosition"));
        t.IndicatorEnd[k] = StrToInt(AttrText(d, "defectEndPosition"));
        ++k;
    });
}

// A failing vector is reported (in Swedish only) and left empty; reading
// goes on.
void StemReader::diameterVector(const IXMLNode& s, const IXMLNode& ext, TStem& t)
{
    auto failed = [&t] {
        t.diaVector.clear();
        Messages().showMessage(QStringLiteral("Inläsning av diametervektor misslyckades av okänd anledning! StemKey: ") +
                               QString::number(t.stemKey));
    };

    bool special = false;
    ForEachChild(ext, "DiameterVectorSpecial", [&](const IXMLNode& d) {
        special = true;
        try {
            // Values each followed by one blank; the vector ends in one 0.
            std::vector<int> v;
            v.reserve(kDiaVectorRoom);
            QString text = d.Text();
            while (!text.isEmpty()) {
                const qsizetype p = text.indexOf(QLatin1Char(' '));
                if (p < 0) {
                    v.push_back(StrToInt(text));
                    break;
                }
                v.push_back(StrToInt(text.left(p)));
                text.remove(0, p + 1);
            }
            v.push_back(0);
            t.diaVector = std::move(v);
        } catch (const ERunError&) {
            failed();
        }
    });
    if (special || !ParseDiameterVector)
        return;
    const IXMLNode diameters = Child(Child(s, "SingleTreeProcessedStem"), "StemDiameters");
    if (!diameters)
        return;
    try {
        std::vector<int> v;
        v.reserve(kDiaVectorRoom);
        ForEachChild(diameters, "DiameterValue", [&](const IXMLNode& d) {
            if (AttrText(d, "diameterMeasurementCategory") != QLatin1String("Average"))
                return;
            if (CardinalAttr(d, "diameterPosition") % 10 != 0)
                return;
            v.push_back(StrToInt(d.Text()));
        });
        t.diaVector = std::move(v);
    } catch (const ERunError&) {
        failed();
    }
}

// ---- the calculation module's results -----------------------------------------------

void StemReader::moduleResults(const IXMLNode& ext, TStem& t, bool felled)
{
    const IXMLNode results = Child(ext, "XylocalcResults");
    if (!results)
        return;
    const TMachine& defs = form_.machine;
    TForestFuel& ff = t.forestFuel;

    const IXMLNode biomass = Child(results, "Biomass");
    if (biomass) {
        double* fields[12] = {&ff.grotKgTS,   &ff.grotKg,   &ff.grotm3s,     &ff.grotm3fub,
                              &ff.grotkWhTorr, &ff.grotkWhFuktig, &ff.stubbeKgTS, &ff.stubbeKg,
                              &ff.stubbem3s,  &ff.stubbem3fub, &ff.stubbekWhTorr, &ff.stubbekWhFuktig};
        for (int k = 0; k < 12; ++k)
            if (defs.bransleIndex[static_cast<size_t>(k)] != -1)
                *fields[k] = StrToFloat(ChildAt(biomass, defs.bransleIndex[static_cast<size_t>(k)]).Text());
    }

    const IXMLNode info = Child(results, "StemInfo");
    if (!info)
        return;
    const size_t c = static_cast<size_t>(category_);
    auto pos = [&](int slot) { return defs.stamInfoIndex[static_cast<size_t>(slot)][c]; };
    auto valueAt = [&](int p) { return ChildAt(info, p).Text(); };

    if (pos(0) != -1)
        ff.tradhojd = static_cast<double>(Round(StrToFloat(valueAt(pos(0))))) / 100.0;
    if (pos(1) != -1) {
        const QString text = valueAt(pos(1));
        if (text.size() > 2)
            ff.ovrehojd = text;
    }
    if (pos(2) != -1)
        ff.krongrans = static_cast<double>(Round(StrToFloat(valueAt(pos(2))))) / 100.0;
    if (pos(3) != -1)
        ff.sammanslagen = xml::conv::ToBoolean(ChildAt(info, pos(3)).NodeValue());
    if (pos(4) != -1)
        ff.topplos = xml::conv::ToBoolean(ChildAt(info, pos(4)).NodeValue());

    int shift = 0;
    if (pos(5) != -1 && Child(info, "DBHCorrected")) {
        t.oldDbh = t.dbh;
        t.dbh = StrToInt(valueAt(pos(5)));
        const auto it = form_.spGrIndexDict.constFind(t.spGrKey);
        if (it == form_.spGrIndexDict.constEnd())
            throw ERunError(ERunError::Kind::Other, "Item not found");
        if (it.value() < 0 || it.value() >= static_cast<int>(defs.spGrDef.size()))
            throw ERunError::listIndex(it.value());
        const int dbhHeight = defs.spGrDef[static_cast<size_t>(it.value())].dbhHeight;
        // The reference height of the stem's own kind, in the record being
        // filled.
        const size_t kind = felled ? (t.mth ? 3 : 2) : c;
        if (dbhHeight == target_.refDiamHeight[kind]) {
            t.refDiam = t.dbh;
            if (!felled)
                t.refH = dbhHeight;
        }
        ++correctedCount_;
        shift = 1;
        // Felled stems are listed by their felled number after an "F".
        correctedList_ += (felled ? QStringLiteral("F") + QString::number(felled_ + 1)
                                  : QString::number(processed_ + 1)) +
                          QStringLiteral(", ");
    }

    if (pos(6) != -1) {
        if (felled) {
            ff.toppvolym = StrToFloat(valueAt(pos(6) + shift));
        } else {
            try {
                ff.toppvolym = StrToFloat(valueAt(pos(6) + shift));
            } catch (const ERunError&) {
                ff.toppvolym = 0.0;
            }
        }
    }

    if (felled) {
        if (Child(info, "EstimatedStem")) {
            if (pos(7) != -1)
                t.m3subXylocalc = StrToFloat(valueAt(pos(7) + shift));
            if (pos(8) != -1)
                t.m3sobXylocalc = StrToFloat(valueAt(pos(8) + shift));
        }
    } else if (t.m3sob < 0.001) {
        // The estimate replaces the harvester's volume; a stem without logs
        // takes it on the stem only.
        if (pos(7) != -1) {
            const double v = StrToFloat(valueAt(pos(7) + shift));
            if (!t.log.empty())
                t.log.front().m3sub = v;
            t.m3sub = v;
        }
        if (pos(8) != -1) {
            const double v = StrToFloat(valueAt(pos(8) + shift));
            if (!t.log.empty())
                t.log.front().m3sob = v;
            t.m3sob = v;
        }
    }
}

} // namespace

void TChildForm::ReadStems(TMachine& target, int first, int last)
{
    StemReader(*this, target).Run(first, last);
}

} // namespace stemlyx
