#pragma once
// The stem and log text export and the diameter-vector file: the lines they
// hold, as pure functions over the data model and the sheet's options.
#include "analyses/FuelForecast.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace stemlyx {

struct TMachine;
class TChildForm;

enum class TExportGrid { RT90, Sweref99, Wgs84 };

// The stem values both the text export and the point shapefile can carry,
// as the sheet's boxes and unit lists ask for them.
struct TStemAttributeOptions {
    bool swedish = true;
    TExportGrid grid = TExportGrid::Sweref99;
    bool trsl = true, dbh = true, stamvol = true;
    int stamvolUnit = 0; // 0 m3sub, 1 m3sob, 2 m3sk
    bool bio = false, grot = false;
    int grotUnit = 0;
    bool bioStubbe = false;
    TStumpOptions stump; // the stump forecast's selection
    bool stubbe = false;
    int stubbeUnit = 0;
    bool rota = false, mth = true, tradhojd = true, topplos = true, sammanslagen = true;
    bool toppDiam = false, toppHojd = false, harvDate = false, stemCode = false, stumpTreatment = false;
    bool refDiam = false, boomPos = false, ovreHojd = false;
};

struct TTextExportOptions : TStemAttributeOptions {
    bool koord = true, coordAttr = false;
    QString stamvolUnitText = QStringLiteral("m3fub");
    QString grotUnitText;
    QString stubbeUnitText;
    bool repeatedCoord = false;
    bool stockdata = false, upprepa = true, felled = false;
    bool langd = true, tvangskap = true, toppPb = true, toppUb = true, mittPb = false, mittUb = false;
    bool rotPb = false, rotUb = false, m3fpb = true, m3fub = true, prodInfo = true, prodNamn = true;
    bool stemDef = true, logCoord = false;
    bool diamVector = false;
};

// The options as the sheet shows them; a unit list without a selection gets
// its first item.
TTextExportOptions TextExportOptionsOf(TChildForm& form);

// Empty when the options can be exported, else the message (a minimum stump
// diameter that is not a whole number).
QString CheckTextExportOptions(const TTextExportOptions& o);

// The lines of the text file without line ends, header first.
QStringList StemTextLines(const TMachine& m, const QHash<int, int>& spGrIndexDict,
                          const QHash<int, int>& prodIndexDict, const TTextExportOptions& o);
// The lines of the diameter-vector file.
QStringList DiaVectorLines(const TMachine& m);

// Windows-1252 bytes of a text; characters outside it become "?".
QByteArray ToWindows1252(const QString& text);
QString FromWindows1252(const QByteArray& bytes);
// Lines joined with CR LF after each, in Windows-1252.
QByteArray TextFileBytes(const QStringList& lines);

} // namespace stemlyx
