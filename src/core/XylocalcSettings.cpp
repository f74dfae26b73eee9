/*
 * Reads what the calculation module left in a harvester file and turns it into positions, factors
 * and defaults in the machine record. ReadXylocalcSettings has to run first: it sets the Xylocalc
 * flag that ReadStemDefaultValues tests before it collects the default rows per DBH class. On the
 * way it copies the settings into the tree view through AddSettingsNode and ticks the boxes of the
 * biomass parts that were calculated. It ends in DisableMissingResultOptions, which reads the
 * positions just stored and switches off controls whose results are absent. A position of -1 means
 * "not in the file" throughout.
 */
#include "core/StemlyxChild.h"

#include "common/Numbers.h"
#include "core/HprDocuments.h"
#include "core/ReaderShared.h"
#include "hprmodel/XmlCollection.h"
#include "widgets/AppState.h"
#include "widgets/Controls.h"

#include <QHash>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <array>
#include <vector>

namespace stemlyx {

namespace {

using xml::IXMLNode;

// The document of the version being read; both families are walked by
// element names only.
IXMLNode CurrentRoot(const TChildForm& f)
{
    if (f.HprVersion < 4.0f)
        return HprDocV2;
    return HprDocV4;
}

// Item 0 of the parent's list of that name.
IXMLNode FirstItem(const IXMLNode& parent, const char* name)
{
    IXMLNode n = parent.FindChild(name);
    // A missing element ends the reading with an exception, so callers can use the result without
    // a null test.
    if (!n)
        throw ERunError::listIndex(0);
    return n;
}

// The module's element under the first object definition's "Extension";
// null when the file carries none (also when it has no object definition).
IXMLNode XylocalcElement(const IXMLNode& machine)
{
    const IXMLNode object = machine.FindChild("ObjectDefinition");
    if (!object)
        return {};
    const IXMLNode extension = object.ChildNode("Extension");
    // An "Extension" without children counts as a file without the module.
    if (!extension.HasChildNodes())
        return {};
    return extension.FindChild("Xylocalc");
}

// k counts from 0 in the node's own child list. The request readers below therefore depend on the
// order in which the elements were written, not on their names.
IXMLNode Child(const IXMLNode& n, int k)
{
    return n.ChildNodes().Get(k);
}

QString ValueOf(const IXMLNode& n)
{
    const QVariant v = n.NodeValue();
    // A node without a value reads as an empty string, so the comparisons with fixed texts below
    // simply fail for it.
    return v.isValid() ? v.toString() : QString();
}

bool TruthOf(const IXMLNode& n)
{
    return xml::conv::ToBoolean(n.NodeValue());
}

// Quantities of the biomass requests in the order of their positions.
const std::array<QString, 6>& Quantities()
{
    // The place in this array is the offset from the group's base in bransleIndex, 0 for residues
    // and 6 for stumps, so the order must not change. Texts are compared exactly, case included.
    static const std::array<QString, 6> q{
        QStringLiteral("Dry weight"),   QStringLiteral("Fresh weight"), QStringLiteral("Chip volume"),
        QStringLiteral("Solid volume"), QStringLiteral("Energy dry"),   QStringLiteral("Energy fresh")};
    return q;
}

// Gives position i to the first of the quantities 1..5 of the group that
// equals q and is not set yet.
void SetOtherQuantity(std::array<int, 12>& index, int group, const QString& q, int i)
{
    // Starts at 1 because the callers handle dry weight themselves, along with the parts it lists.
    // With group 6 and "Solid volume", j = 3 matches and index[9] gets i. A repeated quantity
    // keeps its first position, and an unknown text changes nothing.
    for (int j = 1; j < 6; ++j)
        if (Quantities()[static_cast<size_t>(j)] == q && index[static_cast<size_t>(group + j)] == -1) {
            index[static_cast<size_t>(group + j)] = i;
            return;
        }
}

void Tick(TCheckBox* box)
{
    // A part that was not calculated does not clear a tick already set.
    if (box)
        box->setChecked(true);
}

// Levels of the settings tree shown; the module writes a handful.
constexpr int kMaxSettingsDepth = 64;

} // namespace

void TChildForm::ReadXylocalcSettings()
{
    // Everything goes back to -1 or empty first: the "first one wins" tests below take -1 as free,
    // and positions from a file read earlier would otherwise survive in a file without the module.
    machine.bransleIndex.fill(-1);
    machine.bransleTitle.fill(QString());
    for (auto& slot : machine.stamInfoIndex)
        slot = {-1, -1};

    const IXMLNode mach = FirstItem(CurrentRoot(*this), "Machine");
    const xml::NodeListOf<IXMLNode> species(mach, "SpeciesGroupDefinition");
    // One factor per species group definition, in file order. Groups that no settings entry names
    // keep -1.
    machine.inhamtArr.assign(static_cast<size_t>(species.Count()), -1.0);
    // Counts the flags StemJoined and NoTop that took a slot, so it ends between 0 and 2. The
    // positions for multi-tree and felled stems are shifted by it further down.
    int f = 0;
    machine.Xylocalc = false;

    const IXMLNode xyl = XylocalcElement(mach);
    if (xyl) {
        machine.Xylocalc = true;
        const IXMLNode settings = xyl.FindChild("XylocalcSettings");
        // The settings may be null here; AddSettingsNode then returns at once.
        AddSettingsNode(settings, nullptr);
        if (TreeView1 && TreeView1->topLevelItemCount() > 0)
            TreeView1->topLevelItem(0)->setExpanded(true);

        auto& bi = machine.bransleIndex;
        auto& si = machine.stamInfoIndex;
        // Positions count element children only, as the results do.
        const IXMLNode requests = settings ? settings.FindChild("ResultRequest") : IXMLNode();
        const std::vector<IXMLNode> reqList = reading::ElementChildren(requests);
        const int reqCount = static_cast<int>(reqList.size());
        auto title = [](const IXMLNode& req) {
            // The title is taken from a child element if there is one, otherwise from the
            // attribute of the same name. An empty element still wins over the attribute.
            if (const IXMLNode t = req.FindChild("ResultTitle"))
                return QString::fromUtf8(t.DomNode().text().get());
            return reading::AttrText(req, "ResultTitle");
        };
        // Gives the request's title to the position it took.
        auto titled = [&](int k, int i, const IXMLNode& req) {
            // SetOtherQuantity does not report which slot it took, so the callers try each
            // candidate slot. Since i differs for each request, at most one slot holds it, and a
            // rejected duplicate leaves the stored title alone.
            if (bi[static_cast<size_t>(k)] == i)
                machine.bransleTitle[static_cast<size_t>(k)] = title(req);
        };
        // i is the request's place among requests of all kinds. Those skipped or not recognised
        // still use up a number, which keeps i in step with the results.
        for (int i = 0; i < reqCount; ++i) {
            const IXMLNode req = reqList[static_cast<size_t>(i)];
            const QString kind = req.LocalName();
            if (kind == QLatin1String("StemBiomass")) {
                // Child 1 must read "Harvested"; other residue requests get no position.
                if (ValueOf(Child(req, 1)) != QLatin1String("Harvested"))
                    continue;
                const QString q = ValueOf(Child(req, 3));
                if (q == Quantities()[0]) {
                    // A second dry weight request is dropped whole, so its parts tick no boxes
                    // either.
                    if (bi[0] != -1)
                        continue;
                    bi[0] = i;
                    titled(0, i, req);
                    const IXMLNode parts = Child(req, 2);
                    // The order of the boxes is the order of the first four children of the parts
                    // element.
                    TCheckBox* boxes[] = {cbBarr, cbGrenar, cbToppar4, cbToppar6};
                    for (int c = 0; c < 4; ++c)
                        if (TruthOf(Child(parts, c)))
                            Tick(boxes[c]);
                    if (TruthOf(Child(parts, 4))) {
                        // Under the first child, or in the settings when that
                        // is the module's version.
                        IXMLNode holder = reading::FirstElementChild(xyl);
                        if (holder && holder.LocalName() == QLatin1String("XylocalcVersion"))
                            holder = settings;
                        const IXMLNode products = holder ? holder.FindChild("IncludedProducts") : IXMLNode();
                        if (products) {
                            Tick(cbInklProd);
                            const xml::NodeList items = products.ChildNodes();
                            for (int p = 0; p < items.Count(); ++p)
                                if (cbInklProd)
                                    cbInklProd->setText(cbInklProd->text() + QLatin1Char(' ') + ValueOf(items.Get(p)));
                        }
                    }
                } else {
                    // Other quantities only take a position; the parts are read from the dry
                    // weight request alone. If request 4 asks for "Fresh weight", bi[1] becomes 4
                    // and title slot 1 is filled.
                    SetOtherQuantity(bi, 0, q, i);
                    for (int k = 1; k < 6; ++k)
                        titled(k, i, req);
                }
            } else if (kind == QLatin1String("StumpBiomass")) {
                // A stump request has its quantity at child 2 and its parts at child 1, each one
                // place earlier than in a residue request. Its six slots start at 6.
                const QString q = ValueOf(Child(req, 2));
                if (q == Quantities()[0]) {
                    if (bi[6] != -1)
                        continue;
                    bi[6] = i;
                    titled(6, i, req);
                    const IXMLNode parts = Child(req, 1);
                    if (TruthOf(Child(parts, 0)))
                        Tick(cbStubbe);
                    if (TruthOf(Child(parts, 1)))
                        Tick(cbRotter);
                } else {
                    SetOtherQuantity(bi, 6, q, i);
                    for (int k = 7; k < 12; ++k)
                        titled(k, i, req);
                }
            } else if (kind == QLatin1String("StemInfo")) {
                const std::vector<IXMLNode> values = reading::ElementChildren(req);
                // j counts all element children of the request, including names not handled here,
                // because the stored number is the value's place in that list.
                for (int j = 0; j < static_cast<int>(values.size()); ++j) {
                    const IXMLNode v = values[static_cast<size_t>(j)];
                    const QString name = v.LocalName();
                    const QString quantity = v.GetAttribute("Quantity").toString();
                    // Returns whether the slot was still free. The two flag branches need the
                    // answer, so that a repeated flag is not counted twice in f.
                    auto set = [&](int slot, int column) {
                        int& cell = si[static_cast<size_t>(slot)][static_cast<size_t>(column)];
                        if (cell != -1)
                            return false;
                        cell = j;
                        return true;
                    };
                    if (name == QLatin1String("TreeHeight"))
                        set(0, 0);
                    else if (name == QLatin1String("DominantHeight"))
                        set(1, 0);
                    else if (name == QLatin1String("HeightToCrown"))
                        set(2, 0);
                    else if (name == QLatin1String("StemJoined")) {
                        if (set(3, 0))
                            ++f;
                    } else if (name == QLatin1String("NoTop")) {
                        if (set(4, 0))
                            ++f;
                    } else if (name == QLatin1String("DBHCorrected"))
                        set(5, 0);
                    else if (name == QLatin1String("EstimatedTop") && quantity == QLatin1String("Solid volume on bark"))
                        set(6, 0);
                    else if (name == QLatin1String("EstimatedStem") && quantity == QLatin1String("Solid volume under bark"))
                        set(7, 1);
                    else if (name == QLatin1String("EstimatedStem") && quantity == QLatin1String("Solid volume on bark"))
                        set(8, 1);
                }
            }
        }

        // Multi-tree and felled stems carry neither the joined nor the
        // no-top flag; the corrected DBH only where it was corrected.
        for (int s = 0; s <= 2; ++s)
            si[s][1] = si[s][0];
        // Slots 5 to 8 are taken to follow the two flags, so column 1 moves down by f. Slots 7 and
        // 8 were set in column 1 only and are shifted in place. With the nine values in slot order
        // at positions 0 to 8, f = 2 gives si[5] = {5, 3}, si[6] = {6, 4}, si[7][1] = 5 and
        // si[8][1] = 6.
        for (int s = 5; s <= 8; ++s) {
            if (si[s][0] != -1)
                si[s][1] = si[s][0] - f;
            else if (si[s][1] != -1)
                si[s][1] -= f;
        }
        // The later slots are stored as for a stem without a corrected DBH, hence one lower when
        // the settings list that value. The example becomes si[6] = {5, 3}, si[7][1] = 4 and
        // si[8][1] = 5, while si[5] stays. This must come after the shift by f, which fills
        // si[6][1].
        if (si[5][0] != -1)
            for (int s = 6; s <= 8; ++s)
                for (int c = 0; c < 2; ++c)
                    if (si[s][c] != -1)
                        --si[s][c];

        const IXMLNode item = settings ? settings.FindChild("XylocalcSettingsItem") : IXMLNode();
        const xml::NodeList entries = item.ChildNodes();
        // From the first species entry on, all following children are treated as species entries.
        const int first = item ? entries.IndexOf("XylocalcSpeciesGroup") : -1;
        if (first >= 0) {
            // A group is named by its info text, or by its version without
            // one (an empty name then names every group without info).
            QHash<QString, std::vector<size_t>> byName;
            std::vector<size_t> withoutInfo;
            for (int i = 0; i < species.Count(); ++i) {
                const IXMLNode sg = species.Get_Item(i);
                const QString info = sg.ChildNode("SpeciesGroupInfo").Text();
                if (!info.isEmpty()) {
                    // A group with info text is not reachable by its version. One without is
                    // entered twice, under its version and in withoutInfo.
                    byName[info].push_back(static_cast<size_t>(i));
                    continue;
                }
                withoutInfo.push_back(static_cast<size_t>(i));
                const QString version = sg.ChildNode("SpeciesGroupVersion").Text();
                if (!version.isEmpty())
                    byName[version].push_back(static_cast<size_t>(i));
            }
            for (int e = first; e < entries.Count(); ++e) {
                const IXMLNode entry = entries.Get(e);
                const QString id = ValueOf(Child(entry, 0));
                const std::vector<size_t>* groups = &withoutInfo;
                if (!id.isEmpty()) {
                    // The pointer into byName stays valid because the hash is complete by now and
                    // constFind does not change it.
                    const auto named = byName.constFind(id);
                    groups = named == byName.constEnd() ? nullptr : &*named;
                }
                // An entry naming no known group is passed over before its share is converted.
                if (!groups || groups->empty())
                    continue;
                const double share = StrToFloat(Child(entry, 1).Text());
                // One entry can set several groups, and a later entry for the same group replaces
                // the earlier share.
                for (size_t i : *groups)
                    machine.inhamtArr[i] = share;
            }
        }
    }

    // The flag is set as soon as the module's element exists, even without settings in it, so this
    // notice concerns only files that lack the element.
    if (!machine.Xylocalc && Memo6) {
        const QString line = SelLang(QStringLiteral("Filen/filerna är inte bearbetad(e) av Xylocalc."),
                                     QStringLiteral("Files not processed with Xylocalc"));
        // An aggregate's files tell it once.
        if (!AggregateReading || !Memo6->lines().contains(line)) {
            Memo6->addLines({QString(), line});
        }
    }
    // Also needed for a file without the module: all positions are then -1 and every control
    // concerned goes off.
    DisableMissingResultOptions();
}

// Relies on the flag set by ReadXylocalcSettings. Each early return leaves machine.stemDefaults as
// it was.
void TChildForm::ReadStemDefaultValues()
{
    if (!machine.Xylocalc)
        return;
    const IXMLNode xyl = XylocalcElement(FirstItem(CurrentRoot(*this), "Machine"));
    const IXMLNode settings = xyl ? xyl.FindChild("XylocalcSettings") : IXMLNode();
    const IXMLNode defaults = settings ? settings.FindChild("StemDefaultValues") : IXMLNode();
    if (!defaults)
        return;
    const xml::NodeList classes = defaults.ChildNodes();
    const int first = classes.IndexOf("DBHClassDefaults");
    if (first < 0)
        return;
    T2dIntArray rows;
    rows.reserve(static_cast<size_t>(classes.Count() - first));
    // From the first class on, each child becomes one row, in file order; nothing is sorted here.
    // The column order is the one documented at stemDefaults.
    for (int l = first; l < classes.Count(); ++l) {
        const IXMLNode c = classes.Get(l);
        rows.push_back({StrToInt(c.ChildNode("DBHClassLowerLimit").Text()), StrToInt(c.ChildNode("HeightLastCut").Text()),
                        StrToInt(c.ChildNode("DiameterLastCut").Text()), StrToInt(c.ChildNode("TreeHeight").Text())});
    }
    // The rows are collected locally and moved in at the end, so an exception during the
    // conversion leaves the old table whole.
    machine.stemDefaults = std::move(rows);
}

// Adds xmlNode and what lies below it under parent, or as a top-level item when parent is null.
void TChildForm::AddSettingsNode(const xml::IXMLNode& xmlNode, QTreeWidgetItem* parent)
{
    if (xmlNode.IsNull() || !TreeView1)
        return;
    // Walked with a stack of its own, however deep the file nests; levels
    // below kMaxSettingsDepth are left out of the tree (one line in the log).
    struct TPending {
        pugi::xml_node node;
        QTreeWidgetItem* under;
        int depth;
    };
    const xml::DocPtr& doc = xmlNode.OwnerDocument();
    std::vector<TPending> pending{{xmlNode.DomNode(), parent, 0}};
    bool cut = false;
    while (!pending.empty()) {
        // Copied before the pop, because the pop destroys the entry and the pushes below may move
        // the vector's storage.
        const TPending p = pending.back();
        pending.pop_back();
        const IXMLNode n(doc, p.node);
        QTreeWidgetItem* under = p.under;
        int depth = p.depth;
        // A text node gets no item and no level of its own; its text is shown by the element that
        // holds it.
        if (n.NodeName() != QLatin1String("#text")) {
            // The start node has depth 0, so depths 0 to 63 are shown. The continue also skips the
            // children, which drops the whole branch below the limit.
            if (depth >= kMaxSettingsDepth) {
                cut = true;
                continue;
            }
            const QStringList caption{n.NodeName()};
            // Both constructors attach the item to its parent, which then owns it, so nothing is
            // deleted here.
            QTreeWidgetItem* item = under ? new QTreeWidgetItem(under, caption) : new QTreeWidgetItem(TreeView1, caption);
            // An attribute becomes an item with its name, and its value hangs below that as a
            // child.
            for (int a = 0; a < n.AttributeCount(); ++a) {
                const IXMLNode attr = n.AttributeByIndex(a);
                auto* name = new QTreeWidgetItem(item, QStringList{attr.NodeName()});
                new QTreeWidgetItem(name, QStringList{attr.Text()});
            }
            if (n.IsTextElement())
                new QTreeWidgetItem(item, QStringList{n.Text()});
            // Children pushed below now go under the new item, one level deeper.
            under = item;
            ++depth;
        }
        // Children in document order: pushed last to first.
        for (pugi::xml_node c = p.node.last_child(); c; c = c.previous_sibling())
            pending.push_back({c, under, depth});
    }
    if (cut && Memo6)
        Memo6->addLine(SelLang(QStringLiteral("Inställningarna från Xylocalc är djupare än %1 nivåer; de djupare nivåerna "
                                              "visas inte.")
                                   .arg(kMaxSettingsDepth),
                               QStringLiteral("The calculation module's settings nest deeper than %1 levels; the deeper "
                                              "levels are not shown.")
                                   .arg(kMaxSettingsDepth)));
}

// Only disables controls and never enables one, so a control already off stays off.
void TChildForm::DisableMissingResultOptions()
{
    auto off = [](std::initializer_list<QWidget*> controls) {
        for (QWidget* w : controls)
            if (w)
                w->setEnabled(false);
    };
    const auto& bi = machine.bransleIndex;
    const auto& si = machine.stamInfoIndex;
    // Both ends are included, and a single gap is enough: a file with five of the six residue
    // quantities still loses all residue controls.
    auto anyMissing = [&](int from, int to) {
        for (int k = from; k <= to; ++k)
            if (bi[static_cast<size_t>(k)] == -1)
                return true;
        return false;
    };
    if (anyMissing(0, 5))
        off({cbInklGrot, ComboShpGrotEnhet, cbInklGrotskotning, ComboShpGrotskotningEnhet, cbInklGrotKv,
             ComboShpGrotKvEnhet});
    if (anyMissing(6, 11))
        off({cbInklBioStubbe, cbInklStubbe, ComboShpStubbeEnhet});
    // Column 0 is tested from here on because it is where these slots are read into. For slots 3
    // and 4 column 1 is never set, so testing it would switch their options off for every file.
    if (si[0][0] == -1)
        off({cbInklTradhojd});
    if (si[4][0] == -1)
        off({cbInklTopplos});
    if (si[3][0] == -1)
        off({cbInklSammanslagen});
    // The dominant height decides over two options, its own and cbInklSI.
    if (si[1][0] == -1)
        off({cbInklOvreHojd, cbInklSI});
}

} // namespace stemlyx
