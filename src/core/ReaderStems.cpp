// Tracking points, stems and logs read from their nodes into the machine.
#include "core/ReaderShared.h"

#include "common/Errors.h"
#include "common/Numbers.h"
#include "core/CoordTransform.h"
#include "core/StemlyxChild.h"
#include "hprmodel/XmlDocument.h"
#include "widgets/AppState.h"
#include "widgets/Messages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace stemlyx::reading {

namespace {

// An absent node is passed on as an empty QVariant, so a missing element and a missing attribute
// are both settled by the cardinal conversion. The unsigned result is then held in a signed int.
int CardinalAttr(const IXMLNode& node, std::string_view name)
{
    // The node is tested first because the attribute is read from it directly, and the callers may
    // hand in the result of a failed lookup.
    return SignedBits(xml::conv::ToCardinal(node ? node.GetAttribute(name) : QVariant()));
}

// The low 32 bits of a decimal key text, as the 64-bit keys are held.
int LowKeyOfText(const QString& text)
{
    // Empty text becomes an empty QVariant instead of an empty string, so it reaches the 64-bit
    // conversion as "no value" rather than as text to parse.
    return LowKey(xml::conv::ToUInt64(text.isEmpty() ? QVariant() : QVariant(text)));
}

} // namespace

// ---- tracking ---------------------------------------------------------------------

void ResetTrackExtent(TMachine& m)
{
    // The minima start at a sentinel and the maxima at 0, so the first positioned point can pull
    // in both ends. AddTrackPoint just widens this extent and never resets it.
    m.TrackMinX = TMachine::NoTrackMin;
    m.TrackMaxX = 0;
    m.TrackMinY = TMachine::NoTrackMin;
    m.TrackMaxY = 0;
}

// Builds one tracking point and appends it whether or not it has a position. A positioned point
// also widens the machine's extent; one without keeps its raw texts instead, so that what stood in
// the file can still be reported.
void AddTrackPoint(TMachine& m, const IXMLNode& p)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    TTrackData t;
    t.ReceiverPosition = QStringLiteral("BaseMachine");
    // A text that is no number, or an absent element, is no place: the point
    // has no position and the file is read on.
    const IXMLNode lat = Child(p, "Latitude");
    const IXMLNode lon = Child(p, "Longitude");
    const IXMLNode alt = Child(p, "Altitude");
    const QString latText = TextOf(lat), lonText = TextOf(lon), altText = TextOf(alt);
    t.Latitude = lat ? TryCoordinateFromText(latText).value_or(kNaN) : kNaN;
    t.Longitude = lon ? TryCoordinateFromText(lonText).value_or(kNaN) : kNaN;
    // Blank altitude leaves the default of TTrackData, while text that is no number gives NaN. The
    // two differ below: NaN fails the finite test and stops the projection, so an unreadable
    // altitude costs the point its grid position.
    if (!altText.trimmed().isEmpty())
        t.Altitude = TryCoordinateFromText(altText).value_or(kNaN);
    if (const IXMLNode date = Child(p, "CoordinateDate"))
        t.CoordinateDateStr = date.Text();
    // -1 marks a point without the element. A key that is present keeps its low 32 bits, in the
    // same form as the other keys.
    t.TrackingKey = -1;
    if (const IXMLNode key = Child(p, "TrackingKey"))
        t.TrackingKey = LowKeyOfText(key.Text());
    t.ObjectKey = -1;
    if (const IXMLNode key = Child(p, "ObjectKey"))
        t.ObjectKey = LowKeyOfText(key.Text());
    // A point without a position is not projected and widens nothing.
    if (std::isfinite(t.Altitude) && IsGeodetic(t.Latitude, t.Longitude))
        GeodeticToGrid(t.Latitude, t.Longitude, t.X, t.Y, CoordSyst);
    // The four tests are independent, not else-if pairs, since a first point may set both the
    // maximum and the minimum of an axis. The exact coordinate is compared but the rounded one is
    // stored: X = 250.7 against a maximum of 200 stores 251.
    if (HasTrackPosition(t)) {
        if (t.X > m.TrackMaxX)
            m.TrackMaxX = SaturatedInt(Round(t.X));
        if (t.X < m.TrackMinX)
            m.TrackMinX = SaturatedInt(Round(t.X));
        if (t.Y > m.TrackMaxY)
            m.TrackMaxY = SaturatedInt(Round(t.Y));
        if (t.Y < m.TrackMinY)
            m.TrackMinY = SaturatedInt(Round(t.Y));
    } else {
        t.LatitudeText = latText;
        t.LongitudeText = lonText;
        t.AltitudeText = altText;
        // An absent element and an empty one both give no usable text, so the flags record which
        // of the two it was.
        t.LatitudeAbsent = !lat;
        t.LongitudeAbsent = !lon;
    }
    m.TrackData.push_back(std::move(t));
}

