// Reading messages with their file and stem, the definition keys already
// read, and the window's state saved before a further file of an aggregate.
#include "core/ReaderShared.h"

#include "common/Errors.h"
#include "core/StemlyxChild.h"
#include "hprmodel/XmlDocument.h"
#include "widgets/AppState.h"
#include "widgets/Controls.h"

#include <QTreeWidget>

#include <algorithm>

namespace stemlyx::reading {

// ---- messages ------------------------------------------------------------------------

QString FileOf(const IXMLNode& node)
{
    // A node that is empty or has no owner document gives an empty string; RethrowWithContext then
    // leaves the file line out.
    return node && node.OwnerDocument() ? node.OwnerDocument()->FilePath() : QString();
}

QString StemDescription(const TChildForm& f, const IXMLNode& stem, int index)
{
    // Takes the element's text with no number conversion, so a StemKey that is not a number can
    // still be shown in the message. A missing element gives an empty text.
    auto raw = [&stem](std::string_view name) {
        const IXMLNode n = Child(stem, name);
        return n ? QString::fromUtf8(n.DomNode().text().get()) : QString();
    };
    // index counts from 0 and is shown from 1. The three values go into one arg call, so a "%2"
    // inside a text from the file is not taken for a placeholder.
    return f.SelLang(QStringLiteral("nr %1 i filen, StemKey %2, StemNumber %3"),
                     QStringLiteral("no. %1 in the file, StemKey %2, StemNumber %3"))
        .arg(QString::number(index + 1), raw("StemKey"), raw("StemNumber"));
}

// Must be called from inside a catch block: it throws the current exception again to learn its
// type, and a bare throw with nothing being handled ends the program. An ERunError keeps its kind
// and gets the added lines; another std::exception becomes kind Other.
void RethrowWithContext(const TChildForm& f, const QString& file, const QString& stem)
{
    const QString path = xml::LastReadPath();
    ERunError::Kind kind = ERunError::Kind::Other;
    QString message;
    try {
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
    if (conversion && !path.isEmpty())
        message += QLatin1Char('\n') +
                   (xml::LastReadMissing() ? f.SelLang(QStringLiteral("Element som saknas: "),
                                                       QStringLiteral("Missing element: "))
                                           : QStringLiteral("Element: ")) +
                   path;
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
        // The class has no Q_OBJECT macro, so findChild cannot tell it from other QObject children
        // by type. The name identifies it: Of must search for this same text, and no other direct
        // child of the window may use it.
        setObjectName(QStringLiteral("stemlyx_definitionKeys"));
    }
    TDefinitionKeys keys;
};

} // namespace

TDefinitionKeys& TDefinitionKeys::Of(TChildForm& f)
{
    auto* holder = f.findChild<TDefinitionKeysHolder*>(QStringLiteral("stemlyx_definitionKeys"),
                                                        Qt::FindDirectChildrenOnly);
    if (!holder)
        holder = new TDefinitionKeysHolder(&f);
    return holder->keys;
}

// The table maps the low 32 bits of a key to the whole key first noted with them. With key 5
// noted, 4294967301 (2^32 + 5) also has the low part 5: other is 5, the keys differ, Memo6 gets a
// line and the result is false. A low part neither noted nor held is noted and gives true.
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

void TDefinitionKeys::NoteDefinition(const TChildForm& f, Kind kind, int key, const IXMLNode& definition, bool v40,
                                     bool held, QStringList& log)
{
    QHash<int, TSource>& sources = kind == Kind::SpeciesGroup ? speciesSources : productSources;
    const auto it = sources.constFind(key);
    // A held definition with no noted source leaves nothing to compare with. Past this line a held
    // key has a valid iterator, which the comparison further down relies on.
    if (held && it == sources.constEnd())
        return;
    // A hash of the definition's text as the printer writes it.
    struct TWriter : pugi::xml_writer {
        // The hash is kept between calls of write, as the printer may hand over the text in
        // several pieces. Where they are split does not change the result.
        std::uint64_t hash = 14695981039346656037ull;
        void write(const void* data, size_t size) override
        {
            const auto* bytes = static_cast<const unsigned char*>(data);
            for (size_t i = 0; i < size; ++i)
                hash = (hash ^ bytes[i]) * 1099511628211ull;
        }
    } w;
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

std::vector<TCheckBox*> ModuleBoxes(const TChildForm& f)
{
    return {f.cbBarr, f.cbGrenar, f.cbToppar4, f.cbToppar6, f.cbInklProd, f.cbStubbe, f.cbRotter};
}

std::vector<QWidget*> ResultOptions(const TChildForm& f)
{
    return {f.cbInklGrot,          f.ComboShpGrotEnhet, f.cbInklGrotskotning, f.ComboShpGrotskotningEnhet,
            f.cbInklGrotKv,        f.ComboShpGrotKvEnhet, f.cbInklBioStubbe,  f.cbInklStubbe,
            f.ComboShpStubbeEnhet, f.cbInklTradhojd,    f.cbInklTopplos,      f.cbInklSammanslagen,
            f.cbInklOvreHojd,      f.cbInklSI,          f.cbInklFalldaStamordn};
}

} // namespace

