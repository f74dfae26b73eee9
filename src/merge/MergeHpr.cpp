#include "merge/MergeHpr.h"
#include "merge/StemRanges.h"
#include "merge/XmlPrint.h"

#include "common/CheckedFile.h"
#include "common/Errors.h"
#include "common/MemoryLeft.h"
#include "common/XmlDecoder.h"
#include "hprmodel/XmlNode.h"
#include "hprmodel/v35/HarvestedProduction_V3p5.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>


#ifndef STEMLYX_VERSION
#define STEMLYX_VERSION ""
#endif

namespace stemlyx::merge {

namespace {

using pugi::xml_node;

// The build version as four numbers.
QString ProgramVersion()
{
    QStringList parts = QStringLiteral(STEMLYX_VERSION).split(u'.', Qt::SkipEmptyParts);
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    return parts.mid(0, 4).join(u'.');
}

[[noreturn]] void Fail(const QString& message)
{
    throw ERunError(ERunError::Kind::Other, message.toStdString());
}

// A start tag the merge adds attributes to must read back.
void RequireReadable(xml_node e)
{
    std::size_t n = 0;
    for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute())
        ++n;
    if (n > ENotWellFormed::kMaxAttributes)
        Fail(QStringLiteral("the merged file would hold a start tag <%1> with %2 attributes, more than the %3 the "
                            "program reads")
                 .arg(QString::fromUtf8(e.name()))
                 .arg(n)
                 .arg(ENotWellFormed::kMaxAttributes));
}

// First child element of that name in parent's namespace; null when none.
xml_node FindChild(xml_node parent, std::string_view name)
{
    for (xml_node ch = parent.first_child(); ch; ch = ch.next_sibling())
        if (ch.type() == pugi::node_element && xml::ns::Matches(ch, name, parent))
            return ch;
    return xml_node();
}

QString TrimmedText(xml_node e) { return QString::fromUtf8(e.text().get()).trimmed(); }

// The text of "ObjectUserID" of the machine's first object definition;
// none when either is absent.
std::optional<QString> ObjectUserID(xml_node machine)
{
    const xml_node def = FindChild(machine, "ObjectDefinition");
    const xml_node id = def ? FindChild(def, "ObjectUserID") : xml_node();
    if (!id)
        return std::nullopt;
    return QString::fromUtf8(id.text().get());
}

// A stem key as the window holds it: the 64-bit pattern of the number
// (negative keys of the 2.1 schema included).
std::optional<std::uint64_t> ParseKey(const QString& text)
{
    bool ok = false;
    const qulonglong u = text.toULongLong(&ok);
    if (ok)
        return static_cast<std::uint64_t>(u);
    const qlonglong s = text.toLongLong(&ok);
    if (ok)
        return static_cast<std::uint64_t>(s);
    return std::nullopt;
}

std::string Serialized(xml_node n)
{
    struct Writer : pugi::xml_writer {
        std::string out;
        void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
    } w;
    n.print(w, "", pugi::format_raw);
    return w.out;
}

// The namespace declarations in scope on a walk down the tree: for each
// prefix (empty: the default namespace) the URI of the nearest declaration.
class TScope {
public:
    TScope() = default;
    // The declarations in scope at e (on e and its ancestors).
    explicit TScope(xml_node e)
    {
        std::vector<xml_node> path;
        for (xml_node n = e; n && n.type() == pugi::node_element; n = n.parent())
            path.push_back(n);
        for (auto it = path.rbegin(); it != path.rend(); ++it)
            enter(*it);
    }

    // Adds the declarations of an element whose parent the walk has
    // entered last.
    void enter(xml_node e)
    {
        for (const pugi::xml_attribute a : e.attributes())
            if (const std::optional<std::string_view> p = DeclaredPrefix(a.name()))
                declare(*p, a.value());
    }
    void declare(std::string_view prefix, std::string_view uri)
    {
        bound_[prefix].push_back(uri);
        log_.push_back(prefix);
    }
    // A point to go back to: the declarations entered since are dropped.
    std::size_t mark() const { return log_.size(); }
    void restore(std::size_t mark)
    {
        for (; log_.size() > mark; log_.pop_back())
            bound_[log_.back()].pop_back();
    }

    const std::string_view* find(std::string_view prefix) const
    {
        const auto it = bound_.find(prefix);
        return it == bound_.end() || it->second.empty() ? nullptr : &it->second.back();
    }

