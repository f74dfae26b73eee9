// Stems of a document below schema 4.0: the shared stem reader with the typed
// keys of the 2.1 views, the logs with their positions in the log's extension,
// and the diameter vectors of "DiameterValue" elements.
#include "common/Errors.h"
#include "common/Numbers.h"
#include "core/HprDocuments.h"
#include "core/ReaderShared.h"
#include "core/StemReaderBase.h"
#include "core/StemlyxChild.h"
#include "widgets/AppState.h"

#include <memory>
#include <string_view>
#include <vector>

namespace stemlyx {

namespace {

using namespace hpr::v21;
using reading::AttrText;
using reading::Child;
using reading::Children;
using reading::SignedBits;
using reading::TextOf;
using xml::IXMLNode;

// Reads the value as unsigned first and then applies the same SignedBits step as the keys.
int CardinalOf(const QVariant& v)
{
    return SignedBits(xml::conv::ToCardinal(v));
}

const reading::TStemReaderBase::TTexts& Texts21()
{
    // Built once on the first call; the reference handed out stays valid for the rest of the
    // program.
    static const reading::TStemReaderBase::TTexts texts{
        {QStringLiteral("Koordinatsystem troligen utanför giltigt intervall!"),
         QStringLiteral("Coordinates may be out of valid bounds!")},
        {QStringLiteral("Koordinatsystem utanför giltigt intervall!"), QStringLiteral("Coordinates out of valid bounds!")},
        {QStringLiteral("DBH-värde har korrigerats för stam med index "),
         QStringLiteral(" DBH corrected for stems with index ")},
        {QStringLiteral(" DBH-värde(n) har korrigerats. "), QStringLiteral(" DBH-values have been corrected. ")},
        {QStringLiteral(" DBH-värde(n) har korrigerats. "), QStringLiteral(" DBH-values have been corrected.")},
        {QStringLiteral("Sammanslagning har skett för stam med index "), QStringLiteral("Stem indexes have been merged ")},
        {QStringLiteral(" sammanslagning(ar) av stammar har gjorts. "), QStringLiteral(" stems have been merged. ")},
    };
    return texts;
}

// Supplies the shared reader with what differs in the 2.1 schema. The one thing it carries from
// stem to stem is productPosition_, so a stem's result can depend on the stems read before it.
class TStemReader21 final : public reading::TStemReaderBase {
public:
    TStemReader21(TChildForm& form, TMachine& target) : TStemReaderBase(form, target)
    {
        // The stem list is taken from machine 0, so without a document this is reported as a list
        // index error before anything is accessed.
        if (HprDocV2.IsNull())
            throw ERunError::listIndex(0);
        stems_ = HprDocV2.Get_Machine()[0].Get_Stem();
    }

protected:
    int StemCount() override { return stems_.Count(); }
    IXMLNode StemAt(int index) override { return stems_[index]; }
    // The stem key and number keep their 64-bit type, while the object and species group keys
    // below are turned into int by SignedBits, the form the definitions reader uses for its
    // dictionary keys.
    std::int64_t StemKey(const IXMLNode& s) override { return IXMLStemHarvestedProductionType(s).Get_StemKey(); }
    std::int64_t StemNumber(const IXMLNode& s) override { return IXMLStemHarvestedProductionType(s).Get_StemNumber(); }
    int ObjectKey(const IXMLNode& s) override { return SignedBits(IXMLStemHarvestedProductionType(s).Get_ObjectKey()); }
    int SpeciesGroupKey(const IXMLNode& s) override
    {
        return SignedBits(IXMLStemHarvestedProductionType(s).Get_SpeciesGroupKey());
    }
    void LogStep(const IXMLNode& s, const QString& category, TStem& t) override;
    void ExtensionStep(const IXMLNode& s, TStem& t) override;
    bool ResultStep(const IXMLNode& s, TStem& t, int category, bool felled, std::int64_t kindHeight) override
    {
        return reading::ReadModuleResults(form_, Child(s, "Extension"), t, category, felled, kindHeight,
                                          &missingResults_);
    }
    const TTexts& Texts() const override { return Texts21(); }
    // The new reader works on the same form and target but starts with its own flags; the position
    // state has to be handed over through SetCarriedState or BeginCarried.
    std::unique_ptr<TStemReaderBase> Fork() const override { return std::make_unique<TStemReader21>(form_, target_); }
    int CarriedState() const override { return productPosition_ ? 1 : 0; }
    void SetCarriedState(int state) override { productPosition_ = state != 0; }
    bool CarriedStateUsed() const override { return productUsed_; }
    bool CarriedStateSet() const override { return productSet_; }
    // Starts a stretch with an assumed state and forgets the earlier use. If CarriedStateUsed is
    // still false afterwards, the stretch did not depend on the assumption, for example because
    // its first log position named the receiver position before anything else.
    void BeginCarried(int state) override
    {
        productPosition_ = state != 0;
        productUsed_ = productSet_ = false;
    }

private:
    void logPosition(const IXMLNode& logExt, TLog& log);

