// Species-group and product definitions of a file merged into the window's:
// the index of those held, the matrices and the choice lists.
#include "core/ReaderShared.h"

#include "common/Errors.h"
#include "common/Numbers.h"
#include "core/StemlyxChild.h"
#include "hprmodel/XmlDocument.h"
#include "widgets/AppState.h"
#include "widgets/Controls.h"
#include "widgets/Messages.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace stemlyx::reading {

// ---- definitions --------------------------------------------------------------------

void AddSpeciesChoice(TChildForm& f, const QString& name)
{
    for (TComboBox* box : {f.ComboTrsl1, f.ComboTrsl2, f.ComboTrsl3, f.ComboTrsl4, f.ComboUttTrsl, f.ComboProcCat,
                           f.CombobToppdiaTrsl, f.CombobBarkTrsl})
        if (box)
            box->addItem(name);
    if (f.clbTrsl) {
        const int i = f.clbTrsl->addItemText(name, true);
        f.clbTrsl->setItemEnabled(i, false);
    }
}

void AddProductChoice(TChildForm& f, const QString& name, int index)
{
    if (f.ComboProd)
        f.ComboProd->addItemObject(name, index);
    if (f.ComboProd2)
        f.ComboProd2->addItemObject(name, index);
    if (f.ComboProdGr)
        f.ComboProdGr->addItem(name);
}

size_t qHash(const TDefinitionIndex::TShape& s, size_t seed) noexcept
{
    seed = qHash(s.userId, seed);
    seed = qHashRange(s.diam.begin(), s.diam.end(), seed);
    return qHashRange(s.length.begin(), s.length.end(), seed);
}

// The index holds positions, not pointers, so growth of the vectors does no harm. Entries added to
// them later must be added here too, and none may be removed or moved.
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
    return species_.value({read.spGrUserID, read.barkFunc}, -1);
}

void TDefinitionIndex::AddSpeciesGroup(const TSpGrDef& def, int position)
{
    // Positions only grow, so the last one added is the last held.
    species_.insert({def.spGrUserID, def.barkFunc}, position);
}

bool TDefinitionIndex::WithoutMatrix(const TProdDef& def)
{
    // An entry whose distribution has no cells agrees with any matrices.
    for (const std::vector<int>& row : def.distribution)
        if (!row.empty())
            return false;
    return true;
}

// Price is left out here as in SameMatrices, so products that differ in price alone count as the
// same. A table hashed here but not compared there would hide matches, so the two functions must
// be changed together.
size_t TDefinitionIndex::MatrixHash(const TProdDef& def)
{
    // Over the cells the comparison reads: distribution, bucking, limitation.
    size_t h = 0;
    for (size_t r = 0; r < def.distribution.size(); ++r) {
        h = qHashRange(def.distribution[r].begin(), def.distribution[r].end(), h);
        if (r < def.buckingCriteria.size())
            for (QChar c : def.buckingCriteria[r])
                h = qHashMulti(h, c.unicode());
        if (r < def.limitation.size())
            h = qHashRange(def.limitation[r].begin(), def.limitation[r].end(), h);
    }
    return h;
}

// Gives the lowest fitting position in held, or -1; held must be the vector the index describes.
// Example: firstWithoutMatrix is 4 and the hash of read is listed at 2 and 6. Position 2 is
// returned if its cells match; otherwise 6 lies beyond 4, the loop stops and 4 is returned.
int TDefinitionIndex::ClassifiedProduct(const std::vector<TProdDef>& held, const TProdDef& read,
                                        bool withMatrices) const
{
    const auto it = products_.constFind(TShape{read.prodUserID, read.diamDef.diamCl, read.lengthDef.lengthCl});
    if (it == products_.constEnd())
        return -1;
    if (!withMatrices)
        return it->first;
    // The first of those without matrices or with the same ones.
    int h = it->firstWithoutMatrix;
    const auto same = it->byMatrices.constFind(MatrixHash(read));
    if (same != it->byMatrices.constEnd())
        for (int b : *same) {
            if (h >= 0 && b > h)
                break;
            // Different matrices can share a hash, so the cells themselves decide.
            if (SameMatrices(read, held[static_cast<size_t>(b)])) {
                h = b;
                break;
            }
        }
    return h;
}

void TDefinitionIndex::AddClassifiedProduct(const TProdDef& def, int position)
{
    // Entries without a user id are not indexed by shape, so ClassifiedProduct gives -1 for a
    // product read without one.
    if (def.prodUserID.isEmpty())
        return;
    TShapeEntries& e = products_[TShape{def.prodUserID, def.diamDef.diamCl, def.lengthDef.lengthCl}];
    if (e.first < 0)
        e.first = position;
    if (WithoutMatrix(def)) {
        if (e.firstWithoutMatrix < 0)
            e.firstWithoutMatrix = position;
    } else {
        // Positions must arrive in rising order, since ClassifiedProduct stops at the first one
        // past firstWithoutMatrix.
        e.byMatrices[MatrixHash(def)].push_back(position);
    }
}

