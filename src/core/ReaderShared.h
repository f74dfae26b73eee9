#pragma once
// Pieces of hpr reading that do not depend on the schema family: walks over
// the generic node operations, the merging of definitions into a window,
// the stem steps whose element names both families share, the module's
// results per stem, the undoing of a file an aggregate does not take, and
// the record of 64-bit definition keys read into a window. Defined in
// ReaderNodes, ReaderDefinitions, ReaderStems and ReaderAggregates.cpp.
#include "core/TypeDefs.h"
#include "hprmodel/XmlNode.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

class QWidget;

namespace stemlyx {

class TCheckBox;
class TChildForm;
class TComboBox;

namespace reading {

using xml::IXMLNode;

// Namespace in which the harvester maker writes its own stem values (the
// size of a multi-tree bunch and the reject reason of its multi-tree
// control). Elements in it match by local name and namespace together.
inline constexpr std::string_view kHarvesterMakerNs = "urn:harvester-maker:stanford2010:extension";

QString BasePositionText();     // "Base machine position"
QString CraneTipPositionText(); // "Crane tip position when felling the tree"
QString ProductPositionText();  // "Product position"

// ---- generic nodes ----------------------------------------------------------------

// First child element of that name in the parent's namespace; null when
// none or when the parent is null. Creates nothing.
IXMLNode Child(const IXMLNode& parent, std::string_view name);
// The node's text; empty for a null view.
QString TextOf(const IXMLNode& node);
// Present with a non-empty value.
bool HasValue(const IXMLNode& node);
// An attribute's value; empty when absent (nothing is created).
QString AttrText(const IXMLNode& node, std::string_view name);
// Child elements of that name, in document order.
std::vector<IXMLNode> Children(const IXMLNode& parent, std::string_view name);
// Every child element, in document order.
std::vector<IXMLNode> ElementChildren(const IXMLNode& parent);
IXMLNode FirstElementChild(const IXMLNode& parent);
// Element number index of the list; the list-index error when absent.
IXMLNode ElementAt(const std::vector<IXMLNode>& children, int index);
// A child of the harvester maker's namespace, by local name.
IXMLNode MakerChild(const IXMLNode& ext, std::string_view localName);
// The first "Machine" under the root; the list-index error when none.
IXMLNode FirstMachine(const IXMLNode& root);

// The key of a definition as the window's dictionaries hold it: its low 32
// bits read as a signed integer.
constexpr int LowKey(std::uint64_t key) noexcept
{
    return static_cast<int>(static_cast<std::uint32_t>(key));
}
// An unsigned 32-bit value as the signed number of the same bits, so that
// a class limit written back as -20 reads -20 again.
constexpr int SignedBits(std::uint32_t value) noexcept
{
    return static_cast<int>(value);
}

// ---- projection -------------------------------------------------------------------

// RT90 (rounded) and the chosen grid of one position.
class TProjector {
public:
    // The grid named by CoordSyst; an unknown name raises its error.
    TProjector();
    // Projects (lat, lon), c's position as read or moved from below 10
    // degrees; when c's latitude and longitude as read are no place on the
    // earth, c gets no grid position.
    void Project(TStemCoord& c, double lat, double lon) const;

private:
    int grid_;
};

// Widens the machine's extent by a projected base position; a position
// whose projection failed widens nothing.
void WidenExtent(TMachine& m, const TStemCoord& c);

// ---- definitions --------------------------------------------------------------------

// Appends a new species group's name to every species list of the window.
void AddSpeciesChoice(TChildForm& f, const QString& name);
// Appends a product name to the product lists (with its position where the
// list keeps one).
void AddProductChoice(TChildForm& f, const QString& name, int index);

// Where a definition read joins those the window holds, found by hash so
// that reading stays linear in the number of definitions: species groups by
// user id and bark function category (the last so held), classified
// products by user id and class limits (the first whose matrices agree),
// the unclassified product by name (the last product so named). Made from
// the window's lists when a file's definitions are read, kept up as they grow.
class TDefinitionIndex {
public:
    explicit TDefinitionIndex(const TMachine& m);

