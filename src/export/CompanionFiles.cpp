/*
 * Builds the small text files that accompany an exported shapefile set and writes them beside it.
 * The text functions depend just on their arguments and return bytes, while the TChildForm methods
 * gather the window's state, join folder and set name and hand the bytes to WriteExportFile. The
 * grid choice passes through CompanionGridOf, so the ".prj" and ".ghd" of one set describe the
 * same grid as long as the buttons stay unchanged between the calls. A failed companion text is
 * raised to the caller, whereas a failed copy of the picture or font ends in a message and the
 * export goes on.
 */
#include "export/CompanionFiles.h"

#include "core/StemlyxChild.h"
#include "export/ExportFiles.h"
#include "widgets/AppState.h"
#include "widgets/Controls.h"
#include "widgets/Messages.h"
#include "widgets/UserSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace stemlyx {

namespace {

const char* const kLf = "\n";

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// "nr typ " LF value LF: an alphanumeric classic variable's text before "~".
QString Alpha(const char* head, const QString& value)
{
    return QLatin1String(head) + QLatin1String(kLf) + ClassicValue(value) + QLatin1String(kLf);
}

// An empty folder is resolved here, before a path is built, so that the writers and the copy steps
// of one export work on the same explicit directory.
QString FolderOrCurrent(const QString& folder)
{
    return folder.isEmpty() ? QDir::currentPath() : folder;
}

} // namespace

// The buttons are tested in a fixed order and the first checked one wins; a button pointer that is
// null counts as unchecked. The SWEREF99 button is the one that depends on CoordSyst: with
// kCoordLks92 it yields Lks92, otherwise Sweref99.
TCompanionGrid CompanionGridOf(const TChildForm& form)
{
    if (form.rbRT90 && form.rbRT90->isChecked())
        return TCompanionGrid::RT90;
    if (form.rbSWEREF99 && form.rbSWEREF99->isChecked())
        return CoordSyst == QLatin1String(kCoordLks92) ? TCompanionGrid::Lks92 : TCompanionGrid::Sweref99;
    if (form.rbWGS84 && form.rbWGS84->isChecked())
        return TCompanionGrid::Wgs84;
    return TCompanionGrid::None;
}

QByteArray PrjFileText(TCompanionGrid grid)
{
    switch (grid) {
    // The central meridian is written in decimal degrees: 15.80827777777778 is 15 degrees 48
    // minutes 29.8 seconds east of Greenwich. The degree unit 0.0174532925199433 is pi/180.
    case TCompanionGrid::RT90:
        return QByteArrayLiteral(
            "PROJCS[\"RT90_25_gon_V\",GEOGCS[\"GCS_RT_1990\",DATUM[\"D_RT_1990\",SPHEROID[\"Bessel_1841\",6377397.155,"
            "299.1528128]],"
            "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],"
            "PARAMETER[\"False_Easting\",1500000.0],PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\","
            "15.80827777777778],"
            "PARAMETER[\"Scale_Factor\",1.0],PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]");
    case TCompanionGrid::Sweref99:
        return QByteArrayLiteral(
            "PROJCS[\"SWEREF99_TM\",GEOGCS[\"GCS_SWEREF99\",DATUM[\"D_SWEREF99\",SPHEROID[\"GRS_1980\",6378137.0,"
            "298.257222101]],"
            "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],"
            "PARAMETER[\"False_Easting\",500000.0],PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\","
            "15.0],"
            "PARAMETER[\"Scale_Factor\",0.9996],PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0],"
            "AUTHORITY[\"EPSG\",3006]]");
    // The false northing is negative, which shortens the northings: a point whose scaled distance
    // from the equator is 6 300 000 m gets northing 300 000.
    case TCompanionGrid::Lks92:
        return QByteArrayLiteral(
            "PROJCS[\"LKS_1992_Latvia_TM\",GEOGCS[\"GCS_LKS_1992\",DATUM[\"D_Latvia_1992\",SPHEROID[\"GRS_1980\","
            "6378137.0,298.257222101]],"
            "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],"
            "PARAMETER[\"False_Easting\",500000.0],PARAMETER[\"False_Northing\",-6000000.0],PARAMETER["
            "\"Central_Meridian\",24.0],"
            "PARAMETER[\"Scale_Factor\",0.9996],PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0],"
            "AUTHORITY[\"EPSG\",3059]]");
    // This is a geographic system without PROJCS or projection parameters, so the coordinates that
    // go with it are degrees rather than metres.
    case TCompanionGrid::Wgs84:
        return QByteArrayLiteral(
            "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
            "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433],AUTHORITY[\"EPSG\",4326]]");
    case TCompanionGrid::None:
        break;
    }
    return QByteArray();
}