// Of the aggregate's stem vectors only the sizes are saved. That is enough as long as a further
// file only appends to them: a change to a stem already there is not undone by Restore.
TWindowSnapshot::TWindowSnapshot(TChildForm& f)
    : machine_(f.machine), spGrIndexDict_(f.spGrIndexDict), prodIndexDict_(f.prodIndexDict),
      stemKeyDict_(f.stemKeyDict), firstFileXylocalc_(f.firstFileXylocalc), hprVersion_(f.HprVersion),
      stemTotal_(StemTotal)
{
    TMachine& a = f.aggrMachine;
    stems_ = a.stem.size();
    felled_ = a.felledStem.size();
    order_ = a.stemNumArr.size();
    // The vectors are moved out so that the copy of the aggregate is made without its stems, then
    // moved back. The three vectors in aggrHead_ are therefore empty.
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
    // Only the item counts are kept. Restore removes items from the end down to that count, so new
    // choices must be appended, not inserted or sorted in.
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
    f.machine = machine_;
    TMachine& a = f.aggrMachine;
    // The stems are set aside first, since assigning aggrHead_ would replace them with its empty
    // vectors.
    std::vector<TStem> s = std::move(a.stem), fs = std::move(a.felledStem);
    std::vector<int> o = std::move(a.stemNumArr);
    // The minimum keeps resize from adding blank stems. With 120 saved, 150 stems are cut to 120,
    // while 100 stay 100.
    s.resize(std::min(s.size(), stems_));
    fs.resize(std::min(fs.size(), felled_));
    o.resize(std::min(o.size(), order_));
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
    // takeTopLevelItem hands the item over to the caller, so it has to be deleted here. Going from
    // the end leaves the saved items at their positions.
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
    // One bit for each file number: file 3 clears the bit of value 8. Numbers outside 0 to 31 have
    // no bit in the mask and must not reach the shift.
    if (fileNo >= 0 && fileNo <= 31)
        LoadedFilesMask &= ~(std::int32_t(1) << fileNo);
    // The caller's part for this file goes whole: ", " CR LF and its name
    // after the accepted ones, or the name or path alone for a first file.
    const QString path = OpenFileList.value(fileNo);
    const QString part = QStringLiteral(", \r\n") + FileNamePart(path);
    // With "A.hpr, \r\nB.hpr" and the file B.hpr, "A.hpr" is left. Testing for the separator too
    // keeps a name that merely ends the same, such as "AB.hpr", from being cut.
    if (CurrentFileText.endsWith(part))
        CurrentFileText.chop(part.size());
    else if (CurrentFileText == path || CurrentFileText == FileNamePart(path) || f.aggrSourceFiles.isEmpty())
        CurrentFileText.clear();
    // At most the last two lines go, whatever their text, so lines added to Memo6 after the
    // caller's own would be removed in their place.
    for (int k = 0; k < 2 && f.Memo6 && f.Memo6->lineCount() > 0; ++k)
        f.Memo6->deleteLine(f.Memo6->lineCount() - 1);
}

QString Windows1252BytesLine(const TChildForm& f, const xml::Document* doc)
{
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

// Sets HprVersion for a block; the destructor puts the former value back, also when an exception
// leaves the block. Nested scopes end in reverse order, so each restores the value it found.
TVersionScope::TVersionScope(TChildForm& f, float version) : f_(f), saved_(f.HprVersion)
{
    f_.HprVersion = version;
}

TVersionScope::~TVersionScope()
{
    f_.HprVersion = saved_;
}

} // namespace stemlyx::reading
