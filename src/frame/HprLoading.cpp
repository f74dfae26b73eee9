/*
 * Turns the path of an .hpr file into the current document and its table row, or into a text
 * saying why it cannot be opened. LoadHprFile screens the path, parses the file once and stores
 * the bound view in HprDocV2 or HprDocV4, chosen by the root's version. Those two shared documents
 * are what FileTableRow and FirstMachineStemCount read, so both need a successful load first and
 * the version it gave. What is thrown while reading ends as a reason text, which the OpenFailure
 * functions join with the path.
 */
#include "frame/HprLoading.h"

#include "common/TextCodings.h"
#include "common/XmlDecoder.h"

#include "core/HprDocuments.h"
#include "core/HprVersion.h"
#include "widgets/AppState.h"
#include "widgets/Messages.h"

#include <QFileInfo>

#include <exception>
#include <utility>

namespace stemlyx {

namespace {

// Text of an element without creating anything; "" for a null view.
QString textOf(const xml::IXMLNode& node)
{
    return node ? QString::fromUtf8(node.DomNode().text().get()) : QString();
}

// A decimal integer as written back in decimal; any other text unchanged.
QString decimalOf(const QString& raw)
{
    // The signed reading comes first, so negative numbers are covered too: " 007 " gives "7".
    // "12a" or an empty text fails both readings and is returned as it came, untrimmed.
    const QString text = raw.trimmed();
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (ok)
        return QString::number(v);
    // Reached by numbers above 9223372036854775807, which do not fit the signed type;
    // 10000000000000000000 is still read as a number here.
    const qulonglong u = text.toULongLong(&ok);
    return ok ? QString::number(u) : raw;
}

// A template because the two schema families have root types of their own that answer to the same
// calls. Cells that find no element stay empty, so a sparse file still gets a full row.
template <class Root>
QStringList rowOf(const Root& doc, const QString& path)
{
    // Ten cells in the order of FileTableHeaders; the eleventh heading has no cell here.
    QStringList row(10);
    row[0] = QFileInfo(path).fileName();
    const xml::IXMLNode header = doc.FindChild("HarvestedProductionHeader");
    // Without a header a null view is passed on, and textOf makes it an empty cell.
    row[1] = textOf(header ? header.FindChild("CreationDate") : xml::IXMLNode());
    // Without a Machine only the file name and the creation date are filled; index 0 below would
    // have nothing to refer to.
    if (doc.Get_Machine().Count() < 1)
        return row;
    // Only the first Machine counts: in a file with several, the object and stem numbers of the
    // others are not in the row.
    const auto machine = doc.Get_Machine()[0];
    row[2] = textOf(machine.FindChild("MachineApplicationVersion"));
    const auto objects = machine.Get_ObjectDefinition();
    if (objects.Count() > 0) {
        const xml::IXMLNode object = objects[0];
        row[3] = textOf(object.FindChild("ObjectName"));
        row[4] = decimalOf(textOf(object.FindChild("ObjectKey")));
        row[5] = textOf(object.FindChild("ContractNumber"));
    }
    row[6] = QString::number(objects.Count());
    const auto stems = machine.Get_Stem();
    const int count = stems.Count();
    row[7] = QString::number(count);
    if (count > 0) {
        // First and last follow the order in the document, not the size of the numbers: stems
        // numbered 5, 9, 7 give 5 and 7. With a single stem both cells hold its number, as count -
        // 1 is then 0.
        row[8] = decimalOf(textOf(xml::IXMLNode(stems[0]).FindChild("StemNumber")));
        row[9] = decimalOf(textOf(xml::IXMLNode(stems[count - 1]).FindChild("StemNumber")));
    }
    return row;
}

// What the parser expected where it stopped, as a text pair.
std::pair<const char*, const char*> expectedText(const xml::EParseError& e)
{
    using S = pugi::xml_parse_status;
    // Asked before atEnd, since a text without any element can also stop at its end and would then
    // be called cut short.
    if (e.status() == S::status_no_document_element || e.status() == S::status_append_invalid_root)
        return {"ingen XML hittades; en hpr-fil är ett XML-dokument med elementet HarvestedProduction.",
                "no XML was found; an hpr file is an XML document with the element HarvestedProduction."};
    // The end of the text outranks the status: a file cut off inside a tag would otherwise be
    // reported as having a bad tag, which hides the likelier cause.
    if (e.atEnd())
        return {"filen tar slut mitt i dokumentet, där resten av dokumentet och dess sluttaggar väntades; "
                "filen är troligen avkortad.",
                "the file ends in the middle of the document, where the rest of the document and its end tags "
                "were expected; the file is probably cut short."};
    switch (e.status()) {
    case S::status_end_element_mismatch:
        return {"sluttaggen hör inte till det öppna elementet; dess egen sluttagg väntades.",
                "the end tag does not belong to the open element; its own end tag was expected."};
    case S::status_bad_start_element:
        return {"en starttagg som slutar med \">\" väntades.", "a start tag ending in \">\" was expected."};
    case S::status_bad_end_element:
        return {"en sluttagg som slutar med \">\" väntades.", "an end tag ending in \">\" was expected."};
    case S::status_bad_attribute:
        return {"ett attribut skrivet namn=\"värde\" väntades.", "an attribute written name=\"value\" was expected."};
    case S::status_unrecognized_tag:
        return {"ett elementnamn väntades efter \"<\".", "an element name was expected after \"<\"."};
    case S::status_bad_comment:
        return {"en kommentar som slutar med \"-->\" väntades.", "a comment ending in \"-->\" was expected."};
    case S::status_bad_cdata:
        return {"ett CDATA-avsnitt som slutar med \"]]>\" väntades.",
                "a CDATA section ending in \"]]>\" was expected."};
    case S::status_bad_pi:
        return {"en processinstruktion som slutar med \"?>\" väntades.",
                "a processing instruction ending in \"?>\" was expected."};
    case S::status_bad_doctype:
        return {"en dokumenttypdeklaration som slutar med \">\" väntades.",
                "a document type declaration ending in \">\" was expected."};
    // Takes the statuses without a case of their own, so the function returns a text pair for
    // those as well.
    default:
        return {"välformad XML väntades.", "well-formed XML was expected."};
    }
}

// LoadHprFile asks this of a view it has just bound, before that view replaces the stored
// document.
template <class Root>
bool hasMachine(const Root& doc)
{
    return doc.Get_Machine().Count() > 0;
}

} // namespace

QString ParseFailureReason(const xml::EParseError& error)
{
    const auto [swe, eng] = expectedText(error);
    return SelLang(MainSwedish, QStringLiteral("rad %1: ").arg(error.line()) + QString::fromUtf8(swe),
                   QStringLiteral("line %1: ").arg(error.line()) + QString::fromUtf8(eng));
}

// Goes from the checks on the path to the parse, the root and the Machine, and stores the document
// and the version last, so a refusal on the way leaves both untouched. The catch clauses turn what
// parsing and binding throw into false and a reason.
bool LoadHprFile(const QString& path, float& version, QString& reason)
{
    const QFileInfo info(path);
    // Must precede the isFile test, which is false for a folder too and would report it as
    // missing.
    if (info.isDir()) {
        reason = SelLang(MainSwedish, QStringLiteral("det är en mapp, ingen fil."),
                         QStringLiteral("it is a folder, not a file."));
        return false;
    }
    if (!info.isFile()) {
        reason = SelLang(MainSwedish, QStringLiteral("filen finns inte."), QStringLiteral("the file does not exist."));
        return false;
    }
    if (!info.isReadable()) {
        reason =
            SelLang(MainSwedish, QStringLiteral("filen kan inte läsas."), QStringLiteral("the file cannot be read."));
        return false;
    }
    // Caught here so that an empty file gets its own sentence instead of the parser's.
    if (info.size() == 0) {
        reason = SelLang(MainSwedish, QStringLiteral("filen är tom."), QStringLiteral("the file is empty."));
        return false;
    }
    try {
        const xml::DocPtr doc = xml::Document::LoadFromFile(path);
        const xml::IXMLNode root = doc->DocumentElement();
        // A document without a root gives an empty name, which the comparison refuses; past it,
        // root is not null.
        const QString rootName = root ? root.LocalName() : QString();
        if (rootName != QLatin1String("HarvestedProduction")) {
            reason = SelLang(MainSwedish,
                             QStringLiteral("rotelementet är \"") + rootName +
                                 QStringLiteral("\", inte \"HarvestedProduction\"; det är ingen hpr-fil."),
                             QStringLiteral("its root element is \"") + rootName +
                                 QStringLiteral("\", not \"HarvestedProduction\"; it is no hpr file."));
            return false;
        }
        // The version as GetHprVersion reads it, from the document at hand.
        const QVariant v = root.GetAttribute("version");
        // A missing attribute counts as 0, which leads to the v21 binding below.
        const float ver = v.isValid() ? HprVersionFromText(v.toString()) : 0.0f;
        const QString noMachine = SelLang(MainSwedish, QStringLiteral("filen innehåller inget Machine-element."),
                                          QStringLiteral("the file holds no Machine element."));
        // FileTableRow and FirstMachineStemCount split at the same 4.0; a change here must be made
        // there too, or they read the wrong document.
        if (ver >= 4.0f) {
            // Bound to a local first, so the document in use is replaced only once a Machine has
            // been found.
            auto view = hpr::v40::BindHarvestedProduction(doc);
            if (!hasMachine(view)) {
                reason = noMachine;
                return false;
            }
            HprDocV4 = view;
        } else {
            auto view = hpr::v21::BindHarvestedProduction(doc);
            if (!hasMachine(view)) {
                reason = noMachine;
                return false;
            }
            HprDocV2 = view;
        }
        version = ver;
        return true;
    } catch (const xml::EParseError& e) {
        reason = ParseFailureReason(e);
        return false;
    } catch (const xml::ETooLarge& e) {
        const QString bytes = QString::number(e.size());
        // Whole millions of bytes, rounded down: 2345678901 bytes are shown as 2345 MB.
        const QString mb = QString::number(e.size() / 1000000);
        reason = SelLang(MainSwedish,
                         QStringLiteral("filen är ") + bytes + QStringLiteral(" byte (") + mb +
                             QStringLiteral(" MB), mer än programmet kan hålla i minnet för att läsa den."),
                         QStringLiteral("the file is ") + bytes + QStringLiteral(" bytes (") + mb +
                             QStringLiteral(" MB), more than the program can hold in memory to read it."));
        return false;
    } catch (const ERunError& e) {
        // What the decoder refuses, as every reader says it.
        const std::string why = ReadingRefusalMessage(e, MainSwedish);
        // An empty message means that ReadingRefusalMessage has no wording for this error; the
        // exception's own text is used then.
        reason = why.empty() ? ExceptionText(std::current_exception()) : QString::fromStdString(why);
        return false;
    } catch (...) {
        reason = ExceptionText(std::current_exception());
        return false;
    }
}

QString OpenFailureText(const QString& path, const QString& reason)
{
    // The reason follows the colon as given, line breaks included; OpenFailureItem flattens it
    // beforehand.
    return SelLang(MainSwedish, QStringLiteral("Filen ") + path + QStringLiteral(" kan inte öppnas: "),
                   QStringLiteral("The file ") + path + QStringLiteral(" cannot be opened: ")) +
           reason;
}

QString ReasonWithoutFileLine(const QString& path, const QString& reason)
{
    // Both paths are compared in absolute form, so a relative path in the reason still matches
    // when it leads to the same place from the current folder.
    const QString file = QFileInfo(path).absoluteFilePath();
    QStringList lines = reason.split(QLatin1Char('\n'));
    lines.removeIf([&](const QString& line) {
        // Trimmed for the comparison only; a line that is kept retains its indentation. Both heads
        // are tried whatever the language, and a line naming another file stays.
        const QString text = line.trimmed();
        for (const QLatin1String head : {QLatin1String("Fil: "), QLatin1String("File: ")})
            if (text.startsWith(head) && QFileInfo(text.mid(head.size())).absoluteFilePath() == file)
                return true;
        return false;
    });
    return lines.join(QLatin1Char('\n'));
}

QString OpenFailureItem(const QString& path, const QString& reason)
{
    QStringList lines = ReasonWithoutFileLine(path, reason).split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = line.trimmed();
    // Comes after the trimming, so lines of blanks go as well and leave no doubled separator.
    lines.removeAll(QString());
    return OpenFailureText(path, lines.join(QStringLiteral("; ")));
}

QStringList FileTableRow(const QString& path, float version)
{
    // The document of the other family may still hold an earlier file, so a version from another
    // load can give that file's row.
    return version >= 4.0f ? rowOf(HprDocV4, path) : rowOf(HprDocV2, path);
}

int FirstMachineStemCount(float version)
{
    // Index 0 is valid because LoadHprFile stores no document without a Machine.
    return version >= 4.0f ? HprDocV4.Get_Machine()[0].Get_Stem().Count() : HprDocV2.Get_Machine()[0].Get_Stem().Count();
}

QStringList FileTableHeaders()
{
    // The order must match the indices that rowOf fills.
    return {QStringLiteral("FileName"),        QStringLiteral("CreationDate"),    QStringLiteral("ApplVers"),
            QStringLiteral("ObjectName"),      QStringLiteral("ObjectKey"),       QStringLiteral("ContractNo"),
            QStringLiteral("No of objects"),   QStringLiteral("StemCount"),       QStringLiteral("First_StemNumber"),
            QStringLiteral("Last_StemNumber"), QStringLiteral("Possible missing stems")};
}

} // namespace stemlyx