    // The prefix an attribute name declares ("xmlns": the default one).
    static std::optional<std::string_view> DeclaredPrefix(std::string_view name)
    {
        if (!name.starts_with("xmlns"))
            return std::nullopt;
        if (name.size() == 5)
            return std::string_view();
        if (name[5] != ':' || name.size() == 6)
            return std::nullopt;
        return name.substr(6);
    }

private:
    std::unordered_map<std::string_view, std::vector<std::string_view>> bound_;
    std::vector<std::string_view> log_;
};

void AddPrefix(std::string_view qname, std::vector<std::string>& prefixes, std::unordered_set<std::string>& seen)
{
    const std::size_t c = qname.find(':');
    if (c == std::string_view::npos || c == 0)
        return;
    const std::string_view p = qname.substr(0, c);
    if (p == "xmlns" || p == "xml")
        return;
    if (seen.emplace(p).second)
        prefixes.emplace_back(p);
}

// The prefixes that element and attribute names of the subtree use.
std::vector<std::string> UsedPrefixes(xml_node top)
{
    std::vector<std::string> prefixes;
    std::unordered_set<std::string> seen;
    xml_node n = top;
    while (n) {
        if (n.type() == pugi::node_element) {
            if (std::strchr(n.name(), ':'))
                AddPrefix(n.name(), prefixes, seen);
            for (pugi::xml_attribute a : n.attributes())
                if (std::strchr(a.name(), ':'))
                    AddPrefix(a.name(), prefixes, seen);
        }
        if (xml_node c = n.first_child()) {
            n = c;
            continue;
        }
        while (n && n != top && !n.next_sibling())
            n = n.parent();
        if (!n || n == top)
            break;
        n = n.next_sibling();
    }
    return prefixes;
}

// The first child element of s, or its next sibling element; c, a copy of
// s, moves alike.
void FirstElement(xml_node& s, xml_node& c)
{
    s = s.first_child();
    c = c ? c.first_child() : xml_node();
    while (s && s.type() != pugi::node_element) {
        s = s.next_sibling();
        c = c ? c.next_sibling() : xml_node();
    }
}
void NextElement(xml_node& s, xml_node& c)
{
    do {
        s = s.next_sibling();
        c = c ? c.next_sibling() : xml_node();
    } while (s && s.type() != pugi::node_element);
}

// The elements of a subtree in the harvested-production namespace of their
// file (uri) under a prefix: their copies are named by their local names,
// so that they stand in the merged file's namespace as unprefixed ones do.
// An element below a default-namespace declaration of the subtree keeps its
// name. Without a copy: whether the subtree has any such element. `scope`
// holds the declarations above the subtree; the walk takes those of each
// element down with it.
bool NamePrefixedAsDefault(xml_node source, xml_node copy, const std::string& uri, TScope& scope)
{
    const std::size_t base = scope.mark();
    struct TOpen {
        std::size_t mark;
        bool declaresDefault;
    };
    std::vector<TOpen> open;
    int underDefault = 0;
    bool any = false;
    xml_node s = source, c = copy;
    for (;;) {
        const bool declaresDefault = bool(s.attribute("xmlns"));
        open.push_back({scope.mark(), declaresDefault});
        underDefault += declaresDefault ? 1 : 0;
        scope.enter(s);
        const char* name = s.name();
        if (const char* colon = std::strchr(name, ':'); colon && underDefault == 0) {
            const std::string_view prefix(name, static_cast<std::size_t>(colon - name));
            const std::string_view* bound = prefix != "xml" ? scope.find(prefix) : nullptr;
            if (bound && xml::ns::EqualUri(*bound, uri)) {
                if (!c) {
                    scope.restore(base);
                    return true;
                }
                c.set_name(colon + 1);
                any = true;
            }
        }
        xml_node sc = s, cc = c;
        FirstElement(sc, cc);
        if (sc) {
            s = sc;
            c = cc;
            continue;
        }
        // Up to the next element not walked yet, leaving those done.
        for (;;) {
            scope.restore(open.back().mark);
            underDefault -= open.back().declaresDefault ? 1 : 0;
            open.pop_back();
            if (s == source)
                return any;
            xml_node ns = s, nc = c;
            NextElement(ns, nc);
            if (ns) {
                s = ns;
                c = nc;
                break;
            }
            s = s.parent();
            c = c ? c.parent() : xml_node();
        }
    }
}

// One source file, loaded once.
struct TSource {
    QString path;
    xml::DocPtr doc;
    xml_node root;
    xml_node machine; // first machine; null when none
    TFileStamp stamp; // the bytes loaded
};


// A source is read whole: its text and its document. One that cannot be
// held is refused before a byte of it is read.
void RequireHoldable(const QString& path)
{
    const auto size = static_cast<std::uint64_t>(std::max<qint64>(QFileInfo(path).size(), 0));
    const std::uint64_t available = MemoryAvailable();
    if (!HoldableInMemory(size, available))
        Fail(QStringLiteral("%1: the file is %2 bytes (%3 MB), more than the program can hold to read it (%4 MB "
                            "of memory available to it)")
                 .arg(path)
                 .arg(size)
                 .arg(size / 1000000)
                 .arg(available / 1000000));
}

TSource Load(const QString& path)
{
    RequireHoldable(path);
    TSource s;
    s.path = path;
    try {
        s.doc = hpr::v35::LoadHarvestedProduction(path).OwnerDocument();
    } catch (const ERunError& e) {
        if (e.kind() == ERunError::Kind::InterfaceNotSupported)
            Fail(QStringLiteral("%1: not a harvested-production file").arg(path));
        if (const std::string english = ReadingRefusalMessage(e, false); !english.empty())
            throw ESourceRefused(path, ReadingRefusalMessage(e, true), english);
        Fail(QStringLiteral("%1: %2").arg(path, e.message()));
    }
    s.root = s.doc->DocumentElement().DomNode();
    s.machine = FindChild(s.root, "Machine");
    s.stamp = s.doc->SourceStamp();
    return s;
}

// A source must hold the bytes that were read, when its stamp is known; a
// new time alone (a copy or a backup touched it) changes nothing.
void CheckUnchanged(const TSourceStamps* read, const TSource& s)
{
    if (!read)
        return;
    const auto it = read->constFind(s.path);
    if (it != read->constEnd() && it->isValid() && !(it->size == s.stamp.size && it->hash == s.stamp.hash))
        throw ESourceChanged(s.path);
}

enum class Kind { None, SpeciesGroup, Product, Object, Stem };

Kind KindOf(xml_node child, xml_node machine)
{
    if (child.type() != pugi::node_element)
        return Kind::None;
    static const std::pair<const char*, Kind> names[] = {{"SpeciesGroupDefinition", Kind::SpeciesGroup},
                                                        {"ProductDefinition", Kind::Product},
                                                        {"ObjectDefinition", Kind::Object},
                                                        {"Stem", Kind::Stem}};
    for (const auto& [name, kind] : names)
        if (xml::ns::Matches(child, name, machine))
            return kind;
    return Kind::None;
}

const char* KindName(Kind k)
{
    switch (k) {
    case Kind::SpeciesGroup: return "SpeciesGroupDefinition";
    case Kind::Product: return "ProductDefinition";
    case Kind::Object: return "ObjectDefinition";
    default: return "Stem";
    }
}

const char* KeyName(Kind k)
{
    switch (k) {
    case Kind::SpeciesGroup: return "SpeciesGroupKey";
    case Kind::Product: return "ProductKey";
    case Kind::Object: return "ObjectKey";
    default: return "StemKey";
    }
}

// Stems of the other sources left in their own documents while merging for
// a save: a marker comment in the target stands for a run of them, and the
// printer writes the run in the marker's place. The same text as copying
// them into the target, without the copies.
class TStemSplice {
public:
    TStemSplice()
    {
        token_ = "stemlyx-stems-" + std::to_string(QRandomGenerator::global()->generate64()) + "-";
    }