    // The held group a group read joins; -1 when none.
    int SpeciesGroup(const TSpGrDef& read) const;
    void AddSpeciesGroup(const TSpGrDef& def, int position);

    // The first held product a classified one read joins; -1 when none.
    int ClassifiedProduct(const std::vector<TProdDef>& held, const TProdDef& read, bool withMatrices) const;
    void AddClassifiedProduct(const TProdDef& def, int position);

    // The last held product of that name; -1 when none.
    int LastNamed(const QString& name) const;
    // A new product at position, named so.
    void AddName(const QString& name, int position);
    // The product at position takes the name `after` for `before`.
    void Rename(const QString& before, const QString& after, int position);

    // The groups of the file being read: those held that it joined or added,
    // and the new ones beyond the window's limit.
    QSet<int> fileGroups;
    QSet<std::pair<QString, QString>> groupsBeyondLimit;

private:
    struct TShape {
        QString userId;
        std::vector<int> diam, length;
        bool operator==(const TShape& o) const { return userId == o.userId && diam == o.diam && length == o.length; }
    };
    friend size_t qHash(const TShape& s, size_t seed) noexcept;
    // The products of one user id and classes, in position order.
    struct TShapeEntries {
        int first = -1;
        int firstWithoutMatrix = -1;  // passes any matrices
        QHash<size_t, std::vector<int>> byMatrices;
    };
    static size_t MatrixHash(const TProdDef& def);
    static bool WithoutMatrix(const TProdDef& def);

