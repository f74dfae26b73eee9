/*
 * Turns the stem selection of a window into the arguments of MergeHprFiles, and its result into
 * log lines and warnings. Control starts in the click handler at the end: pick a target, check the
 * sources against their stamps, collect the keys of the selected stems, write, then count what was
 * written. The window refers to stems by index into a machine while the merge knows them only by
 * key, so KeptStems and CountWritten must be given the same machine. Helpers report an unusable
 * selection or order as an empty result, and the handler decides what that means.
 */
#include "merge/SaveExtractedHpr.h"

#include "core/SplitTrees.h"
#include "core/StemlyxChild.h"
#include "widgets/AppState.h"
#include "widgets/Controls.h"
#include "widgets/Messages.h"

#include <QFileInfo>


namespace stemlyx {

namespace merge {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Stem keys are signed in the machine but unsigned in the merge's key sets. The cast wraps modulo
// 2^64, so -1 becomes 18446744073709551615; inserting and looking up through this one conversion
// keeps negative keys matching.
std::uint64_t Key(std::int64_t k) { return static_cast<std::uint64_t>(k); }

void AddStem(TKeptStems& kept, const TStem& s)
{
    kept.keys.insert(Key(s.stemKey));
    // The joined keys let the merge also write Stem elements stored under those keys. The stem
    // still gets just one entry in the index lists, so it counts once in the log.
    for (std::int64_t j : s.joinedKeys)
        kept.keys.insert(Key(j));
}

// round(p * 100 / n), halves to even.
int Percent(int p, int n)
{
    // Widened before multiplying, since p * 100 leaves the range of a 32-bit int from p =
    // 21474837. n must not be zero.
    const long long num = static_cast<long long>(p) * 100;
    long long q = num / n;
    // Compares twice the remainder with n to find the half without floating point. 1 of 8: 100 / 8
    // is 12 rest 4, a tie, and 12 is even, so 12. 3 of 8: 300 / 8 is 37 rest 4, a tie, and 37 is
    // odd, so 38.
    const long long twice = 2 * (num % n);
    if (twice > n || (twice == n && q % 2 != 0))
        ++q;
    return static_cast<int>(q);
}

} // namespace

// `selected` runs parallel to stemNumArr: position p is a place in that array, not a stem index.
// The result holds the indexes of the chosen stems, split into processed and felled, and the keys
// to pass to the merge.
TKeptStems KeptStems(const TMachine& aggr, const std::vector<bool>& selected)
{
    TKeptStems kept;
    // A selection made for another stem list can't be mapped to this one, so nothing is kept
    // rather than the wrong stems.
    if (selected.size() != aggr.stemNumArr.size())
        return kept;
    for (std::size_t p = 0; p < selected.size(); ++p) {
        if (!selected[p])
            continue;
        // One number stands for either kind of stem: a felled entry must go through FelledIndex
        // before it can index felledStem, any other indexes stem directly.
        const int e = aggr.stemNumArr[p];
        if (IsFelledEntry(e)) {
            const int f = FelledIndex(e);
            // Entries pointing outside the list are skipped, here and below. CountWritten indexes
            // with the kept numbers without checking them again.
            if (f < 0 || static_cast<std::size_t>(f) >= aggr.felledStem.size())
                continue;
            kept.felled.push_back(f);
            AddStem(kept, aggr.felledStem[static_cast<std::size_t>(f)]);
        } else {
            if (e < 0 || static_cast<std::size_t>(e) >= aggr.stem.size())
                continue;
            kept.processed.push_back(e);
            AddStem(kept, aggr.stem[static_cast<std::size_t>(e)]);
        }
    }
    return kept;
}

QStringList SaveLogLines(const TSaveCounts& c)
{
    QStringList lines;
    const QString P = QString::number(c.processed), F = QString::number(c.felled);
    const QString total = QString::number(c.stemTotal);
    // Tested first, so several sources are reported as merged even if no stem was left out. With
    // one file the counts decide: 40 processed of 100 gives the delimited text, while 100 of 100
    // with equal felled counts gives the "all included" text.
    if (c.severalFiles)
        lines << QString() << U("Filerna ovan har slagits samman/avgränsats till ") + P + U(" upparbetade stammar och ") +
                                  F + U(" fällda stammar av totalt ") + total + U(" stammar.");
    else if (c.processed != c.aggrProcessed)
        lines << QString() << U("Filen ovan har geografiskt avgränsats till ") + P + U(" upparbetade stammar och ") + F +
                                  U(" fällda ") + U("av totalt ") + total + U(" stammar.");
    else if (c.felled == c.aggrFelled)
        lines << QString() << U("Alla ") + P + U(" upparbetade stammar och alla ") + F + U(" fällda ") +
                                  U(" stammar inkluderade.");
    if (!c.inclMissingCoord)
        lines << U("Stammar utan koordinater har uteslutits.");
    return lines;
}

// Counts the kept stems whose own key is among the keys written; joined keys don't count. `aggr`
// must be the machine `kept` was built from, as its indexes are used unchecked.
void CountWritten(const TMachine& aggr, const TKeptStems& kept, const TMergeResult& written, int& processed,
                  int& felled)
{
    processed = felled = 0;
    for (int i : kept.processed)
        processed += written.writtenKeys.count(Key(aggr.stem[static_cast<std::size_t>(i)].stemKey)) ? 1 : 0;
    for (int i : kept.felled)
        felled += written.writtenKeys.count(Key(aggr.felledStem[static_cast<std::size_t>(i)].stemKey)) ? 1 : 0;
}

// Gives file indexes for MergeHprFiles. An empty order is valid there: files it leaves out follow
// in the list's order, so a mismatch falls back to that order.
std::vector<int> SavedStemOrder(const TMachine& aggr, const QStringList& sources)
{
    // One read part per file taken.
    if (aggr.readParts.size() != static_cast<std::size_t>(sources.size()))
        return {};
    return StemWriteOrder(aggr);
}

TSourceStamps StampsByPath(const QStringList& files, const std::vector<TFileStamp>& stamps)
{
    // Pairs path and stamp by position and stops at the shorter list. A file without a valid stamp
    // gets no entry, and for a path listed twice the last valid stamp stands.
    TSourceStamps read;
    for (qsizetype i = 0; i < files.size() && static_cast<std::size_t>(i) < stamps.size(); ++i)
        if (stamps[static_cast<std::size_t>(i)].isValid())
            read.insert(files[i], stamps[static_cast<std::size_t>(i)]);
    return read;
}

// Sorts the files that differ from their stamps into three groups, keeping the order of `files`. A
// file without a stamp is passed over, since there is nothing to compare it with.
TSourceProblems CheckSources(const TSourceStamps& read, const QStringList& files)
{
    TSourceProblems p;
    for (const QString& f : files) {
        const auto it = read.constFind(f);
        if (it == read.constEnd())
            continue;
        const TStampCheck c = CheckAgainstStamp(f, *it);
        switch (c.state) {
        case TStampCheck::State::Unchanged: break;
        case TStampCheck::State::Changed: p.changed << f; break;
        case TStampCheck::State::Missing: p.missing << f; break;
        // The error number is kept with the path, so that the message can give the system's reason
        // for each file.
        case TStampCheck::State::Unreadable: p.unreadable.emplace_back(f, c.error); break;
        }
    }
    return p;
}

namespace {

QString Names(const QStringList& paths)
{
    QStringList names;
    for (const QString& p : paths)
        names << QFileInfo(p).fileName();
    return names.join(QStringLiteral(", "));
}

// The system's text of an error number; a path of no regular file has none.
QString SystemReason(int error, bool swedish)
{
    if (error == 0)
        return swedish ? U("ingen vanlig fil") : QStringLiteral("not a regular file");
    // strerror answers in the encoding and language of the process locale, so this text doesn't
    // follow `swedish`.
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString ChangedSourcesText(const QStringList& paths, bool swedish)
{
    const QString list = Names(paths);
    if (paths.size() == 1)
        return swedish ? list + U(" har ändrats sedan den lästes in; öppna filerna igen")
                       : list + QStringLiteral(" has changed since it was read; open the files again");
    return swedish ? list + U(" har ändrats sedan de lästes in; öppna filerna igen")
                   : list + QStringLiteral(" have changed since they were read; open the files again");
}

// Gives at most one line per group, in the order changed, missing, unreadable; no problems give an
// empty string. One changed and two missing files make two lines, the second in the plural.
QString SourceProblemsText(const TSourceProblems& p, bool swedish)
{
    QStringList lines;
    if (!p.changed.isEmpty())
        lines << ChangedSourcesText(p.changed, swedish);
    if (!p.missing.isEmpty()) {
        const QString list = Names(p.missing);
        const bool one = p.missing.size() == 1;
        lines << (swedish ? list + U(" finns inte längre; öppna filerna igen")
                          : list + (one ? QStringLiteral(" no longer exists; open the files again")
                                        : QStringLiteral(" no longer exist; open the files again")));
    }
    if (!p.unreadable.empty()) {
        const QString cannot = swedish ? U(" kan inte läsas") : QStringLiteral(" cannot be read");
        const QString again = swedish ? U("; öppna filerna igen") : QStringLiteral("; open the files again");
        // A single file has its reason after the verb: "a.hpr cannot be read (reason)". With
        // several, each reason follows its own file name and the verb comes once at the end.
        if (p.unreadable.size() == 1) {
            const auto& [path, error] = p.unreadable.front();
            lines << QFileInfo(path).fileName() + cannot + QStringLiteral(" (") + SystemReason(error, swedish) + u')' +
                         again;
        } else {
            QStringList items;
            for (const auto& [path, error] : p.unreadable)
                items << QFileInfo(path).fileName() + QStringLiteral(" (") + SystemReason(error, swedish) + u')';
            lines << items.join(QStringLiteral(", ")) + cannot + again;
        }
    }
    return lines.join(QStringLiteral("\r\n"));
}

// An empty string means there is nothing to warn about, and the caller then shows no message.
// Otherwise the left-out files come first and the definition conflicts after a blank line, one
// line per conflict.
QString MergeWarnings(const TMergeResult& r, bool swedish)
{
    QStringList parts;
    auto names = [](const QStringList& paths) {
        QStringList n;
        for (const QString& p : paths)
            n << QFileInfo(p).fileName();
        return n.join(QStringLiteral(", "));
    };
    if (!r.otherObject.isEmpty())
        parts << (swedish ? U("Filer från ett annat avverkningsobjekt (annat ObjectUserID än ") + r.objectUserID +
                                U(") har inte tagits med: ")
                          : QStringLiteral("Files of another harvest object (ObjectUserID other than ") +
                                r.objectUserID + QStringLiteral(") were left out: ")) +
                     names(r.otherObject);
    if (!r.conflicts.empty()) {
        QString text = swedish ? U("Definitioner med samma nyckel men olika innehåll; den först lästa behölls:")
                               : QStringLiteral("Definitions with the same key but different content; the one read "
                                                "first was kept:");
        for (const TDefinitionConflict& c : r.conflicts)
            text += QStringLiteral("\r\n") + c.kind + u' ' + c.key + QStringLiteral(": ") +
                    QFileInfo(c.file).fileName() + (swedish ? U(" (behölls: ") : QStringLiteral(" (kept: ")) +
                    QFileInfo(c.keptFile).fileName() + u')';
        parts << text;
    }
    return parts.join(QStringLiteral("\r\n\r\n"));
}

} // namespace merge

void TChildForm::btnSaveExtractedHprClick()
{
    using namespace merge;
    SaveDialog1.title = SelLang(U("Spara i hpr-fil"), QStringLiteral("Save in Hpr-files"));
    SaveDialog1.filter = SelLang(QStringLiteral("hpr-fil (*.hpr)|*.hpr"), QStringLiteral("hpr-file (*.hpr)|*.hpr"));
    SaveDialog1.defaultExt = QStringLiteral("hpr");
    // An existing file is replaced only after the question.
    SaveDialog1.overwritePrompt = true;
    QString outFile;
    if (!Messages().saveFileDialog(SaveDialog1, outFile))
        return;

    // The files must be those read: a source overwritten since (a newer
    // copy from the machine) would give other stems than those confirmed.
    const QStringList sources = aggrSourceFiles;
    const TSourceStamps read = StampsByPath(sources, aggrSourceStamps);
    // Stops before any work is done. The same stamps go to the merge later, which catches a source
    // changed between this check and its own reading.
    if (const TSourceProblems problems = CheckSources(read, sources); !problems.empty()) {
        Messages().error(SourceProblemsText(problems, ChildSwedish));
        return;
    }

    // Only a warning: the save goes on afterwards.
    if (machine.Xylocalc)
        Messages().warning(SelLang(U("Bearbeta nya filen igen med Xylocalc!"), U("Process this file again with Xylocalc!")) +
                           u'\r' +
                           SelLang(U("Den nya filen kan ha fel i Xylocalc-data!"), U("Errors may occur in Xylocalc data!")));

    // However the handler ends, the busy window and the progress bar go.
    struct TEnd {
        // Runs on every return below and on an exception, also after a path that has already
        // hidden both.
        ~TEnd()
        {
            ProgressShow(false);
            AppFrame().hideBusy();
        }
    } end;
    AppFrame().showBusy(SelLang(U("Bearbetar avgränsning"), U("Processing borders")));

    // The selection as the delimiting map shows it; one that does not match
    // the felling order keeps nothing.
    // After a confirmation the selection's stems are the window's own.
    const TMachine& from = delimitConfirmed ? machine : aggrMachine;
    // Must fit `from`: all true over the machine's stems after a confirmation, otherwise the map's
    // selection over aggrMachine. If neither applies it stays empty, and the handler ends with the
    // "no stems selected" message.
    std::vector<bool> selection;
    if (delimitConfirmed)
        selection.assign(machine.stemNumArr.size(), true);
    else if (delimitSelection.matches(aggrMachine))
        selection.assign(delimitSelection.selected.begin(), delimitSelection.selected.end());
    const int count = static_cast<int>(selection.size());
    // -1 equals no percentage, so 0 is shown too. The position is set only when the rounded value
    // changes: 1000 stems give 101 calls instead of 1000.
    int shown = -1;
    for (int p = 0; p < count; ++p) {
        const int percent = Percent(p, count);
        if (percent != shown) {
            ProgressSetPosition(percent);
            shown = percent;
        }
    }
    const TKeptStems kept = KeptStems(from, selection);

    Memo8->addLine(QStringLiteral("** Ny Export **"));
    if (kept.processed.empty() && kept.felled.empty()) {
        Messages().showMessage(SelLang(U("Inga stammar har valts från kartan!"), U("No stems selected in maps!")));
        return;
    }

    ProgressShow(false);
    AppFrame().showBusy(SelLang(U("Sparar ny fil"), U("Saving new file")));
    // Checks the sources again before using `why`, since a source problem explains the failure
    // better than the error it led to.
    auto saveFailed = [&](const QString& why) {
        ProgressShow(false);
        AppFrame().hideBusy();
        // A source gone or made unreadable while merging is named as such.
        if (const TSourceProblems problems = CheckSources(read, sources); !problems.empty()) {
            Messages().error(SourceProblemsText(problems, ChildSwedish));
            return;
        }
        Messages().error(SelLang(U("Den nya filen kunde inte sparas:"), U("The new file could not be saved:")) +
                         QStringLiteral("\r\n") + why);
    };
    TMergeResult written;
    try {
        // Thrown inside the try so that these refusals reach the user through saveFailed like any
        // other error.
        if (sources.isEmpty())
            throw ERunError(ERunError::Kind::Other, SelLang(U("Fönstret har inga inlästa filer att spara från."),
                                                            U("The window holds no files to save from."))
                                                        .toStdString());
        // The merge refuses such a target as well; testing here first gives the message in the
        // window's language. SameFile resolves both paths, so another spelling of a source path is
        // caught too.
        for (const QString& s : sources)
            if (SameFile(s, outFile))
                throw ERunError(ERunError::Kind::Other,
                                SelLang(U("Den nya filen får inte ersätta en av filerna som slås samman: "),
                                        U("The new file must not replace one of the files merged: "))
                                        .toStdString() +
                                    outFile.toStdString());
        const std::vector<int> stemOrder = SavedStemOrder(aggrMachine, sources);
        // The key set is never empty here, as an empty selection has returned above. A null
        // pointer instead of the set would write every stem.
        written = MergeHprFiles(sources, outFile, &kept.keys, QDateTime::currentDateTime(), &read, &stemOrder);
    } catch (const ESourceChanged& e) {
        // The exception names the file, so the message is built from it directly, without checking
        // the sources again.
        ProgressShow(false);
        AppFrame().hideBusy();
        Messages().error(ChangedSourcesText({e.path()}, ChildSwedish));
        return;
    } catch (const ESourceRefused& e) {
        // reason() gives the text in the window's language, whereas what() holds only the English
        // one.
        saveFailed(e.path() + QStringLiteral(": ") + e.reason(ChildSwedish));
        return;
    } catch (...) {
        saveFailed(ExceptionText(std::current_exception()));
        return;
    }

    TSaveCounts c;
    // Counted from the keys written rather than from the selection, so the log doesn't claim a
    // stem that the merge left out.
    CountWritten(from, kept, written, c.processed, c.felled);
    c.severalFiles = sources.size() > 1;
    // The totals to compare with: after a confirmation they come from the stored counts, since the
    // selection is then the whole of `machine` and its own size would always look complete.
    c.aggrProcessed = delimitConfirmed ? aggrStemCounts.processed : static_cast<int>(aggrMachine.stem.size());
    c.aggrFelled = delimitConfirmed ? aggrStemCounts.felled : static_cast<int>(aggrMachine.felledStem.size());
    c.stemTotal = aggrStemTotal;
    c.inclMissingCoord = cbInklMissingCoord->isChecked();
    Memo8->addLines(SaveLogLines(c));

    AppFrame().hideBusy();
    // The file is already written at this point; the warnings tell what was left out and undo
    // nothing.
    const QString warnings = MergeWarnings(written, ChildSwedish);
    if (!warnings.isEmpty())
        Messages().warning(warnings);
}

} // namespace stemlyx