    void keep(const xml::DocPtr& doc) { docs_.push_back(doc); }
    void add(xml_node stem) { pending_.push_back(stem); }
    // Prints stems at a depth into a writer.
    using TPrintStems = std::function<void(pugi::xml_writer& out, unsigned depth)>;
    // A run that `print` writes when the printer reaches it; its marker goes
    // before `before`.
    void cutStreamed(xml_node machine, xml_node before, TPrintStems print)
    {
        cut(machine, before);
        streamed_ = runs_.size();
        streamedMark_ = machine.insert_child_before(pugi::node_comment, before);
        streamedMark_.set_value((token_ + std::to_string(runs_.size())).c_str());
        runs_.emplace_back();
        print_ = std::move(print);
    }
    xml_node streamedMark() const { return streamedMark_; }
    // Ends the current run: its marker goes before `before`.
    void cut(xml_node machine, xml_node before)
    {
        if (pending_.empty())
            return;
        xml_node mark = machine.insert_child_before(pugi::node_comment, before);
        mark.set_value((token_ + std::to_string(runs_.size())).c_str());
        runs_.push_back(std::move(pending_));
        pending_.clear();
    }

    // The print filter: passes the text on, each marker line replaced by
    // its run printed at the marker's depth.
    void filter(std::string_view piece, bool last, pugi::xml_writer& out)
    {
        // Before the piece the buffer holds no line end but at its start:
        // only the new text is searched for one.
        std::size_t fresh = buffer_.size();
        buffer_.append(piece);
        const std::string open = "<!--" + token_;
        for (;;) {
            const std::size_t at = buffer_.find(open, searched_);
            if (at == std::string::npos) {
                searched_ = buffer_.size() >= open.size() ? buffer_.size() - open.size() + 1 : 0;
                break;
            }
            const std::size_t close = buffer_.find("-->", at);
            if (close == std::string::npos || (close + 3 >= buffer_.size() && !last)) {
                searched_ = at;
                break;
            }
            std::size_t lineStart = buffer_.rfind('\n', at);
            lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
            std::size_t end = close + 3;
            if (end < buffer_.size() && buffer_[end] == '\n')
                ++end;
            const std::size_t run = std::stoul(buffer_.substr(at + open.size(), close - at - open.size()));
            const unsigned depth = static_cast<unsigned>(at - lineStart);
            put(out, buffer_.data(), lineStart);
            if (run < runs_.size()) {
                TCollect collect{*this, out};
                for (xml_node stem : runs_[run])
                    PrintNode(stem, collect, depth);
                if (run == streamed_ && print_)
                    print_(collect, depth);
            }
            buffer_.erase(0, end);
            searched_ = 0;
            fresh = fresh > end ? fresh - end : 0;
        }
        // Up to the last line end no marker can start.
        std::size_t keepFrom = buffer_.size();
        if (!last) {
            const std::size_t nl = std::string_view(buffer_).substr(fresh).rfind('\n');
            keepFrom = nl == std::string_view::npos ? std::string::npos : fresh + nl;
        }
        if (keepFrom != std::string::npos && keepFrom > 0) {
            const std::size_t n = last ? keepFrom : keepFrom + 1;
            put(out, buffer_.data(), n);
            buffer_.erase(0, n);
            searched_ = searched_ > n ? searched_ - n : 0;
        }
        if (last && !written_.empty()) {
            out.write(written_.data(), written_.size());
            written_.clear();
        }
    }

    // Writes the document as its own save does (UTF-8, every node but
    // the removed ones), the runs in their markers' places.
    void save(xml::Document& doc, const QString& path)
    {
        struct TFileWriter : pugi::xml_writer {
            TCheckedFile& file;
            explicit TFileWriter(TCheckedFile& f) : file(f) {}
            void write(const void* data, size_t size) override
            {
                file.write(static_cast<const char*>(data), static_cast<qint64>(size));
            }
        };
        struct TFilterWriter : pugi::xml_writer {
            TStemSplice& splice;
            pugi::xml_writer& out;
            TFilterWriter(TStemSplice& s, pugi::xml_writer& o) : splice(s), out(o) {}
            void write(const void* data, size_t size) override
            {
                splice.filter(std::string_view(static_cast<const char*>(data), size), false, out);
            }
        };
        const xml_node root = doc.DocumentElement().DomNode();
        TCheckedFile file(path);
        if (file.open()) {
            TFileWriter fw(file);
            TFilterWriter w(*this, fw);
            for (xml_node n = doc.Dom().first_child(); n && !file.failed(); n = n.next_sibling())
                if (n.type() != pugi::node_element || n == root)
                    PrintNode(n, w, 0);
            if (!file.failed())
                filter(std::string_view(), true, fw);
            file.commit();
        }
        file.throwIfFailed();
    }

private:
    // The file gets the text in large pieces.
    void put(pugi::xml_writer& out, const char* data, std::size_t size)
    {
        written_.append(data, size);
        if (written_.size() >= (std::size_t(1) << 20)) {
            out.write(written_.data(), written_.size());
            written_.clear();
        }
    }
    struct TCollect : pugi::xml_writer {
        TStemSplice& splice;
        pugi::xml_writer& out;
        TCollect(TStemSplice& s, pugi::xml_writer& o) : splice(s), out(o) {}
        void write(const void* data, size_t size) override
        {
            splice.put(out, static_cast<const char*>(data), size);
        }
    };

