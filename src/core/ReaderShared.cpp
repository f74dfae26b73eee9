/*
 * Turns the nodes of a harvester file into the window's machine, definition, stem and log records.
 * Species groups and products are merged first: TDefinitionIndex finds an equal entry already
 * held, and the window's key dictionaries then map file keys to positions in the definition lists,
 * which the stem readers use. Conversions and missing list items fail with ERunError, and
 * RethrowWithContext adds the file, stem and element to the message. TWindowSnapshot keeps the
 * window's state so that Restore can take back what was appended after it was made. Many helpers
 * accept an empty node and treat it as a missing value.
 */
#include "core/ReaderShared.h"

#include "common/Errors.h"
#include "common/Numbers.h"
#include "core/CoordTransform.h"
#include "core/StemlyxChild.h"
#include "hprmodel/XmlDocument.h"
#include "widgets/AppState.h"
#include "widgets/Controls.h"
#include "widgets/Messages.h"

#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <string>

namespace stemlyx::reading {

// FindPositionItems compares this text and the next one with the receiverPosition attribute for
// equality, so they must match the file letter for letter and must not be translated.
QString BasePositionText() { return QStringLiteral("Base machine position"); }
QString CraneTipPositionText() { return QStringLiteral("Crane tip position when felling the tree"); }
QString ProductPositionText() { return QStringLiteral("Product position"); }

// ---- generic nodes ----------------------------------------------------------------

IXMLNode Child(const IXMLNode& parent, std::string_view name)
{
    if (!parent)
        return IXMLNode();
    // The lookup and the note belong together: callers test the returned node, while the note
    // keeps the name of what was absent for a later error message.
    IXMLNode child = parent.FindChild(name);
    if (!child)
        xml::NoteMissing(parent, name);
    return child;
}

QString TextOf(const IXMLNode& node)
{
    return node ? node.Text() : QString();
}

// This is stricter than testing the node alone: an element that exists but carries no value gives
// false. The optional readers below use it so that an empty element never reaches a number
// conversion.
bool HasValue(const IXMLNode& node)
{
    return node && node.NodeValue().isValid();
}

QString AttrText(const IXMLNode& node, std::string_view name)
{
    if (!node)
        return QString();
    const QVariant v = node.GetAttribute(name);
    return v.isValid() ? v.toString() : QString();
}

std::vector<IXMLNode> Children(const IXMLNode& parent, std::string_view name)
{
    std::vector<IXMLNode> out;
    if (!parent)
        return out;
    // The parent's DOM node is kept because the name match needs it for each child. Text and
    // comment nodes fail the element test and are skipped.
    const pugi::xml_node p = parent.DomNode();
    for (pugi::xml_node ch = p.first_child(); ch; ch = ch.next_sibling())
        if (ch.type() == pugi::node_element && xml::ns::Matches(ch, name, p))
            out.emplace_back(parent.OwnerDocument(), ch);
    return out;
}

std::vector<IXMLNode> ElementChildren(const IXMLNode& parent)
{
    std::vector<IXMLNode> out;
    if (!parent)
        return out;
    for (pugi::xml_node ch = parent.DomNode().first_child(); ch; ch = ch.next_sibling())
        if (ch.type() == pugi::node_element)
            out.emplace_back(parent.OwnerDocument(), ch);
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

// Readers that take children by place rely on this check: a file with too few children ends in the
// list error with the index asked for, not in a read past the end.
IXMLNode ElementAt(const std::vector<IXMLNode>& children, int index)
{
    if (index < 0 || index >= static_cast<int>(children.size()))
        throw ERunError::listIndex(index);
    return children[static_cast<size_t>(index)];
}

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

IXMLNode FirstMachine(const IXMLNode& root)
{
    const IXMLNode machine = Child(root, "Machine");
    if (!machine)
        throw ERunError::listIndex(0);
    return machine;
}

namespace {

int CardinalAttr(const IXMLNode& node, std::string_view name)
{
    // The attribute is read as an unsigned 32-bit number and its bits are kept as a signed one, so
    // 4294967295 becomes -1. A missing node goes into the conversion as an invalid variant.
    return SignedBits(xml::conv::ToCardinal(node ? node.GetAttribute(name) : QVariant()));
}

// The low 32 bits of a decimal key text, as the 64-bit keys are held.
int LowKeyOfText(const QString& text)
{
    // Empty text is passed as an invalid variant, which is how a missing value is presented to the
    // converter. As an example of the cut, 4294967301 is 2^32 + 5 and gives 5.
    return LowKey(xml::conv::ToUInt64(text.isEmpty() ? QVariant() : QVariant(text)));
}

} // namespace

// ---- projection -------------------------------------------------------------------

TProjector::TProjector()
{
    // The grid is settled once here, so Project can use the stored number for each stem without
    // looking the name up again.
    if (auto g = GridSystemFromName(CoordSyst)) {
        grid_ = static_cast<int>(*g);
        return;
    }
    double x = 0, y = 0;
    GeodeticToGrid(0.0, 0.0, x, y, CoordSyst); // raises the unknown-system error
    grid_ = static_cast<int>(GridSystem::SWEREF99);
}

void TProjector::Project(TStemCoord& c, double lat, double lon) const
{
    // The coordinates to project may differ from those held in c, which is why both pairs are
    // tested. Zeros mark the result as no position, and values from an earlier projection do not
    // survive in the record.
    if (!IsGeodetic(c.lat, c.long_) || !IsGeodetic(lat, lon)) {
        c.RT90X = c.RT90Y = 0;
        c.SW99X = c.SW99Y = 0.0;
        return;
    }
    double x = 0, y = 0;
    GeodeticToGrid(lat, lon, x, y, GridSystem::RT90);
    c.RT90X = SaturatedInt(Round(x));
    c.RT90Y = SaturatedInt(Round(y));
    GeodeticToGrid(lat, lon, c.SW99X, c.SW99Y, static_cast<GridSystem>(grid_));
}

void WidenExtent(TMachine& m, const TStemCoord& c)
{
    // A failed projection (not finite, or not above 0) is no position.
    if (!HasGridPosition(c))
        return;
    // The comparison uses the unrounded coordinate and the stored bound is rounded. The RT90 value
    // is copied from the same stem, so a change to one assignment needs the other.
    if (c.SW99X < m.minX) {
        m.minX = SaturatedInt(Round(c.SW99X));
        m.minRT90X = c.RT90X;
    }
    if (c.SW99X > m.maxX)
        m.maxX = SaturatedInt(Round(c.SW99X));
    if (c.SW99Y < m.minY) {
        m.minY = SaturatedInt(Round(c.SW99Y));
        m.minRT90Y = c.RT90Y;
    }
    if (c.SW99Y > m.maxY)
        m.maxY = SaturatedInt(Round(c.SW99Y));
}

// ---- definitions --------------------------------------------------------------------

void AddSpeciesChoice(TChildForm& f, const QString& name)
{
    // Each box gets the name appended, and MergeSpeciesGroup calls this once per group it adds.
    // TWindowSnapshot::Restore depends on appending: it removes entries from the end until the old
    // count is reached.
    for (TComboBox* box : {f.ComboTrsl1, f.ComboTrsl2, f.ComboTrsl3, f.ComboTrsl4, f.ComboUttTrsl, f.ComboProcCat,
                           f.CombobToppdiaTrsl, f.CombobBarkTrsl})
        if (box)
            box->addItem(name);
    if (f.clbTrsl) {
        const int i = f.clbTrsl->addItemText(name, true);
        // The new entry starts disabled, in contrast to the combo box entries above.
        f.clbTrsl->setItemEnabled(i, false);
    }
}

void AddProductChoice(TChildForm& f, const QString& name, int index)
{
    // The first two boxes carry the position in the product list as the item's object, so a choice
    // can be traced back to its definition. The group box gets the name alone.
    if (f.ComboProd)
        f.ComboProd->addItemObject(name, index);
    if (f.ComboProd2)
        f.ComboProd2->addItemObject(name, index);
    if (f.ComboProdGr)
        f.ComboProdGr->addItem(name);
}

// Chains the user id and both class lists through one seed, so the order of the limits counts. Any
// member added to the comparison of shapes must not break the rule that equal shapes give equal
// hashes.
size_t qHash(const TDefinitionIndex::TShape& s, size_t seed) noexcept
{
    seed = qHash(s.userId, seed);
    seed = qHashRange(s.diam.begin(), s.diam.end(), seed);
    return qHashRange(s.length.begin(), s.length.end(), seed);
}

// Entries are added in rising position, which gives the lookups their meaning: for a repeated
// species group the last position wins, for a repeated product shape the first one does, and for
// names all positions are kept.
TDefinitionIndex::TDefinitionIndex(const TMachine& m)
{
    for (int i = 0; i < static_cast<int>(m.spGrDef.size()); ++i)
        AddSpeciesGroup(m.spGrDef[static_cast<size_t>(i)], i);
    for (int i = 0; i < static_cast<int>(m.prodDef.size()); ++i) {
        const TProdDef& p = m.prodDef[static_cast<size_t>(i)];
        AddClassifiedProduct(p, i);
        AddName(p.prodName, i);
    }
}

int TDefinitionIndex::SpeciesGroup(const TSpGrDef& read) const
{
    // A group is identified by its user id and bark function together; the name and the file's key
    // play no part. No match gives -1.
    return species_.value({read.spGrUserID, read.barkFunc}, -1);
}

void TDefinitionIndex::AddSpeciesGroup(const TSpGrDef& def, int position)
{
    // Positions only grow, so the last one added is the last held.
    species_.insert({def.spGrUserID, def.barkFunc}, position);
}

// This has to agree with SameMatrices, whose loops run over the entry's distribution cells and so
// accept any product when there are none.
bool TDefinitionIndex::WithoutMatrix(const TProdDef& def)
{
    // An entry whose distribution has no cells agrees with any matrices.
    for (const std::vector<int>& row : def.distribution)
        if (!row.empty())
            return false;
    return true;
}

size_t TDefinitionIndex::MatrixHash(const TProdDef& def)
{
    // Over the cells the comparison reads: distribution, bucking, limitation.
    size_t h = 0;
    // Prices are left out because SameMatrices does not compare them. Adding them here would put
    // products that count as equal into different hash lists, and ClassifiedProduct would miss
    // them.
    for (size_t r = 0; r < def.distribution.size(); ++r) {
        h = qHashRange(def.distribution[r].begin(), def.distribution[r].end(), h);
        // The bucking and limitation rows may be fewer than the distribution rows, so each is
        // checked before it is used.
        if (r < def.buckingCriteria.size())
            for (QChar c : def.buckingCriteria[r])
                h = qHashMulti(h, c.unicode());
        if (r < def.limitation.size())
            h = qHashRange(def.limitation[r].begin(), def.limitation[r].end(), h);
    }
    return h;
}

// Finds the earliest held product with the same user id and the same diameter and length classes,
// or -1. The positions in the index are used on held, so it must be the list the index was kept
// for.
int TDefinitionIndex::ClassifiedProduct(const std::vector<TProdDef>& held, const TProdDef& read,
                                        bool withMatrices) const
{
    const auto it = products_.constFind(TShape{read.prodUserID, read.diamDef.diamCl, read.lengthDef.lengthCl});
    if (it == products_.constEnd())
        return -1;
    // Without matrices the shape decides alone, and the first position added for it is the answer.
    if (!withMatrices)
        return it->first;
    // The first of those without matrices or with the same ones.
    int h = it->firstWithoutMatrix;
    // An entry without matrices and one with equal matrices both count as a match, and the lower
    // position wins. With the first entry without matrices at 4 and hash candidates 2 and 7,
    // position 2 is compared; if it differs, 7 is beyond 4 and the search ends with 4.
    const auto same = it->byMatrices.constFind(MatrixHash(read));
    if (same != it->byMatrices.constEnd())
        for (int b : *same) {
            if (h >= 0 && b > h)
                break;
            // Different matrices can share a hash, so the cells themselves are compared before a
            // candidate is taken.
            if (SameMatrices(read, held[static_cast<size_t>(b)])) {
                h = b;
                break;
            }
        }
    return h;
}

void TDefinitionIndex::AddClassifiedProduct(const TProdDef& def, int position)
{
    // A product without a user id is never entered by shape, so a lookup with an empty id gives -1
    // and such products are not merged by their classes.
    if (def.prodUserID.isEmpty())
        return;
    TShapeEntries& e = products_[TShape{def.prodUserID, def.diamDef.diamCl, def.lengthDef.lengthCl}];
    // A negative value means that no position is set yet. Later entries of the same shape leave
    // the first one in place, which is what makes the lookup return the earliest product.
    if (e.first < 0)
        e.first = position;
    if (WithoutMatrix(def)) {
        if (e.firstWithoutMatrix < 0)
            e.firstWithoutMatrix = position;
    } else {
        // Positions are appended, so each list is in rising order as long as products are added in
        // rising position. The early end of the search in ClassifiedProduct depends on that order.
        e.byMatrices[MatrixHash(def)].push_back(position);
    }
}

// The positions of a name are sorted, so the last element is the newest product of that name. The
// list can be empty after Rename has moved its last position away, and this gives -1 like an
// unknown name.
int TDefinitionIndex::LastNamed(const QString& name) const
{
    const auto it = names_.constFind(name);
    return it == names_.constEnd() || it->empty() ? -1 : it->back();
}

void TDefinitionIndex::AddName(const QString& name, int position)
{
    std::vector<int>& at = names_[name];
    // Inserting at the sorted place keeps the order when Rename brings in an older position. If a
    // name holds 3 and product 1 takes that name, the list becomes 1, 3 and LastNamed still gives
    // 3.
    at.insert(std::upper_bound(at.begin(), at.end(), position), position);
}

// Has to follow each change of a held product's name, or LastNamed answers with the old one. The
// position is removed under the old name before AddName runs, since adding a name can move the
// hash table's contents and end the iterator's validity.
void TDefinitionIndex::Rename(const QString& before, const QString& after, int position)
{
    if (before == after)
        return;
    const auto it = names_.find(before);
    if (it != names_.end()) {
        const auto at = std::lower_bound(it->begin(), it->end(), position);
        if (at != it->end() && *at == position)
            it->erase(at);
    }
    AddName(after, position);
}

// Returns the position of the group in the window's list, or -1 when the list is full. A group
// that is already held takes over the contents just read, while a new one is appended, indexed and
// offered in the selection boxes.
int MergeSpeciesGroup(TChildForm& f, TDefinitionIndex& index, int key, TSpGrDef read)
{
    std::vector<TSpGrDef>& defs = f.machine.spGrDef;
    int h = index.SpeciesGroup(read);
    if (h < 0) {
        // The list is full: the group is noted and no error is raised here. Its key is not entered
        // in the dictionary, and CheckSpeciesGroupLimit turns the note into the message.
        if (defs.size() >= static_cast<size_t>(kMaxSpeciesGroups)) {
            index.groupsBeyondLimit.insert({read.spGrUserID, read.barkFunc});
            return -1;
        }
        read.spGrKeyArr = {key};
        defs.push_back(std::move(read));
        h = static_cast<int>(defs.size()) - 1;
        index.AddSpeciesGroup(defs.back(), h);
        AddSpeciesChoice(f, defs.back().spGrName);
    } else {
        TSpGrDef& e = defs[static_cast<size_t>(h)];
        // The keys are moved out first because the next assignment overwrites the whole entry.
        // They are put back with the new key added, so stems of earlier files still find their
        // group. The index needs no change, as the match was made on the two values that identify
        // a group.
        std::vector<int> keys = std::move(e.spGrKeyArr);
        keys.push_back(key);
        e = std::move(read);
        e.spGrKeyArr = std::move(keys);
    }
    // Positions are collected as a set, so two keys of one file that lead to the same group count
    // once in the limit check.
    index.fileGroups.insert(h);
    f.spGrIndexDict.insert(key, h);
    return h;
}

// Must run after the file's species groups have all been merged, since both counts in the message
// are built from what MergeSpeciesGroup has noted. Without noted groups it does nothing.
void CheckSpeciesGroupLimit(const TChildForm& f, const TDefinitionIndex& index, const QString& file)
{
    if (index.groupsBeyondLimit.isEmpty())
        return;
    const qsizetype beyond = index.groupsBeyondLimit.size();
    // Groups of this file that found a place plus those that did not give the file's own total.
    // The window's total below also includes groups from files read earlier.
    const qsizetype inFile = index.fileGroups.size() + beyond;
    const qsizetype inWindow = static_cast<qsizetype>(f.machine.spGrDef.size()) + beyond;
    QString text;
    // If the file is too large by itself, the window's other contents do not matter and the
    // message says so. Otherwise the combination is the cause, and the text names the file and the
    // total that would result.
    if (inFile > kMaxSpeciesGroups)
        text = f.SelLang(QStringLiteral("Filen har fler än %1 trädslagsgrupper; så många kan inte visas."),
                         QStringLiteral("The file has more than %1 species groups; that many cannot be shown."))
                   .arg(kMaxSpeciesGroups);
    else
        text = f.SelLang(QString::fromUtf8("Med filen %1 skulle fönstret få %2 trädslagsgrupper, fler än %3 "
                                           "trädslagsgrupper kan inte visas; filen läses inte in."),
                         QStringLiteral("With the file %1 the window would hold %2 species groups; more than %3 "
                                        "species groups cannot be shown, so the file is left out."))
                   .arg(FileNamePart(file), QString::number(inWindow), QString::number(kMaxSpeciesGroups));
    throw ERunError(ERunError::Kind::Other, text.toStdString());
}

// The texts are compared whole, including the missing space after the comma in the second one. Any
// other text, an empty one included, gives the null character, which is also what
// BuildProductMatrices fills in at the start.
QChar BuckingCriterion(const QString& text)
{
    if (text == QLatin1String("Forbidden to buck the log even manually"))
        return QLatin1Char('F');
    if (text == QLatin1String("The log is excluded from apportionment bucking,only bucking according to value allowed"))
        return QLatin1Char('V');
    if (text == QLatin1String("Only logs bucked manually allowed"))
        return QLatin1Char('M');
    return QChar(0);
}

TMatrixItems::TMatrixItems(const IXMLNode& productMatrixes, bool unsignedPrice)
    : items_(Children(productMatrixes, "ProductMatrixItem")), unsignedPrice_(unsignedPrice)
{
}

// Converts the item's attributes and children anew at each call, so callers should keep the
// result. An index outside the list raises the list error.
TMatrixItem TMatrixItems::Item(int index) const
{
    const IXMLNode n = ElementAt(items_, index);
    TMatrixItem item;
    item.diameterLower = xml::conv::ToCardinal(n.GetAttribute("diameterClassLowerLimit"));
    item.lengthLower = xml::conv::ToCardinal(n.GetAttribute("lengthClassLowerLimit"));
    // Distribution and limitation are read as unsigned and kept as the signed number with the same
    // bits.
    item.distribution = SignedBits(xml::conv::ToCardinal(n.ChildNode("Distribution").NodeValue()));
    item.limitation = SignedBits(xml::conv::ToCardinal(n.ChildNode("Limitation").NodeValue()));
    const QVariant price = n.ChildNode("Price").NodeValue();
    // The caller chose at construction how prices are read: as unsigned numbers whose bits are
    // kept, or directly as signed integers.
    item.price = unsignedPrice_ ? SignedBits(xml::conv::ToCardinal(price)) : xml::conv::ToInteger(price);
    item.bucking = n.ChildNode("BuckingCriteria").Text();
    return item;
}

// Checks the size in advance so that the user gets a message naming the product. With 4 diameter
// and 5 length classes, 20 or more items pass, while 19 fail with the list error for index 19.
void CheckMatrixSize(const TChildForm& f, const QString& userId, int items, int R, int L)
{
    // The product is formed in 64 bits because two int counts can exceed 32 bits: 70000 × 70000 is
    // 4900000000. Negative counts are taken as 0.
    const std::int64_t cells = static_cast<std::int64_t>(std::max(R, 0)) * std::max(L, 0);
    if (items < 1 || cells == 0)
        return;
    // Items fill the cells one each; a single item fills every cell, so its
    // cells are bounded by kMaxFilledMatrixCells.
    if (items >= 2 ? cells <= items : cells <= kMaxFilledMatrixCells)
        return;
    // The values go into the text through one call of arg, which fills all places in a single
    // pass, so a percent sign in the product id is not taken for another place.
    const QString counts = QString::number(R) + QStringLiteral(" × ") + QString::number(L);
    // Too few items: the list error the first missing one gives, explained.
    QString message;
    if (items >= 2)
        message = ERunError::listIndex(items).message() + QLatin1Char('\n') +
                  f.SelLang(QStringLiteral("Produkten %1 har %2 diameter- och längdklasser, men filen har bara %3 "
                                           "matrisceller för dem."),
                            QStringLiteral("Product %1 has %2 diameter and length classes, but the file holds only %3 "
                                           "matrix cells for them."))
                      .arg(userId, counts, QString::number(items));
    else
        message = f.SelLang(QStringLiteral("Produkten %1 har %2 diameter- och längdklasser, fler än de %3 matrisceller "
                                           "en produkt kan ha."),
                            QStringLiteral("Product %1 has %2 diameter and length classes, more than the %3 matrix "
                                           "cells a product can have."))
                      .arg(userId, counts, QString::number(kMaxFilledMatrixCells));
    // Too few items keep the kind of a list error, so code that tells errors apart by kind sees
    // the same as for a plain missing item.
    throw ERunError(items >= 2 ? ERunError::Kind::ListIndex : ERunError::Kind::Other, message.toStdString());
}

// Fills the four matrices with diameter classes as rows and length classes as columns. The items
// are read before the product is touched, so an item that is missing or does not convert leaves it
// unchanged.
void BuildProductMatrices(const TMatrixItems& items, int R, int L, TProdDef& into)
{
    const int n = items.Count();
    R = std::max(R, 0);
    L = std::max(L, 0);
    const std::int64_t cells = static_cast<std::int64_t>(R) * L;
    // Every cell reads its own item: a matrix larger than the items fails as
    // the first missing item would, before anything is allocated.
    if (n >= 2 && cells > n)
        throw ERunError::listIndex(n);
    if (n < 2 && cells > kMaxFilledMatrixCells)
        throw ERunError::listIndex(n);

    // Each item is read once.
    std::vector<TMatrixItem> read;
    // No cells need no items, and a single item serves every cell. With no items but some cells
    // the count is still 1, and reading item 0 then raises the list error.
    const int needed = cells == 0 ? 0 : (n < 2 ? 1 : static_cast<int>(cells));
    read.reserve(static_cast<size_t>(needed));
    for (int i = 0; i < needed; ++i)
        read.push_back(items.Item(i));

    const auto rows = static_cast<size_t>(R);
    const auto cols = static_cast<size_t>(L);
    into.distribution.assign(rows, std::vector<int>(cols, 0));
    // The distribution is all zero at this point and is copied for its size, so the matrices share
    // one shape.
    into.limitation = into.distribution;
    into.price = into.distribution;
    into.buckingCriteria.assign(rows, std::vector<QChar>(cols, QChar(0)));

    // The file may list its items with either class running first. The first two items tell: when
    // the diameter changes and the length stays, the diameter runs first. In any other case the
    // length is taken to run first.
    bool lengthsFirst = true;
    if (n >= 2 && needed >= 2) {
        const TMatrixItem& i0 = read[0];
        const TMatrixItem& i1 = read[1];
        if (i0.diameterLower != i1.diameterLower && i0.lengthLower == i1.lengthLower)
            lengthsFirst = false;
    }
    for (int r = 0; r < R; ++r)
        for (int l = 0; l < L; ++l) {
            // With 3 diameter and 4 length classes, the cell in row 1 and column 2 is item 1 × 4 +
            // 2 = 6 when lengths run first, and item 2 × 3 + 1 = 7 when diameters do.
            const std::int64_t i = n < 2 ? 0 : (lengthsFirst ? std::int64_t(r) * L + l : std::int64_t(l) * R + r);
            const TMatrixItem& item = read[static_cast<size_t>(i)];
            const auto rs = static_cast<size_t>(r), ls = static_cast<size_t>(l);
            into.distribution[rs][ls] = item.distribution;
            into.limitation[rs][ls] = item.limitation;
            into.price[rs][ls] = item.price;
            into.buckingCriteria[rs][ls] = BuckingCriterion(item.bucking);
        }

    // Each row is scaled to percent: 1, 1, 2 has the sum 4 and becomes 25, 25, 50. Rows with a sum
    // of 0 or less, or of exactly 100, stay as read. The sum is 64-bit so that large cells do not
    // overflow it.
    for (std::vector<int>& row : into.distribution) {
        std::int64_t sum = 0;
        for (int v : row)
            sum += v;
        if (sum > 0 && sum != 100)
            for (int& v : row)
                v = SaturatedInt(Round(static_cast<double>(v) * 100.0 / static_cast<double>(sum)));
    }
}

// The held entry's distribution decides which cells are compared, so an entry without cells
// matches every product. Distribution, bucking criterion and limitation must agree in each of
// them; prices may differ.
bool SameMatrices(const TProdDef& read, const TProdDef& entry)
{
    // Gives a null pointer for a cell outside the matrix, so matrices of uneven size can be
    // compared without reading past a row.
    auto cell = [](const auto& m, size_t r, size_t l) -> const auto* {
        return r < m.size() && l < m[r].size() ? &m[r][l] : nullptr;
    };
    for (size_t r = 0; r < entry.distribution.size(); ++r)
        for (size_t l = 0; l < entry.distribution[r].size(); ++l) {
            const auto* d = cell(read.distribution, r, l);
            const auto* c = cell(read.buckingCriteria, r, l);
            const auto* m = cell(read.limitation, r, l);
            const auto* ec = cell(entry.buckingCriteria, r, l);
            const auto* em = cell(entry.limitation, r, l);
            if (!d || !c || !m || !ec || !em)
                return false;
            if (*d != entry.distribution[r][l] || *c != *ec || *m != *em)
                return false;
        }
    return true;
}

// Copies the descriptive fields and leaves classes, matrices and the list of keys alone. The name
// index is not updated here, so a changed name needs TDefinitionIndex::Rename as well.
void TakeProductTexts(TProdDef& entry, const TProdDef& read)
{
    entry.prodName = read.prodName;
    entry.modDate = read.modDate;
    entry.prodInfo = read.prodInfo;
    entry.prodVersion = read.prodVersion;
    entry.prodGrName = read.prodGrName;
    entry.prodDestination = read.prodDestination;
    entry.prodGrade = read.prodGrade;
    entry.prodUserID = read.prodUserID;
}

// The key comes as a function so that reading and converting it happens inside the try block. A
// key that does not convert and one that has no group then end in the same message and no value.
std::optional<std::uint8_t> ProductSpeciesIndex(const TChildForm& f, const std::function<int()>& key)
{
    try {
        const auto it = f.spGrIndexDict.constFind(key());
        // The result counts from 1, so the group at position 0 gives 1. It is one byte wide and
        // can therefore express positions up to 254.
        if (it != f.spGrIndexDict.constEnd())
            return static_cast<std::uint8_t>(it.value() + 1);
    } catch (const std::exception&) {
    }
    Messages().showMessage(QStringLiteral("Error SpeciesGroupKey in ProductDefinition (eg. missing from SpeceiesGroupDef)"));
    return std::nullopt;
}

int UnclassifiedProductEntry(TChildForm& f, TDefinitionIndex& index)
{
    std::vector<TProdDef>& defs = f.machine.prodDef;
    // The name depends on the chosen language and serves as the lookup key, so the entry is
    // created once and found by name for the next product.
    const QString name = f.SelLang(QStringLiteral("Oklass"), QStringLiteral("Unclassified"));
    int h = index.LastNamed(name);
    if (h >= 0)
        return h;

    TProdDef u;
    u.prodName = name;
    u.prodGrName = name;
    // Gives the diameter limits 0, 50, 100 and so on up to 600. The length limits that follow are
    // 0, 10, 50 and then 100 to 900 in steps of 100.
    for (int c = 0; c <= 12; ++c)
        u.diamDef.diamCl.push_back(50 * c);
    u.lengthDef.lengthCl = {0, 10, 50};
    for (int c = 1; c <= 9; ++c)
        u.lengthDef.lengthCl.push_back(100 * c);
    defs.push_back(std::move(u));
    h = static_cast<int>(defs.size()) - 1;
    // The entry has no user id and is indexed by name alone, so ClassifiedProduct does not return
    // it.
    index.AddName(name, h);
    AddProductChoice(f, name, h);
    return h;
}

// Records the link in both directions: from key to position for the logs, and from the product to
// its keys. The position is not checked, so h must belong to an entry already in the list.
void MapProductKey(TChildForm& f, int key, int h)
{
    f.prodIndexDict.insert(key, h);
    f.machine.prodDef[static_cast<size_t>(h)].prodKeyArr.push_back(key);
}

QString ViewText(double value)
{
    return FloatToStr(value);
}

std::vector<TProdDef>& HeldProducts(TChildForm& f)
{
    return f.machine.prodDef;
}

// Rewrites the lower limits in the document itself, so later reads of these nodes see the lowered
// values. It should run once per document, as a second run would subtract the same amount from the
// limits again.
void LowerLengthClasses(const IXMLNode& machine, bool negativeLimits)
{
    for (const IXMLNode& product : Children(machine, "ProductDefinition")) {
        const IXMLNode classified = Child(product, "ClassifiedProductDefinition");
        const IXMLNode lengthDef = Child(classified, "LengthDefinition");
        if (!lengthDef)
            continue;
        const IXMLNode window = Child(classified, "CuttingWindowDefinition");
        const IXMLNode lowerLimit = Child(window, "LowerLengthLimit");
        for (const IXMLNode& lc : Children(lengthDef, "LengthClass")) {
            const IXMLNode lowerNode = lc.ChildNode("LengthClassLowerLimit");
            // Unsigned in the views; taken as the signed number of the same
            // bits, so that a limit lowered below 0 keeps its value.
            std::int64_t e = 0;
            // The shift is the class margin plus the cutting window's lower limit. Margin 3 and
            // limit -5 give -2, so a class from 340 then starts at 338. Without a lower limit in
            // the file the shift stays 0.
            if (lowerLimit)
                e = static_cast<std::int64_t>(SignedBits(xml::conv::ToCardinal(lc.ChildNode("LengthClassMargin").NodeValue()))) +
                    xml::conv::ToInteger(lowerLimit.NodeValue());
            // Limits are lowered and never raised: margin 3 and limit 5 would give 8, which
            // becomes 0.
            if (e >= 0)
                e = 0;
            std::int64_t lower = SignedBits(xml::conv::ToCardinal(lowerNode.NodeValue())) + e;
            // A class from 1 with shift -2 comes to -1. That value is kept when negative limits
            // are allowed and becomes 0 otherwise. The arithmetic is 64-bit, so the clamp sees the
            // true sum.
            lower = std::clamp<std::int64_t>(lower, negativeLimits ? std::numeric_limits<std::int32_t>::min() : 0,
                                             std::numeric_limits<std::int32_t>::max());
            lowerNode.SetText(QString::number(lower));
        }
    }
}

// ---- tracking ---------------------------------------------------------------------

void ResetTrackExtent(TMachine& m)
{
    // The minima start at the marker NoTrackMin and the maxima at 0, which is what AddTrackPoint
    // compares against. The reset belongs before the first point of a new track.
    m.TrackMinX = TMachine::NoTrackMin;
    m.TrackMaxX = 0;
    m.TrackMinY = TMachine::NoTrackMin;
    m.TrackMaxY = 0;
}

// Converts all texts before the machine is changed, so a value that fails adds neither a point nor
// a wider extent.
void AddTrackPoint(TMachine& m, const IXMLNode& p)
{
    TTrackData t;
    t.ReceiverPosition = QStringLiteral("BaseMachine");
    t.Latitude = StrToFloat(p.ChildNode("Latitude").Text());
    t.Longitude = StrToFloat(p.ChildNode("Longitude").Text());
    // An altitude element with nothing but blanks counts as absent and keeps the record's initial
    // value. Latitude and longitude get no such allowance.
    if (const IXMLNode alt = Child(p, "Altitude"); alt && !alt.Text().trimmed().isEmpty())
        t.Altitude = StrToFloat(alt.Text());
    if (const IXMLNode date = Child(p, "CoordinateDate"))
        t.CoordinateDateStr = date.Text();
    // A key of -1 stands for a point without one; the same holds for the object key below.
    t.TrackingKey = -1;
    if (const IXMLNode key = Child(p, "TrackingKey"))
        t.TrackingKey = LowKeyOfText(key.Text());
    t.ObjectKey = -1;
    if (const IXMLNode key = Child(p, "ObjectKey"))
        t.ObjectKey = LowKeyOfText(key.Text());
    // Here the projection goes by the configured system's name, and its result is both stored with
    // the point and used for the extent.
    GeodeticToGrid(t.Latitude, t.Longitude, t.X, t.Y, CoordSyst);
    if (t.X > m.TrackMaxX)
        m.TrackMaxX = SaturatedInt(Round(t.X));
    if (t.X < m.TrackMinX)
        m.TrackMinX = SaturatedInt(Round(t.X));
    if (t.Y > m.TrackMaxY)
        m.TrackMaxY = SaturatedInt(Round(t.Y));
    if (t.Y < m.TrackMinY)
        m.TrackMinY = SaturatedInt(Round(t.Y));
    m.TrackData.push_back(std::move(t));
}

void AddTrackingPoints(TMachine& m, const IXMLNode& machine)
{
    const IXMLNode tracking = Child(machine, "Tracking");
    if (!tracking)
        return;
    // Walks from the first match along its siblings instead of gathering the points in a list
    // first. Other elements and text between the points are skipped.
    for (IXMLNode p = tracking.FindChild("TrackCoordinates"); p; p = p.NextSibling())
        if (p.IsElement() && p.LocalName() == QLatin1String("TrackCoordinates"))
            AddTrackPoint(m, p);
}

// ---- stems ---------------------------------------------------------------------------

void SetBioAdapt(TStem& t, const QString& text)
{
    // A text outside the four leaves the stem's value as it was. The code 3 stands for stumps (1)
    // and logging residues (2) together.
    if (text == QLatin1String("None"))
        t.bioAdapt = 0;
    else if (text == QLatin1String("Stumps"))
        t.bioAdapt = 1;
    else if (text == QLatin1String("Logging residues"))
        t.bioAdapt = 2;
    else if (text == QLatin1String("Logging residues and stumps"))
        t.bioAdapt = 3;
}

TPositionItems FindPositionItems(const IXMLNode& stem)
{
    TPositionItems p;
    p.all = Children(stem, "StemCoordinates");
    const QString base = BasePositionText();
    const QString crane = CraneTipPositionText();
    // There is no early end, so with several items of one kind the last one in the file is used.
    for (const IXMLNode& item : p.all) {
        const QString rp = AttrText(item, "receiverPosition");
        if (rp == base)
            p.base = item;
        else if (rp == crane)
            p.craneTip = item;
    }
    // Without a base machine item the first item takes its place, whatever its receiver. If that
    // is a crane tip item, both members refer to the same node.
    if (!p.base && !p.all.empty())
        p.base = p.all.front();
    return p;
}

// Empties both texts when latitude and longitude are each below 1, so that 0 and 0 no longer pass
// for a place. A pair such as 0.5 and 20 stays, because both must be below the bound. The change
// is made in the document and is seen by later reads.
void BlankZeroPosition(const IXMLNode& item)
{
    const IXMLNode latNode = Child(item, "Latitude");
    const QString latText = TextOf(latNode);
    // Not-a-number is no place either, but one the log names.
    if (latText.isEmpty() || !(CoordinateFromText(latText) < 1.0))
        return;
    const IXMLNode lonNode = Child(item, "Longitude");
    if (!(CoordinateFromText(TextOf(lonNode)) < 1.0))
        return;
    latNode.SetText(QString());
    lonNode.SetText(QString());
}

// A value that is absent or empty leaves its field untouched, so c keeps what it held before the
// call. A value that is present but not a number still raises the conversion error.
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
    // The code and the stump flag are set to their defaults before the lookup, so a reused stem
    // record does not keep those of the stem before it.
    t.stemcode.clear();
    const IXMLNode code = Child(s, "StemCode");
    if (HasValue(code))
        t.stemcode = code.Text();
    t.StumpTreatment = false;
    const IXMLNode stump = Child(s, "StumpTreatment");
    if (HasValue(stump))
        t.StumpTreatment = xml::conv::ToBoolean(stump.NodeValue());
}

void ReadGrades(const IXMLNode& singleBody, TStem& t)
{
    const std::vector<IXMLNode> grades = Children(singleBody, "StemGrade");
    // The two lists run in parallel: entry g of each describes the same StemGrade element. Both
    // get their full length first, so a position missing from the file does not shift the later
    // ones.
    t.GradeValue.assign(grades.size(), 0);
    t.GradeStart.assign(grades.size(), 0);
    for (size_t g = 0; g < grades.size(); ++g) {
        const IXMLNode gv = Child(grades[g], "GradeValue");
        t.GradeValue[g] = StrToInt(TextOf(gv));
        t.GradeStart[g] = CardinalAttr(gv, "gradeStartPosition");
    }
}

void ReadBoomPositioning(const IXMLNode& s, TStem& t)
{
    // Reads one element into either the felling or the last-log fields. An element of another kind
    // is ignored before its children are looked at, so its layout does not matter.
    auto readOne = [&t](const IXMLNode& b) {
        // Without an attribute the element names no kind.
        if (b.AttributeCount() == 0)
            return;
        // The kind is the first attribute's text, whatever that attribute is called.
        const QString kind = b.AttributeByIndex(0).Text();
        const bool felling = kind == QLatin1String("Felling");
        if (!felling && kind != QLatin1String("Last log cut"))
            return;
        const std::vector<IXMLNode> ch = ElementChildren(b);
        // The children are taken by place and not by name. The first two must exist or the list
        // error is raised; the third is optional and gives 0 when absent.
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
    // A second element counts just when it is the very next node after the first and has the same
    // name. Anything else in between ends the reading.
    const pugi::xml_node next = b1.DomNode().next_sibling();
    if (next && next.type() == pugi::node_element && xml::ns::Matches(next, "BoomPositioning", s.DomNode()))
        readOne(IXMLNode(s.OwnerDocument(), next));
}

void ReadFellCutInfo(const IXMLNode& ext, TStem& t)
{
    // The two values are children in fixed order, and j is where they start. A FellCutInfo with a
    // FellCutCoordinates child has that child at place 0, so the values are at 1 and 2; otherwise,
    // as in ExtensionContent, they are at 0 and 1.
    IXMLNode info = Child(ext, "FellCutInfo");
    int j = 0;
    if (info)
        j = Child(info, "FellCutCoordinates") ? 1 : 0;
    else
        info = Child(ext, "ExtensionContent");
    if (!info)
        return;
    const std::vector<IXMLNode> ch = ElementChildren(info);
    // Both texts are read as decimals and rounded to whole numbers. Too few children raise the
    // list error.
    t.stemCoord.machineDirection = SaturatedInt(Round(StrToFloat(ElementAt(ch, j).Text())));
    t.stemCoord.craneAngle = SaturatedInt(Round(StrToFloat(ElementAt(ch, j + 1).Text())));
}

// The first element decides alone. If it has another name the distance is set to 0, and if the
// extension has no elements the field is not touched.
void ReadCabinBoomDistance(const IXMLNode& ext, TStem& t)
{
    const IXMLNode first = FirstElementChild(ext);
    if (!first)
        return;
    t.CabinBoomDistance = first.LocalName() == QLatin1String("CabinBoomDistance") ? StrToInt(first.Text()) : 0;
}

void ReadDefects(const IXMLNode& ext, TStem& t)
{
    size_t k = 0;
    for (const IXMLNode& d : Children(ext, "StandIn_UserDefinedDefect")) {
        // The three lists grow together, and the first defect also cuts off entries from an
        // earlier reading. Without any defect the lists stay as they are.
        t.IndicatorType.resize(k + 1);
        t.IndicatorStart.resize(k + 1);
        t.IndicatorEnd.resize(k + 1);
        t.IndicatorType[k] = StrToInt(d.Text());
        t.IndicatorStart[k] = StrToInt(AttrText(d, "defectStartPosition"));
        t.IndicatorEnd[k] = StrToInt(AttrText(d, "defectEndPosition"));
        ++k;
    }
}

// The absent values differ: no bunch count gives 0, while no reject reason gives -1 and so stays
// distinct from a reason numbered 0. With withBunch false the bunch count is left alone.
void ReadMakerValues(const IXMLNode& ext, TStem& t, bool withBunch)
{
    if (withBunch) {
        const IXMLNode bunch = MakerChild(ext, "StemCountInBunch");
        t.StemCountInBunch = bunch ? StrToInt(bunch.Text()) : 0;
    }
    const IXMLNode reject = MakerChild(ext, "RejectReason");
    t.MTPControlRejectReason = reject ? StrToInt(reject.Text()) : -1;
}

void DiameterVectorFailed(TStem& t)
{
    // A stem read ahead on another thread is read again in order to show it.
    xml::RequireChangesAllowed();
    // The vector is emptied after the check above, so if that check throws, neither the stem nor
    // the screen has changed.
    t.diaVector.clear();
    Messages().showMessage(QStringLiteral("Inläsning av diametervektor misslyckades av okänd anledning! StemKey: ") +
                           QString::number(t.stemKey));
}

// Tells whether such an element was present, even if its text could not be read. With several
// elements each one replaces the vector, so the last decides.
bool ReadDiameterVectorSpecial(const IXMLNode& ext, TStem& t)
{
    bool special = false;
    for (const IXMLNode& d : Children(ext, "DiameterVectorSpecial")) {
        special = true;
        try {
            // The numbers go into a local vector and are moved to the stem at the end, so a text
            // that fails halfway leaves no partial vector behind.
            std::vector<int> v;
            v.reserve(kDiaVectorRoom);
            QString text = d.Text();
            // Takes numbers off the front up to the next space: "12 11 9" gives 12, 11, 9 and then
            // the closing 0. A single space at the end is accepted, but two in a row hand an empty
            // piece to the conversion.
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

// Returns true when the module supplied a corrected breast height diameter and the stem's own was
// replaced. The positions in the results come from the index tables in the machine, where -1 means
// that the value is not expected and its field stays as it is.
bool ReadModuleResults(const TChildForm& f, const IXMLNode& ext, TStem& t, int category, bool felled,
                       std::int64_t kindHeight, int* missing)
{
    const IXMLNode results = Child(ext, "XylocalcResults");
    if (!results)
        return false;
    const TMachine& defs = f.machine;
    TForestFuel& ff = t.forestFuel;

    if (const IXMLNode biomass = Child(results, "Biomass")) {
        // The order of these addresses is the order of bransleIndex and bransleTitle. Moving one
        // without the others would put values into the wrong field.
        double* fields[12] = {&ff.grotKgTS,    &ff.grotKg,        &ff.grotm3s,    &ff.grotm3fub,
                              &ff.grotkWhTorr, &ff.grotkWhFuktig, &ff.stubbeKgTS, &ff.stubbeKg,
                              &ff.stubbem3s,   &ff.stubbem3fub,   &ff.stubbekWhTorr, &ff.stubbekWhFuktig};
        // Either one "Biomass" holding a child per requested value, or, as
        // the module writes it, one leaf "Biomass" per value among the
        // results' own children.
        const bool nested = static_cast<bool>(FirstElementChild(biomass));
        const std::vector<IXMLNode> values = ElementChildren(nested ? biomass : results);
        for (int k = 0; k < 12; ++k) {
            const int p = defs.bransleIndex[static_cast<size_t>(k)];
            if (p == -1)
                continue;
            // A position beyond the list gives an empty node, which is handled below as a missing
            // value and not as an error.
            const IXMLNode v = p >= 0 && p < static_cast<int>(values.size()) ? values[static_cast<size_t>(p)] : IXMLNode();
            bool found = static_cast<bool>(v);
            // In the flat layout the position counts all children of the results, so the node
            // found is checked as well: it must be a Biomass leaf, and its title must agree with
            // the wanted one if both are given.
            if (found && !nested) {
                const QString title = AttrText(v, "Title");
                const QString wanted = defs.bransleTitle[static_cast<size_t>(k)];
                found = v.LocalName() == QLatin1String("Biomass") && !FirstElementChild(v) &&
                        (title.isEmpty() || wanted.isEmpty() || title == wanted);
            }
            if (!found) {
                *fields[k] = 0.0;
                // The value becomes 0 and the caller's counter goes up, if one was passed, so that
                // a missing value can be told from a real 0.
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
    // Each slot has one position per stem category, so the same value may stand at different
    // places for different kinds of stems.
    auto pos = [&](int slot) { return defs.stamInfoIndex[static_cast<size_t>(slot)][c]; };
    const std::vector<IXMLNode> infoValues = ElementChildren(info);
    auto childAt = [&](const IXMLNode&, int p) { return ElementAt(infoValues, p); };
    auto valueAt = [&](int p) { return childAt(info, p).Text(); };

    // The number is rounded first and then divided by 100, so "1234.4" gives 12.34.
    if (pos(0) != -1)
        ff.tradhojd = static_cast<double>(Round(StrToFloat(valueAt(pos(0))))) / 100.0;
    if (pos(1) != -1) {
        const QString text = valueAt(pos(1));
        // Texts of one or two characters are not taken over, and the field keeps its earlier
        // value.
        if (text.size() > 2)
            ff.ovrehojd = text;
    }
    if (pos(2) != -1)
        ff.krongrans = static_cast<double>(Round(StrToFloat(valueAt(pos(2))))) / 100.0;
    if (pos(3) != -1)
        ff.sammanslagen = xml::conv::ToBoolean(childAt(info, pos(3)).NodeValue());
    if (pos(4) != -1)
        ff.topplos = xml::conv::ToBoolean(childAt(info, pos(4)).NodeValue());

    // The table's positions for slots 6 to 8 do not count the DBHCorrected element. When it is
    // there, the values behind it stand one place later: position 6 is read at 7.
    int shift = 0;
    bool corrected = false;
    if (pos(5) != -1 && Child(info, "DBHCorrected")) {
        // The harvester's diameter is saved before it is overwritten.
        t.oldDbh = t.dbh;
        t.dbh = StrToInt(valueAt(pos(5)));
        // The correction needs the stem's species group for its breast height. A key without a
        // group, or a position outside the list, ends the reading with an error after the diameter
        // has been replaced.
        const auto it = f.spGrIndexDict.constFind(t.spGrKey);
        if (it == f.spGrIndexDict.constEnd())
            throw ERunError(ERunError::Kind::Other, "Item not found");
        if (it.value() < 0 || it.value() >= static_cast<int>(defs.spGrDef.size()))
            throw ERunError::listIndex(it.value());
        const int dbhHeight = defs.spGrDef[static_cast<size_t>(it.value())].dbhHeight;
        // The reference diameter follows the correction just when the group's breast height equals
        // the height passed in by the caller. The reference height is set for stems that are not
        // felled.
        if (dbhHeight == kindHeight) {
            t.refDiam = t.dbh;
            if (!felled)
                t.refH = dbhHeight;
        }
        corrected = true;
        shift = 1;
    }

    if (pos(6) != -1) {
        // For a felled stem a bad value is an error. For other stems a missing or unreadable value
        // gives 0 and the reading goes on.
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

    // For felled stems the module's volumes go into fields of their own beside the harvester's.
    // For the others they take the place of the harvester's volume, and just when that is
    // practically 0.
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
            // The estimate covers the whole stem, so it is put on the first log and the stem total
            // is set to the same number.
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
    return corrected;
}

// ---- logs ---------------------------------------------------------------------------

namespace {

// One string for the equal texts of many logs (a file has few cut
// reasons): the text, or an equal one read before on this thread.
QString SharedText(const QString& text)
{
    // A ring of eight texts: the ninth different one replaces the first. Each thread has its own
    // ring, so no lock is needed. Returning the held string lets equal texts share one buffer, as
    // QString copies share their data.
    thread_local std::array<QString, 8> seen;
    thread_local std::size_t next = 0;
    for (const QString& s : seen)
        if (s == text)
            return s;
    seen[next++ % seen.size()] = text;
    return text;
}

} // namespace

// Appends the logs after those the stem already has and adds their volumes and lengths to the
// stem's totals. The totals are not reset here, so they must hold the right start values. The
// schema supplies the parts that differ between file layouts.
void ReadLogs(const std::vector<IXMLNode>& list, TStem& t, const TLogSchema& schema)
{
    const size_t b = t.log.size();
    const int m = static_cast<int>(list.size());
    // The vector gets its final size before the loop takes references into it; growing it inside
    // the loop would make them invalid.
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
            // The measured and the estimated category fill the same field, so the later item in
            // the file wins. An empty text is passed over and does not undo a value read before.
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
            // The reason is the first child by place, whatever its name.
            const IXMLNode reason = cutting.ChildNodes().First();
            if (reason)
                log.manCutReason = SharedText(reason.Text());
        }

        const IXMLNode logExt = Child(logNode, "Extension");
        if (const IXMLNode price = Child(logExt, "LogPrice"))
            log.price = StrToFloat(price.Text());

        // The position reader is optional, unlike the schema's key and length readers, which are
        // called without a test.
        if (schema.position)
            schema.position(logNode, log);

        const IXMLNode measurement = Child(logNode, "LogMeasurement");
        for (const IXMLNode& d : Children(measurement, "LogDiameter")) {
            const QString cat = AttrText(d, "logDiameterCategory");
            // The category selects the field, and an unknown category leaves the pointer null, so
            // its text is not converted at all.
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
        // The last log's top diameter is the stem's diameter at the last cut. A top diameter of 0
        // means that none was read, and the middle diameter is used.
        if (y == m - 1)
            t.diamLastCut = log.diamTopOb != 0 ? log.diamTopOb : log.diamMidOb;

        log.logLength = schema.length(measurement);
        // Adds up the log lengths, so logs of 430 and 550 from height 0 give 980. The sum is
        // formed in 64 bits and limited to the int range.
        t.heightLastCut = SaturatedInt(std::int64_t(t.heightLastCut) + log.logLength);

        // The test is on the first log of this list, not of the stem, so the start times begin
        // anew with each call.
        if (y == 0) {
            t.FirstLogStartTime = QStringLiteral("0");
            t.LastLogStartTime = QStringLiteral("0");
        }
        log.LogCutEndTime = QStringLiteral("0");
        log.LogCutStartTime = QStringLiteral("0");
        if (const IXMLNode start = Child(logExt, "CuttingStartTime")) {
            log.LogCutStartTime = start.Text();
            // Each log with a start time overwrites this, so the stem ends with the time of the
            // last log that has one. The first start time comes from the first log alone.
            t.LastLogStartTime = log.LogCutStartTime;
            if (y == 0)
                t.FirstLogStartTime = log.LogCutStartTime;
        }
        if (const IXMLNode end = Child(logExt, "CuttingEndTime"))
            log.LogCutEndTime = end.Text();
    }
}

// ---- messages ------------------------------------------------------------------------

QString FileOf(const IXMLNode& node)
{
    return node && node.OwnerDocument() ? node.OwnerDocument()->FilePath() : QString();
}

QString StemDescription(const TChildForm& f, const IXMLNode& stem, int index)
{
    // Takes the text as it stands in the file, without conversion, so a stem whose key is not a
    // number can still be described.
    auto raw = [&stem](std::string_view name) {
        const IXMLNode n = Child(stem, name);
        return n ? QString::fromUtf8(n.DomNode().text().get()) : QString();
    };
    return f.SelLang(QStringLiteral("nr %1 i filen, StemKey %2, StemNumber %3"),
                     QStringLiteral("no. %1 in the file, StemKey %2, StemNumber %3"))
        .arg(QString::number(index + 1), raw("StemKey"), raw("StemNumber"));
}

// Must be called from within a catch block, because the bare throw below picks up the exception
// being handled; without one the program would be ended.
void RethrowWithContext(const TChildForm& f, const QString& file, const QString& stem)
{
    // The path is fetched first, before the language lookups and other calls below, so that it is
    // the one belonging to the failure.
    const QString path = xml::LastReadPath();
    ERunError::Kind kind = ERunError::Kind::Other;
    QString message;
    try {
        // Rethrowing here lets one function sort out all kinds. Exceptions not derived from
        // std::exception pass through unchanged.
        throw;
    } catch (const ERunError& e) {
        kind = e.kind();
        message = e.message();
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    }
    // A value that does not convert is the one read last.
    const bool conversion = kind == ERunError::Kind::InvalidInteger || kind == ERunError::Kind::InvalidFloat ||
                            kind == ERunError::Kind::VariantConvert || kind == ERunError::Kind::VariantOverflow ||
                            kind == ERunError::Kind::NotSingleTextNode;
    if (!file.isEmpty())
        message += QLatin1Char('\n') + f.SelLang(QStringLiteral("Fil: "), QStringLiteral("File: ")) + file;
    if (!stem.isEmpty())
        message += QLatin1Char('\n') + f.SelLang(QStringLiteral("Stam: "), QStringLiteral("Stem: ")) + stem;
    // The element is named for conversion errors alone, since for other errors the value read last
    // need not be the cause.
    if (conversion && !path.isEmpty())
        message += QLatin1Char('\n') +
                   (xml::LastReadMissing() ? f.SelLang(QStringLiteral("Element som saknas: "),
                                                       QStringLiteral("Missing element: "))
                                           : QStringLiteral("Element: ")) +
                   path;
    // The kind is carried over, so handlers further out can still tell the errors apart.
    // Exceptions that were not an ERunError leave as kind Other.
    throw ERunError(kind, message.toStdString());
}

// ---- aggregates ---------------------------------------------------------------------

namespace {

// Holds the keys as a child object of the window, so that they live and die
// with it.
class TDefinitionKeysHolder : public QObject {
public:
    explicit TDefinitionKeysHolder(QObject* parent) : QObject(parent)
    {
        // The class has no meta object of its own, so findChild sees it as a plain QObject and the
        // name is what singles it out. The name must stay the same here and in Of, and no other
        // direct child may use it.
        setObjectName(QStringLiteral("stemlyx_definitionKeys"));
    }
    TDefinitionKeys keys;
};

} // namespace

TDefinitionKeys& TDefinitionKeys::Of(TChildForm& f)
{
    // The holder is made on first use, and each later call returns the same keys. The window owns
    // it as its parent, so it must not be deleted elsewhere.
    auto* holder = f.findChild<TDefinitionKeysHolder*>(QStringLiteral("stemlyx_definitionKeys"),
                                                        Qt::FindDirectChildrenOnly);
    if (!holder)
        holder = new TDefinitionKeysHolder(&f);
    return holder->keys;
}

// Guards the cut from 64 to 32 bits. The first key with given low bits is remembered; a different
// key with the same low bits gives false and a line in the memo. After key 5, the key 4294967301
// has the low bits 5 too and is reported.
bool TDefinitionKeys::Check(TChildForm& f, Kind kind, std::uint64_t key, bool held)
{
    QHash<int, quint64>& table = kind == Kind::SpeciesGroup ? species : products;
    const int low = LowKey(key);
    const auto it = table.constFind(low);
    quint64 other = 0;
    if (it != table.constEnd())
        other = it.value();
    else if (held)
        other = static_cast<std::uint32_t>(low); // a 32-bit key of an older file
    else {
        table.insert(low, key);
        return true;
    }
    if (other == key)
        return true;
    if (f.Memo6) {
        const bool sp = kind == Kind::SpeciesGroup;
        f.Memo6->addLine(f.SelLang(QStringLiteral("Nyckeln %1 (%2) har samma låga 32 bitar som nyckeln %3 och läses som den.")
                                       .arg(QString::number(key), sp ? QStringLiteral("trädslag") : QStringLiteral("produkt"),
                                            QString::number(other)),
                                   QStringLiteral("Key %1 (%2) shares its low 32 bits with key %3 and is read as that key.")
                                       .arg(QString::number(key), sp ? QStringLiteral("species group") : QStringLiteral("product"),
                                            QString::number(other))));
    }
    return false;
}

// Remembers where a definition was first read and logs a line when a later one with the same key
// differs. The contents are compared by hash, so the earlier document need not be kept.
void TDefinitionKeys::NoteDefinition(const TChildForm& f, Kind kind, int key, const IXMLNode& definition, bool v40,
                                     bool held, QStringList& log)
{
    QHash<int, TSource>& sources = kind == Kind::SpeciesGroup ? speciesSources : productSources;
    // A held key without a recorded source offers nothing to compare with, so it is passed over in
    // silence.
    const auto it = sources.constFind(key);
    if (held && it == sources.constEnd())
        return;
    // A hash of the definition's text as the printer writes it.
    struct TWriter : pugi::xml_writer {
        std::uint64_t hash = 14695981039346656037ull;
        void write(const void* data, size_t size) override
        {
            // Each byte is mixed in and multiplied, with unsigned wrap-around, so the order of the
            // bytes matters. The printer may deliver the text in pieces of any size without
            // changing the result.
            const auto* bytes = static_cast<const unsigned char*>(data);
            for (size_t i = 0; i < size; ++i)
                hash = (hash ^ bytes[i]) * 1099511628211ull;
        }
    } w;
    // The raw format adds no indentation or line breaks of its own.
    definition.DomNode().print(w, "", pugi::format_raw);
    if (!held) {
        sources.insert(key, TSource{FileNamePart(FileOf(definition)), w.hash, v40});
        return;
    }
    // The two layouts write one definition apart, so only texts of one
    // layout are compared.
    if (it->content == w.hash || it->v40 != v40)
        return;
    const QString name = kind == Kind::SpeciesGroup ? QStringLiteral("SpeciesGroupDefinition")
                                                    : QStringLiteral("ProductDefinition");
    log << f.SelLang(QStringLiteral("Samma nyckel men olika innehåll; den först lästa behölls: %1 %2: %3 (behölls: %4)"),
                     QStringLiteral("Same key but different content; the one read first was kept: %1 %2: %3 (kept: %4)"))
               .arg(name, QString::number(key), FileNamePart(FileOf(definition)), it->file);
}

namespace {

// The boxes whose check marks the snapshot saves. A box may be null, so users of the list test
// each one; a box left out of it is not restored.
std::vector<TCheckBox*> ModuleBoxes(const TChildForm& f)
{
    return {f.cbBarr, f.cbGrenar, f.cbToppar4, f.cbToppar6, f.cbInklProd, f.cbStubbe, f.cbRotter};
}

// The controls whose enabled state the snapshot saves, under the same rule for null entries.
std::vector<QWidget*> ResultOptions(const TChildForm& f)
{
    return {f.cbInklGrot,          f.ComboShpGrotEnhet, f.cbInklGrotskotning, f.ComboShpGrotskotningEnhet,
            f.cbInklGrotKv,        f.ComboShpGrotKvEnhet, f.cbInklBioStubbe,  f.cbInklStubbe,
            f.ComboShpStubbeEnhet, f.cbInklTradhojd,    f.cbInklTopplos,      f.cbInklSammanslagen,
            f.cbInklOvreHojd,      f.cbInklSI,          f.cbInklFalldaStamordn};
}

} // namespace

// Copies the window's own machine whole but notes just the sizes of the aggregate's stem lists.
// Restore cuts the lists back to these sizes, so between the two calls stems may be appended but
// not changed, removed or reordered.
TWindowSnapshot::TWindowSnapshot(TChildForm& f)
    : machine_(f.machine), spGrIndexDict_(f.spGrIndexDict), prodIndexDict_(f.prodIndexDict),
      stemKeyDict_(f.stemKeyDict), firstFileXylocalc_(f.firstFileXylocalc), hprVersion_(f.HprVersion),
      stemTotal_(StemTotal)
{
    TMachine& a = f.aggrMachine;
    stems_ = a.stem.size();
    felled_ = a.felledStem.size();
    order_ = a.stemNumArr.size();
    // The stem lists are moved out while the rest of the aggregate is copied, so the copy costs
    // nothing for stems, and are moved back right after. Reading the sizes has to come before
    // this.
    std::vector<TStem> s = std::move(a.stem), fs = std::move(a.felledStem);
    std::vector<int> o = std::move(a.stemNumArr);
    aggrHead_ = a;
    a.stem = std::move(s);
    a.felledStem = std::move(fs);
    a.stemNumArr = std::move(o);

    const TDefinitionKeys& keys = TDefinitionKeys::Of(f);
    speciesKeys_ = keys.species;
    productKeys_ = keys.products;
    speciesSources_ = keys.speciesSources;
    productSources_ = keys.productSources;
    if (f.Memo6)
        memo6_ = f.Memo6->lines();
    if (f.TreeView1)
        treeItems_ = f.TreeView1->topLevelItemCount();
    if (f.cbInklProd) {
        inklProdText_ = f.cbInklProd->text();
        inklProdHidden_ = f.cbInklProd->isHidden();
    }
    // For the combo boxes a count is enough, because new choices are appended at the end.
    for (TComboBox* c : {f.ComboTrsl1, f.ComboTrsl2, f.ComboTrsl3, f.ComboTrsl4, f.ComboUttTrsl, f.ComboProcCat,
                         f.CombobToppdiaTrsl, f.CombobBarkTrsl, f.ComboProd, f.ComboProd2, f.ComboProdGr})
        if (c)
            combos_.emplace_back(c, c->count());
    for (TCheckBox* box : ModuleBoxes(f))
        if (box)
            checked_.emplace_back(box, box->isChecked());
    for (QWidget* w : ResultOptions(f))
        if (w)
            enabled_.emplace_back(w, w->isEnabled());
    if (f.clbTrsl)
        clbTrslItems_ = f.clbTrsl->count();
}

void TWindowSnapshot::Restore(TChildForm& f) const
{
    // Puts back the saved values by copying, so the snapshot itself stays usable. It must be the
    // same window, as the saved pointers refer to its controls.
    f.machine = machine_;
    TMachine& a = f.aggrMachine;
    std::vector<TStem> s = std::move(a.stem), fs = std::move(a.felledStem);
    std::vector<int> o = std::move(a.stemNumArr);
    // Taking the smaller size means that a list is cut but never filled up with empty stems.
    s.resize(std::min(s.size(), stems_));
    fs.resize(std::min(fs.size(), felled_));
    o.resize(std::min(o.size(), order_));
    // This assignment replaces the stem lists with the empty ones of the saved head, so the cut
    // lists have to be outside the aggregate at this moment.
    a = aggrHead_;
    a.stem = std::move(s);
    a.felledStem = std::move(fs);
    a.stemNumArr = std::move(o);
    f.spGrIndexDict = spGrIndexDict_;
    f.prodIndexDict = prodIndexDict_;
    f.stemKeyDict = stemKeyDict_;
    f.firstFileXylocalc = firstFileXylocalc_;
    f.HprVersion = hprVersion_;
    StemTotal = stemTotal_;
    TDefinitionKeys& keys = TDefinitionKeys::Of(f);
    keys.species = speciesKeys_;
    keys.products = productKeys_;
    keys.speciesSources = speciesSources_;
    keys.productSources = productSources_;
    if (f.Memo6)
        f.Memo6->setLines(memo6_);
    // Taking an item out hands it to the caller, so it is deleted here. Working from the end
    // leaves the items from before the snapshot in place.
    if (f.TreeView1)
        while (f.TreeView1->topLevelItemCount() > treeItems_)
            delete f.TreeView1->takeTopLevelItem(f.TreeView1->topLevelItemCount() - 1);
    if (f.cbInklProd) {
        f.cbInklProd->setText(inklProdText_);
        f.cbInklProd->setHidden(inklProdHidden_);
    }
    for (const auto& [box, count] : combos_)
        while (box->count() > count)
            box->removeItem(box->count() - 1);
    // The marks are set through the silent setter.
    for (const auto& [box, on] : checked_)
        box->setCheckedSilently(on);
    for (const auto& [w, on] : enabled_)
        w->setEnabled(on);
    if (f.clbTrsl)
        while (f.clbTrsl->count() > clbTrslItems_)
            delete f.clbTrsl->takeItem(f.clbTrsl->count() - 1);
}

void UndoFrameBookkeeping(TChildForm& f, int fileNo)
{
    // The mask has 32 bits, and a shift by a number outside 0 to 31 would be undefined. File
    // number 3 clears the bit with the value 8.
    if (fileNo >= 0 && fileNo <= 31)
        LoadedFilesMask &= ~(std::int32_t(1) << fileNo);
    // Drops the last entry of the comma-separated list: "a,b,c" becomes "a,b", and a single entry
    // becomes empty.
    const qsizetype comma = CurrentFileText.lastIndexOf(u',');
    CurrentFileText = comma < 0 ? QString() : CurrentFileText.left(comma);
    // Removes the last two lines of the memo, or fewer if it does not hold as many.
    for (int k = 0; k < 2 && f.Memo6 && f.Memo6->lineCount() > 0; ++k)
        f.Memo6->deleteLine(f.Memo6->lineCount() - 1);
}

QString Windows1252BytesLine(const TChildForm& f, const xml::Document* doc)
{
    // A missing document and one without such bytes both give an empty text, so the caller can
    // test the result before showing it.
    if (!doc || doc->Windows1252Bytes() == 0)
        return QString();
    const QString name = FileNamePart(doc->FilePath());
    const std::size_t n = doc->Windows1252Bytes();
    if (n == 1)
        return f.SelLang(QStringLiteral("Filen %1 innehåller 1 byte som inte är UTF-8; den har lästs som Windows-1252."),
                         QStringLiteral("The file %1 holds 1 byte that is not UTF-8; it was read as Windows-1252."))
            .arg(name);
    return f.SelLang(QStringLiteral("Filen %1 innehåller %2 byte som inte är UTF-8; de har lästs som Windows-1252."),
                     QStringLiteral("The file %1 holds %2 bytes that are not UTF-8; they were read as Windows-1252."))
        .arg(name, QString::number(n));
}

// Keeps the window's version and puts it back when the scope ends, also when an exception leaves
// it. The window is held by reference and must outlive the scope; nested scopes restore in reverse
// order.
TVersionScope::TVersionScope(TChildForm& f, float version) : f_(f), saved_(f.HprVersion)
{
    f_.HprVersion = version;
}

TVersionScope::~TVersionScope()
{
    f_.HprVersion = saved_;
}

} // namespace stemlyx::reading