// The layer draws each point by looking up one attribute, BIOANPASSN for "bio" and FORMAT for
// "grot", and matching its value against the EXACT entries. The value strings in the tables must
// therefore agree with what the shapefile holds in that field.
QByteArray AplFileText(const QString& kind)
{
    struct TClass {
        const char* value;
        const char* label;
        const char* color;
        const char* width;
        const char* type;
    };
    static const TClass bio[] = {{"1", "Ja", "0,255,0", "5", "square"}, {"0", "Nej", "255,0,0", "5", "square"}};
    // Marker width carries the amount: values 0 and 1 share width 5 and differ by colour, then
    // each step adds 5 up to 25 for value 5. The entries for 2 to 4 have an empty label, so just
    // the ends of the scale are named.
    static const TClass grot[] = {{"0", "Ej grotanpassad", "255,0,0", "5", "circle"},
                                  {"1", "Lite grot", "0,255,0", "5", "circle"},
                                  {"2", "", "0,255,0", "10", "circle"},
                                  {"3", "", "0,255,0", "15", "circle"},
                                  {"4", "", "0,255,0", "20", "circle"},
                                  {"5", "Mycket grot", "0,255,0", "25", "circle"}};
    const bool isBio = kind == QLatin1String("bio");
    if (!isBio && kind != QLatin1String("grot"))
        return QByteArray();
    QByteArray out = QByteArrayLiteral("<ArcPad> <LAYER> <SYMBOLOGY> <VALUEMAPRENDERER lookupfield=\"");
    out += isBio ? "BIOANPASSN" : "FORMAT";
    out += "\">";
    // The table texts go into the XML attributes without escaping, so a new label must not contain
    // quotes, ampersands or angle brackets. They are also appended as raw bytes, and the present
    // ones are plain ASCII.
    auto add = [&](const TClass& c) {
        out += QByteArray("<EXACT value=\"") + c.value + "\" label=\"" + c.label + "\"> <SIMPLEMARKERSYMBOL color=\"" +
               c.color + "\" width=\"" + c.width + "\" type=\"" + c.type + "\"/> </EXACT>";
    };
    if (isBio)
        for (const TClass& c : bio)
            add(c);
    else
        for (const TClass& c : grot)
            add(c);
    out += "</VALUEMAPRENDERER> </SYMBOLOGY> </LAYER> </ArcPad>";
    return out;
}