    std::string token_;
    std::vector<xml::DocPtr> docs_;
    std::vector<xml_node> pending_;
    std::vector<std::vector<xml_node>> runs_;
    std::string buffer_;
    std::size_t searched_ = 0; // no marker starts in the buffer before this
    std::string written_;
    std::size_t streamed_ = std::size_t(-1);
    xml_node streamedMark_;
    TPrintStems print_;
};

// Puts the definitions and stems of the sources into the target's first
// machine, in the order of the merged file.
class TMachineMerger {
public:
    TMachineMerger(TSource& target, const TStemKeySet* keep, TMergeResult& result, TStemSplice* splice = nullptr)
        : target_(target), machine_(target.machine), keep_(keep), result_(result), splice_(splice)
    {
        // Where the groups go: species groups at the place of the template's
        // first one (or, without any, before the products), then products,
        // object definitions and stems after every other child.
        xml_node firstGroup;
        for (xml_node ch = machine_.first_child(); ch && !firstGroup; ch = ch.next_sibling())
            if (KindOf(ch, machine_) == Kind::SpeciesGroup)
                firstGroup = ch;
        xml_node after;
        if (firstGroup)
            for (xml_node ch = firstGroup.next_sibling(); ch && !after; ch = ch.next_sibling())
                if (KindOf(ch, machine_) == Kind::None)
                    after = ch;
        reverseGroups_ = bool(firstGroup);
        groupMark_ = after ? machine_.insert_child_before(pugi::node_comment, after)
                           : machine_.append_child(pugi::node_comment);
        productMark_ = machine_.append_child(pugi::node_comment);
        objectMark_ = machine_.append_child(pugi::node_comment);
        stemMark_ = machine_.append_child(pugi::node_comment);
        groupFront_ = groupMark_;
    }

    // Which items of a source a pass takes.
    enum class Pass { All, Definitions, Stems };

    // The items of one source's first machine, in its order. The template's
    // own are moved, those of other documents copied.
    void Take(const TSource& source, Pass pass = Pass::All)
    {
        const bool own = source.doc == target_.doc;
        const std::string sourceUri = own ? std::string() : xml::ns::UriOf(source.root);
        // The declarations in scope at the source machine's children.
        TScope above = own ? TScope() : TScope(source.machine);
        // The template's own stems taken later are those it had: the
        // machine holds the other files' stems by then.
        std::vector<xml_node> items;
        if (own && pass == Pass::Stems)
            items.swap(ownStems_);
        else
            for (xml_node ch = source.machine.first_child(); ch; ch = ch.next_sibling())
                if (ch.type() == pugi::node_element)
                    items.push_back(ch);
        for (xml_node item : items) {
            const Kind kind = KindOf(item, source.machine);
            if (own && pass == Pass::Definitions && kind == Kind::Stem)
                ownStems_.push_back(item);
            if (kind == Kind::None || (pass == Pass::Definitions && kind == Kind::Stem) ||
                (pass == Pass::Stems && kind != Kind::Stem))
                continue;
            if (!wanted(item, kind, source)) {
                if (own)
                    RemoveSubtree(machine_, item);
                continue;
            }
            xml_node before = kind == Kind::SpeciesGroup ? groupFront_
                              : kind == Kind::Product    ? productMark_
                              : kind == Kind::Object     ? objectMark_
                                                         : stemMark_;
            xml_node placed;
            if (!own && kind == Kind::Stem && splice_) {
                if (!declareNamespaces(item, xml_node(), above) &&
                    !NamePrefixedAsDefault(item, xml_node(), sourceUri, above)) {
                    splice_->add(item);
                    countStem(item);
                    continue;
                }
                // A stem that needs declarations or names of its own is copied.
                splice_->cut(machine_, stemMark_);
            }
            if (own) {
                // After the other files' stems taken before.
                if (kind == Kind::Stem && splice_)
                    splice_->cut(machine_, stemMark_);
                placed = machine_.insert_move_before(item, before);
            } else {
                placed = machine_.insert_copy_before(item, before);
                NamePrefixedAsDefault(item, placed, sourceUri, above);
                declareNamespaces(item, placed, above);
            }
            if (kind == Kind::SpeciesGroup && reverseGroups_)
                groupFront_ = placed;
            if (kind == Kind::Stem)
                countStem(placed);
        }
    }

    // The stems that are printed from their files while saving stand at
    // the stems' place.
    void MarkStreamedStems(TStemSplice::TPrintStems print) { splice_->cutStreamed(machine_, stemMark_, std::move(print)); }

    // One stem of a source's first machine printed from its file: whether
    // it is written (counted when it is).
    bool TakeStreamedStem(xml_node stem, const TSource& source)
    {
        if (!wanted(stem, Kind::Stem, source))
            return false;
        countStem(stem);
        return true;
    }

    void Finish()
    {
        if (splice_)
            splice_->cut(machine_, stemMark_);
        for (xml_node m : {groupMark_, productMark_, objectMark_, stemMark_})
            machine_.remove_child(m);
    }

private:
    bool wanted(xml_node item, Kind kind, const TSource& source)
    {
        const QString key = TrimmedText(FindChild(item, KeyName(kind)));
        if (kind == Kind::Stem) {
            const std::optional<std::uint64_t> k = ParseKey(key);
            if (keep_ && (!k || keep_->count(*k) == 0))
                return false;
            const bool fresh = k ? result_.writtenKeys.insert(*k).second : unkeyedStems_.insert(key).second;
            if (!fresh)
                ++result_.repeatedStems;
            return fresh;
        }
        if (key.isEmpty())
            Fail(QStringLiteral("%1: a %2 without %3").arg(source.path, QLatin1String(KindName(kind)),
                                                             QLatin1String(KeyName(kind))));
        auto& seen = definitions_[static_cast<int>(kind)];
        const auto it = seen.find(key);
        if (it == seen.end()) {
            seen.emplace(key, TSeen{source.path, Serialized(item)});
            return true;
        }
        if (it->second.content != Serialized(item))
            result_.conflicts.push_back({QLatin1String(KindName(kind)), key, source.path, it->second.file});
        return false;
    }

