#pragma once
// The frame of the stem readers of both schema families: stems sorted into
// processed and felled ones, the felling order, positions and extent,
// joining of a continuation onto the stem the module marked as joined, the
// module's results, and the log lines of a call. A family gives what its
// documents make different (typed keys, positions' details, logs, the
// diameter vector of its stem diameters, some texts).
#include "core/ReaderShared.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace stemlyx {

class TChildForm;

namespace reading {

// Threads that read stems ahead of the reading in order; 0: every stem is
// read in order only. By default the machine's cores, at most 8.
void SetReadAheadThreads(int threads);
// Stems read ahead at a time (by default 4096; 0 or less: the default).
void SetReadAheadWindow(int stems);
// Of the last reading on this thread: the processed stems read ahead, and
// those of them taken as read (the others were read again in order).
struct TReadAheadCount {
    int read = 0, taken = 0;
};
TReadAheadCount LastReadAheadCount();

class TStemReaderBase {
public:
    using TText = std::pair<QString, QString>; // Swedish, English

    // Texts of the messages and log lines, per family.
    struct TTexts {
        TText baseOutOfBounds; // base position of a processed stem
        TText outOfBounds;     // felled stem, crane tip
        TText correctedHead;
        TText correctedCount;          // single window
        TText correctedCountAggregate; // aggregate reading
        TText joinedHead;
        TText joinedCount;
    };

    TStemReaderBase(TChildForm& form, TMachine& target);
    virtual ~TStemReaderBase() = default;

    // Reads the stems first..last of the document's first machine into the
    // target. A stem whose key the window has read before leaves no trace.
    // On an error the target keeps exactly the stems read before the failing
    // one (no empty or half-read records, and the failing stem's key is not
    // kept), the log lines are not written, and the error goes on.
    void Run(int first, int last);

protected:
    virtual int StemCount() = 0;
    virtual IXMLNode StemAt(int index) = 0;
    virtual std::int64_t StemKey(const IXMLNode& stem) = 0;
    virtual std::int64_t StemNumber(const IXMLNode& stem) = 0;
    virtual int ObjectKey(const IXMLNode& stem) = 0;
    virtual int SpeciesGroupKey(const IXMLNode& stem) = 0;
    // Quality values and date of a position item that was read.
    virtual void PositionDetails(const IXMLNode& item, TStemCoord& c) {}
    // The log step of a processed stem (also for a continuation).
    virtual void LogStep(const IXMLNode& stem, const QString& category, TStem& t) = 0;
    // The extension step of a processed stem: direction and crane angle,
    // cabin-boom distance, defects, diameter vector.
    virtual void ExtensionStep(const IXMLNode& stem, TStem& t) = 0;
    // The module's results; whether a corrected DBH was taken.
    virtual bool ResultStep(const IXMLNode& stem, TStem& t, int category, bool felled, std::int64_t kindHeight) = 0;
    virtual const TTexts& Texts() const = 0;
    // A reader of the same family for another thread, made on this one.
    virtual std::unique_ptr<TStemReaderBase> Fork() const = 0;
    // What a family carries from one stem to the next, and whether the stem
    // being read used it before setting it (see BeginCarried).
    virtual int CarriedState() const { return 0; }
    virtual void SetCarriedState(int state) {}
    virtual bool CarriedStateUsed() const { return false; }
    virtual bool CarriedStateSet() const { return false; }
    // Starts the tracking of the carried state for one stem.
    virtual void BeginCarried(int state) {}

    TChildForm& form_;
    TMachine& target_;
    // Requested module values the stems read do not carry (left 0).
    int missingResults_ = 0;
    // Stems dropped because their StemKey had already been read.
    int repeatedKeys_ = 0;

private:
    // A processed stem read on its own (not joined to the one before), and
    // what its reading does to the reader and the machine beyond its
    // record. Read ahead on a worker thread, with a guess of the state it
    // depends on, or in order, where the effects take place at once.
    struct TAlone {
        bool immediate = false;
        bool read = false;
        pugi::xml_node node;
        TStem stem;
        int kind = 0;                    // 0 single-tree, 1 multi-tree
        int refHeight = 0;               // its reference diameter height
        std::int64_t kindHeightBefore = 0; // the machine's, before it
        std::int64_t kindHeight = 0;       // taken for its results
        int missingCoord = 0;
        bool widen = false;
        std::vector<const TText*> outOfBounds;
        int missingResults = 0;
        bool corrected = false;
        int carriedBefore = 0, carriedAfter = 0;
        bool carriedUsed = false, carriedSet = false;
    };
    void readAlone(const IXMLNode& s, std::int64_t key, const QString& category, TStem& t, TAlone& a);
    void commitAlone(TAlone& a, TStem& t);
    // The stem read ahead for the current index, when its guesses hold.
    TAlone* aheadFor(const IXMLNode& s, int kind);
    // The stem read ahead for the current index, whatever its guesses.
    TAlone* readAheadAt(const IXMLNode& s);
    // Reads the processed stems first..last ahead, on worker threads.
    void readAhead(int first, int last);
    // Key, number, object, species group and harvest date.
    void readIdentity(const IXMLNode& s, std::int64_t key, TStem& t);
    void readFelled(const IXMLNode& s, std::int64_t key, const QString& category);
    void readProcessed(const IXMLNode& s, std::int64_t key, const QString& category);
    void felledPosition(const IXMLNode& s, TStem& t);
    void processedPositions(const IXMLNode& s, TStem& t);
    void results(const IXMLNode& s, TStem& t, bool felled);
    void outOfBoundsMessage(const TText& text);
    // Projects the position read into c; a value below 10 degrees is moved up
    // by 10 for the projection only (with the message).
    void projectMoved(TStemCoord& c, const TText& text);
    // A stem without a (base) position, counted per kind.
    void missingCoord();
    void writeLogLines();
    void cutBack();
    // The record at index of a machine's records, made when it is the next
    // one; read: the record read ahead that it takes.
    static TStem& slot(std::vector<TStem>& records, int index, TStem* read = nullptr);

    TProjector projector_;
    TAlone* alone_ = nullptr; // the stem being read on its own
    std::vector<std::unique_ptr<TAlone>> ahead_;
    int aheadFirst_ = 0;
    int current_ = 0;
    int firstProcessed_ = 0; // index of the first processed stem of this call
    int processed_ = -1;
    int felled_ = -1;
    int category_ = 0;
    int correctedCount_ = 0;
    int joinedCount_ = 0;
    QString correctedList_;
    QString missingStem_; // the first stem with missing module values
    QString joinedList_;
    // The stem a continuation is being joined to, as it was before.
    std::optional<TStem> joinedBefore_;
};

// A position whose altitude is no number (NaN, INF) is no place, as one
// whose latitude or longitude is not: its latitude is made not-a-number.
void NoPlaceWithoutAltitude(TStemCoord& c);

} // namespace reading
} // namespace stemlyx
