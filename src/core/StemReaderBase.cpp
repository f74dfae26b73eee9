/*
 * Reads a range of stem elements into a machine's lists of processed and felled stems and writes
 * the order in which they came to stemNumArr. Run takes the stems one by one and drops repeated
 * keys, while windows of coming processed stems are read ahead by forked readers on several
 * threads. Such a reader writes nothing to the machine: what it would have changed is held in a
 * TAlone record, which commitAlone applies when the stem's turn comes. A record read on a guess
 * that no longer holds is passed over and its stem read again in order. If a stem fails, Run
 * restores the counters and cuts the lists back to the stems before it.
 */
#include "core/StemReaderBase.h"

#include "common/Errors.h"
#include "common/Numbers.h"
#include "core/StemlyxChild.h"
#include "widgets/AppState.h"
#include "widgets/Controls.h"
#include "widgets/Messages.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <atomic>
#include <functional>
#include <system_error>
#include <thread>

namespace stemlyx::reading {

namespace {

// Whatever is not one of these two categories, an empty text included, is read as a felled stem by
// Run and left alone by the read ahead.
bool IsProcessing(const QString& category)
{
    return category == QLatin1String("SingleTreeProcessing") || category == QLatin1String("MultiTreeProcessing");
}

} // namespace

namespace {

// -1 means no count was set, so the number of processors decides; 0 turns the read ahead off.
std::atomic<int> readAheadThreads{-1};
// Stems read ahead at a time: the records waiting to be taken stay few.
std::atomic<int> readAheadWindow{4096};

size_t ReadAheadThreads()
{
    const int set = readAheadThreads.load();
    if (set >= 0)
        return static_cast<size_t>(set);
    // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of 1.
    // With 1, stems are still read ahead, on the calling thread.
    return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
}

// One per thread, so a caller sees the counts of the last Run on its own thread.
thread_local TReadAheadCount lastCount;

} // namespace

TReadAheadCount LastReadAheadCount()
{
    return lastCount;
}

void SetReadAheadThreads(int threads)
{
    // A negative count becomes 0 and so turns the read ahead off; it does not bring back the
    // choice by processor count.
    readAheadThreads = std::max(0, threads);
}

void SetReadAheadWindow(int stems)
{
    readAheadWindow = stems > 0 ? stems : 4096;
}

TStemReaderBase::TStemReaderBase(TChildForm& form, TMachine& target) : form_(form), target_(target) {}

// Reads the stems first to last, both included, after those the machine already holds. processed_
// and felled_ are the indices of the last record of each list, so an empty list has -1 and the
// newest entry of stemNumArr lies at processed_ + felled_ + 1. With 3 processed and 2 felled stems
// they are 2 and 1; one more processed stem makes processed_ 3 and goes to entry 3 + 1 + 1 = 5,
// the sixth.
void TStemReaderBase::Run(int first, int last)
{
    const int count = StemCount();
    const int P = static_cast<int>(target_.stem.size());
    const int F = static_cast<int>(target_.felledStem.size());
    // Room for every stem of the range that exists; an index beyond the list
    // fails before anything is written for it.
    const int n = std::max(0, std::min(last, count - 1) - std::max(first, 0) + 1);
    // The records are added as the stems are read; the list grows by at
    // least half of itself, so that the files of an aggregate copy each
    // earlier stem a bounded number of times.
    const size_t room = static_cast<size_t>(P + n);
    // With a capacity of 100 and room needed for 101, this reserves 150.
    if (target_.stem.capacity() < room)
        target_.stem.reserve(std::max(room, target_.stem.capacity() + target_.stem.capacity() / 2));
    // Sized for the case that each stem of the range gets an entry; repeated keys and
    // continuations get none, and cutBack removes what is left over.
    target_.stemNumArr.resize(static_cast<size_t>(P + F + n));
    // Marks where this call's processed stems begin, so that readProcessed never joins a part onto
    // a stem of an earlier call.
    firstProcessed_ = P;
    processed_ = P - 1;
    felled_ = F - 1;

    // A stem whose reading fails is dropped whole: its record (or, for a
    // continuation, what it added to the stem it joins) and its key.
    int processedBefore = processed_, felledBefore = felled_;
    std::int64_t currentKey = 0;
    // True from the moment a key is entered until its stem is complete. A failure outside that
    // span has written nothing for the stem, so there is nothing to take back.
    bool keyAdded = false;
    IXMLNode current;
    int currentIndex = first;
    ahead_.clear();
    aheadFirst_ = std::max(first, 0);
    lastCount = TReadAheadCount();
    const int aheadLast = std::min(last, count - 1);
    const bool ahead = ReadAheadThreads() > 0;
    const int window = readAheadWindow.load();
    try {
        for (int i = first; i <= last; ++i) {
            currentIndex = i;
            current_ = i;
            // Emptied before StemAt, so that a failure there is not reported under the name of the
            // stem before.
            current = IXMLNode();
            const IXMLNode s = StemAt(i);
            current = s;
            // The next stems read ahead once those before are taken.
            if (ahead && i >= aheadFirst_ + static_cast<int>(ahead_.size()) && i <= aheadLast)
                readAhead(i, std::min(aheadLast, i + (window - 1)));
            xml::ForgetLastRead();
            // A stem read ahead has its key and category read.
            const TAlone* a = readAheadAt(s);
            const std::int64_t key = a ? a->stem.stemKey : StemKey(s);
            // The dictionary belongs to the form and not to this reader, so keys entered before
            // this call count as read too. The first stem with a key is the one kept.
            if (form_.stemKeyDict.contains(key)) {
                ++repeatedKeys_;
                continue;
            }
            form_.stemKeyDict.insert(key, true);
            currentKey = key;
            keyAdded = true;
            processedBefore = processed_;
            felledBefore = felled_;
            // Without this, a failure in an ordinary stem would put back the copy saved for an
            // earlier continuation.
            joinedBefore_.reset();
            const QString category = !a                ? TextOf(Child(s, "ProcessingCategory"))
                                     : a->kind == 0 ? QStringLiteral("SingleTreeProcessing")
                                                    : QStringLiteral("MultiTreeProcessing");
            if (IsProcessing(category))
                readProcessed(s, key, category);
            else
                readFelled(s, key, category);
            keyAdded = false;
        }
    } catch (...) {
        // For a continuation processedBefore is the stem it joins, as readProcessed takes its
        // increment back, so the saved copy returns to its own place. For any other stem the
        // restored counters let cutBack drop the half-read record.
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
    ahead_.clear();
    writeLogLines();
    cutBack();
    // Where this call's stems begin: P in the processed list, P + F in stemNumArr. Added only
    // after a reading that went through.
    target_.readParts.push_back({P, P + F});
}

// Gives the record at index, growing the list when it is too short and otherwise overwriting what
// stood there, so no value of an earlier record remains. A record passed in `read` is moved from.
// The reference holds only until the list next reallocates.
TStem& TStemReaderBase::slot(std::vector<TStem>& records, int index, TStem* read)
{
    const size_t i = static_cast<size_t>(index);
    if (i >= records.size()) {
        records.resize(i);
        if (read)
            records.push_back(std::move(*read));
        else
            records.emplace_back();
    } else {
        records[i] = read ? std::move(*read) : TStem();
    }
    return records[i];
}

// Makes the three lists agree with the two counters. Since the counters hold last indices, each
// size is one more, and stemNumArr holds the sum of both.
void TStemReaderBase::cutBack()
{
    target_.stem.resize(static_cast<size_t>(processed_ + 1));
    target_.felledStem.resize(static_cast<size_t>(felled_ + 1));
    target_.stemNumArr.resize(static_cast<size_t>(processed_ + 1 + felled_ + 1));
    // The choice to include felled stems can be made only when there are some.
    if (form_.cbInklFalldaStamordn)
        form_.cbInklFalldaStamordn->setEnabled(!target_.felledStem.empty());
}

// Gathers what was counted during the reading into log lines; a count of zero gives no line, and
// without a log the method does nothing.
void TStemReaderBase::writeLogLines()
{
    if (!form_.Memo6)
        return;
    const TTexts& tx = Texts();
    auto sel = [this](const TText& t) { return form_.SelLang(t.first, t.second); };
    QStringList lines;
    if (missingResults_ > 0)
        lines << form_.SelLang(QStringLiteral("%1 beräknade värden från Xylocalc saknas i filen (första i stam %2) "
                                              "och sätts till 0."),
                               QStringLiteral("%1 values of the calculation module are missing from the file "
                                              "(the first in stem %2) and are set to 0."))
                     .arg(QString::number(missingResults_), missingStem_);
    if (repeatedKeys_ > 0)
        lines << form_.SelLang(QStringLiteral("%1 stammar lästes inte in: deras StemKey var redan läst."),
                               QStringLiteral("%1 stems were dropped: their StemKey had already been read."))
                     .arg(repeatedKeys_);
    const QString lead = AggregateReading ? QString() : QStringLiteral("\r\n");
    if (correctedCount_ > 0) {
        // Each number was added with a comma and a space after it, so the last two characters go:
        // "3, 7, " becomes "3, 7" before the full stop.
        correctedList_.chop(2);
        const QString list = sel(tx.correctedHead) + correctedList_ + QLatin1Char('.');
        const QString count = sel(AggregateReading ? tx.correctedCountAggregate : tx.correctedCount);
        lines << lead + QString::number(correctedCount_) + count + list;
    }
    if (joinedCount_ > 0) {
        joinedList_.chop(2);
        const QString list = sel(tx.joinedHead) + joinedList_ + QLatin1Char('.');
        lines << lead + QString::number(joinedCount_) + sel(tx.joinedCount) + list;
    }
    if (!lines.isEmpty())
        form_.Memo6->addLines(lines);
}

void TStemReaderBase::outOfBoundsMessage(const TText& text)
{
    // Shows the message only while the last processed record has index 1, so that a file with many
    // such positions does not open a box for each. The test reads the counter of the reader
    // filling the machine, which is why a read ahead holds its messages back until commitAlone.
    if (processed_ != 1)
        return;
    Messages().showMessage(form_.SelLang(text.first, text.second));
}

void TStemReaderBase::readIdentity(const IXMLNode& s, std::int64_t key, TStem& t)
{
    t.stemKey = key;
    t.stemNumber = StemNumber(s);
    t.objKey = ObjectKey(s);
    t.spGrKey = SpeciesGroupKey(s);
    t.harvDate = TextOf(Child(s, "HarvestDate"));
}

// ---- felled stems -----------------------------------------------------------------

void TStemReaderBase::readFelled(const IXMLNode& s, std::int64_t key, const QString& category)
{
    // The counter goes up first, because the entry, the slot and the numbers in the log all build
    // on the index of the stem being read. Felled stems share stemNumArr with processed ones, and
    // FelledEntry makes the entry that tells them apart.
    ++felled_;
    target_.stemNumArr[static_cast<size_t>(processed_ + felled_ + 1)] = FelledEntry(felled_);
    TStem& t = slot(target_.felledStem, felled_);
    t.felled = true;
    readIdentity(s, key, t);
    SetBioAdapt(t, TextOf(Child(s, "BioEnergyAdaption")));

    felledPosition(s, t);

    const bool singleTree = category == QLatin1String("SingleTreeFelling");
    const IXMLNode body = Child(s, singleTree ? "SingleTreeFelledStem" : "MultiTreeFelledStem");
    const IXMLNode refDiam = Child(body, "ReferenceDiameter");
    const QString refText = TextOf(refDiam);
    if (!refText.isEmpty()) {
        t.refDiam = StrToInt(refText);
        // refDiamHeight has one height per kind: 0 and 1 for processed single and multi tree
        // stems, 2 and 3 for felled ones. The first height that is not zero stays for the kind.
        std::int64_t& height = target_.refDiamHeight[singleTree ? 2 : 3];
        if (height == 0)
            height = SignedBits(xml::conv::ToCardinal(refDiam.GetAttribute("referenceDiameterHeight")));
    }
    const IXMLNode dbh = Child(body, "DBH");
    t.dbh = dbh ? SignedBits(xml::conv::ToCardinal(dbh.NodeValue())) : 0;
    // Must be set before results, which picks the height of kind 2 or 3 by it.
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

// Turns an altitude that is no finite number into a missing place: the latitude becomes NaN, while
// altitudeNoNumber keeps the reason. It has to run before the projection, so that no grid position
// is worked out from the latitude as read.
void NoPlaceWithoutAltitude(TStemCoord& c)
{
    if (!std::isfinite(c.alt)) {
        c.lat = std::numeric_limits<double>::quiet_NaN();
        c.alt = 0.0;
        c.altitudeNoNumber = true;
    }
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
    t.stemCoord.lat = CoordinateFromText(latText);
    t.stemCoord.long_ = CoordinateFromText(TextOf(Child(items.base, "Longitude")));
    const QString altText = TextOf(Child(items.base, "Altitude"));
    t.stemCoord.alt = altText.trimmed().isEmpty() ? 0.0 : CoordinateFromText(altText);
    NoPlaceWithoutAltitude(t.stemCoord);
    PositionDetails(items.base, t.stemCoord);
    // The moved values go only to the projection; stemCoord keeps latitude and longitude as read.
    // A latitude of 4.5 is projected as 14.5. NaN fails the comparison and is passed on unmoved.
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

    ++processed_;
    // The stem before this one, if there is one. The test against firstProcessed_ comes first in
    // the condition and also keeps q from being used as an index when it is -1.
    const int q = processed_ - 1;
    // A stem the module marked as joined, read in this same call, takes the
    // logs of the element that follows it when that carries no results.
    const bool continuation = q >= firstProcessed_ && target_.stem[static_cast<size_t>(q)].forestFuel.sammanslagen &&
                              !Child(Child(s, "Extension"), "XylocalcResults");
    if (continuation) {
        const IXMLNode ext = Child(s, "Extension");
        ++joinedCount_;
        // processed_ is still one ahead here, which makes it the number, counted from 1, of the
        // stem being joined. The next statement takes the increment back, as a continuation gets
        // no record and no entry in stemNumArr.
        joinedList_ += QString::number(processed_) + QStringLiteral(", ");
        --processed_;
        TStem& rec = target_.stem[static_cast<size_t>(q)];
        // Copied before the first change, so that Run can restore the stem if reading this part
        // fails halfway.
        joinedBefore_ = rec;
        // Taken before LogStep adds this part's logs, so it holds the height reached by the part
        // before.
        rec.joinHeight = rec.heightLastCut;
        rec.joinedKeys.push_back(key);
        // It has no results of its own; the stem it joins keeps its DBH
        // correction.
        LogStep(s, category, rec);
        ExtensionStep(s, rec);
        ReadMakerValues(ext, rec, true);
        return;
    }

    target_.stemNumArr[static_cast<size_t>(processed_ + felled_ + 1)] = processed_;
    // The record read ahead is moved into the list, and commitAlone then makes up for what the
    // forked reader could not write. Resetting the slot afterwards frees the emptied record.
    if (TAlone* a = aheadFor(s, singleTree ? 0 : 1)) {
        TStem& t = slot(target_.stem, processed_, &a->stem);
        commitAlone(*a, t);
        ahead_[static_cast<size_t>(current_ - aheadFirst_)].reset();
        return;
    }
    TStem& t = slot(target_.stem, processed_);
    TAlone a;
    // Read in its turn, the stem may write to the machine at once, and commitAlone has only the
    // log counts left to do.
    a.immediate = true;
    a.kindHeightBefore = target_.refDiamHeight[singleTree ? 0 : 1];
    readAlone(s, key, category, t, a);
    commitAlone(a, t);
}

// Reads one processed stem using only its element, the reference height in kindHeightBefore and
// the carried state, so it can run before the stems ahead of it are taken. Effects beyond the
// stem's own record go into `a` unless a.immediate is set.
void TStemReaderBase::readAlone(const IXMLNode& s, std::int64_t key, const QString& category, TStem& t, TAlone& a)
{
    const bool singleTree = category == QLatin1String("SingleTreeProcessing");
    alone_ = &a;
    // Clears alone_ on an exception too; otherwise later calls would write into a record that is
    // gone.
    struct TDone {
        TAlone*& p;
        ~TDone() { p = nullptr; }
    } done{alone_};

    t.felled = false;
    readIdentity(s, key, t);
    ReadStemCodeAndStump(s, t);

    const IXMLNode singleBody = Child(s, "SingleTreeProcessedStem");
    ReadGrades(singleBody, t);
    SetBioAdapt(t, TextOf(Child(s, "BioEnergyAdaption")));

    const IXMLNode body = singleTree ? singleBody : Child(s, "MultiTreeProcessedStem");
    const IXMLNode refDiam = Child(body, "ReferenceDiameter");
    const int refHeight = SignedBits(xml::conv::ToCardinal(refDiam ? refDiam.GetAttribute("referenceDiameterHeight")
                                                                   : QVariant()));
    a.kind = singleTree ? 0 : 1;
    a.refHeight = refHeight;
    // The height the results are worked out with: the one the kind already has, else this stem's
    // own. With 130 set and 120 in the stem it is 130; with 0 set it is 120. aheadFor checks this
    // choice again later.
    a.kindHeight = a.kindHeightBefore == 0 ? refHeight : a.kindHeightBefore;
    if (a.immediate)
        target_.refDiamHeight[static_cast<size_t>(a.kind)] = a.kindHeight;
    t.refDiam = StrToInt(TextOf(refDiam));
    t.refH = refHeight;
    if (singleTree) {
        const IXMLNode dbh = Child(body, "DBH");
        t.dbh = SignedBits(xml::conv::ToCardinal(dbh ? dbh.NodeValue() : QVariant()));
        // Set before processedPositions, because missingCoord counts by category_.
        category_ = 0;
    } else {
        const IXMLNode dbh = Child(body, "DBH");
        t.dbh = dbh ? SignedBits(xml::conv::ToCardinal(dbh.NodeValue())) : 0;
        t.mth = true;
        category_ = 1;
    }

    processedPositions(s, t);
    ReadBoomPositioning(s, t);

    LogStep(s, category, t);
    ExtensionStep(s, t);

    t.oldDbh = -1;
    // ResultStep counts missing values in the reader's own counter, so the difference is this
    // stem's share. For a read ahead the counter is put back and the share waits for commitAlone.
    const int missingBefore = missingResults_;
    a.corrected = ResultStep(s, t, category_, false, a.kindHeight);
    a.missingResults = missingResults_ - missingBefore;
    if (!a.immediate)
        missingResults_ = missingBefore;
    ReadMakerValues(Child(s, "Extension"), t, true);
}

// Applies a stem's held-back effects in file order, after processed_ has moved to it. That order
// decides which stem sets the reference height, which one is named first in the log and whether a
// message is shown.
void TStemReaderBase::commitAlone(TAlone& a, TStem& t)
{
    if (!a.immediate) {
        std::int64_t& height = target_.refDiamHeight[static_cast<size_t>(a.kind)];
        if (height == 0)
            height = a.refHeight;
        target_.missingCoord[static_cast<size_t>(a.kind)] += a.missingCoord;
        if (a.widen)
            WidenExtent(target_, t.stemCoord);
        for (const TText* text : a.outOfBounds)
            outOfBoundsMessage(*text);
        missingResults_ += a.missingResults;
        if (a.carriedSet)
            SetCarriedState(a.carriedAfter);
    }
    // The total equals this stem's share only if there was nothing before it, so the first such
    // stem is named. If one stem lacks 3 values and a later one 2, the tests are 3 == 3 and then 5
    // == 2.
    if (missingResults_ > 0 && missingResults_ == a.missingResults)
        missingStem_ = QStringLiteral("StemKey %1, StemNumber %2").arg(QString::number(t.stemKey), QString::number(t.stemNumber));
    if (a.corrected) {
        ++correctedCount_;
        correctedList_ += QString::number(processed_ + 1) + QStringLiteral(", ");
    }
}

// The read ahead record of the current stem, or null when it lies outside the window, is not a
// processed stem, failed or was already taken. Comparing the nodes makes sure that the record
// belongs to this very element.
TStemReaderBase::TAlone* TStemReaderBase::readAheadAt(const IXMLNode& s)
{
    const int index = current_ - aheadFirst_;
    if (index < 0 || static_cast<size_t>(index) >= ahead_.size())
        return nullptr;
    TAlone* a = ahead_[static_cast<size_t>(index)].get();
    return a && a->read && a->node == s.DomNode() ? a : nullptr;
}

// Hands out a record only if reading the stem now would start from the same values. Say no height
// was set when the window was read and two stems of one kind have 130 and 120: the first sets 130,
// the second was worked out with 120, so null is returned and it is read again.
TStemReaderBase::TAlone* TStemReaderBase::aheadFor(const IXMLNode& s, int kind)
{
    TAlone* found = readAheadAt(s);
    if (!found || found->kind != kind)
        return nullptr;
    TAlone& a = *found;
    // The guesses: the reference height its results took, and the state
    // carried from the stem before.
    const std::int64_t height = target_.refDiamHeight[static_cast<size_t>(kind)];
    if ((height == 0 ? a.refHeight : height) != a.kindHeight)
        return nullptr;
    // Each stem of a window was read with the state at the window's start. A difference matters
    // only if the reading used that state.
    if (a.carriedUsed && a.carriedBefore != CarriedState())
        return nullptr;
    a.read = false;
    ++lastCount.taken;
    return &a;
}

// Reads the processed stems from first to last into ahead_, one slot per stem; a slot without a
// finished record means the stem is read in order. It returns only when its threads are done, so
// the machine does not change while they run.
void TStemReaderBase::readAhead(int first, int last)
{
    ahead_.clear();
    aheadFirst_ = std::max(first, 0);
    if (ReadAheadThreads() == 0)
        return;
    std::vector<pugi::xml_node> stems;
    stems.reserve(static_cast<size_t>(std::max(0, last - aheadFirst_ + 1)));
    try {
        for (int i = aheadFirst_; i <= last; ++i)
            stems.push_back(StemAt(i).DomNode());
    } catch (...) {
        // A stem that cannot be had fails in order, after those before it.
    }
    const size_t n = stems.size();
    if (n == 0)
        return;
    // Sized before the threads start. Each then fills only the slots of its own range, so the list
    // needs no lock.
    ahead_.resize(n);
    // Keeps the document alive until the threads are joined, since their views hold no share in
    // it.
    const xml::DocPtr doc = StemAt(aheadFirst_).OwnerDocument();
    // Copied once, so that every stem of the window starts from the same guess, whichever thread
    // reads it.
    const std::int64_t heights[2] = {target_.refDiamHeight[0], target_.refDiamHeight[1]};
    const int carried = CarriedState();

    auto readRange = [&](TStemReaderBase& r, size_t from, size_t to) {
        const xml::TReadOnlyViews readOnly;
        // Views without a share in the document, which this thread keeps:
        // their copies touch no counter that the other threads touch too.
        const xml::DocPtr unshared(xml::DocPtr(), doc.get());
        for (size_t i = from; i < to; ++i) {
            // An exception leaving a thread's function would end the program, so each is caught at
            // its own stem and the rest of the range goes on.
            try {
                const IXMLNode s(unshared, stems[i]);
                const QString category = TextOf(Child(s, "ProcessingCategory"));
                if (!IsProcessing(category))
                    continue;
                ahead_[i] = std::make_unique<TAlone>();
                TAlone& a = *ahead_[i];
                const std::int64_t key = r.StemKey(s);
                a.node = stems[i];
                a.kindHeightBefore = heights[category == QLatin1String("SingleTreeProcessing") ? 0 : 1];
                a.carriedBefore = carried;
                // Begins anew for each stem; otherwise the state left by the last stem this reader
                // read would leak in and carriedBefore would not tell what was used.
                r.BeginCarried(carried);
                r.readAlone(s, key, category, a.stem, a);
                a.carriedUsed = r.CarriedStateUsed();
                a.carriedSet = r.CarriedStateSet();
                a.carriedAfter = r.CarriedState();
                a.read = true;
            } catch (...) {
                // Read again in order, where its message names it.
                ahead_[i].reset();
            }
        }
        xml::ForgetLastRead();
    };

    // A thread takes no fewer stems than this.
    constexpr size_t kStemsPerThread = 32;
    // Both divisions round up. For 65 stems and 8 threads there are 3 parts of 22, and the ranges
    // are 0 to 22, 22 to 44 and 44 to 65, the last cut off at n.
    const size_t parts = std::min<size_t>(ReadAheadThreads(), (n + kStemsPerThread - 1) / kStemsPerThread);
    const size_t chunk = (n + parts - 1) / parts;
    // A reader of its own for each part, as readAlone keeps its working state in members such as
    // alone_, category_ and missingResults_.
    std::vector<std::unique_ptr<TStemReaderBase>> readers;
    try {
        for (size_t p = 0; p < parts; ++p)
            readers.push_back(Fork());
    } catch (...) {
        // Without readers every stem is read in order.
        ahead_.clear();
        return;
    }
    std::vector<std::thread> workers;
    // n stands for nothing left over; it moves down only if a thread cannot be started.
    size_t inlineFrom = n;
    // Begins at 1 because the calling thread reads part 0 itself.
    for (size_t p = 1; p < parts; ++p) {
        const size_t from = std::min(n, p * chunk), to = std::min(n, from + chunk);
        try {
            workers.emplace_back(readRange, std::ref(*readers[p]), from, to);
        } catch (const std::system_error&) {
            // No more threads: the rest is read here.
            inlineFrom = from;
            break;
        }
    }
    readRange(*readers[0], 0, std::min(n, chunk));
    if (inlineFrom < n)
        readRange(*readers[0], inlineFrom, n);
    // Must come before the return and before the count below: the threads use readers and other
    // locals of this method and write to ahead_.
    for (std::thread& w : workers)
        w.join();
    lastCount.read += static_cast<int>(
        std::count_if(ahead_.begin(), ahead_.end(), [](const std::unique_ptr<TAlone>& a) { return a && a->read; }));
}

void TStemReaderBase::processedPositions(const IXMLNode& s, TStem& t)
{
    // Clears both positions first, since the method may return before either is read.
    for (TStemCoord* c : {&t.stemCoord, &t.stemCoordCraneTip}) {
        c->lat = c->long_ = c->alt = 0.0;
        c->RT90X = c->RT90Y = 0;
        c->SW99X = c->SW99Y = 0.0;
        c->altitudeNoNumber = false;
    }
    const TPositionItems items = FindPositionItems(s);
    if (items.all.empty()) {
        // A base position is counted as missing in three cases: no position at all, no latitude,
        // or values off the earth. A missing crane tip position is not counted.
        missingCoord();
        return;
    }
    BlankZeroPosition(items.base);

    auto altitude = [](const IXMLNode& item) {
        const QString text = TextOf(Child(item, "Altitude"));
        return text.trimmed().isEmpty() ? 0.0 : CoordinateFromText(text);
    };

    const QString latText = TextOf(Child(items.base, "Latitude"));
    if (latText.isEmpty()) {
        missingCoord();
    } else {
        TStemCoord& c = t.stemCoord;
        c.lat = CoordinateFromText(latText);
        c.long_ = CoordinateFromText(TextOf(Child(items.base, "Longitude")));
        c.alt = altitude(items.base);
        NoPlaceWithoutAltitude(c);
        PositionDetails(items.base, c);
        projectMoved(c, Texts().baseOutOfBounds);
        // A latitude or longitude off the earth is a missing position.
        if (!IsGeodetic(c.lat, c.long_))
            missingCoord();
        // Widening the machine's extent waits for commitAlone, which finds the projected position
        // in the record.
        if (alone_ && !alone_->immediate)
            alone_->widen = true;
        else
            WidenExtent(target_, c);
    }

    const QString craneLat = TextOf(Child(items.craneTip, "Latitude"));
    if (!items.craneTip || craneLat.isEmpty())
        return;
    TStemCoord& k = t.stemCoordCraneTip;
    k.lat = CoordinateFromText(craneLat);
    k.long_ = CoordinateFromText(TextOf(Child(items.craneTip, "Longitude")));
    k.alt = altitude(items.craneTip);
    NoPlaceWithoutAltitude(k);
    projectMoved(k, Texts().outOfBounds);
    ReadExtensionGnss(Child(s, "Extension"), k);
    PositionDetails(items.craneTip, k);
}

void TStemReaderBase::missingCoord()
{
    if (alone_ && !alone_->immediate)
        ++alone_->missingCoord;
    else
        ++target_.missingCoord[static_cast<size_t>(category_)];
}

// Projects a position, moving a latitude or longitude below 10 up by 10 for the projection alone;
// c keeps the values as read. Both can be moved, which gives two messages.
void TStemReaderBase::projectMoved(TStemCoord& c, const TText& text)
{
    auto outOfBounds = [&] {
        if (alone_ && !alone_->immediate)
            alone_->outOfBounds.push_back(&text);
        else
            outOfBoundsMessage(text);
    };
    double lat = c.lat;
    double lon = c.long_;
    if (lat < 10.0) {
        lat += 10.0;
        outOfBounds();
    }
    if (lon < 10.0) {
        lon += 10.0;
        outOfBounds();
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
    // Names the stem with which the count left zero, that is, the first with missing values.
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
