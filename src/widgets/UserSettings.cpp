/*
 * Keeps settings as text in a QSettings store and wraps the program's three settings in free
 * functions. A store picks its location once, when constructed, from a process-wide folder, so a
 * redirect must be set before the store is made. Reads and writes build the same section/name key
 * and turn the text into the wanted type. The free functions open a short-lived store per call, so
 * they follow a folder changed in between.
 */
#include "widgets/UserSettings.h"

#include "common/Numbers.h"

#include <QDir>
#include <QSettings>

namespace stemlyx {

namespace {

QString& folderOverride()
{
    // Built on first use, so other static initialisers can call this in any order; the reference
    // lets the setter assign to it.
    static QString folder;
    return folder;
}

QString key(const QString& section, const QString& name)
{
    // QSettings takes the slash as its group separator: "Language" and "Swedish" give
    // "Language/Swedish", the entry Swedish in group Language.
    return section + QLatin1Char('/') + name;
}

} // namespace

void SetUserSettingsFolder(const QString& folder)
{
    folderOverride() = folder;
}

QString UserSettingsFolder()
{
    return folderOverride();
}

TUserSettings::TUserSettings(const QString& application)
{
    const QString org = QString::fromLatin1(kSettingsOrganisation);
    if (folderOverride().isEmpty()) {
        settings_ = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, org, application);
    } else {
        // Makes the organisation folder, with missing parents, before the ini file in it is
        // opened.
        QDir().mkpath(folderOverride() + QLatin1Char('/') + org);
        settings_ = std::make_unique<QSettings>(
            folderOverride() + QLatin1Char('/') + org + QLatin1Char('/') + application + QStringLiteral(".ini"),
            QSettings::IniFormat);
    }
}

// Defined here because the header only forward-declares QSettings, and unique_ptr needs the
// complete type to delete it.
TUserSettings::~TUserSettings() = default;

bool TUserSettings::valueExists(const QString& section, const QString& name) const
{
    return settings_->contains(key(section, name));
}

QString TUserSettings::readString(const QString& section, const QString& name, const QString& fallback) const
{
    const QVariant v = settings_->value(key(section, name));
    // Invalid means the key is absent; a stored empty text is valid and is returned as it is.
    if (!v.isValid())
        return fallback;
    return v.toString();
}

int TUserSettings::readInteger(const QString& section, const QString& name, int fallback) const
{
    const QVariant v = settings_->value(key(section, name));
    if (!v.isValid())
        return fallback;
    return StrToIntDef(v.toString(), fallback);
}

bool TUserSettings::readBool(const QString& section, const QString& name, bool fallback) const
{
    const QVariant v = settings_->value(key(section, name));
    if (!v.isValid())
        return fallback;
    const auto n = TryStrToInt64(v.toString());
    // "2" gives true and "0" false, while the word "true" is no integer and gives the fallback.
    return n ? *n != 0 : fallback;
}

void TUserSettings::writeString(const QString& section, const QString& name, const QString& value)
{
    settings_->setValue(key(section, name), value);
}

void TUserSettings::writeInteger(const QString& section, const QString& name, int value)
{
    settings_->setValue(key(section, name), QString::number(value));
}

void TUserSettings::writeBool(const QString& section, const QString& name, bool value)
{
    settings_->setValue(key(section, name), value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TUserSettings::flush()
{
    // Also takes in changes other processes have made to the same store.
    settings_->sync();
}

QString ValidCoordSystName(const QString& name)
{
    // The match is exact, case included: "lks92_latvia" gives "SWEREF99".
    if (name == QLatin1String(kCoordLks92))
        return name;
    return QString::fromLatin1(kCoordSweref99);
}

bool ReadSwedishSetting()
{
    return TUserSettings().readBool(QString::fromLatin1(kSectionLanguage), QString::fromLatin1(kKeySwedish), true);
}

QString ReadCoordSystSetting()
{
    // Checked on reading because WriteCoordSystSetting stores its text unchecked.
    return ValidCoordSystName(TUserSettings().readString(QString::fromLatin1(kSectionLanguage),
                                                         QString::fromLatin1(kKeyCoordSyst),
                                                         QString::fromLatin1(kCoordSweref99)));
}

bool ReadParseDiameterVectorSetting()
{
    return TUserSettings().readBool(QString::fromLatin1(kSectionSettings),
                                    QString::fromLatin1(kKeyParseDiameterVector), false);
}

void WriteSwedishSetting(bool swedish)
{
    TUserSettings s;
    s.writeBool(QString::fromLatin1(kSectionLanguage), QString::fromLatin1(kKeySwedish), swedish);
    s.flush();
}

void WriteCoordSystSetting(const QString& coordSyst)
{
    TUserSettings s;
    s.writeString(QString::fromLatin1(kSectionLanguage), QString::fromLatin1(kKeyCoordSyst), coordSyst);
    s.flush();
}

void WriteParseDiameterVectorSetting(bool parse)
{
    TUserSettings s;
    s.writeBool(QString::fromLatin1(kSectionSettings), QString::fromLatin1(kKeyParseDiameterVector), parse);
    s.flush();
}

} // namespace stemlyx
