/*
 * Builds harvest files as text, cuts and writes them, and reads merged results back through
 * readers independent of the program. A TFixtureFile goes through FixtureText into XML, and
 * WriteFixture stores that as UTF-8 in a temporary folder; ReadAll and StemsOnly work on the bytes
 * of an existing file instead. The checks use pugixml in this process, or run xmllint, iconv and
 * python3 as child processes. A missing tool is reported differently by different helpers, as a
 * message, an empty string or a negative number, so a caller has to know which one to expect. The
 * helpers share no state.
 */
#pragma once
// Small .hpr files for the merge tests, written into a temporary folder.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace stemlyx::test {

// The constructor is not explicit, so a plain number works as a stem in a list: {1, 2, {3, true}}
// gives two processed stems and a felled one.
struct TFixtureStem {
    TFixtureStem(std::uint64_t k, bool f = false, const QString& x = QString()) : key(k), felled(f), extra(x) {}
    std::uint64_t key;
    bool felled = false;
    // Pasted in as it is, so it must be well-formed XML, with any prefix it uses declared in it or
    // through rootExtra.
    QString extra; // inside the stem's Extension
};

// The defaults give a complete file without stems. No string is escaped on the way into the text,
// so a literal & or < has to be given as an entity.
struct TFixtureFile {
    QString objectUserID = QStringLiteral("OBJ-1"); // empty: no ObjectUserID element
    // This flag alone decides whether the element is written. With it true, an empty objectUserID
    // gives an empty element.
    bool hasObjectUserID = true;
    QString tag = QStringLiteral("A");   // written into names, to tell the sources apart
    // Keys are written in list order and duplicates are kept. The stems always refer to species
    // group 1 and object 100, so a list without those keys leaves the references without a
    // definition.
    std::vector<QString> speciesKeys{QStringLiteral("1"), QStringLiteral("2")};
    std::vector<QString> productKeys{QStringLiteral("10")};
    std::vector<QString> objectKeys{QStringLiteral("100")};
    std::vector<TFixtureStem> stems;
    // Given without a leading space; FixtureText adds one when this is not empty.
    QString rootExtra;    // attributes added to the root
    QString prolog;       // nodes between the declaration and the root
    QString machineTail;  // elements after the stems of the first machine
    QString secondMachine; // a whole second Machine element
    QString rootTail;     // elements after the machines
    bool modificationDate = true;
    QString version = QStringLiteral("3.3");
};