    QHash<std::pair<QString, QString>, int> species_;
    QHash<TShape, TShapeEntries> products_;
    QHash<QString, std::vector<int>> names_; // ascending positions
};

// The most species groups a window holds: each is a column of the species
// tables and an item of every species list.
inline constexpr int kMaxSpeciesGroups = 250;

// Puts a species group read whole into machine.spGrDef: it joins the last
// held group of the same user id and bark function category (which then
// takes every field of the one read), or becomes a new one, whose name the
// species lists get. The key goes into spGrIndexDict and the group's key
// list. Returns the group's position. A new group beyond kMaxSpeciesGroups
// is only counted (-1): CheckSpeciesGroupLimit refuses the file afterwards.
int MergeSpeciesGroup(TChildForm& f, TDefinitionIndex& index, int key, TSpGrDef read);
// After a file's groups: refuses the file when groups were beyond the limit,
// with a message that says what holds too many, the file itself or the
// window with the file (naming it and the count the window would reach).
void CheckSpeciesGroupLimit(const TChildForm& f, const TDefinitionIndex& index, const QString& file);

// 'F', 'V', 'M' or the null character for a "BuckingCriteria" text.
QChar BuckingCriterion(const QString& text);

// One "ProductMatrixItem", as both families write it.
struct TMatrixItem {
    std::uint32_t diameterLower = 0;
    std::uint32_t lengthLower = 0;
    int distribution = 0;
    int limitation = 0;
    int price = 0;
    QString bucking;
};
// The items of a "ProductMatrixes" element, read on demand. The price is
// a signed number in files below 4.0 and an unsigned one from 4.0 on.
class TMatrixItems {
public:
    TMatrixItems(const IXMLNode& productMatrixes, bool unsignedPrice);
    int Count() const { return static_cast<int>(items_.size()); }
    // The list-index error for an index beyond the items.
    TMatrixItem Item(int index) const;

private:
    std::vector<IXMLNode> items_;
    bool unsignedPrice_;
};

// Cells a single matrix item may fill (it fills every cell).
inline constexpr std::int64_t kMaxFilledMatrixCells = 250000;
// Refuses, with a message naming the product, class counts whose matrices
// the file's items cannot fill: more cells than items (with two or more
// items), or more than kMaxFilledMatrixCells for one item.
void CheckMatrixSize(const TChildForm& f, const QString& userId, int items, int R, int L);
// The four matrices of R diameter by L length classes. Items run through
// the lengths first unless the first two share their length class; one
// item fills every cell. Distribution rows whose sum is neither 0 nor 100
// are scaled to per cent (halves to even).
void BuildProductMatrices(const TMatrixItems& items, int R, int L, TProdDef& into);
// Whether the distribution, bucking and limitation cells of read equal those
// of entry over the entry's distribution; prices are not compared.
bool SameMatrices(const TProdDef& read, const TProdDef& entry);
// The texts a joined product takes from the definition read last.
void TakeProductTexts(TProdDef& entry, const TProdDef& read);
// The species index (position + 1) of a product's species-group key; when
// the key cannot be read or was not read before, the message and nothing.
std::optional<std::uint8_t> ProductSpeciesIndex(const TChildForm& f, const std::function<int()>& key);
// The one product of unclassified logs, in the window's language, with its
// fixed classes; its position (created, and added to the product lists, at
// the first call).
int UnclassifiedProductEntry(TChildForm& f, TDefinitionIndex& index);
// Records a product key for position h.
void MapProductKey(TChildForm& f, int key, int h);
// The window's product definitions (machine.prodDef).
std::vector<TProdDef>& HeldProducts(TChildForm& f);

// A text element of a typed view: read as a text, or as the node it is.
inline QString ViewText(const QString& text) { return text; }
inline QString ViewText(const IXMLNode& node) { return node.Text(); }
QString ViewText(double value); // as FloatToStr writes it

// The business id of the first "ProductDestination"; "-" when none.
template <class TClassified>
QString ProductDestination(const TClassified& c)
{
    if (!c.FindChild("ProductDestination"))
        return QStringLiteral("-");
    try {
        return c.Get_ProductDestination().Get_Item(0).Get_BusinessID();
    } catch (const std::exception&) {
        return QStringLiteral("-");
    }
}

// A classified product definition (a typed view of either family) read whole
// and merged into the window's products: it joins the first held one of the
// same user id, classes and matrices (which takes its texts and species), or
// becomes a new one. unsignedPrice: as for TMatrixItems. Its position.
template <class TClassified>
int ReadClassifiedProduct(TChildForm& f, TDefinitionIndex& index, const TClassified& c, const QString& userId,
                          bool unsignedPrice)
{
    std::vector<TProdDef>& defs = HeldProducts(f);

    TProdDef read;
    read.prodUserID = userId;
    const auto diameters = c.Get_DiameterDefinition().Get_DiameterClasses().Get_DiameterClass();
    for (int i = 0; i < diameters.Count(); ++i)
        read.diamDef.diamCl.push_back(SignedBits(diameters.Get_Item(i).Get_DiameterClassLowerLimit()));
    // Limits a cutting window lowered below 0 read as those numbers.
    const auto lengths = c.Get_LengthDefinition().Get_LengthClass();
    for (int i = 0; i < lengths.Count(); ++i)
        read.lengthDef.lengthCl.push_back(SignedBits(lengths.Get_Item(i).Get_LengthClassLowerLimit()));
    const TMatrixItems items(c.FindChild("ProductMatrixes"), unsignedPrice);
    const bool withMatrices = items.Count() >= 1;
    if (withMatrices)
        CheckMatrixSize(f, userId, items.Count(), static_cast<int>(read.diamDef.diamCl.size()),
                        static_cast<int>(read.lengthDef.lengthCl.size()));
    if (withMatrices)
        BuildProductMatrices(items, static_cast<int>(read.diamDef.diamCl.size()),
                             static_cast<int>(read.lengthDef.lengthCl.size()), read);

    const int h = index.ClassifiedProduct(defs, read, withMatrices);

    read.prodName = c.Get_ProductName();
    read.modDate = c.Get_ModificationDate().Text();
    read.prodInfo = ViewText(c.Get_ProductInfo());
    read.prodVersion = ViewText(c.Get_ProductVersion());
    read.prodGrName = c.Get_ProductGroupName();
    read.prodDestination = ProductDestination(c);
    const auto grades = c.Get_PermittedGradesDefinition().Get_PermittedGradeNumber();
    for (int i = 0; i < grades.Count(); ++i)
        read.prodGrade += QString::number(grades.Get_Item(i)) + QLatin1Char('-');
    const std::optional<std::uint8_t> species =
        ProductSpeciesIndex(f, [&c] { return LowKey(c.Get_SpeciesGroupKey()); });

    if (h >= 0) {
        TProdDef& e = defs[static_cast<size_t>(h)];
        index.Rename(e.prodName, read.prodName, h);
        TakeProductTexts(e, read);
        if (species)
            e.spGrIndex = *species;
        return h;
    }

    read.spGrIndex = species.value_or(0);
    if (!read.diamDef.diamCl.empty())
        read.diamDef.diamClMax = SignedBits(c.Get_DiameterDefinition().Get_DiameterClasses().Get_DiameterClassMAX());
    if (!read.lengthDef.lengthCl.empty())
        read.lengthDef.lengthClMax = SignedBits(c.Get_LengthDefinition().Get_LengthClassMAX());
    if (c.FindChild("PriceDefinition")) {
        const auto p = c.Get_PriceDefinition();
        read.priceDef = p.Get_VolumeDiameterAdjustment() + QLatin1String("; ") + p.Get_VolumeDiameterCategory().Text() +
                        QLatin1String("; ") + p.Get_VolumeLengthCategory() + QLatin1String("; ") +
                        (p.Get_VolumeUnderBark() ? QLatin1String("Volume under bark") : QLatin1String("Volume over bark"));
    }
    if (c.FindChild("LengthDistributionDefinition"))
        read.volOfLogs = c.Get_LengthDistributionDefinition().Get_DistributionCategory() == QLatin1String("Volume of logs");
    if (c.FindChild("LimitationDefinition")) {
        read.limitCat = c.Get_LimitationDefinition().Get_LimitationCategory();
        read.limitRes = c.Get_LimitationDefinition().Get_LimitationResult();
    }
    const int position = static_cast<int>(defs.size());
    index.AddClassifiedProduct(read, position);
    index.AddName(read.prodName, position);
    defs.push_back(std::move(read));
    return position;
}

// Cutting windows: every length class of a classified product whose window
// has a "LowerLengthLimit" is lowered by margin + limit when that sum is
// negative, in the loaded document. negativeLimits: a limit may go below 0
// and is written with its sign; otherwise it stops at 0.
void LowerLengthClasses(const IXMLNode& machine, bool negativeLimits);

// The object information of the machine's first object definition (a typed
// view of either family); empty values without one, or without a
// certification.
template <class TMachineView>
TOai ReadObjectInformation(const TMachineView& mach)
{
    TOai oai;
    const auto objects = mach.Get_ObjectDefinition();
    if (objects.Count() < 1)
        return oai;
    const auto o = objects.Get_Item(0);
    auto fullName = [](const auto& contact) { return contact.Get_FirstName() + contact.Get_LastName(); };
    oai.StartDate = o.Get_StartDate();
    oai.ObjectUserID = ViewText(o.Get_ObjectUserID());
    const auto certification = o.Get_ForestCertification();
    if (certification.Count() > 0)
        oai.ForestCertification = certification.Nodes(0).Text();
    oai.LoggingFormCode = o.Get_LoggingForm().Get_LoggingFormCode();
    oai.LoggingFormDescription = o.Get_LoggingForm().Get_LoggingFormDescription();
    oai.ObjectArea = ViewText(o.Get_ObjectArea());
    const auto organisation = o.Get_LoggingOrganisation().Get_ContactInformation();
    oai.LoggingOrganisationName = fullName(organisation);
    oai.LoggingOrganisationBusinessId = organisation.Get_BusinessID();
    oai.ForestOwnerName = fullName(o.Get_ForestOwner());
    oai.ForestOwnerBusinessID = o.Get_ForestOwner().Get_BusinessID();
    oai.ContractNo = o.Get_ContractNumber().Text();
    oai.RealEstateIDObject = ViewText(o.Get_RealEstateIDObject());
    return oai;
}

// ---- tracking ---------------------------------------------------------------------

// Resets the track extent of the machine (no point read yet).
void ResetTrackExtent(TMachine& m);
// One tracking point: "Latitude", "Longitude", "Altitude",
// "CoordinateDate", "TrackingKey" and "ObjectKey" when present (keys as
// their low 32 bits; -1 when absent), projected onto CoordSyst; appended,
// and the track extent widened. A point off the earth, without a latitude
// or longitude, or whose coordinate texts are no number (empty, "abc",
// "NaN", "INF", "1e400") has no position (HasTrackPosition), is not
// projected, widens nothing and keeps its texts for the log.
void AddTrackPoint(TMachine& m, const IXMLNode& point);
// The points of the machine's "Tracking" element ("TrackCoordinates" from
// its first one on, matched by local name); none without that element.
void AddTrackingPoints(TMachine& m, const IXMLNode& machine);

// ---- stems ---------------------------------------------------------------------------

void SetBioAdapt(TStem& t, const QString& text);

// The base-machine item of a stem (the last one so named, else the first)
// and its crane-tip item (the last one so named, else none).
struct TPositionItems {
    std::vector<IXMLNode> all;
    IXMLNode base;
    IXMLNode craneTip;
};
TPositionItems FindPositionItems(const IXMLNode& stem);
// Latitude and longitude both below 1 degree: both texts are blanked in the
// document, so that the position counts as missing from here on.
void BlankZeroPosition(const IXMLNode& item);

// The maker's GNSS and bearing values of the crane tip, from the stem's
// "Extension" children.
void ReadExtensionGnss(const IXMLNode& ext, TStemCoord& c);
// "StemCode" and "StumpTreatment" children of the stem.
void ReadStemCodeAndStump(const IXMLNode& stem, TStem& t);
// Grades of a single-tree body (none for a null body).
void ReadGrades(const IXMLNode& singleBody, TStem& t);
// The first "BoomPositioning" and a directly following second one.
void ReadBoomPositioning(const IXMLNode& stem, TStem& t);
// Machine direction and crane angle from "FellCutInfo" or "ExtensionContent".
void ReadFellCutInfo(const IXMLNode& ext, TStem& t);
// The first child of "Extension", when it is "CabinBoomDistance"; 0 for
// another first child; unchanged without children.
void ReadCabinBoomDistance(const IXMLNode& ext, TStem& t);
// Every "StandIn_UserDefinedDefect" child (the arrays unchanged without).
void ReadDefects(const IXMLNode& ext, TStem& t);
// The bunch size (withBunch) and the reject reason of the maker's
// multi-tree control; the reason stays -1 when absent.
void ReadMakerValues(const IXMLNode& ext, TStem& t, bool withBunch);
// Every "DiameterVectorSpecial" child: values each followed by a blank, the
// vector ending in one 0; it grows beyond its first 600 places. A text that
// does not convert is reported and leaves the vector empty. Whether there was
// such a child.
bool ReadDiameterVectorSpecial(const IXMLNode& ext, TStem& t);
// The message of a vector that could not be read (Swedish only); the vector
// becomes empty.
void DiameterVectorFailed(TStem& t);
// Room a diameter vector starts with.
inline constexpr int kDiaVectorRoom = 600;

// The module's results of one stem ("XylocalcResults" in its extension), at
// the positions that the window's machine holds. category: 0 single-tree
// processed, 1 multi-tree processed and felled. kindHeight: the reference
// height of the stem's own kind in the machine being filled; a corrected
// DBH also becomes the reference diameter when the species group's breast
// height equals it. Values are counted among element children only. A
// requested biomass value the stem does not carry stays 0 and counts in
// *missing. Whether a corrected DBH was taken.
bool ReadModuleResults(const TChildForm& f, const IXMLNode& ext, TStem& t, int category, bool felled,
                       std::int64_t kindHeight, int* missing = nullptr);

// ---- logs ---------------------------------------------------------------------------

// What the families read differently of a log.
struct TLogSchema {
    std::function<int(const IXMLNode& log)> logKey;
    std::function<int(const IXMLNode& log)> prodKey;      // the file key, low 32 bits
    std::function<int(const IXMLNode& measurement)> length; // cm
    // The log's own position; none when empty.
    std::function<void(const IXMLNode& log, TLog& out)> position;
};
// Appends the logs to the stem (its array grows once): keys, volumes (each
// log's value counted once in the stem's totals), cutting reason, price,
// diameters, length, position, cutting times; the stem's last-cut diameter,
// height of the last cut and first and last start times.
void ReadLogs(const std::vector<IXMLNode>& logs, TStem& t, const TLogSchema& schema);

// ---- messages ------------------------------------------------------------------------

// The file a view's document was loaded from; empty when none.
QString FileOf(const IXMLNode& node);
// How a message names a stem: its place in the file and the texts of its
// "StemKey" and "StemNumber" (as written, also when they do not convert).
QString StemDescription(const TChildForm& f, const IXMLNode& stem, int index);
// Rethrows the error in flight (same kind) with lines naming the file, the
// stem (when given) and the element whose value was read last, after the
// error's own message.
[[noreturn]] void RethrowWithContext(const TChildForm& f, const QString& file, const QString& stem);

// ---- aggregates ---------------------------------------------------------------------

// The 64-bit species-group and product keys read into a window, by the low
// 32 bits the dictionaries hold. Kept with the window.
class TDefinitionKeys {
public:
    enum class Kind { SpeciesGroup, Product };
    // The keys of the window (made at the first use).
    static TDefinitionKeys& Of(TChildForm& f);

