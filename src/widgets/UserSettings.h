#pragma once
// Per-user settings of organisation "Silvanor": one store per application
// ("Stemlyx" for the program itself, "Run_Xylocalc" for the calculation
// module's report). Sections are groups, every value is kept as text;
// Booleans are "0"/"1" and read as integers (non-zero is true, text that is
// no integer gives the default).
//
// Tests redirect every store into a folder with SetUserSettingsFolder.
#include <QString>

#include <memory>

class QSettings;

namespace stemlyx {

inline constexpr const char* kSettingsOrganisation = "Silvanor";
inline constexpr const char* kSettingsApplication = "Stemlyx";
inline constexpr const char* kSectionLanguage = "Language";
inline constexpr const char* kKeySwedish = "Swedish";
inline constexpr const char* kKeyCoordSyst = "CoordSyst";
inline constexpr const char* kSectionSettings = "Settings";
inline constexpr const char* kKeyParseDiameterVector = "ParseDiameterVector";

inline constexpr const char* kCoordSweref99 = "SWEREF99";
inline constexpr const char* kCoordLks92 = "LKS92_Latvia";

class TUserSettings {
public:
    explicit TUserSettings(const QString& application = QString::fromLatin1(kSettingsApplication));
    ~TUserSettings();
    TUserSettings(const TUserSettings&) = delete;
    TUserSettings& operator=(const TUserSettings&) = delete;

    bool valueExists(const QString& section, const QString& name) const;
    QString readString(const QString& section, const QString& name, const QString& fallback) const;
    int readInteger(const QString& section, const QString& name, int fallback) const;
    bool readBool(const QString& section, const QString& name, bool fallback) const;

    void writeString(const QString& section, const QString& name, const QString& value);
    void writeInteger(const QString& section, const QString& name, int value);
    void writeBool(const QString& section, const QString& name, bool value);

    // Writes pending changes to the store.
    void flush();

private:
    std::unique_ptr<QSettings> settings_;
};

// Empty: the native per-user location. Otherwise every store is the file
// <folder>/Silvanor/<application>.ini.
void SetUserSettingsFolder(const QString& folder);
QString UserSettingsFolder();

// "SWEREF99" and "LKS92_Latvia" stay; any other text gives "SWEREF99".
QString ValidCoordSystName(const QString& name);

// The program's three settings, with their defaults.
bool ReadSwedishSetting();                  // "Language"/"Swedish", true
QString ReadCoordSystSetting();             // "Language"/"CoordSyst", "SWEREF99"
bool ReadParseDiameterVectorSetting();      // "Settings"/"ParseDiameterVector", false
void WriteSwedishSetting(bool swedish);
void WriteCoordSystSetting(const QString& coordSyst);
void WriteParseDiameterVectorSetting(bool parse);

} // namespace stemlyx