    IXMLStemHarvestedProductionTypeList stems_;
    reading::TProjector projector_;
    // Whether the last "receiverPosition" of a log position named the
    // product position; it carries over to items without one.
    bool productPosition_ = false;
    // Since BeginCarried: whether it was read before it was set, and set.
    bool productUsed_ = false;
    bool productSet_ = false;
    // Reads of the flag must go through here, as a direct read of productPosition_ would miss that
    // the carried state mattered. CarriedState is the exception, since it only passes the state
    // on.
    bool productPosition()
    {
        if (!productSet_)
            productUsed_ = true;
        return productPosition_;
    }
};

// Picks the single-tree or multi-tree body by category and describes to ReadLogs how a 2.1 log is
// read. Any category other than SingleTreeProcessing is treated as multi-tree.
void TStemReader21::LogStep(const IXMLNode& s, const QString& category, TStem& t)
{
    const bool singleTree = category == QLatin1String("SingleTreeProcessing");
    const IXMLNode body = Child(s, singleTree ? "SingleTreeProcessedStem" : "MultiTreeProcessedStem");
    reading::TLogSchema schema;
    schema.logKey = [](const IXMLNode& n) { return SignedBits(IXMLLogHarvestedProductionType(n).Get_LogKey()); };
    schema.prodKey = [](const IXMLNode& n) { return SignedBits(IXMLLogHarvestedProductionType(n).Get_ProductKey()); };
    schema.length = [](const IXMLNode& measurement) {
        const IXMLNode length = Child(measurement, "LogLength");
        // A missing length element is passed on as an empty QVariant, leaving its treatment to the
        // conversion.
        return CardinalOf(length ? length.NodeValue() : QVariant());
    };
    schema.position = [this](const IXMLNode& n, TLog& log) {
        const IXMLNode logExt = Child(n, "Extension");
        // A log without coordinates keeps its logCoord as it is and leaves the carried position
        // state unchanged.
        if (Child(logExt, "LogCoordinates"))
            logPosition(logExt, log);
    };
    reading::ReadLogs(Children(body, "Log"), t, schema);
}

// Goes through the attributes of all position items first, then takes the coordinates if the
// product position is in force. Attributes are handled in document order: receiverPosition
// switches the state and the quality attributes after it count only while it is on.
void TStemReader21::logPosition(const IXMLNode& logExt, TLog& log)
{
    TStemCoord& c = log.logCoord;
    const std::vector<IXMLNode> items = Children(logExt, "LogCoordinates");
    for (const IXMLNode& lc : items) {
        for (pugi::xml_attribute a : lc.DomNode().attributes()) {
            const std::string_view name = xml::ns::LocalOf(a.name());
            const QString value = QString::fromUtf8(a.value());
            if (name == "receiverPosition") {
                productPosition_ = value == reading::ProductPositionText();
                productSet_ = true;
            } else if (!productPosition()) {
                // Skips attributes that belong to another receiver position. An item without
                // receiverPosition follows the one before it, even if that was in an earlier log
                // or stem.
                continue;
            }
            else if (name == "qualityIndicatorGNSS")
                c.QualityIndicator = value;
            else if (name == "noOfSatellitesInUseGNSS")
                c.NoOfSatellites = StrToIntDef(value, 0);
            else if (name == "accuracyCoordinate")
                c.AccuracyCoordinate = static_cast<float>(StrToFloatDef(value, 0.0));
        }
    }

    if (productPosition()) {
        const IXMLNode first = items.empty() ? IXMLNode() : items.front();
        // A missing or empty value leaves that coordinate 0.
        auto number = [](const IXMLNode& n) {
            const QString text = TextOf(n);
            return text.isEmpty() ? 0.0 : CoordinateFromText(text);
        };
        c.lat = number(Child(first, "Latitude"));
        c.long_ = number(Child(first, "Longitude"));
        c.alt = number(Child(first, "Altitude"));
        // Needs all three numbers in place, and must run before the projection below, which uses
        // the latitude and longitude it leaves.
        reading::NoPlaceWithoutAltitude(c);
        if (const IXMLNode date = Child(first, "CoordinateDate"))
            c.coordDate = date.Text();
        if (const IXMLNode ext = Child(first, "Extension")) {
            if (const IXMLNode qib = Child(ext, "QualityIndicatorBearing"))
                c.QualityIndicatorBearing = qib.Text();
            if (const IXMLNode bad = Child(ext, "BearingAsDecimal"))
                c.BearingAsDecimal = static_cast<float>(StrToFloat(bad.Text()));
        }
    }
    // Runs in both cases; without a product position it projects the latitude and longitude the
    // log already had.
    projector_.Project(c, c.lat, c.long_);
}

void TStemReader21::ExtensionStep(const IXMLNode& s, TStem& t)
{
    const IXMLNode ext = Child(s, "Extension");
    reading::ReadFellCutInfo(ext, t);
    reading::ReadCabinBoomDistance(ext, t);
    reading::ReadDefects(ext, t);
    // The special vector takes precedence. Only when there is none, and parsing is switched on,
    // are the DiameterValue elements read.
    const bool special = reading::ReadDiameterVectorSpecial(ext, t);
    if (special || !ParseDiameterVector)
        return;
    const IXMLNode diameters = Child(Child(s, "SingleTreeProcessedStem"), "StemDiameters");
    if (!diameters)
        return;
    // The average diameters at the positions 0, 10, 20, ... cm.
    try {
        // Filled apart from the stem, so that a value that does not convert cannot leave a
        // half-read vector in it.
        std::vector<int> v;
        v.reserve(reading::kDiaVectorRoom);
        for (const IXMLNode& d : Children(diameters, "DiameterValue")) {
            if (AttrText(d, "diameterMeasurementCategory") != QLatin1String("Average"))
                continue;
            // Keeps one value every 10 cm: position 20 is taken, 25 is not. The vector stores no
            // positions, so a value's index stands for its place along the stem.
            if (CardinalOf(d.GetAttribute("diameterPosition")) % 10 != 0)
                continue;
            v.push_back(StrToInt(d.Text()));
        }
        t.diaVector = std::move(v);
    } catch (const ERunError&) {
        // Only conversion and other run errors of this kind end here; the stem itself is kept and
        // reading goes on.
        reading::DiameterVectorFailed(t);
    }
}

} // namespace

// A fresh reader for each call, so the position state starts as false and nothing carries over
// from an earlier call.
void TChildForm::ReadStems(TMachine& target, int first, int last)
{
    TStemReader21(*this, target).Run(first, last);
}

} // namespace stemlyx