    // Whether key may be taken as its low 32 bits: true when those bits are
    // new to the window or were read with the same key. Otherwise another key
    // with the same low bits was read before: a line in the log says so.
    // `held`: the low key is in the window's dictionary already (it may come
    // from a file below 4.0, whose keys are 32-bit).
    bool Check(TChildForm& f, Kind kind, std::uint64_t key, bool held);

    QHash<int, quint64> species;
    QHash<int, quint64> products;

    // The file whose definition the window took under a (low) key, and a
    // hash of that definition's text.
    struct TSource {
        QString file;
        std::uint64_t content = 0;
        bool v40 = false;  // read from a file of the 4.0 layout
    };
    QHash<int, TSource> speciesSources;
    QHash<int, TSource> productSources;
    // A definition of the file being read under `key`: remembered when the
    // window takes it (`held` false); when the window holds the key already
    // from a definition of other content in the same layout (below 4.0, or
    // 4.0), a line naming the kind, the key, the file whose definition stays
    // and this file goes to `log`.
    void NoteDefinition(const TChildForm& f, Kind kind, int key, const IXMLNode& definition, bool v40, bool held,
                        QStringList& log);
};

// Everything reading one file may change in a window, so that an aggregate
// that does not take the file is left as it was before it.
class TWindowSnapshot {
public:
    explicit TWindowSnapshot(TChildForm& f);
    void Restore(TChildForm& f) const;

private:
    TMachine machine_;
    TMachine aggrHead_; // aggrMachine without its stems and felling order
    size_t stems_ = 0, felled_ = 0, order_ = 0;
    QHash<int, int> spGrIndexDict_, prodIndexDict_;
    QHash<std::int64_t, bool> stemKeyDict_;
    QHash<int, quint64> speciesKeys_, productKeys_;
    QHash<int, TDefinitionKeys::TSource> speciesSources_, productSources_;
    QStringList memo6_;
    int treeItems_ = 0;
    QString inklProdText_;
    bool inklProdHidden_ = true;
    std::vector<std::pair<TComboBox*, int>> combos_;
    std::vector<std::pair<TCheckBox*, bool>> checked_; // boxes the module settings tick
    std::vector<std::pair<QWidget*, bool>> enabled_; // options they switch off
    int clbTrslItems_ = 0;
    bool firstFileXylocalc_ = false;
    float hprVersion_ = 0;
    std::int32_t stemTotal_ = 0;
};

// The frame's bookkeeping of a file that the aggregate does not take: its
// bit of LoadedFilesMask (files 0 to 31), its part of CurrentFileText (its
// name whole, whatever it holds), and the two log lines added for it.
void UndoFrameBookkeeping(TChildForm& f, int fileNo);

// The log line of a document that held bytes that were not UTF-8 and were
// read as Windows-1252; empty otherwise.
QString Windows1252BytesLine(const TChildForm& f, const xml::Document* doc);

// The window reads the current document of the family given while it lives
// (module settings, merge distance), then the window's version again.
class TVersionScope {
public:
    TVersionScope(TChildForm& f, float version);
    ~TVersionScope();
    TVersionScope(const TVersionScope&) = delete;
    TVersionScope& operator=(const TVersionScope&) = delete;

private:
    TChildForm& f_;
    float saved_;
};

} // namespace reading
} // namespace stemlyx
