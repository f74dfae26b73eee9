#include "core/StemReaderBase.h"

#include "common/Errors.h"
#include "common/Numbers.h"
#include "core/StemlyxChild.h"
#include "widgets/AppState.h"
#include "widgets/Controls.h"
#include "widgets/Messages.h"

#include <algorithm>

namespace stemlyx::reading {

namespace {

bool IsProcessing(const QString& category)
{
    return category == QLatin1String("SingleTreeProcessing") || category == QLatin1String("MultiTreeProcessing");
}

} // namespace

TStemReaderBase::TStemReaderBase(TChildForm& form, TMachine& target) : form_(form), target_(target) {}

void TStemReaderBase::Run(int first, int last)
{
    const int count = StemCount();
    const int P = static_cast<int>(target_.stem.size());
    const int F = static_cast<int>(target_.felledStem.size());
    // Room for every stem of the range that exists; an index beyond the list
    // fails before anything is written for it.
    const int n = std::max(0, std::min(last, count - 1) - std::max(first, 0) + 1);
    target_.stem.resize(static_cast<size_t>(P + n));
    target_.felledStem.resize(static_cast<size_t>(F + n));
    target_.stemNumArr.resize(static_cast<size_t>(P + F + n));
    firstProcessed_ = P;
    processed_ = P - 1;
    felled_ = F - 1;

    // A stem whose reading fails is dropped whole: its record (or, for a
    // continuation, what it added to the stem it joins) and its key.
    int processedBefore = processed_, felledBefore = felled_;
    std::int64_t currentKey = 0;
    bool keyAdded = false;
    IXMLNode current;
    int currentIndex = first;
    try {
        for (int i = first; i <= last; ++i) {
            currentIndex = i;
            current = IXMLNode();
            const IXMLNode s = StemAt(i);
            current = s;
            xml::ForgetLastRead();
            const std::int64_t key = StemKey(s);
            if (form_.stemKeyDict.contains(key))
                continue;
            form_.stemKeyDict.insert(key, true);
            currentKey = key;
            keyAdded = true;
            processedBefore = processed_;
            felledBefore = felled_;
            joinedBefore_.reset();
            const QString category = TextOf(Child(s, "ProcessingCategory"));
            if (IsProcessing(category))
                readProcessed(s, key, category);
            else
                readFelled(s, key, category);
            keyAdded = false;
        }
    } catch (...) {
        if (keyAdded) {
            form_.stemKeyDict.remove(currentKey);
            if (joinedBefore_)
                target_.stem[static_cast<size_t>(processedBefore)] = std::move(*joinedBefore_);
            processed_ = processedBefore;
            felled_ = felledBefore;
        }
        cutBack();
        // The message names the file, the stem and the value.
        reading::RethrowWithContext(form_, reading::FileOf(current),
                                    current ? reading::StemDescription(form_, current, currentIndex) : QString());
    }
    writeLogLines();
    cutBack();
}

void TStemReaderBase::cutBack()
{
    target_.stem.resize(static_cast<size_t>(processed_ + 1));
    target_.felledStem.resize(static_cast<size_t>(felled_ + 1));
    target_.stemNumArr.resize(static_cast<size_t>(processed_ + 1 + felled_ + 1));
    if (form_.cbInklFalldaStamordn)
        form_.cbInklFalldaStamordn->setEnabled(!target_.felledStem.empty());
}

void TStemReaderBase::writeLogLines()
{
    if (!form_.Memo6)
        return;
    const TTexts& tx = Texts();
    auto sel = [this](const TText& t) { return form_.SelLang(t.first, t.second); };
    if (missingResults_ > 0)
        form_.Memo6->addLine(form_.SelLang(QStringLiteral("%1 beräknade värden från Xylocalc saknas i filen (första i stam %2) "
                                                          "och sätts till 0."),
                                           QStringLiteral("%1 values of the calculation module are missing from the file "
                                                          "(the first in stem %2) and are set to 0."))
                                 .arg(QString::number(missingResults_), missingStem_));
    const QString lead = AggregateReading ? QString() : QStringLiteral("\r\n");
    if (correctedCount_ > 0) {
        correctedList_.chop(2);
        const QString list = sel(tx.correctedHead) + correctedList_ + QLatin1Char('.');
        const QString count = sel(AggregateReading ? tx.correctedCountAggregate : tx.correctedCount);
        form_.Memo6->addLine(lead + QString::number(correctedCount_) + count + list);
    }
    if (joinedCount_ > 0) {
        joinedList_.chop(2);
        const QString list = sel(tx.joinedHead) + joinedList_ + QLatin1Char('.');
        form_.Memo6->addLine(lead + QString::number(joinedCount_) + sel(tx.joinedCount) + list);
    }
}

void TStemReaderBase::outOfBoundsMessage(const TText& text)
{
    if (processed_ != 1)
        return;
    Messages().showMessage(form_.SelLang(text.first, text.second));
}

// ---- felled stems -----------------------------------------------------------------

void TStemReaderBase::readFelled(const IXMLNode& s, std::int64_t key, const QString& category)
{
    ++felled_;
    target_.stemNumArr[static_cast<size_t>(processed_ + felled_ + 1)] = FelledEntry(felled_);
    TStem& t = target_.felledStem[static_cast<size_t>(felled_)];
    t.felled = true;
    t.stemKey = key;
    t.stemNumber = StemNumber(s);
    t.objKey = ObjectKey(s);
    t.spGrKey = SpeciesGroupKey(s);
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
            height = SignedBits(xml::conv::ToCardinal(refDiam.GetAttribute("referenceDiameterHeight")));
    }
    const IXMLNode dbh = Child(body, "DBH");
    t.dbh = dbh ? SignedBits(xml::conv::ToCardinal(dbh.NodeValue())) : 0;
    if (!singleTree)
        t.mth = true;
    for (const IXMLNode& v : Children(body, "StemVolume")) {
        const QString cat = AttrText(v, "stemVolumeCategory");
        if (cat == QLatin1String("m3sobEstimated"))
            t.m3sob = StrToFloat(v.Text());
        else if (cat == QLatin1String("m3subEstimated"))
            t.m3sub = StrToFloat(v.Text());
    }