int TDefinitionIndex::LastNamed(const QString& name) const
{
    const auto it = names_.constFind(name);
    // Rename can leave a name with an empty list, so finding the name is not enough.
    return it == names_.constEnd() || it->empty() ? -1 : it->back();
}

void TDefinitionIndex::AddName(const QString& name, int position)
{
    std::vector<int>& at = names_[name];
    // Rename can bring in a position lower than those listed. The sorted insert keeps the highest
    // one last for LastNamed and lets Rename use a binary search.
    at.insert(std::upper_bound(at.begin(), at.end(), position), position);
}

// Example: with a name held at {1, 4}, renaming position 1 leaves {4} and puts 1 into the list of
// the new name.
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

// A group that matches a held one replaces it except for the keys, which are collected: an entry
// with key 7 met again under key 12 ends with {7, 12}. User id and bark function are what matched,
// so the index stays right. Without room for a new group the result is -1 and key is not mapped.
int MergeSpeciesGroup(TChildForm& f, TDefinitionIndex& index, int key, TSpGrDef read)
{
    std::vector<TSpGrDef>& defs = f.machine.spGrDef;
    int h = index.SpeciesGroup(read);
    if (h < 0) {
        // The group is noted instead of failing here, so that CheckSpeciesGroupLimit can give the
        // full number once the file's groups are merged.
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
        std::vector<int> keys = std::move(e.spGrKeyArr);
        keys.push_back(key);
        e = std::move(read);
        e.spGrKeyArr = std::move(keys);
    }
    index.fileGroups.insert(h);
    f.spGrIndexDict.insert(key, h);
    return h;
}

void CheckSpeciesGroupLimit(const TChildForm& f, const TDefinitionIndex& index, const QString& file)
{
    if (index.groupsBeyondLimit.isEmpty())
        return;
    // Example: a file that matches 3 held groups and brings 2 that found no room has inFile 5,
    // while inWindow is the number held plus 2. If inFile alone passes the limit, an empty window
    // could not take the file either, hence the separate message.
    const qsizetype beyond = index.groupsBeyondLimit.size();
    const qsizetype inFile = index.fileGroups.size() + beyond;
    const qsizetype inWindow = static_cast<qsizetype>(f.machine.spGrDef.size()) + beyond;
    QString text;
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

// The comparison is exact, including case and the comma with no space after it. Any other text, an
// empty one too, gives QChar(0).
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

TMatrixItem TMatrixItems::Item(int index) const
{
    const IXMLNode n = ElementAt(items_, index);
    TMatrixItem item;
    item.diameterLower = xml::conv::ToCardinal(n.GetAttribute("diameterClassLowerLimit"));
    item.lengthLower = xml::conv::ToCardinal(n.GetAttribute("lengthClassLowerLimit"));
    item.distribution = SignedBits(xml::conv::ToCardinal(n.ChildNode("Distribution").NodeValue()));
    item.limitation = SignedBits(xml::conv::ToCardinal(n.ChildNode("Limitation").NodeValue()));
    const QVariant price = n.ChildNode("Price").NodeValue();
    // With unsignedPrice_ the price is read as unsigned and its bits taken as a signed number, so
    // 4294967295 becomes -1.
    item.price = unsignedPrice_ ? SignedBits(xml::conv::ToCardinal(price)) : xml::conv::ToInteger(price);
    item.bucking = n.ChildNode("BuckingCriteria").Text();
    return item;
}

// Gives an explained error where BuildProductMatrices would give a bare list error, so it has to
// be called first. Example: 3 diameter and 4 length classes need 12 cells; with 10 items, 0 to 9
// exist and the error names index 10.
void CheckMatrixSize(const TChildForm& f, const QString& userId, int items, int R, int L)
{
    // One factor is widened before multiplying: 70000 × 70000 is 4900000000, more than an int
    // holds.
    const std::int64_t cells = static_cast<std::int64_t>(std::max(R, 0)) * std::max(L, 0);
    if (items < 1 || cells == 0)
        return;
    // Items fill the cells one each; a single item fills every cell, so its
    // cells are bounded by kMaxFilledMatrixCells.
    if (items >= 2 ? cells <= items : cells <= kMaxFilledMatrixCells)
        return;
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
    throw ERunError(items >= 2 ? ERunError::Kind::ListIndex : ERunError::Kind::Other, message.toStdString());
}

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
    // A single item serves all cells, so one read is enough. With no items but some cells, Item(0)
    // is still asked for. Items beyond the number of cells are not read.
    const int needed = cells == 0 ? 0 : (n < 2 ? 1 : static_cast<int>(cells));
    read.reserve(static_cast<size_t>(needed));
    for (int i = 0; i < needed; ++i)
        read.push_back(items.Item(i));

    const auto rows = static_cast<size_t>(R);
    const auto cols = static_cast<size_t>(L);
    into.distribution.assign(rows, std::vector<int>(cols, 0));
    into.limitation = into.distribution;
    into.price = into.distribution;
    into.buckingCriteria.assign(rows, std::vector<QChar>(cols, QChar(0)));

    // The first two items tell which class runs fastest in the file: different diameter limits
    // with the same length limit mean diameters. Anything else counts as lengths first.
    bool lengthsFirst = true;
    if (n >= 2 && needed >= 2) {
        const TMatrixItem& i0 = read[0];
        const TMatrixItem& i1 = read[1];
        if (i0.diameterLower != i1.diameterLower && i0.lengthLower == i1.lengthLower)
            lengthsFirst = false;
    }
    for (int r = 0; r < R; ++r)
        for (int l = 0; l < L; ++l) {
            // Example with R = 2 and L = 3: the cell r = 1, l = 0 is item 1 * 3 + 0 = 3 when
            // lengths run first, and item 0 * 2 + 1 = 1 when diameters do. With one row or one
            // column both formulas agree.
            const std::int64_t i = n < 2 ? 0 : (lengthsFirst ? std::int64_t(r) * L + l : std::int64_t(l) * R + r);
            const TMatrixItem& item = read[static_cast<size_t>(i)];
            const auto rs = static_cast<size_t>(r), ls = static_cast<size_t>(l);
            into.distribution[rs][ls] = item.distribution;
            into.limitation[rs][ls] = item.limitation;
            into.price[rs][ls] = item.price;
            into.buckingCriteria[rs][ls] = BuckingCriterion(item.bucking);
        }

    // Rows are brought to percent: {1, 1, 2} has the sum 4 and becomes {25, 25, 50}. Rounding can
    // leave a row off 100, as {1, 1, 1} becomes {33, 33, 33}. Rows with a sum of 0 or less stay as
    // read. SameMatrices thus compares the scaled numbers of products built here.
    for (std::vector<int>& row : into.distribution) {
        std::int64_t sum = 0;
        for (int v : row)
            sum += v;
        if (sum > 0 && sum != 100)
            for (int& v : row)
                v = SaturatedInt(Round(static_cast<double>(v) * 100.0 / static_cast<double>(sum)));
    }
}