    void countStem(xml_node stem)
    {
        ++result_.stems;
        const QString category = TrimmedText(FindChild(stem, "ProcessingCategory"));
        if (category == QLatin1String("SingleTreeProcessing") || category == QLatin1String("MultiTreeProcessing"))
            ++result_.processedStems;
        else
            ++result_.felledStems;
    }

    // A copied node brings the declarations on itself and below, not those
    // it inherited: every prefix it uses from its source's ancestors is
    // declared on the target root (or, when the root binds that prefix to
    // another namespace, on the copy). Unprefixed names take the target's
    // default namespace, the template's.
    // Without a copy: true (at the first such prefix) when the copy would
    // need a declaration of its own.
    // `above`: the declarations in scope at the source node's parent.
    bool declareNamespaces(xml_node source, xml_node copy, const TScope& above)
    {
        const std::vector<std::string> used = UsedPrefixes(copy ? copy : source);
        if (used.empty())
            return false;
        std::unordered_set<std::string_view> own;
        for (const pugi::xml_attribute a : source.attributes())
            if (const std::optional<std::string_view> p = TScope::DeclaredPrefix(a.name()))
                own.insert(*p);
        if (!targetScope_)
            targetScope_ = std::make_unique<TScope>(machine_);
        for (const std::string& prefix : used) {
            if (own.count(prefix))
                continue;
            const std::string_view* bound = above.find(prefix);
            if (!bound)
                continue;
            const std::string uri(*bound);
            const std::string attr = "xmlns:" + prefix;
            const std::string_view* have = targetScope_->find(prefix);
            if (!have) {
                pugi::xml_attribute a = target_.root.append_attribute(attr.c_str());
                a.set_value(uri.c_str());
                targetScope_->declare(std::string_view(a.name()).substr(6), a.value());
            } else if (*have != uri) {
                if (!copy)
                    return true;
                copy.append_attribute(attr.c_str()).set_value(uri.c_str());
                RequireReadable(copy);
            }
        }
        return false;
    }

    struct TSeen {
        QString file;
        std::string content;
    };

    TSource& target_;
    xml_node machine_;
    const TStemKeySet* keep_;
    TMergeResult& result_;
    TStemSplice* splice_ = nullptr;
    std::unique_ptr<TScope> targetScope_; // at the target machine's children
    bool reverseGroups_ = false;
    xml_node groupMark_, groupFront_, productMark_, objectMark_, stemMark_;
    std::unordered_map<QString, TSeen> definitions_[4];
    std::unordered_set<QString> unkeyedStems_;
    std::vector<xml_node> ownStems_; // the template's, while the other files' definitions are taken
};

// A save that cannot print the stems from their files a batch at a time:
// it builds the whole document instead.
struct TNotStreamed {};

// A source whose stems are printed from its file.
struct TStreamedSource {
    QString path;
    TFileStamp stamp; // when scanned: the file must be the same when printed
    TStemRanges ranges;
};

// The sources of a save whose stems are printed from their files, read a
// batch at a time while the rest is written.
struct TStemStream {
    TSource target;
    std::unique_ptr<TMachineMerger> merger;
    std::vector<TStreamedSource> sources; // merged, the template first
    TStreamedSource loaded;               // the last source loaded
    std::vector<std::uint64_t> laterKeys; // kept stems of the template's other machines
    std::vector<int> printOrder;          // of sources, whose stems are printed in this order

    // The file is read in pieces of this size; stems are parsed in batches
    // of about this much text.
    static constexpr std::size_t kPieceBytes = std::size_t(4) << 20;

    // The source without its first machine's stems, as a document.
    TSource Load(const QString& path)
    {
        RequireHoldable(path);
        loaded = TStreamedSource();
        loaded.path = path;
        std::string skeleton;
        {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                throw TNotStreamed{};
            loaded.stamp.size = 0;
            loaded.stamp.modified = f.fileTime(QFileDevice::FileModificationTime);
            TStemScanner scanner;
            // A text that is not read as it stands (another encoding, bytes
            // that are not UTF-8, a declaration to be made UTF-8) is read by
            // the document's loader.
            TXmlDecoder bytes;
            TContentHash hash;
            std::string piece(kPieceBytes, '\0');
            for (;;) {
                const qint64 got = f.read(piece.data(), static_cast<qint64>(piece.size()));
                if (got < 0)
                    throw TNotStreamed{};
                loaded.stamp.size += got;
                hash.add(std::string_view(piece.data(), static_cast<std::size_t>(got)));
                const bool last = got == 0 || f.atEnd();
                bytes.Feed(std::string_view(piece.data(), static_cast<std::size_t>(got)), last);
                if (bytes.Failed() || (last && !bytes.AsItStands()) || bytes.Repaired() > 0)
                    throw TNotStreamed{};
                if (!scanner.Feed(std::string_view(piece.data(), static_cast<std::size_t>(got)), last))
                    throw TNotStreamed{};
                if (last)
                    break;
            }
            loaded.stamp.hash = hash.value();
            loaded.ranges = scanner.Ranges();
            skeleton = std::move(scanner.Skeleton());
        }
        TSource s;
        s.path = path;
        s.stamp = loaded.stamp;
        try {
            s.doc = hpr::v35::BindHarvestedProduction(xml::Document::LoadFromString(skeleton)).OwnerDocument();
        } catch (const ERunError&) {
            throw TNotStreamed{};
        }
        s.root = s.doc->DocumentElement().DomNode();
        s.machine = FindChild(s.root, "Machine");
        // The machine found is the one whose stems were taken out.
        int index = 0;
        xml_node at;
        for (xml_node ch = s.root.first_child(); ch && !at; ch = ch.next_sibling())
            if (ch.type() == pugi::node_element && index++ == loaded.ranges.machineIndex)
                at = ch;
        if (s.machine ? s.machine != at : !loaded.ranges.stems.empty())
            throw TNotStreamed{};
        return s;
    }

