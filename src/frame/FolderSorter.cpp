// The folder sorter (Action4Execute): converts .pri files, deletes .hpr files
// without stems, moves the others into folders named after contract, start
// date and object key, and runs the calculation module on each moved file.
#include "frame/FolderSorter.h"

#include "frame/FileOps.h"
#include "frame/PriConversion.h"
#include "frame/StemlyxMain.h"
#include "frame/XylocalcRunner.h"
#include "common/XmlDecoder.h"
#include "widgets/Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QXmlStreamReader>

#include <exception>
#include <string>

namespace stemlyx {

// Reads the file as a stream and stops parsing as soon as the answer is settled. For a file with
// stems, the stem count is therefore a lower limit; zero in a readable result means that the file
// was parsed to its end.
THprIdentity ReadHprIdentity(const QString& path)
{
    THprIdentity id;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        id.problem = file.errorString();
        return id;
    }
    // Read as the documents read it: by its byte-order mark or declared
    // encoding, bytes that are not UTF-8 in a UTF-8 text as Windows-1252.
    TXmlDecoderDevice text(file);
    text.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QXmlStreamReader xml(&text);
    // What follows where the reading stops goes through the decoder alone:
    // a file that the documents refuse is not sorted, and the decoder's
    // reason is the one given.
    auto readRest = [&text, &id] {
        text.ReadToEnd();
        // A decoder failure in the rest overrides a result that the caller had already marked
        // readable.
        if (text.Failed()) {
            id.readable = false;
            id.problem = QString::fromStdString(text.RefusalMessage(MainSwedish));
        }
        return id;
    };
    // Number of elements open at the moment. skipCurrentElement and readElementText consume the
    // end tag themselves, so after each of them the depth is taken down by hand.
    int depth = 0;
    // machines: Machine elements begun so far; the identity is the first's.
    int machines = 0;
    bool inMachine = false, inObject = false, objectDone = false, firstMachineDone = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            // The depth still includes the element that is ending, so 3 is the end of
            // ObjectDefinition and 2 that of Machine.
            if (inObject && depth == 3) {
                inObject = false;
                objectDone = true;
            } else if (inMachine && depth == 2) {
                inMachine = false;
                firstMachineDone = true;
                // A stem anywhere settles it; a file without one is read on
                // to its end, since a later machine may hold stems.
                if (id.stems > 0) {
                    id.readable = true;
                    return readRest();
                }
            }
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        const QStringView name = xml.name();
        // Object data is taken from the first machine; later ones are searched for stems.
        const bool readingFirst = inMachine && machines == 1;
        if (depth == 1) {
            if (name != QLatin1String("HarvestedProduction")) {
                id.problem = QStringLiteral("The root element is not HarvestedProduction.");
                return readRest();
            }
        } else if (depth == 2) {
            if (name == QLatin1String("Machine")) {
                inMachine = true;
                ++machines;
                id.hasMachine = true;
            } else {
                xml.skipCurrentElement();
                --depth;
            }
        } else if (depth == 3 && inMachine) {
            if (name == QLatin1String("Stem")) {
                ++id.stems;
                // A stem that comes before the object definition does not end the reading, since
                // key, contract and date may still follow. Once the definition or the first
                // machine has ended, one stem is enough.
                if (objectDone || firstMachineDone) {
                    id.readable = true;
                    return readRest();
                }
                xml.skipCurrentElement();
                --depth;
            } else if (readingFirst && name == QLatin1String("ObjectDefinition") && !objectDone) {
                inObject = true;
            } else {
                xml.skipCurrentElement();
                --depth;
            }
        } else if (depth == 4 && inObject) {
            if (name == QLatin1String("ObjectKey")) {
                // Child elements add their text instead of causing a reader error.
                const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                bool ok = false;
                const qulonglong key = text.toULongLong(&ok);
                // A key that is no unsigned number is stored as 0, so keyRead is what tells it
                // from a real 0.
                id.keyRead = ok;
                id.objectKey = ok ? key : 0;
            } else if (name == QLatin1String("ContractNumber")) {
                id.contract = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            } else if (name == QLatin1String("StartDate")) {
                // Ten characters keep the date and drop the time: "2024-05-01T07:30:00" gives
                // "2024-05-01".
                id.startDate = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed().left(10);
            } else {
                xml.skipCurrentElement();
            }
            // One step down serves all four branches, as each has consumed its end tag.
            --depth;
        } else {
            xml.skipCurrentElement();
            --depth;
        }
    }
    // Only a whole, well-formed file says that it holds no stem.
    if (xml.hasError())
        text.ReadToEnd();
    id.readable = !xml.hasError() && id.hasMachine && !text.Failed();
    if (!id.readable)
        id.problem = text.Failed()    ? QString::fromStdString(text.RefusalMessage(MainSwedish))
                     : xml.hasError() ? xml.errorString()
                                      : QStringLiteral("The file holds no Machine element.");
    return id;
}

