#pragma once
// The pri conversion library, loaded at run time from the program folder
// (libStanForDConvert.so). The program runs without it; every conversion
// then fails with a message in the frame's language.
//
// Entry point of the library (C linkage):
//   int DbKey_ConvertPri2Hpr_v2_1(const char16_t* priFile,
//                                 const char16_t** errorText);
// priFile: the .pri path, UTF-16, null-terminated. Non-zero: the library has
// written the path less its last four characters + ".hpr". Zero: *errorText
// is the reason (UTF-16, null-terminated, owned by the library and valid
// until its next call; may be null).
#include <QString>

namespace stemlyx {

inline constexpr const char* kConverterLibraryName = "libStanForDConvert.so";
inline constexpr const char* kConverterEntryName = "DbKey_ConvertPri2Hpr_v2_1";

using TConvertPri2HprEntry = int (*)(const char16_t* priFile, const char16_t** errorText);

// The library's path: the program folder + kConverterLibraryName.
QString ConverterLibraryPath();

// Converts one .pri file. False with the reason in errorText when the
// library is missing, cannot be loaded, lacks the entry point or reports a
// failure; nothing is written then.
bool ConvertPri2Hpr(const QString& priFile, QString& errorText);

// The .hpr the library writes for a .pri path: the path less its last four
// characters + ".hpr".
QString ConvertedHprPath(const QString& priFile);

// After a conversion: renames base + ".hpr" to base + "_konverterad.hpr"
// (base: the .pri path less four characters). With replaceExisting an
// existing "_konverterad.hpr" is replaced, else the rename fails when it
// exists. Returns the path of the file as it now exists.
QString TagConvertedHpr(const QString& priFile, bool replaceExisting);

} // namespace stemlyx