    const IXMLNode ext = Child(s, "Extension");
    ReadMakerValues(ext, t, !singleTree);
    ReadCabinBoomDistance(ext, t);

    category_ = 1;
    t.oldDbh = -1;
    results(s, t, true);
}

void TStemReaderBase::felledPosition(const IXMLNode& s, TStem& t)
{
    t.stemCoord.RT90X = t.stemCoord.RT90Y = 0;
    t.stemCoord.SW99X = t.stemCoord.SW99Y = 0.0;
    const TPositionItems items = FindPositionItems(s);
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
    const QString altText = TextOf(Child(items.base, "Altitude"));
    t.stemCoord.alt = altText.trimmed().isEmpty() ? 0.0 : StrToFloat(altText);
    PositionDetails(items.base, t.stemCoord);
    float lat = static_cast<float>(t.stemCoord.lat);
    float lon = static_cast<float>(t.stemCoord.long_);
    if (lat < 10.0f) {
        lat = lat + 10.0f;
        outOfBoundsMessage(Texts().outOfBounds);
    }
    if (lon < 10.0f) {
        lon = lon + 10.0f;
        outOfBoundsMessage(Texts().outOfBounds);
    }
    projector_.Project(t.stemCoord, lat, lon);
    WidenExtent(target_, t.stemCoord);
}

// ---- processed stems --------------------------------------------------------------

void TStemReaderBase::readProcessed(const IXMLNode& s, std::int64_t key, const QString& category)
{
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
        joinedBefore_ = *rec;
        rec->joinHeight = rec->heightLastCut;
        rec->joinedKeys.push_back(key);
    } else {
        target_.stemNumArr[static_cast<size_t>(processed_ + felled_ + 1)] = processed_;
        rec = &target_.stem[static_cast<size_t>(processed_)];
        TStem& t = *rec;
        t.felled = false;
        t.stemKey = key;
        t.stemNumber = StemNumber(s);
        t.objKey = ObjectKey(s);
        t.spGrKey = SpeciesGroupKey(s);
        t.harvDate = TextOf(Child(s, "HarvestDate"));
        ReadStemCodeAndStump(s, t);

        const IXMLNode singleBody = Child(s, "SingleTreeProcessedStem");
        ReadGrades(singleBody, t);
        SetBioAdapt(t, TextOf(Child(s, "BioEnergyAdaption")));

        const IXMLNode body = singleTree ? singleBody : Child(s, "MultiTreeProcessedStem");
        const IXMLNode refDiam = Child(body, "ReferenceDiameter");
        const int refHeight = SignedBits(xml::conv::ToCardinal(refDiam ? refDiam.GetAttribute("referenceDiameterHeight")
                                                                       : QVariant()));
        std::int64_t& height = target_.refDiamHeight[singleTree ? 0 : 1];
        if (height == 0)
            height = refHeight;
        t.refDiam = StrToInt(TextOf(refDiam));
        t.refH = refHeight;
        if (singleTree) {
            const IXMLNode dbh = Child(body, "DBH");
            t.dbh = SignedBits(xml::conv::ToCardinal(dbh ? dbh.NodeValue() : QVariant()));
            category_ = 0;
        } else {
            const IXMLNode dbh = Child(body, "DBH");
            t.dbh = dbh ? SignedBits(xml::conv::ToCardinal(dbh.NodeValue())) : 0;
            t.mth = true;
            category_ = 1;
        }

        processedPositions(s, t);
        ReadBoomPositioning(s, t);
    }

    TStem& t = *rec;
    LogStep(s, category, t);
    ExtensionStep(s, t);

    // A continuation has no results of its own; the stem it joins keeps its
    // DBH correction.
    if (!continuation) {
        t.oldDbh = -1;
        results(s, t, false);
    }
    ReadMakerValues(ext, t, true);
}