// Dropping separators, dots and blanks keeps file data from adding path levels: "A/12 b" becomes
// "A12b". The result may be empty.
QString SanitiseFolderPart(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (c.isLetterOrNumber() || c == u'-' || c == u'_')
            out.append(c);
    return out;
}

// Contract "A/12", date "2024-05-01" and key 7 give "VOA12_2024-05-01_7". Files that agree in all
// three share a folder.
QString ObjectFolderName(const THprIdentity& identity)
{
    return QStringLiteral("VO") + SanitiseFolderPart(identity.contract) + QStringLiteral("_") +
           SanitiseFolderPart(identity.startDate) + QStringLiteral("_") + QString::number(identity.objectKey);
}

bool IsInsideFolder(const QString& path, const QString& folder)
{
    // Existing paths are compared with their links resolved.
    auto resolved = [](const QString& p) {
        // The canonical path is empty for something that does not exist; the cleaned path then
        // stands in.
        const QString canonical = QFileInfo(p).canonicalFilePath();
        return canonical.isEmpty() ? QDir::cleanPath(p) : canonical;
    };
    const QString base = resolved(QDir(folder).absolutePath());
    // A relative path is taken from the folder, not from the current directory.
    const QString p = resolved(QDir(QDir(folder).absolutePath()).absoluteFilePath(path));
    // The added slash keeps "/data/ab" from counting as inside "/data/a". The folder itself does
    // not count as inside either.
    return p.startsWith(base + QLatin1Char('/')) && p.size() > base.size() + 1;
}

void TMainForm::Action4Execute()
{
    QString folder;
    if (!Messages().browseFolder(QStringLiteral("Välj katalog för sortering av pri/hpr"), folder))
        return;
    sortFolder(folder);
}

