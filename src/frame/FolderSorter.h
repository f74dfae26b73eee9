#pragma once
// The folder sorter's reading of one .hpr file and the folder names it
// builds from what it read.
#include <QString>

#include <cstdint>

namespace stemlyx {

// What the sorter needs of a file, read with the XML parser from the first
// Machine and its first ObjectDefinition.
struct THprIdentity {
    // The first Machine was read to its end (or, once the object was read,
    // to its first Stem) without a parse error.
    bool readable = false;
    bool hasMachine = false;
    // Stem elements of the first Machine; when readable with stems, counted
    // up to the first one.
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
