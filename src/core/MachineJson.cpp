/*
 * Turns a TMachine into one compact JSON text held in a byte buffer. TJsonWriter does the syntax:
 * it appends keys, values and brackets and works out the commas itself, while the Write functions
 * walk the nested structures and decide names and order. They all take the same writer by
 * reference, so buffer and comma state run on from one function to the next. The writer does not
 * check nesting, so a key needs exactly one value, object or array after it, and a begin needs its
 * matching end.
 */
#include "core/MachineJson.h"

#include <cmath>
#include <cstdio>

namespace stemlyx {

namespace {

// Appends JSON to `out` with no spaces or line breaks. Two flags are enough to place the commas:
// for {"a":1,"b":[2,3]} the key "a" finds first_ set and gets none, its value 1 finds
// pendingValue_ set and gets none, and "b" finds both clear and gets one. Inside the bracket
// first_ is set again, so only the 3 is preceded by a comma.
class TJsonWriter {
public:
    QByteArray out;

    // The key takes the comma of the whole member. pendingValue_ then makes the next comma() call,
    // the one from the value or the opening bracket, write nothing between the colon and the
    // value.
    void key(const char* name)
    {
        comma();
        string(name);
        out += ':';
        pendingValue_ = true;
    }
    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }

    void value(bool v) { raw(v ? "true" : "false"); }
    void value(int v) { raw(QByteArray::number(v)); }
    // The casts choose the 64-bit overloads whichever built-in type the platform uses for these
    // integers. The digits are written in full, but a consumer that parses JSON numbers into
    // doubles loses exactness above 2^53.
    void value(std::int64_t v) { raw(QByteArray::number(static_cast<qlonglong>(v))); }
    void value(std::uint64_t v) { raw(QByteArray::number(static_cast<qulonglong>(v))); }
    // Goes through int so that a byte comes out as a number: 65 is written as 65, not as the
    // letter A.
    void value(std::uint8_t v) { raw(QByteArray::number(int(v))); }
    // JSON has no literal for NaN or the infinities, so these are written as quoted strings and a
    // consumer must expect either a number or one of three texts here. Finite values use %.17g,
    // which is enough digits to get the same double back.
    void value(double v)
    {
        if (!std::isfinite(v)) {
            // NaN is asked for first, since every comparison with it is false and it would
            // otherwise come out as "-Infinity".
            raw(std::isnan(v) ? "\"NaN\"" : (v > 0 ? "\"Infinity\"" : "\"-Infinity\""));
            return;
        }
        // The longest %.17g text has a sign, 17 digits, a point and a three-digit exponent, 24
        // characters in all, so 40 bytes never cut a number short.
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", v);
        raw(buf);
    }
    // Widening is exact but shows the float's real value: 0.1f is written as 0.10000000149011612.
    void value(float v) { value(static_cast<double>(v)); }
    void value(const QString& v)
    {
        comma();
        string(v.toUtf8());
    }
    void value(QChar c) { value(c.isNull() ? QString() : QString(c)); }

    // The value overload follows from the member's own type. A plain char pointer would end up in
    // the bool overload, because a built-in conversion beats the one to QString, so text has to be
    // passed as a QString.
    template <class T>
    void field(const char* name, const T& v)
    {
        key(name);
        value(v);
    }
    // The callback must write exactly one value per item, as the separating commas depend on it.
    // An empty container gives [] and the key is still present.
    template <class T, class F>
    void array(const char* name, const T& items, F&& each)
    {
        key(name);
        beginArray();
        for (const auto& item : items)
            each(item);
        endArray();
    }
    // For containers whose elements have a value overload of their own; structures go through
    // array() with a callback instead.
    template <class T>
    void values(const char* name, const T& items)
    {
        array(name, items, [this](const auto& v) { value(v); });
    }

private:
    // True only directly after an opening bracket, and at the very start. One flag serves all
    // depths, because a bracket that closes is itself an element of the level around it, so that
    // level cannot be at its first element any more.
    bool first_ = true;
    bool pendingValue_ = false;