// Takes each listed file through conversion, identity check, deletion or move, and calculation. A
// file that fails a step is skipped and the pass goes on; a missing calculation module ends it.
void TMainForm::sortFolder(const QString& folder)
{
    // The destructor hides the busy display on every way out, including the early return and
    // exceptions.
    struct TEnd {
        TMainForm* form;
        ~TEnd() { form->hideBusy(); }
    } end{this};
    showBusy(QString());

    // The ending slash lets file names be appended directly below.
    const QString D = QDir::cleanPath(QDir(folder).absolutePath()) + QLatin1Char('/');
    // The listing is taken once: files the pass creates are not visited again.
    const QStringList names = QDir(D).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    int count = 0;
    QStringList failures;
    // Names of .hpr files already dealt with, so that one which is both listed and the result of a
    // conversion is not taken twice.
    QSet<QString> handled;

    for (const QString& name : names) {
        // The listing may be out of date by now, because earlier rounds move and delete files.
        if (handled.contains(name) || !QFileInfo(D + name).isFile())
            continue;
        const QString lower = name.toLower();
        QString hprName;
        QString priPath;
        if (lower.endsWith(QLatin1String(".pri"))) {
            showBusy(QStringLiteral("Konverterar pri till hpr"));
            QString error;
            bool converted = false;
            try {
                converted = ConvertPri2Hpr(D + name, error);
            } catch (...) {
                Messages().showMessage(QStringLiteral("Misslyckad konvertering av pri-fil. Orsak okänd."));
                continue;
            }
            if (!converted) {
                Messages().showMessage(QStringLiteral("Misslyckad konvertering av pri-fil. ") + error);
                continue;
            }
            // From here on a converted file is treated like a listed .hpr; priPath remembers the
            // source so that it can share its fate.
            hprName = FileNamePart(TagConvertedHpr(D + name, false));
            priPath = D + name;
        } else if (lower.endsWith(QLatin1String(".hpr"))) {
            hprName = name;
        } else {
            continue;
        }
        handled.insert(hprName);
        if (!hprName.toLower().endsWith(QLatin1String(".hpr")))
            continue;

        const THprIdentity id = ReadHprIdentity(D + hprName);
        // Deleting needs a readable result, so a damaged or refused file is not mistaken for an
        // empty one.
        if (id.readable && id.hasMachine && id.stems == 0) {
            ++count;
            QFile::remove(D + hprName);
            if (!priPath.isEmpty())
                QFile::remove(priPath);
            continue;
        }
        // Without a key there is no folder name, so the file stays where it is.
        if (!id.readable || !id.keyRead)
            continue;

        QString target = D;
        const qsizetype gpx = hprName.indexOf(QLatin1String("sdcgpx"), 0, Qt::CaseSensitive);
        if (gpx >= 0) {
            // Ten characters from the mark on name the subfolder: "a_sdcgpx0012_b.hpr" gives
            // "sdcgpx0012".
            const QString sub = hprName.mid(gpx, 10);
            // The result of mkdir is not used, since it also fails for a folder that exists; the
            // test below decides.
            QDir(target).mkdir(sub);
            // A link that leads out of the sorted folder is refused, and the object folder is then
            // made directly in D.
            if (QFileInfo(target + sub).isDir() && IsInsideFolder(target + sub, D))
                target += sub + QLatin1Char('/');
        }
        const QString objectFolder = ObjectFolderName(id);
        QDir(target).mkdir(objectFolder);
        // Here there is no folder to fall back on, so the file is left in place.
        if (!QFileInfo(target + objectFolder).isDir() || !IsInsideFolder(target + objectFolder, D))
            continue;
        target += objectFolder + QLatin1Char('/');

        showBusy(QStringLiteral("Flyttar filer"));
        // An equal name in the target makes this fail; the file then stays in D and is not
        // calculated.
        if (!RenameFile(D + hprName, target + hprName))
            continue;
        if (!priPath.isEmpty())
            RenameFile(priPath, target + FileNamePart(priPath));
        // A name with this mark is moved but not calculated again; the case has to match.
        if (hprName.contains(QLatin1String("Xylocalc"), Qt::CaseSensitive))
            continue;

        showBusy(SelLang(QStringLiteral("Bearbetar hpr-fil med Xylocalc"), QStringLiteral("Processing file with Xylocalc")));
        // Tested after the move, so the current file is already in its folder. The remaining files
        // are left alone and no summary is shown.
        if (XylocalcRunnerPath().isEmpty()) {
            Messages().showMessage(XylocalcRunnerMissingText());
            return;
        }
        const QString settings = ProgramFolder() + QStringLiteral("Xylocalc/Silvanor_default_Redurori_240505.xml");
        try {
            const TXylocalcOutcome outcome = RunXylocalc(settings, target + hprName);
            // A failed outcome and an exception both end up in the list for the closing message
            // and do not stop the pass.
            if (outcome.ok())
                TagXylocalcProcessed(target + hprName);
            else
                failures.append(hprName + QStringLiteral(": ") + outcome.failureText());
        } catch (...) {
            failures.append(hprName + QStringLiteral(": ") + ExceptionText(std::current_exception()));
        }
    }

    // Hidden before the summary, as the destructor would do it after the message.
    hideBusy();
    QString text = count == 0 ? SelLang(QStringLiteral("Klar!"), QStringLiteral("Done!"))
                              : SelLang(QStringLiteral("Klar! ") + QString::number(count) + QStringLiteral(" tomma filer borttagna"),
                                        QStringLiteral("Done! ") + QString::number(count) + QStringLiteral(" empty files deleted"));
    if (!failures.isEmpty())
        text += QStringLiteral("\r\n\r\n") +
                SelLang(QStringLiteral("Bearbetningen med Xylocalc misslyckades för:"),
                        QStringLiteral("Processing with Xylocalc failed for:")) +
                QStringLiteral("\r\n") + failures.join(QStringLiteral("\r\n"));
    Messages().showMessage(text);
}

} // namespace stemlyx
