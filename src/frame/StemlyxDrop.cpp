// Files dropped on the main window: .pri files converted, the module offered,
// then the files presented one window each or aggregated. The texts of this
// handler are Swedish only.
#include "frame/StemlyxMain.h"

#include "frame/PriConversion.h"
#include "frame/XylocalcRunner.h"
#include "widgets/Platform.h"

#include <QApplication>
#include <QFileInfo>

#include <exception>

namespace stemlyx {

namespace {

// The hourglass while the object lives.
class TWaitCursor {
public:
    // Qt keeps override cursors on a stack, so the constructor pushes one and the destructor pops
    // it, whether the scope ends by return, break or exception. A copied object would pop twice,
    // hence the deleted copy operations.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

const char* const kImportCaption = "Import av filer";

} // namespace

void TMainForm::FormDropFiles(const QStringList& files)
{
    // 1. .hpr and .pri only (the extension as written); paths are taken whole.
    OpenFileList.clear();
    int priCount = 0;
    for (const QString& path : files) {
        const bool pri = path.endsWith(QLatin1String(".pri"), Qt::CaseSensitive);
        if (pri || path.endsWith(QLatin1String(".hpr"), Qt::CaseSensitive)) {
            OpenFileList.append(path);
            if (pri)
                ++priCount;
        }
    }
    // 2.
    if (OpenFileList.isEmpty())
        return;

    // 3-4. Conversion.
    if (priCount > 0) {
        Messages().information(QStringLiteral("Pri-fil(er) konverteras till hpr-fil(er)."));
        QStringList kept;
        {
            // The inner block ends the hourglass before the messages and choices that follow the
            // loop.
            TWaitCursor wait;
            for (const QString& entry : std::as_const(OpenFileList)) {
                if (!entry.endsWith(QLatin1String(".pri"), Qt::CaseSensitive)) {
                    kept.append(entry);
                    continue;
                }
                QString error;
                bool converted = false;
                // An exception becomes the error text of this one file, so the remaining files
                // still get their turn.
                try {
                    converted = ConvertPri2Hpr(entry, error);
                } catch (...) {
                    error = ExceptionText(std::current_exception());
                }
                if (converted) {
                    // The converted file takes the place of its .pri entry, which keeps the
                    // dropped order.
                    kept.append(TagConvertedHpr(entry, true));
                } else {
                    Messages().showMessage(QStringLiteral("Misslyckad konvertering av filen ") + entry +
                                           (error.isEmpty() ? QString() : QStringLiteral("\r\n") + error));
                }
            }
        }
        OpenFileList = kept;
        if (OpenFileList.isEmpty()) {
            Messages().showMessage(QStringLiteral("Ingen fil klarade konverteringen till hpr!"));
            return;
        }
    }

    // 5-6. The module. Without its runner in the program folder, Enter skips
    // it rather than asking for a settings document of a module not there.
    const int module = Messages().choose(
        QString::fromLatin1(kImportCaption), QStringLiteral("Bearbetning med beräkningsmodulen Xylocalc"),
        {QStringLiteral("Bearbeta med Xylocalc\nBehövs vid upprensning av stammar, beräkning av skogsbränsle m.m."),
         QStringLiteral("Hoppa över")},
        XylocalcRunnerPath().isEmpty() ? 1 : 0);
    // Any other answer leaves OpenFileList as it is, and the files go on unprocessed.
    if (module == 0)
        runModuleOnDroppedFiles();

    // 7.
    if (OpenFileList.isEmpty()) {
        Messages().showMessage(QStringLiteral("Inga filer klarade bearbetningen med Xylocalc!"));
        return;
    }

    // 8. Presentation.
    const int presentation = Messages().choose(
        QString::fromLatin1(kImportCaption), QStringLiteral("Presentation"),
        {QStringLiteral("Aggregera eller dela upp filer\nMöjlighet till att dela upp eller aggregera flera hpr-filer "
                        "i en redovisning."),
         QStringLiteral("Hoppa över\nVarje hpr-fil redovisas för sig.")});
    // An answer other than 0 or 1 opens nothing.
    if (presentation == 0)
        FileOpen2Accept();
    else if (presentation == 1)
        FileOpen1Accept();
}

// Runs the module over OpenFileList and writes the result back in one step at the end. Each early
// return leaves the list untouched, so the caller then presents the files unprocessed.
void TMainForm::runModuleOnDroppedFiles()
{
    QString settings = ProgramFolder() + QStringLiteral("Silvanor_default_Redurori_191017.xml");
    if (!QFileInfo(settings).isFile()) {
        Messages().information(
            QStringLiteral("Kan inte hitta det inställningsdokument för Xylocalc som följer med programmet!\r\n"
                           "Ange därför ett inställningsdokument."));
        TFileDialogRequest request;
        request.title = QStringLiteral("Välj inställningsdokument för beräkningsmodul");
        request.filter = QStringLiteral("XML-filer (*.xml)|*.xml");
        request.initialDir = ProgramFolder();
        QStringList chosen;
        if (!Messages().openFileDialog(request, chosen))
            return;
        settings = chosen.first();
    }
    if (XylocalcRunnerPath().isEmpty()) {
        Messages().showMessage(XylocalcRunnerMissingText());
        return;
    }

    TWaitCursor wait;
    // The loop reads this copy, which stays unchanged, so the reference to the current entry
    // remains valid throughout.
    const QStringList entries = OpenFileList;
    QStringList kept;
    for (qsizetype k = 0; k < entries.size(); ++k) {
        const QString& entry = entries[k];
        try {
            const TXylocalcOutcome outcome = RunXylocalc(settings, entry);
            if (outcome.ok()) {
                kept.append(TagXylocalcProcessed(entry));
                continue;
            }
            // A run that reports failure keeps the file in its unprocessed form. The append comes
            // before the test for a missing runner, so the current file is already in when the
            // rest is added.
            kept.append(entry);
            if (outcome.result == TXylocalcOutcome::Result::RunnerMissing) {
                // The runner went away: the rest is presented unprocessed.
                Messages().showMessage(XylocalcRunnerMissingText());
                // With five entries and the runner gone at k = 2, entry 2 is already kept and
                // mid(3) adds entries 3 and 4.
                kept.append(entries.mid(k + 1));
                break;
            }
            Messages().showMessage(QStringLiteral("Bearbetningen med Xylocalc misslyckades för filen ") + entry +
                                   QStringLiteral(":\r\n") + outcome.failureText(true));
        } catch (...) {
            // A file whose run throws is not kept, unlike one with a failed outcome. The caller's
            // message about no remaining files is thus reached when the run throws for every file.
            Messages().showMessage(QStringLiteral("Misslyckad bearbetning av filen ") + entry);
        }
    }
    OpenFileList = kept;
}

} // namespace stemlyx