    void comma()
    {
        // This branch can leave first_ alone: the key's own comma() call has already cleared it.
        if (pendingValue_) {
            pendingValue_ = false;
            return;
        }
        if (!first_)
            out += ',';
        first_ = false;
    }
    void raw(const QByteArray& text)
    {
        comma();
        out += text;
    }
    void open(char c)
    {
        // The comma belongs before the bracket, as the container is an element of the level around
        // it. Setting first_ before this call would lose that comma.
        comma();
        out += c;
        first_ = true;
    }
    // No comma() call here, since JSON allows none before a closing bracket. Clearing first_ also
    // covers the empty container: in [[],1] the 1 still gets its comma.
    void close(char c)
    {
        out += c;
        first_ = false;
    }
    // Expects UTF-8 and escapes only what JSON demands: the quote, the backslash and the control
    // characters. Other bytes, those of multi-byte characters included, are copied unchanged.
    void string(const QByteArray& utf8)
    {
        out += '"';
        for (char ch : utf8) {
            // Where char is signed, the bytes of a character such as å are negative and would pass
            // the test for control characters below; the unsigned copy keeps them at 0x80 and
            // above.
            const auto u = static_cast<unsigned char>(ch);
            switch (ch) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (u < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", u);
                    out += buf;
                } else {
                    out += ch;
                }
            }
        }
        out += '"';
    }
};

// Writes only the object, so the caller must have written the key. It serves a log's position as
// well as a stem's two positions, and a field added here appears in all three places.
void WriteCoord(TJsonWriter& w, const TStemCoord& c)
{
    w.beginObject();
    w.field("lat", c.lat);
    w.field("long", c.long_);
    w.field("alt", c.alt);
    w.field("RT90X", c.RT90X);
    w.field("RT90Y", c.RT90Y);
    w.field("SW99X", c.SW99X);
    w.field("SW99Y", c.SW99Y);
    w.field("machineDirection", c.machineDirection);
    w.field("craneAngle", c.craneAngle);
    w.field("coordDate", c.coordDate);
    w.field("QualityIndicator", c.QualityIndicator);
    w.field("NoOfSatellites", c.NoOfSatellites);
    w.field("AccuracyCoordinate", c.AccuracyCoordinate);
    w.field("QualityIndicatorBearing", c.QualityIndicatorBearing);
    w.field("AccuracyMachineBearing", c.AccuracyMachineBearing);
    w.field("BearingAsDecimal", c.BearingAsDecimal);
    w.endObject();
}

// Called once per element of a stem's log array, hence without a key of its own.
void WriteLog(TJsonWriter& w, const TLog& l)
{
    w.beginObject();
    w.field("logKey", l.logKey);
    w.field("prodKey", l.prodKey);
    w.field("m3sob", l.m3sob);
    w.field("m3sub", l.m3sub);
    w.field("manCutReason", l.manCutReason);
    w.field("price", l.price);
    w.field("diamTopOb", l.diamTopOb);
    w.field("diamTopUb", l.diamTopUb);
    w.field("diamMidOb", l.diamMidOb);
    w.field("diamMidUb", l.diamMidUb);
    w.field("diamButtOb", l.diamButtOb);
    w.field("diamButtUb", l.diamButtUb);
    w.field("logLength", l.logLength);
    w.field("logPos", l.logPos);
    w.field("m3price", l.m3price);
    w.field("stemdef", l.stemdef);
    w.key("logCoord");
    WriteCoord(w, l.logCoord);
    w.field("LogCutStartTime", l.LogCutStartTime);
    w.field("LogCutEndTime", l.LogCutEndTime);
    w.endObject();
}

void WriteFuel(TJsonWriter& w, const TForestFuel& f)
{
    w.beginObject();
    w.field("grotKgTS", f.grotKgTS);
    w.field("grotKg", f.grotKg);
    w.field("grotm3fub", f.grotm3fub);
    w.field("grotm3s", f.grotm3s);
    w.field("grotkWhTorr", f.grotkWhTorr);
    w.field("grotkWhFuktig", f.grotkWhFuktig);
    w.field("stubbeKgTS", f.stubbeKgTS);
    w.field("stubbeKg", f.stubbeKg);
    w.field("stubbem3fub", f.stubbem3fub);
    w.field("stubbem3s", f.stubbem3s);
    w.field("stubbekWhTorr", f.stubbekWhTorr);
    w.field("stubbekWhFuktig", f.stubbekWhFuktig);
    w.field("tradhojd", f.tradhojd);
    w.field("ovrehojd", f.ovrehojd);
    w.field("krongrans", f.krongrans);
    w.field("topplos", f.topplos);
    w.field("sammanslagen", f.sammanslagen);
    w.field("toppvolym", f.toppvolym);
    w.endObject();
}