// Each part is appended in document order, so prolog, machineTail, secondMachine and rootTail land
// exactly between the fixed parts. With tag A the machine key is MA, product 10 is named P10-A and
// object 100 is named O100-A.
inline QString FixtureText(const TFixtureFile& f)
{
    QString s;
    s += QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
    s += f.prolog;
    // Both values go into one arg call, which replaces in a single pass. A %1 inside rootExtra
    // therefore stays as it is; chained calls would fill it in.
    s += QStringLiteral("<HarvestedProduction xmlns=\"urn:silvanor:stanford2010\" version=\"%1\" messageType=\"hpr\"%2>\n")
             .arg(f.version, f.rootExtra.isEmpty() ? QString() : QStringLiteral(" ") + f.rootExtra);
    s += QStringLiteral("<HarvestedProductionHeader><CreationDate>2020-01-01T10:00:00+01:00</CreationDate>");
    if (f.modificationDate)
        s += QStringLiteral("<ModificationDate>2020-01-01T10:00:00+01:00</ModificationDate>");
    s += QStringLiteral("<ApplicationVersionCreated>Test %1</ApplicationVersionCreated></HarvestedProductionHeader>\n")
             .arg(f.tag);
    s += QStringLiteral("<Machine machineCategory=\"Harvester\"><MachineKey>M%1</MachineKey>\n").arg(f.tag);
    s += QStringLiteral("<OperatorDefinition><OperatorKey>1</OperatorKey></OperatorDefinition>\n");
    // The name carries no tag, so the groups of two sources with the same key are identical.
    for (const QString& k : f.speciesKeys)
        s += QStringLiteral("<SpeciesGroupDefinition><SpeciesGroupKey>%1</SpeciesGroupKey>"
                            "<SpeciesGroupName>Tall</SpeciesGroupName></SpeciesGroupDefinition>\n")
                 .arg(k);
    for (const QString& k : f.productKeys)
        s += QStringLiteral("<ProductDefinition><ProductKey>%1</ProductKey><ClassifiedProductDefinition>"
                            "<ProductName>P%1-%2</ProductName></ClassifiedProductDefinition></ProductDefinition>\n")
                 .arg(k, f.tag);
    for (const QString& k : f.objectKeys) {
        s += QStringLiteral("<ObjectDefinition><ObjectKey>%1</ObjectKey>").arg(k);
        if (f.hasObjectUserID)
            s += QStringLiteral("<ObjectUserID agency=\"Other\">%1</ObjectUserID>").arg(f.objectUserID);
        s += QStringLiteral("<ObjectName>O%1-%2</ObjectName></ObjectDefinition>\n").arg(k, f.tag);
    }
    for (const TFixtureStem& st : f.stems) {
        // One arg call again, so percent signs in extra survive. The Extension element is written
        // even when extra is empty.
        s += QStringLiteral("<Stem><StemKey>%1</StemKey><ObjectKey>100</ObjectKey><SpeciesGroupKey>1</SpeciesGroupKey>"
                            "<ProcessingCategory>%2</ProcessingCategory><Extension>%3</Extension></Stem>\n")
                 .arg(QString::number(st.key), st.felled ? QStringLiteral("SingleTreeFelling")
                                                         : QStringLiteral("SingleTreeProcessing"),
                      st.extra);
    }
    s += f.machineTail;
    s += QStringLiteral("</Machine>\n");
    s += f.secondMachine;
    s += f.rootTail;
    s += QStringLiteral("</HarvestedProduction>\n");
    return s;
}

// Returns the path so that a call can stand where a path is needed, or an empty string when the
// file can't be opened. An existing file is overwritten. The file is closed on return, so the next
// reader sees it whole.
inline QString WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile o(path);
    if (!o.open(QIODevice::WriteOnly))
        return QString();
    o.write(bytes);
    return path;
}

// The folder and the file in it vanish with dir, which must outlive every use of the returned
// path.
inline QString WriteFixture(const QTemporaryDir& dir, const QString& name, const TFixtureFile& f)
{
    return WriteFile(dir.filePath(name), FixtureText(f).toUtf8());
}

// The file with only the stems in [from, to) of its first machine.
inline QByteArray StemsOnly(const QByteArray& text, int from, int to)
{
    // Text is copied only when a stem is dropped: everything since the last dropped one, kept
    // stems included. With three stems and the range [1, 2), stem 0 copies the head, stem 1 copies
    // nothing, stem 2 copies the stretch holding stem 1, and the return adds the tail.
    QByteArray out;
    qsizetype at = 0;
    int k = 0;
    // The closing bracket keeps "<StemKey>" from matching, but a Stem with attributes or a prefix
    // isn't found either. The count runs through the whole text and doesn't start again at a
    // second machine.
    for (qsizetype s = text.indexOf("<Stem>"); s >= 0; s = text.indexOf("<Stem>", s + 1), ++k) {
        // 7 is the length of "</Stem>", so e is the first byte after the stem.
        const qsizetype e = text.indexOf("</Stem>", s) + 7;
        // A `to` beyond the last stem means up to the end.
        if (k < from || k >= to) {
            out += text.mid(at, s - at);
            at = e;
        }
    }
    return out + text.mid(at);
}

