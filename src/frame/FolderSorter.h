#pragma once
// The folder sorter's reading of one .hpr file and the folder names it
// builds from what it read.
#include <QString>

#include <cstdint>

namespace stemlyx {

// What the sorter needs of a file, read with the XML parser: the identity
// from the first Machine and its first ObjectDefinition, the stems from
// every Machine.
struct THprIdentity {
    // Read without a parse error either to a Stem (once the first Machine's
    // object was read, or after the first Machine's end) or, when no Machine
    // holds a Stem, to the end of the file; and the whole text not refused
    // by the decoder the documents read it through (its encoding, document
    // type, references, content after the root element and the like).
    bool readable = false;
    bool hasMachine = false;
    // Stem elements counted up to where reading stopped; 0 on a readable
    // file means that no Machine holds one.
    int stems = 0;
    bool keyRead = false; // ObjectKey holds an unsigned integer
    std::uint64_t objectKey = 0;
    QString contract;  // ContractNumber's text
    QString startDate; // the first 10 characters of StartDate
    QString problem;   // why the file could not be read
};

THprIdentity ReadHprIdentity(const QString& path);

// Only letters, digits, "-" and "_" of the text are kept.
QString SanitiseFolderPart(const QString& text);

// "VO" + contract + "_" + startDate + "_" + objectKey, each part sanitised.
QString ObjectFolderName(const THprIdentity& identity);

// True when path lies inside folder, not the folder itself: both made
// absolute and cleaned, with links resolved where they exist.
bool IsInsideFolder(const QString& path, const QString& folder);

} // namespace stemlyx
