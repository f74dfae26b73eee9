// The product steps of the definitions reader: the cutting window lowers
// length classes in the loaded document; the product definitions are merged
// into machine.prodDef.
#include "core/StemlyxChild.h"

#include "common/Numbers.h"
#include "core/HprDocuments.h"
#include "widgets/Controls.h"
#include "widgets/Messages.h"

#include <algorithm>
#include <optional>

namespace stemlyx {

using namespace hpr::v21;

namespace {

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

// Matrices of R diameter classes by L length classes from the product's
// matrix items; rows whose sum is neither 0 nor 100 are scaled to per cent.
void ReadMatrices(const IXMLProductMatrixType& items, int R, int L, TProdDef& into)
{
    into.distribution.assign(static_cast<size_t>(R), std::vector<int>(static_cast<size_t>(L), 0));
    into.limitation = into.distribution;
    into.price = into.distribution;
    into.buckingCriteria.assign(static_cast<size_t>(R), std::vector<QChar>(static_cast<size_t>(L), QChar(0)));

    const int n = items.Count();
    // Items run through the lengths first unless the first two share a
    // length class.
    bool lengthsFirst = true;
    if (n >= 2) {
        const IXMLProductMatrixItemType i0 = items.Get_ProductMatrixItem(0);
        const IXMLProductMatrixItemType i1 = items.Get_ProductMatrixItem(1);
        if (i0.Get_DiameterClassLowerLimit() != i1.Get_DiameterClassLowerLimit() &&
            i0.Get_LengthClassLowerLimit() == i1.Get_LengthClassLowerLimit())
            lengthsFirst = false;
    }
    for (int r = 0; r < R; ++r)
        for (int l = 0; l < L; ++l) {
            const int i = n < 2 ? 0 : (lengthsFirst ? r * L + l : l * R + r);
            const IXMLProductMatrixItemType item = items.Get_ProductMatrixItem(i);
            const auto rs = static_cast<size_t>(r), ls = static_cast<size_t>(l);
            into.distribution[rs][ls] = static_cast<int>(item.Get_Distribution());
            into.limitation[rs][ls] = static_cast<int>(item.Get_Limitation());
            into.price[rs][ls] = item.Get_Price();
            into.buckingCriteria[rs][ls] = BuckingCriterion(item.Get_BuckingCriteria());
        }

    for (std::vector<int>& row : into.distribution) {
        std::int64_t sum = 0;
        for (int v : row)
            sum += v;
        if (sum > 0 && sum != 100)
            for (int& v : row)
                v = static_cast<int>(Round(static_cast<double>(v) * 100.0 / static_cast<double>(sum)));
    }
}

// Whether the matrices read equal those of an entry, over the entry's
// distribution; the price matrix is not compared.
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

QString Destination(const IXMLClassifiedProductDefinitionMachineHarvestedProductionType& c)
{
    if (!c.FindChild("ProductDestination"))
        return QStringLiteral("-");
    try {
        return c.Get_ProductDestination().Get_Item(0).Get_BusinessID();
    } catch (const std::exception&) {
        return QStringLiteral("-");
    }
}

// The species index of the product's species group; nothing (and the
// message) when its key cannot be read or was not read before.
std::optional<std::uint8_t> SpeciesIndex(const TChildForm& f,
                                         const IXMLClassifiedProductDefinitionMachineHarvestedProductionType& c)
{
    try {
        const int key = static_cast<int>(c.Get_SpeciesGroupKey());
        const auto it = f.spGrIndexDict.constFind(key);
        if (it != f.spGrIndexDict.constEnd())
            return static_cast<std::uint8_t>(it.value() + 1);
    } catch (const std::exception&) {
    }
    Messages().showMessage(QStringLiteral("Error SpeciesGroupKey in ProductDefinition (eg. missing from SpeceiesGroupDef)"));
    return std::nullopt;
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

// Index of the entry that the classified definition becomes or joins.
int ReadClassified(TChildForm& f, const IXMLClassifiedProductDefinitionMachineHarvestedProductionType& c,
                   const QString& userId)
{
    std::vector<TProdDef>& defs = f.machine.prodDef;

    TProdDef read;
    const IXMLDiameterClassTypeList diameters = c.Get_DiameterDefinition().Get_DiameterClasses().Get_DiameterClass();
    for (int i = 0; i < diameters.Count(); ++i)
        read.diamDef.diamCl.push_back(static_cast<int>(diameters.Get_Item(i).Get_DiameterClassLowerLimit()));
    const IXMLLengthClassTypeList lengths = c.Get_LengthDefinition().Get_LengthClass();
    for (int i = 0; i < lengths.Count(); ++i)
        read.lengthDef.lengthCl.push_back(static_cast<int>(lengths.Get_Item(i).Get_LengthClassLowerLimit()));
    const IXMLProductMatrixType items = c.Get_ProductMatrixes();
    const bool hasMatrices = items.Count() >= 1;
    if (hasMatrices)
        ReadMatrices(items, static_cast<int>(read.diamDef.diamCl.size()), static_cast<int>(read.lengthDef.lengthCl.size()),
                     read);

    int h = -1;
    for (size_t b = 0; b < defs.size(); ++b) {
        const TProdDef& e = defs[b];
        if (e.prodUserID != userId || e.diamDef.diamCl != read.diamDef.diamCl ||
            e.lengthDef.lengthCl != read.lengthDef.lengthCl)
            continue;
        if (hasMatrices && !SameMatrices(read, e))
            continue;
        h = static_cast<int>(b);
        break;
    }

    read.prodName = c.Get_ProductName();
    read.modDate = c.Get_ModificationDate().Text();
    read.prodInfo = c.Get_ProductInfo();
    read.prodVersion = c.Get_ProductVersion();
    read.prodGrName = c.Get_ProductGroupName();
    read.prodDestination = Destination(c);
    const IXMLPositiveIntegerList grades = c.Get_PermittedGradesDefinition().Get_PermittedGradeNumber();
    for (int i = 0; i < grades.Count(); ++i)
        read.prodGrade += QString::number(grades.Get_Item(i)) + QLatin1Char('-');
    read.prodUserID = userId;
    const std::optional<std::uint8_t> species = SpeciesIndex(f, c);

    if (h >= 0) {
        TProdDef& e = defs[static_cast<size_t>(h)];
        e.prodName = read.prodName;
        e.modDate = read.modDate;
        e.prodInfo = read.prodInfo;
        e.prodVersion = read.prodVersion;
        e.prodGrName = read.prodGrName;
        e.prodDestination = read.prodDestination;
        e.prodGrade = read.prodGrade;
        e.prodUserID = read.prodUserID;
        if (species)
            e.spGrIndex = *species;
        return h;
    }

    read.spGrIndex = species.value_or(0);
    if (!read.diamDef.diamCl.empty())
        read.diamDef.diamClMax = static_cast<int>(c.Get_DiameterDefinition().Get_DiameterClasses().Get_DiameterClassMAX());
    if (!read.lengthDef.lengthCl.empty())
        read.lengthDef.lengthClMax = static_cast<int>(c.Get_LengthDefinition().Get_LengthClassMAX());
    if (c.FindChild("PriceDefinition")) {
        const IXMLPriceDefinitionType p = c.Get_PriceDefinition();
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
    defs.push_back(std::move(read));
    return static_cast<int>(defs.size()) - 1;
}

// The one entry of unclassified logs, with fixed classes.
int UnclassifiedEntry(TChildForm& f)
{
    std::vector<TProdDef>& defs = f.machine.prodDef;
    const QString name = f.SelLang(QStringLiteral("Oklass"), QStringLiteral("Unclassified"));
    int h = -1;
    for (size_t i = 0; i < defs.size(); ++i)
        if (defs[i].prodName == name)
            h = static_cast<int>(i);
    if (h >= 0)
        return h;

    TProdDef u;
    u.prodName = name;
    u.prodGrName = name;
    for (int c = 0; c <= 12; ++c)
        u.diamDef.diamCl.push_back(50 * c);
    u.lengthDef.lengthCl = {0, 10, 50};
    for (int c = 3; c <= 11; ++c)
        u.lengthDef.lengthCl.push_back(100 * (c - 2));
    defs.push_back(std::move(u));
    h = static_cast<int>(defs.size()) - 1;
    AddProductChoice(f, name, h);
    return h;
}

} // namespace

namespace reading {

void AdjustCuttingWindows(const IXMLMachineHarvestedProductionType& mach)
{
    const IXMLProductDefinitionMachineMachineHarvestedProductionTypeList products = mach.Get_ProductDefinition();
    for (int p = 0; p < products.Count(); ++p) {
        const xml::IXMLNode classified = products.Get_Item(p).FindChild("ClassifiedProductDefinition");
        const xml::IXMLNode lengthDef = classified.FindChild("LengthDefinition");
        if (!lengthDef)
            continue;
        const IXMLCuttingWindowDefinitionType window(classified.FindChild("CuttingWindowDefinition"));
        const bool hasLowerLimit = window && window.FindChild("LowerLengthLimit");
        const IXMLLengthClassTypeList classes = IXMLLengthDefinitionType(lengthDef).Get_LengthClass();
        for (int c = 0; c < classes.Count(); ++c) {
            const IXMLLengthClassType lc = classes.Get_Item(c);
            std::int64_t e = 0;
            if (hasLowerLimit)
                e = static_cast<std::int64_t>(lc.Get_LengthClassMargin()) + window.Get_LowerLengthLimit();
            if (e >= 0)
                e = 0;
            // A limit is never lowered below 0.
            const std::int64_t lower = std::max<std::int64_t>(0, lc.Get_LengthClassLowerLimit() + e);
            lc.Set_LengthClassLowerLimit(static_cast<std::uint32_t>(lower));
        }
    }
}

void ReadProductDefinitions(TChildForm& f, const IXMLMachineHarvestedProductionType& mach)
{
    const IXMLProductDefinitionMachineMachineHarvestedProductionTypeList products = mach.Get_ProductDefinition();
    const int count = products.Count();
    for (int g = 0; g < count; ++g) {
        const IXMLProductDefinitionMachineMachineHarvestedProductionType pd = products.Get_Item(g);
        const int key = static_cast<int>(pd.Get_ProductKey());
        if (f.prodIndexDict.contains(key))
            continue;
        const IXMLClassifiedProductDefinitionMachineHarvestedProductionType c = pd.Get_ClassifiedProductDefinition();
        const QString userId = c.Get_ProductUserID().Text();
        const int h = userId.isEmpty() ? UnclassifiedEntry(f) : ReadClassified(f, c, userId);
        f.prodIndexDict.insert(key, h);
        f.machine.prodDef[static_cast<size_t>(h)].prodKeyArr.push_back(key);
    }
}

} // namespace reading

} // namespace stemlyx
