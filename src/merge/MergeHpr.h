#pragma once
// The merged-hpr writer: several .hpr files of one harvest object written as
// one new schema 3.5 file, optionally with only some of their stems.
//
// The first file is the template: its prolog, root, header and machines are
// kept, its first machine receives the species-group, product and object
// definitions and the stems of every file of the same object. The result is
// written once, atomically (an existing target is either replaced whole or
// left as it was); the save prints the first machines' stems from their
// files a batch at a time instead of holding every file's document.
#include "common/FileStamp.h"
#include "hprmodel/XmlDocument.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <unordered_set>
#include <vector>

namespace stemlyx::merge {

// The namespace of a merged file whose template declares none.
inline constexpr const char* kStanForDNamespace = "urn:silvanor:stanford2010";
inline constexpr const char* kSchemaFile = "HarvestedProduction_V3p5.xsd";
inline constexpr const char* kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr const char* kMergeComment = "Stems extracted and merged from one or several hpr using Stemlyxis";
inline constexpr const char* kModificationAuthor = "Stemlyxis";

// The version of a program file as "major.minor.release.build"; "Unkown file"
// for an empty name. Linux programs carry no version resource: the running
// program gives its build version, any other file "0.0.0.0".
QString GetFileVersionStr(const QString& fileName);
// "Stemlyxis " and the version of the running program.
QString GetCreatorAppText();

// Sets, on the document element, xmlns:sfd and xmlns to the namespace,
// xmlns:xsi to the XML Schema instance namespace and xsi:schemaLocation to
// "namespace schemaFile", in this order (an attribute of the same name keeps
// its place and gets the new value).
void SetStanForDNamespaces(const xml::DocPtr& doc, const QString& schemaFile, const QString& ns);

// Local time in the XML Schema dateTime form with milliseconds and the UTC
// offset ("Z" when it is zero): 2024-01-15T13:04:05.123+01:00.
QString XmlDateTime(const QDateTime& local);
// Local date and time as the user's locale writes them (short date, long
// time; no time at exactly midnight).
QString LocaleDateTime(const QDateTime& local);

// The stem keys to keep; none: every stem.
using TStemKeySet = std::unordered_set<std::uint64_t>;

// A definition met again with the same key but other content; the first one
// read is kept.
struct TDefinitionConflict {
    QString kind;     // "SpeciesGroupDefinition", "ProductDefinition", "ObjectDefinition"
    QString key;      // the key text
    QString file;     // path of the file whose definition was dropped
    QString keptFile; // path of the file whose definition was kept
};

struct TMergeResult {
    QStringList mergedFiles;  // files whose definitions and stems were taken, template first
    QStringList otherObject;  // files left out: another (or no) ObjectUserID, or no machine
    QStringList repeatedPaths; // paths listed more than once (taken once)
    std::vector<TDefinitionConflict> conflicts;
    int stems = 0;            // Stem elements written into the first machine
    int processedStems = 0;   // of them: processing categories
    int felledStems = 0;      // of them: felling only
    int repeatedStems = 0;    // stems left out because their key was written before
    TStemKeySet writtenKeys;  // keys of the stems written (every machine)
    QString objectUserID;     // the template's
};

// Builds the merged document in memory. `files`: the template first. `keep`:
// the stem keys to write (compared as 64-bit values); null writes every stem.
// `now` is the time of writing (header and comments). Raises ERunError with a
// readable message: no files, a file that cannot be loaded or is no
// harvested-production document, a template without a machine, a
// definition without its key. `stemOrder`: indexes into `files` in the
// order their stems are written (a file that it leaves out after them, in
// the list's order); null: the list's order. The definitions are always
// taken in the list's order.
xml::DocPtr BuildMergedDocument(const QStringList& files, const TStemKeySet* keep, const QDateTime& now,
                                TMergeResult& result, const std::vector<int>* stemOrder = nullptr);

// The files as they were when a window read them, by path.
using TSourceStamps = QHash<QString, TFileStamp>;

// A source whose bytes are not those read (its size or its content; a new
// time alone is no change), or whose stems printed from it are not those
// scanned: the merge stops and nothing is written.
class ESourceChanged : public std::runtime_error {
public:
    explicit ESourceChanged(const QString& path)
        : std::runtime_error(path.toStdString() + " has changed since it was read"), path_(path)
    {
    }
    const QString& path() const { return path_; }

private:
    QString path_;
};

// A source the reading refuses (not well formed, an encoding or a
// document type the program does not read): its reason in both languages,
// as every reader gives it. Nothing is written.
class ESourceRefused : public ERunError {
public:
    ESourceRefused(const QString& path, const std::string& swedish, const std::string& english)
        : ERunError(Kind::Other, path.toStdString() + ": " + english), path_(path), swedish_(swedish),
          english_(english)
    {
    }
    const QString& path() const { return path_; }
    QString reason(bool swedish) const { return QString::fromStdString(swedish ? swedish_ : english_); }

private:
    QString path_;
    std::string swedish_, english_;
};

// Writes the text of the merged document to outFile, with the same errors
// as building it. Refused (ERunError, nothing written) when outFile is one
// of the files. A failure leaves an existing outFile as it was. `read`: the
// stamps of files as they were read; a file with a stamp there that the
// merge finds otherwise raises ESourceChanged. `stemOrder` as for
// BuildMergedDocument.
TMergeResult MergeHprFiles(const QStringList& files, const QString& outFile, const TStemKeySet* keep = nullptr,
                           const QDateTime& now = QDateTime::currentDateTime(),
                           const TSourceStamps* read = nullptr, const std::vector<int>* stemOrder = nullptr);

// Test hook: called with a source's path right before its stems are printed
// from its file while saving (after its scan). Unset by default.
using TStreamedPrintHook = std::function<void(const QString& path)>;
TStreamedPrintHook& StreamedPrintHook();

// Whether two paths name the same file (both resolved; a path that does not
// exist compares by its absolute, cleaned form).
bool SameFile(const QString& a, const QString& b);

} // namespace stemlyx::merge