    // The last source loaded is merged. Stems of another file that use
    // prefixes may need declarations on the root, printed before them.
    void Keep()
    {
        if (!sources.empty() && loaded.ranges.prefixedNames)
            throw TNotStreamed{};
        sources.push_back(std::move(loaded));
        loaded = TStreamedSource();
    }

    // Every source's stems, in order, a batch at a time: those the merge
    // writes, printed at the depth. Each file is read again from its start
    // to its end and its bytes hashed: one whose bytes are not those
    // scanned is refused (ESourceChanged) and the save, not committed,
    // writes nothing.
    void Print(pugi::xml_writer& out, unsigned depth)
    {
        for (const int index : printOrder) {
            const TStreamedSource& src = sources[static_cast<std::size_t>(index)];
            const auto& ranges = src.ranges.stems;
            if (ranges.empty())
                continue;
            if (StreamedPrintHook())
                StreamedPrintHook()(src.path);
            QFile f(src.path);
            // One gone since is read as whole documents, which name it.
            if (!f.open(QIODevice::ReadOnly))
                throw TNotStreamed{};
            TContentHash hash;
            std::size_t at = 0; // bytes of the file read and hashed
            std::string skipped;
            // Reads and hashes the file up to `to`, the bytes from `from` on
            // into `text`.
            auto readTo = [&](std::size_t from, std::size_t to, std::string& text) {
                while (at < from) {
                    skipped.resize(std::min(from - at, kPieceBytes));
                    const qint64 got = f.read(skipped.data(), static_cast<qint64>(skipped.size()));
                    if (got != static_cast<qint64>(skipped.size()))
                        throw ESourceChanged(src.path);
                    hash.add(skipped);
                    at += skipped.size();
                }
                text.resize(to - from);
                if (f.read(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()))
                    throw ESourceChanged(src.path);
                hash.add(text);
                at = to;
            };
            // The rest of the file to its end; whether it is the one scanned.
            auto sameAsScanned = [&]() {
                for (;;) {
                    skipped.resize(kPieceBytes);
                    const qint64 got = f.read(skipped.data(), static_cast<qint64>(skipped.size()));
                    if (got < 0)
                        return false;
                    if (got == 0)
                        break;
                    hash.add(std::string_view(skipped.data(), static_cast<std::size_t>(got)));
                    at += static_cast<std::size_t>(got);
                }
                return static_cast<qint64>(at) == src.stamp.size && hash.value() == src.stamp.hash;
            };
            // Stems that do not read as scanned: a changed file is refused,
            // an unchanged one is read as whole documents.
            auto notAsScanned = [&]() {
                if (!sameAsScanned())
                    throw ESourceChanged(src.path);
                throw TNotStreamed{};
            };
            std::string text; // the part of the file from the batch's first stem to its last
            TSource source;
            source.path = src.path;
            const std::string close = "</" + src.ranges.machineName + "></" + src.ranges.rootName + ">";
            std::string batch;
            std::size_t k = 0;
            while (k < ranges.size()) {
                // The stems inside copies of their ancestors' start tags:
                // names resolve as in the file.
                const std::size_t first = k;
                std::size_t bytes = 0;
                while (k < ranges.size() && (k == first || bytes < kPieceBytes)) {
                    bytes += ranges[k].second - ranges[k].first;
                    ++k;
                }
                const std::size_t from = ranges[first].first, to = ranges[k - 1].second;
                if (from < at)
                    throw TNotStreamed{};
                readTo(from, to, text);
                batch.assign(src.ranges.rootStart);
                batch += src.ranges.machineStart;
                for (std::size_t r = first; r < k; ++r)
                    batch.append(text, ranges[r].first - from, ranges[r].second - ranges[r].first);
                batch += close;
                xml::DocPtr doc;
                try {
                    doc = xml::Document::LoadFromString(batch);
                } catch (const ERunError&) {
                    notAsScanned();
                }
                const xml_node root = doc->DocumentElement().DomNode();
                const xml_node machine = root.first_child();
                std::size_t count = 0;
                for (xml_node stem = machine.first_child(); stem; stem = stem.next_sibling())
                    if (KindOf(stem, machine) == Kind::Stem)
                        ++count;
                if (count != k - first || count != static_cast<std::size_t>(std::distance(machine.begin(), machine.end())))
                    notAsScanned();
                for (xml_node stem = machine.first_child(); stem; stem = stem.next_sibling())
                    if (merger->TakeStreamedStem(stem, source))
                        PrintNode(stem, out, depth);
            }
            if (!sameAsScanned())
                throw ESourceChanged(src.path);
        }
    }
};

void SetElementText(const xml::DocPtr& doc, xml_node e, const QString& text)
{
    xml::IXMLNode(doc, e).SetText(text);
}

xml_node ChildOrAppend(xml_node parent, std::string_view name)
{
    if (xml_node c = FindChild(parent, name))
        return c;
    std::string q(xml::ns::PrefixOf(parent.name()));
    if (!q.empty())
        q += ':';
    q += name;
    return parent.append_child(q.c_str());
}

std::string CommentText(const QString& text)
{
    // "--" cannot stand in a comment, nor a "-" at its end.
    QString t = text;
    while (t.contains(QLatin1String("--")))
        t.replace(QLatin1String("--"), QLatin1String("- -"));
    if (t.endsWith(u'-'))
        t += u' ';
    return t.toStdString();
}

void SetOrAppendAttribute(xml_node e, const char* name, const std::string& value)
{
    pugi::xml_attribute a = e.attribute(name);
    if (!a)
        a = e.append_attribute(name);
    a.set_value(value.c_str());
}

} // namespace

