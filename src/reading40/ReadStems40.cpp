// Stems of a schema 4.0 document: the shared stem reader with the typed keys
// of the 4.0 views, the quality values and dates of positions, the logs with
// their own positions, and the diameter vectors of "StemDiameters".
#include "reading40/Reading40.h"

#include "common/Errors.h"
#include "common/Numbers.h"
#include "core/HprDocuments.h"
#include "core/ReaderShared.h"
#include "core/StemReaderBase.h"
#include "core/StemlyxChild.h"
#include "widgets/AppState.h"

#include <memory>

namespace stemlyx {

using namespace hpr::v40;
using reading::AttrText;
using reading::Child;
using reading::Children;
using reading::HasValue;
using reading::LowKey;
using reading::SignedBits;
using reading::TextOf;
using xml::IXMLNode;

namespace {

// GNSS values of a position item (its attributes) and its date.
void ReadPositionDetails(const IXMLNode& item, TStemCoord& c)
{
    // A missing item leaves c as it was.
    if (!item)
        return;
    // Each value is written only when its attribute is there, so an absent one keeps what c
    // already held. A number that is present but unreadable becomes 0 instead.
    const QString quality = AttrText(item, "qualityIndicatorGNSS");
    if (!quality.isEmpty())
        c.QualityIndicator = quality;
    const QString satellites = AttrText(item, "noOfSatellitesInUseGNSS");
    if (!satellites.isEmpty())
        c.NoOfSatellites = StrToIntDef(satellites, 0);
    const QString accuracy = AttrText(item, "accuracyCoordinate");
    if (!accuracy.isEmpty())
        c.AccuracyCoordinate = static_cast<float>(StrToFloatDef(accuracy, 0.0));
    const IXMLNode date = Child(item, "CoordinateDate");
    if (HasValue(date))
        c.coordDate = date.Text();
}

// A coordinate; 0 when absent or empty.
double NumberOrZero(const IXMLNode& n)
{
    // Text of blanks alone counts as empty and never reaches the conversion.
    const QString text = TextOf(n);
    return text.trimmed().isEmpty() ? 0.0 : CoordinateFromText(text);
}

// "LogCoordinates" of a log: a "Product position" gives the log's position
// with its quality values, date and bearing; any such element is projected.
void ReadLogPosition(const reading::TProjector& projector, const IXMLNode& logNode, TLog& log)
{
    const IXMLNode lc = Child(logNode, "LogCoordinates");
    if (!lc)
        return;
    TStemCoord& c = log.logCoord;
    // Only this receiver position may fill the log's own coordinate; for another one the values in
    // c stay untouched up to the projection.
    if (AttrText(lc, "receiverPosition") == reading::ProductPositionText()) {
        ReadPositionDetails(lc, c);
        c.lat = NumberOrZero(Child(lc, "Latitude"));
        c.long_ = NumberOrZero(Child(lc, "Longitude"));
        c.alt = NumberOrZero(Child(lc, "Altitude"));
        // Needs latitude, longitude and altitude already set, and has to run before the
        // projection, which reads the first two from c.
        reading::NoPlaceWithoutAltitude(c);
        if (const IXMLNode bearing = Child(lc, "LogBearing")) {
            // The element can carry its accuracy attribute without having a value, so the two are
            // tested separately.
            if (HasValue(bearing))
                c.BearingAsDecimal = static_cast<float>(StrToFloatDef(bearing.Text(), 0.0));
            const QString accuracy = AttrText(bearing, "accuracyMachineBearing");
            if (!accuracy.isEmpty())
                c.AccuracyMachineBearing = static_cast<float>(StrToFloatDef(accuracy, 0.0));
        }
        if (const IXMLNode ext = Child(lc, "Extension"))
            if (const IXMLNode qib = Child(ext, "QualityIndicatorBearing"))
                c.QualityIndicatorBearing = qib.Text();
    }
    // Outside the branch on purpose of the rule above: for another receiver position it projects
    // the latitude and longitude that c came with.
    projector.Project(c, c.lat, c.long_);
}

// The initialisers are matched to the members of TTexts by position, Swedish before English in
// each pair, so a pair may not be moved or left out even where two look alike. The table is built
// on the first call and shared afterwards.
const reading::TStemReaderBase::TTexts& Texts40()
{
    static const reading::TStemReaderBase::TTexts texts{
        {QStringLiteral("Koordinatsystem utanför giltigt intervall!"), QStringLiteral("Coordinates out of valid bounds!")},
        {QStringLiteral("Koordinatsystem utanför giltigt intervall!"), QStringLiteral("Coordinates out of valid bounds!")},
        {QStringLiteral("DBH-värde har korrigerats för stam med index "),
         QStringLiteral("DBH values corrected for stems with index ")},
        {QStringLiteral(" DBH-värde(n) har korrigerats. "), QStringLiteral(" DBH-values corrected ")},
        {QStringLiteral(" DBH-värde(n) har korrigerats. "), QStringLiteral(" DBH-values corrected. ")},
        {QStringLiteral("Sammanslagning har skett för stam med index "), QStringLiteral("Stem indexes has been merged ")},
        {QStringLiteral(" sammanslagning(ar) av stammar har gjorts. "), QStringLiteral(" stems have been merged. ")},
    };
    return texts;
}

// The part of the stem reader that knows schema 4.0. The base class runs through the stems and
// calls these overrides, which wrap the plain node in its typed 4.0 view to get at the keys, or
// pass it on to the step functions below.
class TStemReader40 final : public reading::TStemReaderBase {
public:
    TStemReader40(TChildForm& form, TMachine& target) : TStemReaderBase(form, target)
    {
        if (HprDocV4.IsNull())
            throw ERunError::listIndex(0);
        // Fetched once here, so that StemCount and StemAt answer from the same list and an index
        // below the count fits it.
        stems_ = HprDocV4.Get_Machine().Get_Item(0).Get_Stem();
    }

protected:
    int StemCount() override { return stems_.Count(); }
    IXMLNode StemAt(int index) override { return stems_.Get_Item(index); }
    // Stays at 64 bits, unlike the object and species group keys, which LowKey brings down to the
    // int that the window's dictionaries use.
    std::int64_t StemKey(const IXMLNode& s) override
    {
        return static_cast<std::int64_t>(IXMLStemHarvestedProductionType(s).Get_StemKey());
    }
    std::int64_t StemNumber(const IXMLNode& s) override { return IXMLStemHarvestedProductionType(s).Get_StemNumber(); }
    int ObjectKey(const IXMLNode& s) override { return LowKey(IXMLStemHarvestedProductionType(s).Get_ObjectKey()); }
    int SpeciesGroupKey(const IXMLNode& s) override
    {
        return LowKey(IXMLStemHarvestedProductionType(s).Get_SpeciesGroupKey());
    }
    void PositionDetails(const IXMLNode& item, TStemCoord& c) override { ReadPositionDetails(item, c); }
    void LogStep(const IXMLNode& s, const QString& category, TStem& t) override
    {
        ReadLogs_v4(form_, IXMLStemHarvestedProductionType(s), category, t);
    }
    void ExtensionStep(const IXMLNode& s, TStem& t) override
    {
        ReadStemExtension_v4(form_, IXMLStemHarvestedProductionType(s), t);
    }
    // Passes the reader's own counter along, so requested values that stems lack add up over the
    // stems this reader handles.
    bool ResultStep(const IXMLNode& s, TStem& t, int category, bool felled, std::int64_t kindHeight) override
    {
        return ReadModuleResults_v4(form_, IXMLStemHarvestedProductionType(s), t, category, felled, kindHeight,
                                    &missingResults_);
    }
    const TTexts& Texts() const override { return Texts40(); }
    // The new reader has the same form and target but fetches its own stem list in its
    // constructor, so HprDocV4 must still be loaded when this is called.
    std::unique_ptr<TStemReaderBase> Fork() const override { return std::make_unique<TStemReader40>(form_, target_); }

private:
    IXMLStemHarvestedProductionTypeList stems_;
};

} // namespace

void ReadStems_v4(TChildForm& f, TMachine& target, int first, int last)
{
    // The reader lives only for this call; its constructor throws before any stem is read when
    // there is no document.
    TStemReader40(f, target).Run(first, last);
}

// Describes the 4.0 log layout to the shared log reader through callbacks: how to get the two
// keys, the length and the position from a log node. Any category other than single-tree
// processing is looked up as multi-tree.
void ReadLogs_v4(TChildForm& f, const IXMLStemHarvestedProductionType& S, const QString& pc, TStem& P)
{
    const bool singleTree = pc == QLatin1String("SingleTreeProcessing");
    const IXMLNode body = Child(S, singleTree ? "SingleTreeProcessedStem" : "MultiTreeProcessedStem");
    const reading::TProjector projector;
    reading::TLogSchema schema;
    schema.logKey = [](const IXMLNode& n) { return SignedBits(IXMLLogHarvestedProductionType(n).Get_LogKey()); };
    schema.prodKey = [](const IXMLNode& n) { return LowKey(IXMLLogHarvestedProductionType(n).Get_ProductKey()); };
    // A decimal length, rounded halves to even.
    schema.length = [](const IXMLNode& measurement) {
        // 366.5 becomes 366 and 367.5 becomes 368, because a half goes to the even neighbour.
        return SaturatedInt(Round(StrToFloat(TextOf(Child(measurement, "LogLength")))));
    };
    // Captures projector by reference, which holds because ReadLogs uses the schema before this
    // function returns.
    schema.position = [&projector](const IXMLNode& n, TLog& log) { ReadLogPosition(projector, n, log); };
    reading::ReadLogs(Children(body, "Log"), P, schema);
}

// The first three steps and the special vector read from the Extension element. The special vector
// takes precedence: the standard StemDiameters are consulted only when it gave nothing and
// ParseDiameterVector is on.
void ReadStemExtension_v4(TChildForm& f, const IXMLStemHarvestedProductionType& S, TStem& P)
{
    const IXMLNode ext = Child(S, "Extension");
    reading::ReadFellCutInfo(ext, P);
    reading::ReadCabinBoomDistance(ext, P);
    reading::ReadDefects(ext, P);
    const bool special = reading::ReadDiameterVectorSpecial(ext, P);
    if (special || !ParseDiameterVector)
        return;
    // Looked up under the single-tree element alone, so a multi-tree processed stem ends here
    // without a vector from this source.
    const IXMLNode diameters = Child(Child(S, "SingleTreeProcessedStem"), "StemDiameters");
    if (!diameters)
        return;
    // The average diameters at the positions 0, 10, 20, ... cm.
    try {
        // Collected apart from P, so a bad number halfway through does not leave a partly filled
        // vector in the stem. If several vectors are marked Average, their values are appended in
        // document order.
        std::vector<int> v;
        v.reserve(reading::kDiaVectorRoom);
        for (const IXMLNode& vector : Children(diameters, "DiameterVector")) {
            if (AttrText(vector, "diameterMeasurementCategory") != QLatin1String("Average"))
                continue;
            // POS 0, 10 and 20 pass, 15 does not. The position itself is not stored, so a value's
            // place in v has to stand for it.
            for (const IXMLNode& d : Children(vector, "DIA"))
                if (xml::conv::ToCardinal(d.GetAttribute("POS")) % 10 == 0)
                    v.push_back(StrToInt(d.Text()));
        }
        P.diaVector = std::move(v);
    } catch (const ERunError&) {
        // Takes only run errors, such as a diameter that is no number; the stem is kept and
        // reading goes on. Other exceptions pass through to the caller.
        reading::DiameterVectorFailed(P);
    }
}

// Results are looked for in the stem's Extension element; everything else is passed through
// unchanged to the shared reader.
bool ReadModuleResults_v4(TChildForm& f, const IXMLStemHarvestedProductionType& S, TStem& R, int category,
                          bool felled, std::int64_t kindHeight, int* missing)
{
    return reading::ReadModuleResults(f, Child(S, "Extension"), R, category, felled, kindHeight, missing);
}

} // namespace stemlyx