// Points are appended to TrackData and nothing is cleared here; a caller that reads a machine
// afresh has to empty the list and reset the extent beforehand.
void AddTrackingPoints(TMachine& m, const IXMLNode& machine)
{
    const IXMLNode tracking = Child(machine, "Tracking");
    if (!tracking)
        return;
    // The walk goes over plain siblings, which may be of another kind or name, hence the test on
    // each node before it is read.
    for (IXMLNode p = tracking.FindChild("TrackCoordinates"); p; p = p.NextSibling())
        if (p.IsElement() && p.LocalName() == QLatin1String("TrackCoordinates"))
            AddTrackPoint(m, p);
}

// ---- stems ---------------------------------------------------------------------------

void SetBioAdapt(TStem& t, const QString& text)
{
    // The comparison is exact and case-sensitive. Text outside these four leaves bioAdapt as it
    // was, so the caller's earlier value stands as the default.
    if (text == QLatin1String("None"))
        t.bioAdapt = 0;
    else if (text == QLatin1String("Stumps"))
        t.bioAdapt = 1;
    else if (text == QLatin1String("Logging residues"))
        t.bioAdapt = 2;
    else if (text == QLatin1String("Logging residues and stumps"))
        t.bioAdapt = 3;
}

// Sorts the stem's coordinate items by receiver position. When several items carry the same
// receiver position, the last one wins.
TPositionItems FindPositionItems(const IXMLNode& stem)
{
    TPositionItems p;
    p.all = Children(stem, "StemCoordinates");
    const QString base = BasePositionText();
    const QString crane = CraneTipPositionText();
    for (const IXMLNode& item : p.all) {
        const QString rp = AttrText(item, "receiverPosition");
        if (rp == base)
            p.base = item;
        else if (rp == crane)
            p.craneTip = item;
    }
    // Without an item marked as base position the first item stands in for it. If the stem has
    // just a crane tip item, base and craneTip then refer to the same node.
    if (!p.base && !p.all.empty())
        p.base = p.all.front();
    return p;
}

// Empties a latitude and longitude pair in the XML tree itself, so it must run before the
// coordinates are read from the item. Both values have to be below 1.0: "0" and "0.5" are blanked,
// while "0" and "15.2" are kept.
void BlankZeroPosition(const IXMLNode& item)
{
    const IXMLNode latNode = Child(item, "Latitude");
    const QString latText = TextOf(latNode);
    // Not-a-number is no place either, but one the log names.
    if (latText.isEmpty() || !(CoordinateFromText(latText) < 1.0))
        return;
    const IXMLNode lonNode = Child(item, "Longitude");
    // The negated comparison is deliberate in form: NaN compares false with everything, so "not
    // below 1.0" also returns for NaN, where "at least 1.0" would let it through.
    if (!(CoordinateFromText(TextOf(lonNode)) < 1.0))
        return;
    latNode.SetText(QString());
    lonNode.SetText(QString());
}

// Each value is taken when its element has one; otherwise the field in c keeps what it held, so
// values set earlier from another source survive an extension that lacks them.
void ReadExtensionGnss(const IXMLNode& ext, TStemCoord& c)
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

void ReadStemCodeAndStump(const IXMLNode& s, TStem& t)
{
    // Both fields are reset before the lookup, so a stem that is read a second time does not keep
    // a code or stump flag its node no longer has.
    t.stemcode.clear();
    const IXMLNode code = Child(s, "StemCode");
    if (HasValue(code))
        t.stemcode = code.Text();
    t.StumpTreatment = false;
    const IXMLNode stump = Child(s, "StumpTreatment");
    if (HasValue(stump))
        t.StumpTreatment = xml::conv::ToBoolean(stump.NodeValue());
}