QString GetFileVersionStr(const QString& fileName)
{
    if (fileName.isEmpty())
        return QStringLiteral("Unkown file");
    if (QCoreApplication::instance() && SameFile(fileName, QCoreApplication::applicationFilePath()))
        return ProgramVersion();
    return QStringLiteral("0.0.0.0");
}

QString GetCreatorAppText()
{
    return QStringLiteral("Stemlyxis ") + ProgramVersion();
}

void SetStanForDNamespaces(const xml::DocPtr& doc, const QString& schemaFile, const QString& ns)
{
    const xml_node root = doc->DocumentElement().DomNode();
    if (!root)
        Fail(QStringLiteral("The document has no root element"));
    const std::string n = ns.toStdString();
    SetOrAppendAttribute(root, "xmlns:sfd", n);
    SetOrAppendAttribute(root, "xmlns", n);
    SetOrAppendAttribute(root, "xmlns:xsi", kXsiNamespace);
    SetOrAppendAttribute(root, "xsi:schemaLocation", n + " " + schemaFile.toStdString());
    RequireReadable(root);
}

QString XmlDateTime(const QDateTime& local)
{
    const QDateTime t = local.toLocalTime();
    QString s = t.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    const int offset = t.offsetFromUtc();
    if (offset == 0)
        return s + u'Z';
    const int minutes = std::abs(offset) / 60;
    return s + (offset > 0 ? u'+' : u'-') + QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString LocaleDateTime(const QDateTime& local)
{
    const QDateTime t = local.toLocalTime();
    const QLocale loc = QLocale::system();
    QString out = loc.toString(t.date(), QLocale::ShortFormat);
    if (t.time() != QTime(0, 0)) {
        // The long time without its time-zone name.
        QString format = loc.timeFormat(QLocale::LongFormat);
        format.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
        out += u' ' + loc.toString(t.time(), format.trimmed());
    }
    return out;
}

bool SameFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists()) {
        std::error_code ec;
        if (std::filesystem::equivalent(std::filesystem::path(a.toStdString()), std::filesystem::path(b.toStdString()),
                                        ec))
            return true;
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    }
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

TStreamedPrintHook& StreamedPrintHook()
{
    static TStreamedPrintHook hook;
    return hook;
}

