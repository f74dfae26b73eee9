#include "frame/HprLoading.h"

#include "core/HprDocuments.h"
#include "core/HprVersion.h"
#include "widgets/AppState.h"
#include "widgets/Messages.h"

#include <QFileInfo>

#include <exception>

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
    const QString text = raw.trimmed();
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (ok)
        return QString::number(v);
    const qulonglong u = text.toULongLong(&ok);
    return ok ? QString::number(u) : raw;
}

template <class Root>
QStringList rowOf(const Root& doc, const QString& path)
{
    QStringList row(10);
    row[0] = QFileInfo(path).fileName();
    const xml::IXMLNode header = doc.FindChild("HarvestedProductionHeader");
    row[1] = textOf(header ? header.FindChild("CreationDate") : xml::IXMLNode());
    if (doc.Get_Machine().Count() < 1)
        return row;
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
        row[8] = decimalOf(textOf(xml::IXMLNode(stems[0]).FindChild("StemNumber")));
        row[9] = decimalOf(textOf(xml::IXMLNode(stems[count - 1]).FindChild("StemNumber")));
    }
    return row;
}

template <class Root>
bool hasMachine(const Root& doc)
{
    return doc.Get_Machine().Count() > 0;
}

} // namespace

bool LoadHprFile(const QString& path, float& version, QString& reason)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        reason = SelLang(MainSwedish, QStringLiteral("filen finns inte."), QStringLiteral("the file does not exist."));
        return false;
    }
    if (info.size() == 0) {
        reason = SelLang(MainSwedish, QStringLiteral("filen är tom."), QStringLiteral("the file is empty."));
        return false;
    }
    try {
        const xml::DocPtr doc = xml::Document::LoadFromFile(path);
        const xml::IXMLNode root = doc->DocumentElement();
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
        const float ver = v.isValid() ? HprVersionFromText(v.toString()) : 0.0f;
        const QString noMachine = SelLang(MainSwedish, QStringLiteral("filen innehåller inget Machine-element."),
                                          QStringLiteral("the file holds no Machine element."));
        if (ver >= 4.0f) {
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
    } catch (...) {
        reason = ExceptionText(std::current_exception());
        return false;
    }
}

QString OpenFailureText(const QString& path, const QString& reason)
{
    return SelLang(MainSwedish, QStringLiteral("Filen ") + path + QStringLiteral(" kan inte öppnas: "),
                   QStringLiteral("The file ") + path + QStringLiteral(" cannot be opened: ")) +
           reason;
}

QStringList FileTableRow(const QString& path, float version)
{
    return version >= 4.0f ? rowOf(HprDocV4, path) : rowOf(HprDocV2, path);
}

QStringList FileTableHeaders()
{
    return {QStringLiteral("FileName"),        QStringLiteral("CreationDate"),    QStringLiteral("ApplVers"),
            QStringLiteral("ObjectName"),      QStringLiteral("ObjectKey"),       QStringLiteral("ContractNo"),
            QStringLiteral("No of objects"),   QStringLiteral("StemCount"),       QStringLiteral("First_StemNumber"),
            QStringLiteral("Last_StemNumber"), QStringLiteral("Possible missing stems")};
}

} // namespace stemlyx