// A file that can't be opened and an empty file both give an empty array.
inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Local names of the element children of the first Machine, with the text
// of their key (or name) element: "Stem:5", "ProductDefinition:10".
inline QStringList MachineLayout(const QString& path, int machine = 0)
{
    // The load result isn't looked at: an unreadable file leaves null nodes, and the list comes
    // back empty. The same happens when `machine` is past the last Machine.
    pugi::xml_document d;
    d.load_file(path.toStdString().c_str());
    pugi::xml_node m = d.document_element().child("Machine");
    for (int k = 0; k < machine; ++k)
        m = m.next_sibling("Machine");
    QStringList out;
    for (pugi::xml_node c : m.children()) {
        if (c.type() != pugi::node_element)
            continue;
        QString name = QString::fromUtf8(c.name());
        // Names are compared as written, prefix included, so a prefixed stem is listed under its
        // full name and without a key.
        const char* keyTag = name == QLatin1String("Stem")                     ? "StemKey"
                             : name == QLatin1String("ProductDefinition")      ? "ProductKey"
                             : name == QLatin1String("ObjectDefinition")       ? "ObjectKey"
                             : name == QLatin1String("SpeciesGroupDefinition") ? "SpeciesGroupKey"
                                                                               : nullptr;
        // A missing key element leaves nothing after the colon, as in "Stem:".
        if (keyTag)
            name += u':' + QString::fromUtf8(c.child(keyTag).text().get());
        out << name;
    }
    return out;
}

// xmllint's messages on a file (--noout --nonet): empty when it is clean.
inline QString XmllintErrors(const QString& path)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // A message instead of an empty string, so a test that expects a clean file fails where the
    // tool is missing.
    if (tool.isEmpty())
        return QStringLiteral("xmllint is not installed");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, {QStringLiteral("--noout"), QStringLiteral("--nonet"), path});
    p.waitForFinished(60000);
    QString out = QString::fromUtf8(p.readAll());
    // A failure that prints nothing must not look like a clean file.
    if (p.exitCode() != 0 && out.isEmpty())
        out = QStringLiteral("exit code %1").arg(p.exitCode());
    return out;
}

// iconv's messages reading the file as UTF-8; empty when it is clean.
inline QString IconvErrors(const QString& path)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("iconv"));
    if (tool.isEmpty())
        return QStringLiteral("iconv is not installed");
    // The channels stay separate, because the converted text comes on standard output and would
    // otherwise pass for messages. Converting UTF-8 to UTF-8 makes iconv decode every byte.
    QProcess p;
    p.start(tool, {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), QStringLiteral("UTF-8"), path});
    p.waitForFinished(60000);
    p.readAllStandardOutput();
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitCode() == 0 ? QString() : (err.isEmpty() ? QStringLiteral("exit code %1").arg(p.exitCode()) : err);
}

// Stems that ElementTree finds in the file, bound to the URI; -1 when the
// root is not in it, -2 without python3.
inline int ElementTreeStems(const QString& path, const QString& uri)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return -2;
    QProcess p;
    // With -c, sys.argv[0] is "-c" itself, so the path is argv[1] and the URI argv[2].
    p.start(python, {QStringLiteral("-c"),
                     QStringLiteral("import sys, xml.etree.ElementTree as ET\n"
                                    "u = sys.argv[2]; r = ET.parse(sys.argv[1]).getroot()\n"
                                    "print(len(r.findall('h:Machine/h:Stem', {'h': u})) "
                                    "if r.tag == '{%s}HarvestedProduction' % u else -1)\n"),
                     path, uri});
    p.waitForFinished(60000);
    // toInt gives 0 on failure, which would read as a file without stems. When python3 fails to
    // parse the file it prints no number, and the result is -3.
    bool ok = false;
    const int n = QString::fromUtf8(p.readAllStandardOutput()).trimmed().toInt(&ok);
    return ok ? n : -3;
}