namespace {

// With a stream, the stems of the first machines stay in their files and
// are printed from there while saving (the splice's streamed run).
xml::DocPtr BuildMerged(const QStringList& files, const TStemKeySet* keep, const QDateTime& now, TMergeResult& result,
                        TStemSplice* splice, TStemStream* stream = nullptr, const TSourceStamps* read = nullptr,
                        const std::vector<int>* stemOrder = nullptr)
{
    result = TMergeResult();
    if (files.isEmpty())
        Fail(QStringLiteral("No files to merge"));

    // Each path once.
    QStringList paths;
    std::vector<int> pathOf; // per file
    for (const QString& f : files) {
        int same = -1;
        for (qsizetype p = 0; p < paths.size() && same < 0; ++p)
            if (SameFile(paths[p], f))
                same = static_cast<int>(p);
        if (same >= 0) {
            result.repeatedPaths << f;
            pathOf.push_back(same);
        } else {
            pathOf.push_back(static_cast<int>(paths.size()));
            paths << f;
        }
    }
    // The paths in the order their stems are written.
    std::vector<int> stemPaths;
    {
        std::vector<char> taken(static_cast<std::size_t>(paths.size()), 0);
        if (stemOrder)
            for (const int f : *stemOrder)
                if (f >= 0 && f < files.size() && !taken[std::size_t(pathOf[std::size_t(f)])]) {
                    taken[std::size_t(pathOf[std::size_t(f)])] = 1;
                    stemPaths.push_back(pathOf[std::size_t(f)]);
                }
        for (int p = 0; p < paths.size(); ++p)
            if (!taken[std::size_t(p)])
                stemPaths.push_back(p);
    }
    bool reordered = false;
    for (std::size_t k = 0; k < stemPaths.size(); ++k)
        reordered = reordered || stemPaths[k] != int(k);
    // Reordered stems of whole documents are taken after every definition.
    const bool deferStems = reordered && !stream;
    std::vector<TSource> held;            // per path: the merged sources whose stems wait
    std::vector<int> mergedAs(static_cast<std::size_t>(paths.size()), -1); // per path: its merged index

    TSource targetStorage;
    TSource& target = stream ? stream->target : targetStorage;
    target = stream ? stream->Load(paths.front()) : Load(paths.front());
    CheckUnchanged(read, target);
    if (!target.machine)
        Fail(QStringLiteral("%1: no Machine element").arg(target.path));
    const std::optional<QString> objectId = ObjectUserID(target.machine);
    result.objectUserID = objectId.value_or(QString());

    auto mergerOwned = std::make_unique<TMachineMerger>(target, keep, result, splice);
    TMachineMerger& merger = *mergerOwned;
    using TPass = TMachineMerger::Pass;
    const TPass pass = deferStems ? TPass::Definitions : TPass::All;
    if (deferStems)
        held.resize(static_cast<std::size_t>(paths.size()));
    merger.Take(target, pass);
    result.mergedFiles << target.path;
    mergedAs[0] = 0;
    if (stream)
        stream->Keep();
    for (qsizetype i = 1; i < paths.size(); ++i) {
        // A source lives until the next one is loaded (or its stems are taken).
        const TSource source = stream ? stream->Load(paths[i]) : Load(paths[i]);
        CheckUnchanged(read, source);
        const std::optional<QString> id = source.machine ? ObjectUserID(source.machine) : std::nullopt;
        if (!objectId || !id || *id != *objectId) {
            result.otherObject << source.path;
            continue;
        }
        merger.Take(source, pass);
        mergedAs[std::size_t(i)] = static_cast<int>(result.mergedFiles.size());
        result.mergedFiles << source.path;
        if (deferStems)
            held[std::size_t(i)] = source;
        if (stream)
            stream->Keep();
        else if (splice)
            splice->keep(source.doc);
    }
    if (deferStems)
        for (const int p : stemPaths) {
            if (mergedAs[std::size_t(p)] < 0)
                continue;
            merger.Take(p == 0 ? target : held[std::size_t(p)], TPass::Stems);
            if (p != 0)
                held[std::size_t(p)] = TSource();
        }
    if (stream) {
        for (const int p : stemPaths)
            if (mergedAs[std::size_t(p)] >= 0)
                stream->printOrder.push_back(mergedAs[std::size_t(p)]);
        merger.MarkStreamedStems([stream](pugi::xml_writer& out, unsigned depth) { stream->Print(out, depth); });
    }
    merger.Finish();
    if (stream) {
        // A machine that only its stems would fill prints otherwise without them.
        bool others = false;
        for (xml_node ch = target.machine.first_child(); ch && !others; ch = ch.next_sibling())
            others = ch != splice->streamedMark();
        if (!others)
            throw TNotStreamed{};
        stream->merger = std::move(mergerOwned);
    }

    // The template's other machines keep only the stems kept.
    if (keep)
        for (xml_node m = target.machine.next_sibling(); m; m = m.next_sibling()) {
            if (m.type() != pugi::node_element || !xml::ns::Matches(m, "Machine", target.root))
                continue;
            std::vector<xml_node> drop;
            for (xml_node s = m.first_child(); s; s = s.next_sibling())
                if (s.type() == pugi::node_element && xml::ns::Matches(s, "Stem", m)) {
                    const std::optional<std::uint64_t> k = ParseKey(TrimmedText(FindChild(s, "StemKey")));
                    if (k && keep->count(*k)) {
                        // Streamed stems are taken while saving: these keys after theirs.
                        if (stream)
                            stream->laterKeys.push_back(*k);
                        else
                            result.writtenKeys.insert(*k);
                    } else
                        drop.push_back(s);
                }
            for (xml_node s : drop)
                RemoveSubtree(m, s);
        }

    const xml::DocPtr& doc = target.doc;
    xml_node root = target.root;

    // Root extension: the merge note.
    xml_node extension = ChildOrAppend(root, "Extension");
    {
        std::string q(xml::ns::PrefixOf(extension.name()));
        if (!q.empty())
            q += ':';
        q += "Comment";
        SetElementText(doc, extension.append_child(q.c_str()), QString::fromLatin1(kMergeComment));
    }

    // Header: when, by whom, with what.
    xml_node header = FindChild(root, "HarvestedProductionHeader");
    if (!header) {
        std::string q(xml::ns::PrefixOf(root.name()));
        if (!q.empty())
            q += ':';
        q += "HarvestedProductionHeader";
        xml_node first = root.first_child();
        while (first && first.type() != pugi::node_element)
            first = first.next_sibling();
        header = first ? root.insert_child_before(q.c_str(), first) : root.append_child(q.c_str());
    }
    xml_node modified = ChildOrAppend(header, "ModificationDate");
    SetElementText(doc, modified, XmlDateTime(now));
    SetOrAppendAttribute(modified, "modificationAuthor", kModificationAuthor);
    const QString creator = GetCreatorAppText();
    SetElementText(doc, ChildOrAppend(header, "ApplicationVersionModified"), creator);

    // Prolog: declaration, the two notes, then the template's own prolog.
    doc->SetEncoding(QStringLiteral("UTF-8"));
    pugi::xml_document& dom = doc->Dom();
    const xml_node decl = dom.first_child();
    xml_node merged = dom.insert_child_after(pugi::node_comment, decl);
    merged.set_value(CommentText(QString::fromLatin1(kMergeComment)).c_str());
    xml_node created = dom.insert_child_after(pugi::node_comment, merged);
    created.set_value(
        CommentText(QStringLiteral("HprFile created by ") + creator + QStringLiteral(", File created: ") +
                    LocaleDateTime(now))
            .c_str());

    // The template's namespace stays, so that readers that go by it find
    // the merged file's elements; a template without one gets StanForD's.
    const std::string uri = xml::ns::UriOf(root);
    SetStanForDNamespaces(doc, QString::fromLatin1(kSchemaFile),
                          uri.empty() ? QString::fromLatin1(kStanForDNamespace) : QString::fromStdString(uri));
    return doc;
}

} // namespace

xml::DocPtr BuildMergedDocument(const QStringList& files, const TStemKeySet* keep, const QDateTime& now,
                                TMergeResult& result, const std::vector<int>* stemOrder)
{
    return BuildMerged(files, keep, now, result, nullptr, nullptr, nullptr, stemOrder);
}

TMergeResult MergeHprFiles(const QStringList& files, const QString& outFile, const TStemKeySet* keep,
                           const QDateTime& now, const TSourceStamps* read, const std::vector<int>* stemOrder)
{
    for (const QString& f : files)
        if (SameFile(f, outFile))
            Fail(QStringLiteral("%1 is one of the files to merge; choose another name for the new file").arg(outFile));
    TMergeResult result;
    try {
        // The stems are printed from their files a batch at a time.
        TStemStream stream;
        TStemSplice splice;
        xml::DocPtr doc;
        try {
            doc = BuildMerged(files, keep, now, result, &splice, &stream, read, stemOrder);
        } catch (const ERunError&) {
            // The whole documents give the error as they always have.
            throw TNotStreamed{};
        }
        splice.save(*doc, outFile);
        for (std::uint64_t k : stream.laterKeys)
            result.writtenKeys.insert(k);
        return result;
    } catch (const TNotStreamed&) {
    }
    // The stems of the other files are printed from their own documents.
    TStemSplice splice;
    const xml::DocPtr doc = BuildMerged(files, keep, now, result, &splice, nullptr, read, stemOrder);
    splice.save(*doc, outFile);
    return result;
}

} // namespace stemlyx::merge