void TStemReaderBase::processedPositions(const IXMLNode& s, TStem& t)
{
    for (TStemCoord* c : {&t.stemCoord, &t.stemCoordCraneTip}) {
        c->lat = c->long_ = c->alt = 0.0;
        c->RT90X = c->RT90Y = 0;
        c->SW99X = c->SW99Y = 0.0;
    }
    const TPositionItems items = FindPositionItems(s);
    if (items.all.empty()) {
        ++target_.missingCoord[static_cast<size_t>(category_)];
        return;
    }
    BlankZeroPosition(items.base);

    auto altitude = [](const IXMLNode& item) {
        const QString text = TextOf(Child(item, "Altitude"));
        return text.trimmed().isEmpty() ? 0.0 : StrToFloat(text);
    };

    const QString latText = TextOf(Child(items.base, "Latitude"));
    if (latText.isEmpty()) {
        ++target_.missingCoord[static_cast<size_t>(category_)];
    } else {
        TStemCoord& c = t.stemCoord;
        c.lat = StrToFloat(latText);
        c.long_ = StrToFloat(TextOf(Child(items.base, "Longitude")));
        c.alt = altitude(items.base);
        PositionDetails(items.base, c);
        projectMoved(c, Texts().baseOutOfBounds);
        WidenExtent(target_, c);
    }

    const QString craneLat = TextOf(Child(items.craneTip, "Latitude"));
    if (!items.craneTip || craneLat.isEmpty())
        return;
    TStemCoord& k = t.stemCoordCraneTip;
    k.lat = StrToFloat(craneLat);
    k.long_ = StrToFloat(TextOf(Child(items.craneTip, "Longitude")));
    k.alt = altitude(items.craneTip);
    projectMoved(k, Texts().outOfBounds);
    ReadExtensionGnss(Child(s, "Extension"), k);
    PositionDetails(items.craneTip, k);
}

void TStemReaderBase::projectMoved(TStemCoord& c, const TText& text)
{
    double lat = c.lat;
    double lon = c.long_;
    if (lat < 10.0) {
        lat += 10.0;
        outOfBoundsMessage(text);
    }
    if (lon < 10.0) {
        lon += 10.0;
        outOfBoundsMessage(text);
    }
    projector_.Project(c, lat, lon);
}

void TStemReaderBase::results(const IXMLNode& s, TStem& t, bool felled)
{
    // The reference height of the stem's own kind, in the machine being
    // filled.
    const size_t kind = felled ? (t.mth ? 3 : 2) : static_cast<size_t>(category_);
    const int missingBefore = missingResults_;
    const bool corrected = ResultStep(s, t, category_, felled, target_.refDiamHeight[kind]);
    if (missingBefore == 0 && missingResults_ > 0)
        missingStem_ = QStringLiteral("StemKey %1, StemNumber %2").arg(QString::number(t.stemKey), QString::number(t.stemNumber));
    if (!corrected)
        return;
    ++correctedCount_;
    // Felled stems are listed by their felled number after an "F".
    correctedList_ += (felled ? QStringLiteral("F") + QString::number(felled_ + 1) : QString::number(processed_ + 1)) +
                      QStringLiteral(", ");
}

} // namespace stemlyx::reading