// Used for both the "stem" and the "felledStem" array, so the entries of the two have the same
// shape. All fields are written unconditionally; an unset one appears with whatever value the
// structure holds.
void WriteStem(TJsonWriter& w, const TStem& s)
{
    w.beginObject();
    w.field("stemKey", s.stemKey);
    w.field("stemNumber", s.stemNumber);
    w.field("objKey", s.objKey);
    w.field("spGrKey", s.spGrKey);
    w.field("harvDate", s.harvDate);
    w.field("bioAdapt", s.bioAdapt);
    w.field("dbh", s.dbh);
    w.field("oldDbh", s.oldDbh);
    w.field("bh", s.bh);
    w.field("spcsgrpInfo", s.spcsgrpInfo);
    w.field("refDiam", s.refDiam);
    w.field("refH", s.refH);
    // Nested structures need key() followed by their Write function, because field() only handles
    // types that have a value overload.
    w.key("forestFuel");
    WriteFuel(w, s.forestFuel);
    w.key("stemCoord");
    WriteCoord(w, s.stemCoord);
    w.key("stemCoordCraneTip");
    WriteCoord(w, s.stemCoordCraneTip);
    w.field("stemCoordRepeated", s.stemCoordRepeated);
    w.field("stemCoordRepeatedNo", s.stemCoordRepeatedNo);
    w.field("stemCoordRepeated_BatchNo", s.stemCoordRepeated_BatchNo);
    w.field("mth", s.mth);
    w.field("m3sob", s.m3sob);
    w.field("m3sub", s.m3sub);
    w.field("boomAngFell", s.boomAngFell);
    w.field("boomExtFell", s.boomExtFell);
    w.field("BearingFell", s.BearingFell);
    w.field("boomAngLastLog", s.boomAngLastLog);
    w.field("boomExtLastLog", s.boomExtLastLog);
    w.field("BearingLastLog", s.BearingLastLog);
    w.field("CabinBoomDistance", s.CabinBoomDistance);
    w.field("stemcode", s.stemcode);
    w.field("StumpTreatment", s.StumpTreatment);
    w.values("GradeValue", s.GradeValue);
    w.values("GradeStart", s.GradeStart);
    w.values("IndicatorType", s.IndicatorType);
    w.values("IndicatorStart", s.IndicatorStart);
    w.values("IndicatorEnd", s.IndicatorEnd);
    // The callback writes into the same writer, so a log's object lands inside the array that
    // array() has just opened.
    w.array("log", s.log, [&](const TLog& l) { WriteLog(w, l); });
    w.values("diaVector", s.diaVector);
    w.field("LastLogStartTime", s.LastLogStartTime);
    w.field("FirstLogStartTime", s.FirstLogStartTime);
    w.field("StemCountInBunch", s.StemCountInBunch);
    w.field("MTPControlRejectReason", s.MTPControlRejectReason);
    w.field("felled", s.felled);
    w.field("m3sobXylocalc", s.m3sobXylocalc);
    w.field("m3subXylocalc", s.m3subXylocalc);
    w.field("assignedCoord", s.assignedCoord);
    w.field("heightLastCut", s.heightLastCut);
    w.field("diamLastCut", s.diamLastCut);
    w.field("m3sk", s.m3sk);
    w.field("rota", s.rota);
    w.field("m3price", s.m3price);
    w.field("joinHeight", s.joinHeight);
    w.endObject();
}

// Writes a table as an array of row arrays. Rows may differ in length and an empty row is kept, so
// {{1,2},{}} gives [[1,2],[]] and row indexes stay valid for the consumer.
template <class Row>
void WriteMatrix(TJsonWriter& w, const char* name, const std::vector<Row>& rows)
{
    w.array(name, rows, [&](const Row& r) {
        w.beginArray();
        for (const auto& v : r)
            w.value(v);
        w.endArray();
    });
}

void WriteSpGrDef(TJsonWriter& w, const TSpGrDef& d)
{
    w.beginObject();
    w.field("spGrModDate", d.spGrModDate);
    w.field("spGrUserID", d.spGrUserID);
    w.field("spGrName", d.spGrName);
    w.field("spGrInfo", d.spGrInfo);
    w.field("dbhHeight", d.dbhHeight);
    w.values("spGrKeyArr", d.spGrKeyArr);
    w.field("barkFunc", d.barkFunc);
    w.field("barkFuncName", d.barkFuncName);
    w.endObject();
}