// Variables are put together as number, type and value, with "~" as the separator. Set name and
// picture name pass through ClassicValue first, because a stray "~" or line feed in them would
// shift whatever follows.
QByteArray GhdFileText(const QString& setName, const QString& kind, TCompanionGrid grid, const QDateTime& now,
                       const QString& pictureName)
{
    const QString n = ClassicValue(setName);
    QString t = QStringLiteral("1 2 \nghd\n~1 3 \nISO 8859-1\n~1 4 0");
    t += U("~") + Alpha("2 3 ", n + QStringLiteral(".oai"));
    t += U("~") + Alpha("12 4 ", ClassicDateTime(now));
    if (!pictureName.isEmpty()) {
        const QString pic = ClassicValue(pictureName);
        // completeBaseName drops just the last suffix, so "karta.v2.jpg" gives "karta.v2.jgw".
        // WriteGhdOaiFiles looks for the world file by the same rule, and the two must stay alike.
        const QString world = QFileInfo(pic).completeBaseName() + QStringLiteral(".jgw");
        // The counts have to match the names listed after them. With a picture, 460 1 says 2 for
        // the ".shp" and the picture, and 461 1 says 3 and 1 for the three shapefile parts and the
        // one world file; the plain branch says 1 and 3.
        t += U("~460 1 2~460 2 \n") + n + U(".shp\n") + pic + U("\n~460 3 1 1~460 4 1 2~460 8 0 0");
        t += U("~460 9 \nshp\njpg\n~461 1 3 1~461 2 \n") + n + U(".dbf\n") + n + U(".prj\n") + n + U(".shx\n") + world +
             U("\n~461 3 0 0 0 0");
    } else {
        t += U("~460 1 1~460 2 \n") + n + U(".shp\n~460 3 1~460 4 1~460 8 0");
        t += U("~460 9 \nshp\n~461 1 3~461 2 \n") + n + U(".dbf\n") + n + U(".prj\n") + n + U(".shx\n~461 3 0 0 0");
    }
    const bool isBio = kind == QLatin1String("bio");
    t += isBio ? U("~462 1 \nBIOANPASSN\n") : U("~462 1 \nGROTKVANT\n");
    // Types 2 to 7 of variable 462 are written with empty values, which keeps the sequence
    // unbroken between type 1 and type 8.
    for (int typ = 2; typ <= 7; ++typ)
        t += QStringLiteral("~462 %1 \n\n").arg(typ);
    // Each list in 465 types 3 to 8 holds one entry per value in 465 2: two for "bio" (0 and 1),
    // six for "grot" (0 to 5). Adding a class means extending every one of these lists and the
    // count in 465 1.
    if (isBio)
        t += U("~462 8 \nBIOANPASSN\n~465 1 2 0~465 2 \n0\n1\n~465 3 255 65280~465 4 0 0~465 5 0 0~465 6 0 0"
               "~465 7 183 183~465 8 20 20");
    else
        t += U("~462 8 \nFORMAT\n~465 1 6 0~465 2 \n0\n1\n2\n3\n4\n5\n~465 3 255 65280 65280 65280 65280 65280"
               "~465 4 0 0 0 0 0 0~465 5 0 0 0 0 0 0~465 6 0 0 0 0 0 0~465 7 183 183 183 183 183 183"
               "~465 8 20 20 25 30 35 40");
    t += U("~466 1 \nsymbol.ttf\n~466 2 0~467 1 0");
    // For SWEREF99 and LKS-92 these are the EPSG codes that PrjFileText also writes, so a change
    // belongs in both places. WGS 84 and None leave variable 467 2 out altogether.
    switch (grid) {
    case TCompanionGrid::RT90: t += U("~467 2 \n3021\n"); break;
    case TCompanionGrid::Sweref99: t += U("~467 2 \n3006\n"); break;
    case TCompanionGrid::Lks92: t += U("~467 2 \n3059\n"); break;
    case TCompanionGrid::Wgs84:
    case TCompanionGrid::None: break;
    }
    // The last variable has no successor whose leading "~" would end it, so the terminator is
    // added here.
    t += U("~");
    return ToAnsi(t);
}

// The file names its ".ghd" partner in 2 4 just as GhdFileText names the ".oai" in 2 3. Both must
// be called with the same setName for the pair to find each other.
QByteArray OaiFileText(const QString& setName, const TOai& oai, const QDateTime& now)
{
    QString t = QStringLiteral("1 2 \noai~1 3 \nISO 8859-1\n~1 4 0");
    t += U("~") + Alpha("2 4 ", ClassicValue(setName) + QStringLiteral(".ghd"));
    t += U("~") + Alpha("12 4 ", ClassicDateTime(now));
    t += U("~") + Alpha("21 1 ", oai.RealEstateIDObject);
    // Just the exact text "None" gives 0; any other text, an empty one included, gives 1.
    t += oai.ForestCertification == QLatin1String("None") ? U("~21 5 0") : U("~21 5 1");
    t += U("~") + Alpha("23 1 ", oai.LoggingFormCode);
    t += U("~") + Alpha("23 2 ", oai.LoggingFormDescription);
    // The area is written directly after the type number without the surrounding line feeds that
    // Alpha adds.
    t += U("~23 3 ") + ClassicValue(oai.ObjectArea);
    t += U("~") + Alpha("31 1 ", oai.LoggingOrganisationName);
    t += U("~") + Alpha("33 2 ", oai.ForestOwnerBusinessID);
    t += U("~") + Alpha("33 3 ", oai.ForestOwnerName);
    t += U("~") + Alpha("35 1 ", oai.LoggingOrganisationBusinessId);
    t += U("~") + Alpha("35 2 ", oai.ContractNo);
    t += U("~");
    return ToAnsi(t);
}