// The arguments are not interchangeable: the cells of entry decide what is compared. An entry
// without cells agrees with anything, while a cell that read lacks gives false.
bool SameMatrices(const TProdDef& read, const TProdDef& entry)
{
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

// Classes, matrices and keys of entry stay. As prodName changes, a caller that keeps a
// TDefinitionIndex must save the old name for Rename, or LastNamed goes on finding the entry under
// it.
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

// Gives the group's position plus one, so position 0 gives 1; the byte holds it while positions
// stay below 255. Species groups must be merged first, as MergeSpeciesGroup fills spGrIndexDict.
// key is a function so that a failure to read it is caught here and ends like an unknown key, in
// the message and nullopt.
std::optional<std::uint8_t> ProductSpeciesIndex(const TChildForm& f, const std::function<int()>& key)
{
    try {
        const auto it = f.spGrIndexDict.constFind(key());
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
    const QString name = f.SelLang(QStringLiteral("Oklass"), QStringLiteral("Unclassified"));
    // A new entry is made only when the index holds none of this name, so unclassified products
    // share one entry.
    int h = index.LastNamed(name);
    if (h >= 0)
        return h;

    TProdDef u;
    u.prodName = name;
    u.prodGrName = name;
    for (int c = 0; c <= 12; ++c)
        u.diamDef.diamCl.push_back(50 * c);
    u.lengthDef.lengthCl = {0, 10, 50};
    for (int c = 1; c <= 9; ++c)
        u.lengthDef.lengthCl.push_back(100 * c);
    defs.push_back(std::move(u));
    h = static_cast<int>(defs.size()) - 1;
    index.AddName(name, h);
    AddProductChoice(f, name, h);
    return h;
}

// Records the link in both directions. h must be a position in prodDef, not the -1 of a failed
// search. Map a key once: a second call appends it to prodKeyArr again.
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

// Changes the XML nodes themselves, so it has to run before the length classes are read from them,
// and only once: a second run would lower them again.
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
            // Example: margin 2 and lower limit -5 give e = -3, so a class starting at 340 then
            // starts at 337. Margin 2 and limit 0 give 2, which is set to 0, as e may lower a
            // class but not raise it.
            if (lowerLimit)
                e = static_cast<std::int64_t>(SignedBits(xml::conv::ToCardinal(lc.ChildNode("LengthClassMargin").NodeValue()))) +
                    xml::conv::ToInteger(lowerLimit.NodeValue());
            if (e >= 0)
                e = 0;
            std::int64_t lower = SignedBits(xml::conv::ToCardinal(lowerNode.NodeValue())) + e;
            // With e = -3 a class at 0 becomes -3 if negativeLimits is set and 0 if not. The sum
            // is made in 64 bits, so the clamp sees the true value.
            lower = std::clamp<std::int64_t>(lower, negativeLimits ? std::numeric_limits<std::int32_t>::min() : 0,
                                             std::numeric_limits<std::int32_t>::max());
            lowerNode.SetText(QString::number(lower));
        }
    }
}

} // namespace stemlyx::reading