// GradeValue and GradeStart are parallel: index g in both belongs to the same StemGrade element.
// They are sized together up front, and an element without a GradeValue child still keeps its
// slot.
void ReadGrades(const IXMLNode& singleBody, TStem& t)
{
    const std::vector<IXMLNode> grades = Children(singleBody, "StemGrade");
    t.GradeValue.assign(grades.size(), 0);
    t.GradeStart.assign(grades.size(), 0);
    for (size_t g = 0; g < grades.size(); ++g) {
        const IXMLNode gv = Child(grades[g], "GradeValue");
        t.GradeValue[g] = StrToInt(TextOf(gv));
        t.GradeStart[g] = CardinalAttr(gv, "gradeStartPosition");
    }
}

// Reads the boom position at felling and at the last log cut. At most two elements are looked at:
// the first BoomPositioning and the node directly after it.
void ReadBoomPositioning(const IXMLNode& s, TStem& t)
{
    auto readOne = [&t](const IXMLNode& b) {
        // Without an attribute the element names no kind.
        if (b.AttributeCount() == 0)
            return;
        // The kind is taken from the first attribute, whatever its name, so the order of
        // attributes matters.
        const QString kind = b.AttributeByIndex(0).Text();
        const bool felling = kind == QLatin1String("Felling");
        if (!felling && kind != QLatin1String("Last log cut"))
            return;
        // Values are taken by position, not by name: angle, extension, then bearing. The bearing
        // is optional and becomes 0 when there are fewer than three children.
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
    // The raw tree is used to get the immediate sibling. If that is another kind of node or
    // element, the search stops there rather than going on to a later BoomPositioning.
    const pugi::xml_node next = b1.DomNode().next_sibling();
    if (next && next.type() == pugi::node_element && xml::ns::Matches(next, "BoomPositioning", s.DomNode()))
        readOne(IXMLNode(s.OwnerDocument(), next));
}

// Machine direction and crane angle are two neighbouring children found by position. They are
// looked for under FellCutInfo, or under ExtensionContent when that is absent.
void ReadFellCutInfo(const IXMLNode& ext, TStem& t)
{
    IXMLNode info = Child(ext, "FellCutInfo");
    int j = 0;
    // A FellCutCoordinates child is counted as the leading one and stepped over: with it,
    // direction and angle are children 1 and 2; without it, 0 and 1.
    if (info)
        j = Child(info, "FellCutCoordinates") ? 1 : 0;
    else
        info = Child(ext, "ExtensionContent");
    if (!info)
        return;
    const std::vector<IXMLNode> ch = ElementChildren(info);
    t.stemCoord.machineDirection = SaturatedInt(Round(StrToFloat(ElementAt(ch, j).Text())));
    t.stemCoord.craneAngle = SaturatedInt(Round(StrToFloat(ElementAt(ch, j + 1).Text())));
}

void ReadCabinBoomDistance(const IXMLNode& ext, TStem& t)
{
    const IXMLNode first = FirstElementChild(ext);
    if (!first)
        return;
    // Just the first child element is examined. Another element in that place sets the distance to
    // 0, whereas an extension without child elements returned above and left the old distance.
    t.CabinBoomDistance = first.LocalName() == QLatin1String("CabinBoomDistance") ? StrToInt(first.Text()) : 0;
}

// Type, start and end are parallel vectors. All three are resized before a text is converted, so
// they stay equally long even if a conversion throws. Starting at k = 0 also drops entries of an
// earlier read, provided there is at least one defect; with none, the old entries stay.
void ReadDefects(const IXMLNode& ext, TStem& t)
{
    size_t k = 0;
    for (const IXMLNode& d : Children(ext, "StandIn_UserDefinedDefect")) {
        t.IndicatorType.resize(k + 1);
        t.IndicatorStart.resize(k + 1);
        t.IndicatorEnd.resize(k + 1);
        t.IndicatorType[k] = StrToInt(d.Text());
        t.IndicatorStart[k] = StrToInt(AttrText(d, "defectStartPosition"));
        t.IndicatorEnd[k] = StrToInt(AttrText(d, "defectEndPosition"));
        ++k;
    }
}

// A missing reject reason becomes -1, which keeps it apart from a reason of 0, while a missing
// bunch count becomes 0. With withBunch false the bunch count is not touched.
void ReadMakerValues(const IXMLNode& ext, TStem& t, bool withBunch)
{
    if (withBunch) {
        const IXMLNode bunch = MakerChild(ext, "StemCountInBunch");
        t.StemCountInBunch = bunch ? StrToInt(bunch.Text()) : 0;
    }
    const IXMLNode reject = MakerChild(ext, "RejectReason");
    t.MTPControlRejectReason = reject ? StrToInt(reject.Text()) : -1;
}

// The check comes first so that, if it throws, the vector has not been cleared and no message has
// been shown.
void DiameterVectorFailed(TStem& t)
{
    // A stem read ahead on another thread is read again in order to show it.
    xml::RequireChangesAllowed();
    t.diaVector.clear();
    Messages().showMessage(QStringLiteral("Inläsning av diametervektor misslyckades av okänd anledning! StemKey: ") +
                           QString::number(t.stemKey));
}

// The return value tells that the element was present, not that it could be read: it is true after
// a failure too. With several elements the last one decides the vector.
bool ReadDiameterVectorSpecial(const IXMLNode& ext, TStem& t)
{
    bool special = false;
    for (const IXMLNode& d : Children(ext, "DiameterVectorSpecial")) {
        special = true;
        try {
            // Numbers are collected in a local vector and moved into the stem at the end, so a
            // failure halfway never leaves a partial vector there.
            std::vector<int> v;
            v.reserve(kDiaVectorRoom);
            QString text = d.Text();
            // Splits at single spaces and consumes the text from the front: "120 118 115" gives
            // 120, 118, 115 and, after the loop, a closing 0. A trailing space just ends the loop,
            // but a double space passes an empty text to StrToInt.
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
            DiameterVectorFailed(t);
        }
    }
    return special;
}

// Copies the calculation results into the stem, finding values by the positions held in the
// machine's index tables. Returns true when the diameter at breast height was replaced. The
// category selects a column of stamInfoIndex and must be a valid one. Biomass values are already
// stored when a missing StemInfo makes it return false.
bool ReadModuleResults(const TChildForm& f, const IXMLNode& ext, TStem& t, int category, bool felled,
                       std::int64_t kindHeight, int* missing)
{
    const IXMLNode results = Child(ext, "XylocalcResults");
    if (!results)
        return false;
    const TMachine& defs = f.machine;
    TForestFuel& ff = t.forestFuel;

    if (const IXMLNode biomass = Child(results, "Biomass")) {
        // The order of this table must match bransleIndex and bransleTitle, since the same k
        // indexes all three.
        double* fields[12] = {&ff.grotKgTS,    &ff.grotKg,        &ff.grotm3s,    &ff.grotm3fub,
                              &ff.grotkWhTorr, &ff.grotkWhFuktig, &ff.stubbeKgTS, &ff.stubbeKg,
                              &ff.stubbem3s,   &ff.stubbem3fub,   &ff.stubbekWhTorr, &ff.stubbekWhFuktig};
        // Either one "Biomass" holding a child per requested value, or, as
        // the module writes it, one leaf "Biomass" per value among the
        // results' own children.
        const bool nested = static_cast<bool>(FirstElementChild(biomass));
        const std::vector<IXMLNode> values = ElementChildren(nested ? biomass : results);
        for (int k = 0; k < 12; ++k) {
            // -1 means the value was not requested: the field keeps its content and is not counted
            // as missing. A requested value that cannot be found becomes 0.0 and is counted, if
            // the caller passed a counter.
            const int p = defs.bransleIndex[static_cast<size_t>(k)];
            if (p == -1)
                continue;
            const IXMLNode v = p >= 0 && p < static_cast<int>(values.size()) ? values[static_cast<size_t>(p)] : IXMLNode();
            bool found = static_cast<bool>(v);
            // In the flat form the position counts every child of the results, so it may land on
            // something else. The element must be a leaf Biomass, and its title must agree when
            // both titles are known.
            if (found && !nested) {
                const QString title = AttrText(v, "Title");
                const QString wanted = defs.bransleTitle[static_cast<size_t>(k)];
                found = v.LocalName() == QLatin1String("Biomass") && !FirstElementChild(v) &&
                        (title.isEmpty() || wanted.isEmpty() || title == wanted);
            }
            if (!found) {
                *fields[k] = 0.0;
                if (missing)
                    ++*missing;
                continue;
            }
            *fields[k] = StrToFloat(v.Text());
        }
    }

    const IXMLNode info = Child(results, "StemInfo");
    if (!info)
        return false;
    const size_t c = static_cast<size_t>(category);
    // Gives the position of a StemInfo value for this category; -1 means it was not requested, and
    // each use tests for that before reading.
    auto pos = [&](int slot) { return defs.stamInfoIndex[static_cast<size_t>(slot)][c]; };
    const std::vector<IXMLNode> infoValues = ElementChildren(info);
    auto childAt = [&](const IXMLNode&, int p) { return ElementAt(infoValues, p); };
    auto valueAt = [&](int p) { return childAt(info, p).Text(); };

    // The value is rounded to a whole number before the division, which leaves two decimals at
    // most: "1834" becomes 18.34.
    if (pos(0) != -1)
        ff.tradhojd = static_cast<double>(Round(StrToFloat(valueAt(pos(0))))) / 100.0;
    if (pos(1) != -1) {
        const QString text = valueAt(pos(1));
        // Text of one or two characters is not taken over, and the earlier value stays.
        if (text.size() > 2)
            ff.ovrehojd = text;
    }
    if (pos(2) != -1)
        ff.krongrans = static_cast<double>(Round(StrToFloat(valueAt(pos(2))))) / 100.0;
    if (pos(3) != -1)
        ff.sammanslagen = xml::conv::ToBoolean(childAt(info, pos(3)).NodeValue());
    if (pos(4) != -1)
        ff.topplos = xml::conv::ToBoolean(childAt(info, pos(4)).NodeValue());

    // The positions of the later slots do not allow for the corrected diameter. When it is present
    // they move one step: a toppvolym position of 6 is then read from child 7.
    int shift = 0;
    bool corrected = false;
    if (pos(5) != -1 && Child(info, "DBHCorrected")) {
        // The old diameter must be saved before the next line overwrites it.
        t.oldDbh = t.dbh;
        t.dbh = StrToInt(valueAt(pos(5)));
        // The species group supplies the height at which its diameter is measured. An unknown key
        // or an index outside spGrDef throws, and by then dbh has already been replaced.
        const auto it = f.spGrIndexDict.constFind(t.spGrKey);
        if (it == f.spGrIndexDict.constEnd())
            throw ERunError(ERunError::Kind::Other, "Item not found");
        if (it.value() < 0 || it.value() >= static_cast<int>(defs.spGrDef.size()))
            throw ERunError::listIndex(it.value());
        const int dbhHeight = defs.spGrDef[static_cast<size_t>(it.value())].dbhHeight;
        // The reference diameter follows the corrected one just when both refer to the same
        // height. A felled stem keeps its own reference height.
        if (dbhHeight == kindHeight) {
            t.refDiam = t.dbh;
            if (!felled)
                t.refH = dbhHeight;
        }
        corrected = true;
        shift = 1;
    }

    if (pos(6) != -1) {
        // For a felled stem an unreadable volume is an error that goes to the caller; for a stem
        // not felled it counts as 0.0.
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

    // A felled stem gets the estimates in separate fields beside its own volumes. Otherwise they
    // replace the volumes, provided m3sob is practically zero; logs therefore have to be read
    // first for their volume to count in this test.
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
            // The first log takes the whole estimate; it is not divided among the logs.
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
    return corrected;
}

// ---- logs ---------------------------------------------------------------------------

namespace {

// One string for the equal texts of many logs (a file has few cut
// reasons): the text, or an equal one read before on this thread.
QString SharedText(const QString& text)
{
    // Eight slots per thread, so no lock is needed. QString shares its buffer between copies,
    // which is what makes returning the stored one save memory.
    thread_local std::array<QString, 8> seen;
    thread_local std::size_t next = 0;
    for (const QString& s : seen)
        if (s == text)
            return s;
    // The slots are reused in turn: the ninth distinct text replaces the first.
    seen[next++ % seen.size()] = text;
    return text;
}

} // namespace

// Appends the logs to those the stem already has and adds to its totals, so the caller must have
// cleared both before a fresh read. The schema supplies what differs between formats: keys, length
// and, optionally, position.
void ReadLogs(const std::vector<IXMLNode>& list, TStem& t, const TLogSchema& schema)
{
    const size_t b = t.log.size();
    const int m = static_cast<int>(list.size());
    // The vector gets its final size before the loop, so the reference to each log taken below is
    // not invalidated by growth.
    t.log.resize(b + list.size());

    for (int y = 0; y < m; ++y) {
        const IXMLNode& logNode = list[static_cast<size_t>(y)];
        TLog& log = t.log[b + static_cast<size_t>(y)];
        log.logKey = schema.logKey(logNode);
        log.prodKey = schema.prodKey(logNode);

        // Every matching item sets the log's value; the stem totals take the
        // log's values once, after all its items.
        for (const IXMLNode& v : Children(logNode, "LogVolume")) {
            if (AttrText(v, "logMeasurementCategory") != QLatin1String("Machine"))
                continue;
            const QString cat = AttrText(v, "logVolumeCategory");
            // The measured and the estimated category share one field, so the last item with text
            // wins. An empty item does not wipe out a value already read.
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
        }
        t.m3sob += log.m3sob;
        t.m3sub += log.m3sub;
        t.m3price += log.m3price;

        if (const IXMLNode cutting = Child(logNode, "CuttingCategory")) {
            // The reason is the first child node, whatever its name.
            const IXMLNode reason = cutting.ChildNodes().First();
            if (reason)
                log.manCutReason = SharedText(reason.Text());
        }

        const IXMLNode logExt = Child(logNode, "Extension");
        if (const IXMLNode price = Child(logExt, "LogPrice"))
            log.price = StrToFloat(price.Text());

        // Position is the one schema function that may be unset; the others are called without a
        // test.
        if (schema.position)
            schema.position(logNode, log);

        const IXMLNode measurement = Child(logNode, "LogMeasurement");
        for (const IXMLNode& d : Children(measurement, "LogDiameter")) {
            const QString cat = AttrText(d, "logDiameterCategory");
            // The category picks the target field, and a diameter of a category not listed here is
            // skipped without its text being converted.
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
        }
        // The last log of this list decides the stem's last cut diameter. With no top diameter the
        // middle one serves: top 0 and middle 143 give 143.
        if (y == m - 1)
            t.diamLastCut = log.diamTopOb != 0 ? log.diamTopOb : log.diamMidOb;

        log.logLength = schema.length(measurement);
        // The sum is made in 64 bits and then clamped, since overflow of a signed int is
        // undefined. From 0, lengths of 490 and 430 give 920.
        t.heightLastCut = SaturatedInt(std::int64_t(t.heightLastCut) + log.logLength);

        // "0" stands for an unknown time. The reset belongs to the first log, so an empty list
        // leaves the stem's times alone.
        if (y == 0) {
            t.FirstLogStartTime = QStringLiteral("0");
            t.LastLogStartTime = QStringLiteral("0");
        }
        log.LogCutEndTime = QStringLiteral("0");
        log.LogCutStartTime = QStringLiteral("0");
        if (const IXMLNode start = Child(logExt, "CuttingStartTime")) {
            log.LogCutStartTime = start.Text();
            // Each log with a start time overwrites this, so it ends as the last time given; a
            // final log without one leaves the time of an earlier log.
            t.LastLogStartTime = log.LogCutStartTime;
            if (y == 0)
                t.FirstLogStartTime = log.LogCutStartTime;
        }
        if (const IXMLNode end = Child(logExt, "CuttingEndTime"))
            log.LogCutEndTime = end.Text();
    }
}

} // namespace stemlyx::reading