// The default is an empty path, which CopyIntoFolder refuses, so an unset font ends in the same
// message as one that cannot be read.
QString ReadSymbolFontSetting()
{
    return TUserSettings().readString(QLatin1String(kSectionSettings), QLatin1String(kKeySymbolFontFile), QString());
}

void WriteSymbolFontSetting(const QString& path)
{
    TUserSettings s;
    s.writeString(QLatin1String(kSectionSettings), QLatin1String(kKeySymbolFontFile), path);
    s.flush();
}

// The source is read whole into memory before the target is touched, so a source that cannot be
// read leaves an existing target as it was.
bool CopyIntoFolder(const QString& source, const QString& folder, const QString& name)
{
    QFile in(source);
    if (source.isEmpty() || !in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    // readAll does not report a failure by itself and may return a part of the file, so the error
    // state is checked before those bytes replace anything.
    if (in.error() != QFileDevice::NoError)
        return false;
    try {
        WriteExportFile(QDir(folder).filePath(name), bytes);
    } catch (...) {
        // The exception from WriteExportFile is turned into false, which lets WriteGhdOaiFiles
        // show a message and continue.
        return false;
    }
    return true;
}

// With no grid button checked the text is empty, and an empty ".prj" is still written.
void TChildForm::WritePrjFile(const QString& setName, const QString& folder)
{
    WriteExportFile(QDir(FolderOrCurrent(folder)).filePath(setName + QStringLiteral(".prj")),
                    PrjFileText(CompanionGridOf(*this)));
}

void TChildForm::WriteAplFile(const QString& setName, const QString& kind, const QString& folder)
{
    WriteExportFile(QDir(FolderOrCurrent(folder)).filePath(setName + QStringLiteral(".apl")), AplFileText(kind));
}

void TChildForm::WriteGhdOaiFiles(const QString& setName, const QString& kind, const QString& folder)
{
    const QString dir = FolderOrCurrent(folder);
    // The time is taken once, so both files of the pair carry the same stamp even when the dialog
    // stays open for long.
    const QDateTime now = ExportNow();
    // 1-2: the optional map picture with its world file.
    TFileDialogRequest request;
    request.filter = QStringLiteral("JPEG (*.jpg)|*.jpg");
    request.title = U("Välj kartbild att skicka med ghd-filen (OBS! koordinatsystem för jgw-filen)");
    QStringList chosen;
    QString pictureName;
    // A cancelled dialog leaves pictureName empty, which selects the plain variant in GhdFileText.
    if (Messages().openFileDialog(request, chosen) && !chosen.isEmpty()) {
        const QFileInfo picture(chosen.first());
        const QString world = picture.absoluteDir().filePath(picture.completeBaseName() + QStringLiteral(".jgw"));
        // A picture counts just when its world file lies beside it; without one the plain variant
        // is written.
        if (picture.exists() && QFileInfo::exists(world)) {
            pictureName = picture.fileName();
            const QString worldName = QFileInfo(world).fileName();
            // A picture that already lies in the export folder is used in place and not copied
            // onto itself. When a copy fails, pictureName stays set, so the ".ghd" still refers to
            // the file that the message asks the user to place by hand.
            const bool same = QFileInfo(picture.absolutePath()) == QFileInfo(dir);
            if (!same && !(CopyIntoFolder(picture.absoluteFilePath(), dir, pictureName) &&
                           CopyIntoFolder(world, dir, worldName)))
                Messages().showMessage(U("Misslyckades med att kopiera aktuell kartbild med tillhörande jgw-fil; "
                                         "behöver placeras manuellt i målmappen"));
        }
    }
    // 3-4
    const TCompanionGrid grid = CompanionGridOf(*this);
    // An exception from this write leaves the method at once, so neither the ".oai" nor the font
    // is attempted after it.
    WriteExportFile(QDir(dir).filePath(setName + QStringLiteral(".ghd")),
                    GhdFileText(setName, kind, grid, now, pictureName));
    WriteExportFile(QDir(dir).filePath(setName + QStringLiteral(".oai")), OaiFileText(setName, machine.oaiInfo, now));
    // 5: the symbol font named by the per-user setting.
    if (!CopyIntoFolder(ReadSymbolFontSetting(), dir, QStringLiteral("symbol.ttf")))
        Messages().showMessage(U("Misslyckades med att kopiera teckensnittet \"symbol.ttf\"; behöver placeras "
                                 "manuellt i målmappen"));
}

} // namespace stemlyx