// The entry carries its list of keys in prodKeyArr, as several product keys can stand for one
// definition. The class limits are written as two nested objects, the tables through WriteMatrix.
void WriteProdDef(TJsonWriter& w, const TProdDef& d)
{
    w.beginObject();
    w.values("prodKeyArr", d.prodKeyArr);
    w.field("prodName", d.prodName);
    w.field("modDate", d.modDate);
    w.field("prodInfo", d.prodInfo);
    w.field("prodVersion", d.prodVersion);
    w.field("prodGrName", d.prodGrName);
    w.field("prodDestination", d.prodDestination);
    w.field("prodGrade", d.prodGrade);
    w.field("prodUserID", d.prodUserID);
    w.field("spGrIndex", d.spGrIndex);
    // diamDef and lengthDef are opened and closed by hand; the closing call must come before the
    // next key, or that key would land inside the nested object.
    w.key("diamDef");
    w.beginObject();
    w.values("diamCl", d.diamDef.diamCl);
    w.field("diamClMax", d.diamDef.diamClMax);
    w.endObject();
    w.key("lengthDef");
    w.beginObject();
    w.values("lengthCl", d.lengthDef.lengthCl);
    w.field("lengthClMax", d.lengthDef.lengthClMax);
    w.endObject();
    WriteMatrix(w, "distribution", d.distribution);
    w.field("volOfLogs", d.volOfLogs);
    WriteMatrix(w, "buckingCriteria", d.buckingCriteria);
    WriteMatrix(w, "limitation", d.limitation);
    WriteMatrix(w, "price", d.price);
    w.field("limitCat", d.limitCat);
    w.field("limitRes", d.limitRes);
    w.field("priceDef", d.priceDef);
    w.endObject();
}

// The numbers, their texts and the absent flags are all written side by side; none is left out
// because of another's value.
void WriteTrack(TJsonWriter& w, const TTrackData& t)
{
    w.beginObject();
    w.field("ReceiverPosition", t.ReceiverPosition);
    w.field("CoordinateReferenceSystem", t.CoordinateReferenceSystem);
    w.field("Latitude", t.Latitude);
    w.field("LatitudeCategory", t.LatitudeCategory);
    w.field("Longitude", t.Longitude);
    w.field("LongitudeCategory", t.LongitudeCategory);
    w.field("Altitude", t.Altitude);
    w.field("X", t.X);
    w.field("Y", t.Y);
    w.field("CoordinateDateStr", t.CoordinateDateStr);
    w.field("CoordinateDate", t.CoordinateDate);
    w.field("Distance", t.Distance);
    w.field("Seconds", t.Seconds);
    w.field("Velocity", t.Velocity);
    w.field("SumDistance", t.SumDistance);
    w.field("SumHours", t.SumHours);
    w.field("ObjectKey", t.ObjectKey);
    w.field("TrackingKey", t.TrackingKey);
    w.field("ContractNo", t.ContractNo);
    w.field("OpKey", t.OpKey);
    w.field("LatitudeText", t.LatitudeText);
    w.field("LongitudeText", t.LongitudeText);
    w.field("AltitudeText", t.AltitudeText);
    w.field("LatitudeAbsent", t.LatitudeAbsent);
    w.field("LongitudeAbsent", t.LongitudeAbsent);
    w.endObject();
}

} // namespace