// ElementTreeStems of several files in one run of python3, in their order.
inline QList<int> ElementTreeStemsOf(const QStringList& paths, const QString& uri)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return QList<int>(paths.size(), -2);
    QProcess p;
    // The URI comes before the paths because their number varies. Each file has its own try, so a
    // broken one prints -3 and the results after it keep their places.
    p.start(python, QStringList{QStringLiteral("-c"),
                                QStringLiteral("import sys, xml.etree.ElementTree as ET\n"
                                               "u = sys.argv[1]\n"
                                               "for f in sys.argv[2:]:\n"
                                               "    try:\n"
                                               "        r = ET.parse(f).getroot()\n"
                                               "        print(len(r.findall('h:Machine/h:Stem', {'h': u})) "
                                               "if r.tag == '{%s}HarvestedProduction' % u else -1)\n"
                                               "    except Exception:\n"
                                               "        print(-3)\n"),
                                uri} +
                        paths);
    p.waitForFinished(120000);
    QList<int> out;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        out << line.trimmed().toInt();
    // Fills up after a run that ended early, so the result has as many entries as there are paths.
    while (out.size() < paths.size())
        out << -3;
    return out;
}

// The namespace URI of an element, from the declaration in scope for its
// prefix (or the default namespace); empty when none.
inline std::string NamespaceOf(pugi::xml_node e)
{
    // "h:Stem" looks for xmlns:h, and "Stem" for xmlns.
    const std::string name = e.name();
    const std::size_t colon = name.find(':');
    const std::string attr = colon == std::string::npos ? "xmlns" : "xmlns:" + name.substr(0, colon);
    // The walk starts at the element itself, so the nearest declaration wins, even one that is
    // empty. The document node above the root is not an element and ends it.
    for (pugi::xml_node n = e; n && n.type() == pugi::node_element; n = n.parent())
        if (const pugi::xml_attribute a = n.attribute(attr.c_str()))
            return a.value();
    return std::string();
}

// The StemKey of every Stem of every Machine as a reader that goes by the
// namespace finds them: each element on the way in `uri`.
inline std::vector<std::uint64_t> StemKeysIn(const QString& path, const std::string& uri)
{
    pugi::xml_document d;
    d.load_file(path.toStdString().c_str());
    // The namespace is compared last, so the walk up the ancestors is made only for elements whose
    // local name fits.
    auto is = [&](pugi::xml_node e, std::string_view local) {
        const std::string_view name = e.name();
        const std::size_t colon = name.find(':');
        return e.type() == pugi::node_element &&
               (colon == std::string_view::npos ? name : name.substr(colon + 1)) == local && NamespaceOf(e) == uri;
    };
    std::vector<std::uint64_t> keys;
    const pugi::xml_node root = d.document_element();
    // A file that fails to load has a null root, which fails this test too and gives an empty
    // list.
    if (!is(root, "HarvestedProduction"))
        return keys;
    // Keys come in document order across the machines, repeats included. std::stoull throws on a
    // key that doesn't start with a number, so a damaged key stops the test.
    for (pugi::xml_node m : root.children())
        if (is(m, "Machine"))
            for (pugi::xml_node s : m.children())
                if (is(s, "Stem"))
                    for (pugi::xml_node k : s.children())
                        if (is(k, "StemKey"))
                            keys.push_back(std::stoull(k.text().get()));
    return keys;
}

// What xmllint gives for an XPath expression on a file; empty when it is
// not installed.
inline QString XmllintXPath(const QString& path, const QString& xpath)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // Unlike in XmllintErrors, a missing tool gives an empty string, so a caller has to treat an
    // empty result as no answer.
    if (tool.isEmpty())
        return QString();
    QProcess p;
    p.start(tool, {QStringLiteral("--nonet"), QStringLiteral("--xpath"), xpath, path});
    p.waitForFinished(60000);
    // Messages on standard error are left out, so they can't mix with the value of the expression.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace stemlyx::test