// Writes the root object in a fixed order, with no sorting or filtering of the arrays, so the
// indexes stored in other members still match the positions in the output.
QByteArray MachineToJson(const TMachine& m)
{
    TJsonWriter w;
    // Only an estimate to avoid repeated growth while appending: 100 stems reserve 604096 bytes. A
    // longer text still fits, as the buffer grows by itself.
    w.out.reserve(static_cast<qsizetype>(4096 + m.stem.size() * 6000));
    w.beginObject();
    w.array("spGrDef", m.spGrDef, [&](const TSpGrDef& d) { WriteSpGrDef(w, d); });
    w.array("prodDef", m.prodDef, [&](const TProdDef& d) { WriteProdDef(w, d); });
    w.array("stem", m.stem, [&](const TStem& s) { WriteStem(w, s); });
    // The key sets are written as one unsigned decimal number each, so a consumer has to test the
    // bits: binary 101 appears as 5.
    w.field("rotKeys", static_cast<std::uint64_t>(m.rotKeys.bits));
    w.field("faultyKeys", static_cast<std::uint64_t>(m.faultyKeys.bits));
    w.values("inhamtArr", m.inhamtArr);
    w.key("areal");
    w.beginObject();
    w.field("berAreal", m.areal.berAreal);
    w.field("areal", m.areal.areal);
    w.field("grotAreal", m.areal.grotAreal);
    w.field("impAreal", m.areal.impAreal);
    w.field("naturAreal", m.areal.naturAreal);
    w.field("totAreal", m.areal.totAreal);
    w.endObject();
    w.field("minX", m.minX);
    w.field("maxX", m.maxX);
    w.field("minY", m.minY);
    w.field("maxY", m.maxY);
    w.field("minRT90X", m.minRT90X);
    w.field("minRT90Y", m.minRT90Y);
    w.field("minLat", m.minLat);
    w.field("maxLat", m.maxLat);
    w.field("minLong", m.minLong);
    w.field("maxLong", m.maxLong);
    w.values("bransleIndex", m.bransleIndex);
    // Each pair becomes a two-element array without names, so the order of the two numbers carries
    // their meaning.
    w.array("stamInfoIndex", m.stamInfoIndex, [&](const std::array<int, 2>& p) {
        w.beginArray();
        w.value(p[0]);
        w.value(p[1]);
        w.endArray();
    });
    w.values("dgvEfterTrsl", m.dgvEfterTrsl);
    w.field("SI", m.SI);
    w.values("missingCoord", m.missingCoord);
    w.field("granSpGrIndex", m.granSpGrIndex);
    w.field("filePath", m.filePath);
    // Only the entries the table returns are written, each as column, row and the two numbers of
    // the cell: {1,2} at column 3, row 7 gives [3,7,1,2].
    w.array("SIArr", m.SIArr.entries(), [&](const TCellTable<std::array<int, 2>>::TEntry& e) {
        w.beginArray();
        w.value(e.column);
        w.value(e.row);
        w.value(e.value[0]);
        w.value(e.value[1]);
        w.endArray();
    });
    w.field("Xylocalc", m.Xylocalc);
    w.key("oaiInfo");
    w.beginObject();
    w.field("StartDate", m.oaiInfo.StartDate);
    w.field("ObjectUserID", m.oaiInfo.ObjectUserID);
    w.field("ForestCertification", m.oaiInfo.ForestCertification);
    w.field("LoggingFormCode", m.oaiInfo.LoggingFormCode);
    w.field("LoggingFormDescription", m.oaiInfo.LoggingFormDescription);
    w.field("ObjectArea", m.oaiInfo.ObjectArea);
    w.field("LoggingOrganisationName", m.oaiInfo.LoggingOrganisationName);
    w.field("LoggingOrganisationBusinessId", m.oaiInfo.LoggingOrganisationBusinessId);
    w.field("ForestOwnerName", m.oaiInfo.ForestOwnerName);
    w.field("ForestOwnerBusinessID", m.oaiInfo.ForestOwnerBusinessID);
    w.field("ContractNo", m.oaiInfo.ContractNo);
    w.field("RealEstateIDObject", m.oaiInfo.RealEstateIDObject);
    w.endObject();
    w.array("felledStem", m.felledStem, [&](const TStem& s) { WriteStem(w, s); });
    w.values("stemNumArr", m.stemNumArr);
    w.values("stemKeyArr", m.stemKeyArr);
    w.values("refDiamHeight", m.refDiamHeight);
    w.field("endDate", m.endDate);
    WriteMatrix(w, "stemDefaults", m.stemDefaults);
    w.field("machineKey", m.machineKey);
    w.field("MachAppl", m.MachAppl);
    w.values("trslArr", m.trslArr);
    w.array("TrackData", m.TrackData, [&](const TTrackData& t) { WriteTrack(w, t); });
    w.field("TrackMaxX", m.TrackMaxX);
    w.field("TrackMinX", m.TrackMinX);
    w.field("TrackMaxY", m.TrackMaxY);
    w.field("TrackMinY", m.TrackMinY);
    w.endObject();
    // Appended to the buffer directly, since going through value() would put a comma after the
    // root object and quote the line break.
    w.out += '\n';
    // QByteArray shares its data on copying, so returning the member does not duplicate the whole
    // text.
    return w.out;
}

} // namespace stemlyx
