/*
 * Writes the stems of a machine as shapefile sets: one point per stem, one 20 by 20 square per
 * raster cell, or one residue point at the centre of a cell. Each export function opens a
 * ShapeSet, adds its fields, and then for each record writes the shape first and its attributes
 * after it, since attributes go to the latest record. The first error is kept in the set and stops
 * the loop; Finish then commits the set or reports that error, and an uncommitted set removes its
 * temporary files. The two grid exports share raster and origin, so their cells coincide. The two
 * check functions return an empty string when the export can go ahead, and belong before the first
 * set is written.
 */
#include "export/ShapeExport.h"

#include "common/CellTable.h"
#include "common/Numbers.h"
#include "common/CheckedFile.h"
#include "core/StandExtent.h"
#include "core/TypeDefs.h"
#include "export/ShapeFileIo.h"

#include <QFile>
#include <QFileInfo>

#include <shapefil.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace stemlyx {

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

// Gives -1 for a key missing from the dictionary and for an index outside spGrDef, so a result of
// 0 or more can index spGrDef directly.
int SpeciesIndex(const QHash<int, int>& dict, const TMachine& m, int key)
{
    const auto it = dict.constFind(key);
    return it == dict.constEnd() || *it < 0 || *it >= int(m.spGrDef.size()) ? -1 : *it;
}

// Chooses one of six values by unit number; a unit outside 0 to 5 falls back to the first.
double Pick(int unit, double a, double b, double c, double d, double e, double f)
{
    const double v[6] = {a, b, c, d, e, f};
    return v[unit >= 0 && unit < 6 ? unit : 0];
}

// Scales mass and energy down by 1000 and leaves the two volumes as they are: a grotKg of 850
// gives 0.85 in unit 1. The point export calls Pick directly instead and so writes the unscaled
// values.
double ResidueInUnit(const TForestFuel& ff, int unit)
{
    return Pick(unit, ff.grotKgTS / 1000, ff.grotKg / 1000, ff.grotm3s, ff.grotm3fub, ff.grotkWhTorr / 1000,
                ff.grotkWhFuktig / 1000);
}

// The files of a set: shapes, index, attribute table and its code page.
constexpr const char* kSetFiles[] = {".shp", ".shx", ".dbf", ".cpg"};

// One shapefile set being written under a temporary name in the target
// folder; Commit writes the code page file and renames the four files into
// place.
class ShapeSet {
public:
    ShapeSet(const QString& folder, const QString& setName, int type, bool swedish)
        : folder_(folder), setName_(setName), swedish_(swedish)
    {
        // A short name of its own, so that any name the system accepts
        // for the set can be written; none of its files may exist yet.
        for (int attempt = 0; attempt < 100; ++attempt) {
            tmp_ = ShortTemporaryName(folder, S("~tmp_"));
            if (std::none_of(std::begin(kSetFiles), std::end(kSetFiles),
                             [this](const char* ext) { return QFileInfo::exists(tmp_ + S(ext)); }))
                break;
        }
        const QByteArray name = QFile::encodeName(tmp_);
        shp_ = SHPCreateLL(name.constData(), type, ShapeIoHooks());
        dbf_ = DBFCreateLL(name.constData(), "LDID/87", ShapeIoHooks());
        type_ = type;
    }
    ~ShapeSet()
    {
        // The files must be closed before they are removed, as some systems refuse to delete an
        // open file.
        Close();
        if (!committed_)
            for (const char* ext : kSetFiles)
                QFile::remove(tmp_ + S(ext));
    }
    // Check this before adding fields: either handle may be null when the files could not be
    // created.
    bool opened() const { return shp_ && dbf_; }

    enum Kind { KText, KInt, KReal };
    struct Field {
        QString name;
        Kind kind;
        int width, decimals;
    };
    // Returns the column index, which is used both for the DBF table and for fields_, so the two
    // must grow together. On failure it records the error and returns -1, the same value the
    // export functions use for a column that was not asked for; the recorded error still makes
    // Commit fail.
    int AddField(const char* name, Kind kind, int width, int decimals = 0)
    {
        const DBFFieldType t = kind == KText ? FTString : kind == KInt ? FTInteger : FTDouble;
        const int i = DBFAddField(dbf_, name, t, width, decimals);
        if (i < 0)
            Fail(S("DBF field %1").arg(S(name)));
        // DBF column names hold at most 10 characters, so MASKINRIKTNING becomes MASKINRIKT; the
        // short name is the one shown in error messages.
        fields_.push_back({S(name).left(10), kind, width, decimals});
        return i;
    }
    // Appends a shape (index -1 means a new one) and makes it the current record. Int, Real and
    // Str write to that record, so this call must come before them.
    bool Shape(int vertices, const double* x, const double* y)
    {
        SHPObject* o = SHPCreateSimpleObject(type_, vertices, x, y, nullptr);
        const int n = o ? SHPWriteObject(shp_, -1, o) : -1;
        if (o)
            SHPDestroyObject(o);
        if (n < 0)
            return Fail(S("shape %1").arg(record_));
        record_ = n;
        return true;
    }
    // Writes the digits as text, so a 64-bit key keeps its full value instead of passing through
    // an int or a double. Width 20 holds the longest such number, 19 digits and a sign.
    bool Int(int field, std::int64_t v)
    {
        const QByteArray t = QByteArray::number(qlonglong(v));
        if (!Fits(field, t))
            return false;
        // The direct write does not align the text, so it is padded on the left here as numeric
        // columns expect.
        const QByteArray padded = t.rightJustified(fields_[std::size_t(field)].width, ' ');
        return DBFWriteAttributeDirectly(dbf_, record_, field, const_cast<char*>(padded.constData())) || Fail(fields_[std::size_t(field)].name);
    }
    bool Real(int field, double v)
    {
        const Field& f = fields_[std::size_t(field)];
        // Tests the text at the column's own decimals: with width 5 and 3 decimals 9.999 fits,
        // while 10.000 needs 6 characters. Fits has then already recorded its message, which the
        // second Misfit call leaves in place; that call supplies the message for NaN and infinity,
        // which never reach Fits.
        if (!std::isfinite(v) || !Fits(field, FormatFixedA(v, f.decimals).c_str()))
            return Misfit(field, FloatToStr(v));
        return DBFWriteDoubleAttribute(dbf_, record_, field, v) || Fail(f.name);
    }
    bool Str(int field, const QString& v)
    {
        // Converted before the width test, because the width counts bytes in the table's code
        // page, the one declared by LDID/87 and the .cpg file.
        const QByteArray b = ToWindows1252(v);
        if (!Fits(field, b))
            return false;
        return DBFWriteStringAttribute(dbf_, record_, field, b.constData()) || Fail(fields_[std::size_t(field)].name);
    }

    // Closes the files, checks that every write reached them and renames
    // the set into place.
    bool Commit()
    {
        if (!error_.isEmpty())
            return false;
        // Closing comes before the failure test, since buffered data may not be written until the
        // close. After this the set can take no more records.
        Close();
        if (io_.failed())
            return IoFailed();
        // The code page of the text attributes, which readers such as GDAL
        // take from here rather than from the table's language driver.
        TCheckedFile cpg(tmp_ + S(".cpg"));
        if (!(cpg.open() && cpg.write(QByteArrayLiteral("1252")) && cpg.commit())) {
            io_.Fail(tmp_ + S(".cpg"), cpg.reason());
            return IoFailed();
        }
        for (const char* ext : kSetFiles) {
            const QString target = folder_ + S("/") + setName_ + S(ext);
            QString reason;
            if (!ReplaceWithFile(tmp_ + S(ext), target, &reason)) {
                io_.Fail(target, reason);
                return IoFailed();
            }
        }
        // Set after the last rename, because the destructor deletes the temporary files of a set
        // without this flag.
        committed_ = true;
        return true;
    }
    // The reason the files could not be created, when the system gave one.
    QString openFailure() const
    {
        // Empty when no I/O failure was recorded, in which case NotCreated shows its general
        // message alone.
        return io_.failed() ? WriteFailedMessage(TargetOf(io_.file()), io_.reason()) : QString();
    }
    QString error() const { return error_; }
    // record_ is the index of the last shape written and starts at -1, so an empty set gives 0.
    int records() const { return record_ + 1; }
    // Returns false in every case, so a write can end in "|| Fail(...)". An I/O failure takes
    // precedence over the given text, and an error already stored is not replaced.
    bool Fail(const QString& what)
    {
        if (io_.failed())
            return IoFailed();
        if (error_.isEmpty())
            error_ = (swedish_ ? S("Kunde inte generera shapefil %1 (%2).") : S("Could not generate shape file %1 (%2)."))
                         .arg(setName_, what);
        return false;
    }

private:
    // A failed write, flush or close: the set is not written.
    bool IoFailed()
    {
        if (error_.isEmpty())
            error_ = (swedish_ ? S("Kunde inte generera shapefil. Prova att korta filnamnet.")
                               : S("Could not generate shape file. Try shorter file name.")) +
                     S("\n") + WriteFailedMessage(TargetOf(io_.file()), io_.reason());
        return false;
    }
    // The file of the set that a temporary file stands for.
    QString TargetOf(const QString& file) const
    {
        if (file.isEmpty())
            return folder_ + S("/") + setName_ + S(".shp");
        // Swaps the temporary stem for the set's name, so messages show the file the user asked
        // for: the temporary .dbf of a set x_point is reported as x_point.dbf in the target
        // folder. A path that is already a target passes through unchanged.
        return file.startsWith(tmp_) ? folder_ + S("/") + setName_ + file.mid(tmp_.size()) : file;
    }
    bool Fits(int field, const QByteArray& text)
    {
        if (text.size() <= fields_[std::size_t(field)].width)
            return true;
        return Misfit(field, QString::fromLatin1(text));
    }
    bool Misfit(int field, const QString& value)
    {
        const Field& f = fields_[std::size_t(field)];
        if (error_.isEmpty())
            error_ = (swedish_ ? S("Värdet %1 ryms inte i fältet %2 (bredd %3) i %4; shapefilen skrevs inte.")
                               : S("The value %1 does not fit field %2 (width %3) of %4; the shape file was not written."))
                         .arg(value, f.name)
                         .arg(f.width)
                         .arg(setName_);
        return false;
    }
    // Can run twice, from Commit and again from the destructor: the handles are set to null, so
    // the second call does nothing.
    void Close()
    {
        if (shp_)
            SHPClose(shp_);
        if (dbf_)
            DBFClose(dbf_);
        shp_ = nullptr;
        dbf_ = nullptr;
    }

    TShapeIoScope io_; // first: outlives the files
    QString folder_, setName_, tmp_;
    bool swedish_;
    SHPHandle shp_ = nullptr;
    DBFHandle dbf_ = nullptr;
    int type_ = SHPT_POINT;
    int record_ = -1;
    bool committed_ = false;
    QString error_;
    std::vector<Field> fields_;
};

// Expects a set whose loop has ended, normally or at an error. The error is read after Commit,
// which can add one of its own; after a failed write Commit returns false at once because the
// error is already stored.
TShapeSetResult Finish(ShapeSet& set, const QString& setName)
{
    TShapeSetResult r;
    r.setName = setName;
    r.records = set.records();
    r.ok = set.Commit();
    r.error = set.error();
    return r;
}

TShapeSetResult NotCreated(const QString& setName, bool swedish, const QString& reason)
{
    TShapeSetResult r;
    r.setName = setName;
    r.error = swedish ? S("Kunde inte generera shapefil. Prova att korta filnamnet.")
                      : S("Could not generate shape file. Try shorter file name.");
    if (!reason.isEmpty())
        r.error += S("\n") + reason;
    return r;
}

// Reads the number from the last two characters: "T24" gives 24, while "7" and "T2a" are refused.
// v is left untouched on failure.
bool OvreHojdValue(const QString& text, int& v)
{
    if (text.isEmpty())
        return false;
    const QString last = text.right(2);
    // isDigit also accepts digits of other scripts, so the comparison with '9' limits the match to
    // the ASCII ones.
    if (last.size() != 2 || !last.at(0).isDigit() || !last.at(1).isDigit() || last.at(0).unicode() > '9' ||
        last.at(1).unicode() > '9')
        return false;
    v = last.toInt();
    return true;
}

} // namespace

// Tests the texts that the export functions parse without reporting a failure themselves. The
// stump diameter matters just for the STUBBUTTAG column and the dominant height just for the
// squares, so a bad text behind an option that is off does not block the export.
QString CheckShapeExportOptions(const TMachine& m, const TShapeExportOptions& o)
{
    int d = 0;
    if (o.point && o.bioStubbe && !ParseMinDbh(o.stump.minDbhText, d))
        return o.swedish ? S("Minsta diameter för stubbrytning (Bränsle/Stubbprognos) är inget heltal: '%1'. Inget exporterades.")
                               .arg(o.stump.minDbhText)
                         : S("The minimum diameter for stump extraction (Bio-fuel/Stump) is not a whole number: '%1'. Nothing was exported.")
                               .arg(o.stump.minDbhText);
    if (o.square && o.ovreHojd && o.grid != TExportGrid::Wgs84)
        for (const TStem& s : m.stem) {
            int v = 0;
            // An empty height is accepted; a text that is present must end in two digits. The
            // first stem that breaks this ends the check and is named in the message.
            if (HasMapPosition(s) && !s.forestFuel.ovrehojd.isEmpty() && !OvreHojdValue(s.forestFuel.ovrehojd, v))
                return (o.swedish ? S("Övre höjd '%1' (stam %2) slutar inte på två siffror. Inget exporterades.")
                                  : S("Dominant height '%1' (stem %2) does not end in two digits. Nothing was exported."))
                    .arg(s.forestFuel.ovrehojd)
                    .arg(s.stemKey);
        }
    return QString();
}

// Tests the full path of each file that goes with the requested sets, including companions that
// ShapeSet does not write itself, such as .prj. The first name that is too long ends the check.
QString CheckShapeExportNames(const TShapeExportOptions& o, const QString& folder, const QString& baseName)
{
    struct TSet {
        bool asked;
        const char* suffix;
        bool layerFiles;
    };
    // The layer files go with the point set when o.bio is on and with the residue set in any case,
    // but not with the polygons. With o.bio, o.apl and o.ghd on, the point set is tested for 5 + 1
    // + 2 = 8 names.
    const TSet sets[] = {{o.point, "_point", o.bio}, {o.square, "_polygon", false}, {o.residue, "_grot", true}};
    for (const TSet& set : sets) {
        if (!set.asked)
            continue;
        QStringList extensions = {S(".shp"), S(".shx"), S(".dbf"), S(".cpg"), S(".prj")};
        if (set.layerFiles && o.apl)
            extensions << S(".apl");
        if (set.layerFiles && o.ghd)
            extensions << S(".ghd") << S(".oai");
        for (const QString& ext : extensions) {
            const QString path = folder + S("/") + baseName + S(set.suffix) + ext;
            const QString reason = NameTooLongReason(path);
            if (reason.isEmpty())
                continue;
            return (o.swedish ? S("Kunde inte generera shapefil. Prova att korta filnamnet.")
                              : S("Could not generate shape file. Try shorter file name.")) +
                   S("\n") + WriteFailedMessage(path, reason) +
                   (o.swedish ? S("\nInget exporterades.") : S("\nNothing was exported."));
        }
    }
    return QString();
}

// Gives the lower left corner of cell (0, 0) in the export grid. x runs east and y north, whereas
// the stand's X is the northing and Y the easting, hence the crossed names.
void ShapeGridOrigin(const TMachine& m, const TFuelRaster& r, TExportGrid grid, double& x0, double& y0)
{
    x0 = r.xMin;
    y0 = r.yMin;
    if (grid == TExportGrid::RT90) {
        const TMachine::TStand s = MapBounds(m);
        // Keeps the raster's offset from the stand's lowest coordinate: with xMin 500000, minY
        // 500007 and minRT90Y 1400000 the offset is 7 and x0 becomes 1399993. The raster is thus
        // moved as a whole, not converted cell by cell.
        x0 = s.minRT90Y - (s.minY - r.xMin);
        y0 = s.minRT90X - (s.minX - r.yMin);
    }
}

TShapeSetResult ExportPointShape(const TMachine& m, const QHash<int, int>& dict, const TShapeExportOptions& o,
                                 const QString& folder, const QString& baseName)
{
    const QString name = baseName + S("_point");
    ShapeSet set(folder, name, SHPT_POINT, o.swedish);
    if (!set.opened())
        return NotCreated(name, o.swedish, set.openFailure());
    using K = ShapeSet::Kind;
    // The order of these calls is the column order of the table. An optional column that was not
    // requested keeps index -1, which the stem loop tests before writing.
    const int fStemKey = set.AddField("STEMKEY", K::KInt, 20);
    const int fObj = set.AddField("OBJECTKEY", K::KInt, 4);
    const int fMach = set.AddField("MACHINEKEY", K::KText, 50);
    const int fTrsl = o.trsl ? set.AddField("TRSL", K::KText, 15) : -1;
    const int fDbh = o.dbh ? set.AddField("DBH", K::KInt, 4) : -1;
    const int fVol = o.stamvol ? set.AddField("STAMVOL", K::KReal, 7, 3) : -1;
    const int fBio = o.bio ? set.AddField("BIOANPASSN", K::KText, 1) : -1;
    const int fGrot = o.grot ? set.AddField("GROTKVANT", K::KReal, 9, 3) : -1;
    const int fStubbUt = o.bioStubbe ? set.AddField("STUBBUTTAG", K::KInt, 1) : -1;
    const int fStubbe = o.stubbe ? set.AddField("STUBBKVANT", K::KReal, 9, 3) : -1;
    const int fRota = o.rota ? set.AddField("ROTA", K::KInt, 2) : -1;
    const int fFel = o.rota ? set.AddField("ANTSTAMFEL", K::KInt, 3) : -1;
    const int fMth = o.mth ? set.AddField("MTH", K::KInt, 1) : -1;
    const int fHojd = o.tradhojd ? set.AddField("TRADHOJD", K::KInt, 7) : -1;
    const int fTopp = o.topplos ? set.AddField("TOPPLOS", K::KInt, 1) : -1;
    const int fSamm = o.sammanslagen ? set.AddField("SAMMANSLAGEN", K::KInt, 1) : -1;
    const int fTd = o.toppDiam ? set.AddField("TOPPDIAM", K::KInt, 3) : -1;
    const int fTh = o.toppHojd ? set.AddField("TOPPHOJD", K::KInt, 4) : -1;
    const int fTid = o.harvDate ? set.AddField("TIDPUNKT", K::KText, 30) : -1;
    const int fRef = o.refDiam ? set.AddField("REFDIAM", K::KInt, 3) : -1;
    const int fKran = o.boomPos ? set.AddField("KRANVINKEL", K::KInt, 4) : -1;
    const int fRikt = o.boomPos ? set.AddField("MASKINRIKTNING", K::KInt, 4) : -1;
    const int fKod = o.stemCode ? set.AddField("STAMKOD", K::KText, 30) : -1;
    const int fSt = o.stumpTreatment ? set.AddField("STUMPTREATMENT", K::KText, 30) : -1;
    int minDbh = 0;
    // The result is not tested here: minDbh is used just for STUBBUTTAG, and
    // CheckShapeExportOptions refuses a bad text when that column is requested.
    ParseMinDbh(o.stump.minDbhText, minDbh);
    const auto yesNo = [&o](bool v) { return o.swedish ? (v ? S("Ja") : S("Nej")) : (v ? S("true") : S("false")); };

    for (const TStem& s : m.stem) {
        // A stem without a grid position gets no record, so the record count can be lower than the
        // number of stems.
        if (!HasGridPosition(s.stemCoord))
            continue;
        // Shapefile x is the easting, which the stem coordinates call Y. In WGS84 x is the
        // longitude and y the latitude.
        double x = s.stemCoord.SW99Y, y = s.stemCoord.SW99X;
        if (o.grid == TExportGrid::RT90) {
            x = s.stemCoord.RT90Y;
            y = s.stemCoord.RT90X;
        } else if (o.grid == TExportGrid::Wgs84) {
            x = s.stemCoord.long_;
            y = s.stemCoord.lat;
        }
        // The error is already stored in the set, so leaving the loop is enough for Finish to
        // report it.
        if (!set.Shape(1, &x, &y))
            break;
        const int k = SpeciesIndex(dict, m, s.spGrKey);
        const TForestFuel& ff = s.forestFuel;
        // From here on ok carries the first failure forward: once it is false the remaining writes
        // for this stem are skipped and the loop ends.
        bool ok = set.Int(fStemKey, s.stemKey) && set.Int(fObj, s.objKey) && set.Str(fMach, m.machineKey);
        if (ok && fTrsl >= 0) ok = set.Str(fTrsl, k >= 0 ? m.spGrDef[std::size_t(k)].spGrName : QString());
        // A diameter below 1 is written as -1.
        if (ok && fDbh >= 0) ok = set.Int(fDbh, s.dbh < 1 ? -1 : s.dbh);
        if (ok && fVol >= 0) ok = set.Real(fVol, o.stamvolUnit == 1 ? s.m3sob : o.stamvolUnit == 2 ? s.m3sk : s.m3sub);
        // Nonzero is enough here, whereas the grid exports count a stem as adapted when bioAdapt
        // is above 1.
        if (ok && fBio >= 0) ok = set.Str(fBio, s.bioAdapt != 0 ? S("1") : S("0"));
        // Rounded to thousandths, the precision of the column: 1.23456 becomes 1235 / 1000 =
        // 1.235.
        if (ok && fGrot >= 0)
            ok = set.Real(fGrot, Round(Pick(o.grotUnit, ff.grotKgTS, ff.grotKg, ff.grotm3s, ff.grotm3fub,
                                            ff.grotkWhTorr, ff.grotkWhFuktig) * 1000) / 1000.0);
        if (ok && fStubbUt >= 0) ok = set.Int(fStubbUt, StumpIncluded(s, k, o.stump, minDbh) ? 1 : 0);
        if (ok && fStubbe >= 0)
            ok = set.Real(fStubbe, Round(Pick(o.stubbeUnit, ff.stubbeKgTS, ff.stubbeKg, ff.stubbem3s, ff.stubbem3fub,
                                              ff.stubbekWhTorr, ff.stubbekWhFuktig) * 1000) / 1000.0);
        if (ok && fRota >= 0) {
            int defects = 0;
            for (const TLog& g : s.log)
                defects += g.stemdef ? 1 : 0;
            // ROTA is 0 or 1 for stems of the group granSpGrIndex and -1 for other stems. The test
            // k >= 0 keeps a stem of unknown species, which has k = -1, from matching a
            // granSpGrIndex of -1. The count of logs with stemdef set is written whatever the
            // species.
            ok = set.Int(fRota, k >= 0 && k == m.granSpGrIndex ? (s.rota ? 1 : 0) : -1) && set.Int(fFel, defects);
        }
        if (ok && fMth >= 0) ok = set.Int(fMth, s.mth ? 1 : 0);
        if (ok && fHojd >= 0) ok = set.Int(fHojd, Round(ff.tradhojd * 100));
        if (ok && fTopp >= 0) ok = set.Int(fTopp, ff.topplos ? 1 : 0);
        if (ok && fSamm >= 0) ok = set.Int(fSamm, ff.sammanslagen ? 1 : 0);
        if (ok && fTd >= 0) ok = set.Int(fTd, s.diamLastCut);
        if (ok && fTh >= 0) ok = set.Int(fTh, s.heightLastCut);
        if (ok && fTid >= 0) ok = set.Str(fTid, s.harvDate);
        if (ok && fRef >= 0) ok = set.Int(fRef, s.refDiam);
        // Both columns depend on the same option, so testing the first index covers the second.
        if (ok && fKran >= 0) ok = set.Int(fKran, s.boomAngFell) && set.Int(fRikt, s.BearingFell);
        if (ok && fKod >= 0) ok = set.Str(fKod, s.stemcode);
        if (ok && fSt >= 0) ok = set.Str(fSt, yesNo(s.StumpTreatment));
        if (!ok)
            break;
    }
    return Finish(set, name);
}

TShapeSetResult ExportSquareShape(const TMachine& m, const QHash<int, int>& dict, const TShapeExportOptions& o,
                                  const QString& folder, const QString& baseName)
{
    const QString name = baseName + S("_polygon");
    ShapeSet set(folder, name, SHPT_POLYGON, o.swedish);
    if (!set.opened())
        return NotCreated(name, o.swedish, set.openFailure());
    using K = ShapeSet::Kind;
    const int fVol = o.stamvolKv ? set.AddField("STAMVOL", K::KReal, 9, 3) : -1;
    const int fMedel = o.medelstam ? set.AddField("MEDELSTAM", K::KReal, 5, 3) : -1;
    const int fGrot = o.grotKv ? set.AddField("GROT", K::KReal, 6, 3) : -1;
    const int fOvre = o.ovreHojd ? set.AddField("OVREHOJD", K::KInt, 2) : -1;
    const int fSi = o.si ? set.AddField("SI", K::KText, 3) : -1;

    const TFuelRaster r = FuelRaster(m);
    struct Sums {
        double count = 0, vol = 0, grot = 0, ovre = 0;
    };
    TCellTable<Sums> cells;
    for (const TStem& s : m.stem) {
        int c = 0, w = 0;
        // Cell fills in column and row; a stem without a map position or outside the raster adds
        // to no cell.
        if (!HasMapPosition(s) || !r.Cell(s.stemCoord.SW99X, s.stemCoord.SW99Y, c, w))
            continue;
        Sums& i = cells.at(c, w);
        i.count += 1;
        i.vol += o.stamvolKvUnit == 1 ? s.m3sob : o.stamvolKvUnit == 2 ? s.m3sk : s.m3sub;
        // Selection 0 sums the residues of every stem in the cell, other values just those with
        // bioAdapt above 1, and selection 2 also multiplies by the residue factor of the stem's
        // species.
        if (o.grotUrval == 0 || s.bioAdapt > 1) {
            double v = ResidueInUnit(s.forestFuel, o.grotKvUnit);
            if (o.grotUrval == 2)
                v *= ResidueFactor(m, SpeciesIndex(dict, m, s.spGrKey));
            i.grot += v;
        }
        int h = 0;
        if (o.ovreHojd && OvreHojdValue(s.forestFuel.ovrehojd, h))
            i.ovre += h;
    }
    cells.sortByColumn();
    double x0 = 0, y0 = 0;
    ShapeGridOrigin(m, r, o.grid, x0, y0);
    bool ok = true;
    for (const auto& e : cells) {
        if (!ok)
            break;
        const int c = e.column, w = e.row;
        const Sums& i = e.value;
        // A cell without volume gives no record, and the test on count guards the divisions below.
        if (!(i.count > 0 && i.vol > 0))
            continue;
        const double x = x0 + c * 20, y = y0 + w * 20;
        // The ring starts at the lower left corner, runs clockwise as shapefiles require of an
        // outer ring, and repeats its first point to close. With x0 = 500000, column 3 spans
        // 500060 to 500080.
        const double xs[5] = {x, x, x + 20, x + 20, x};
        const double ys[5] = {y, y + 20, y + 20, y, y};
        ok = set.Shape(5, xs, ys);
        if (ok && fVol >= 0) ok = set.Real(fVol, i.vol);
        if (ok && fMedel >= 0) ok = set.Real(fMedel, i.vol / i.count);
        // Rounded to one decimal although the column shows three: 12.34 is stored as 12.300.
        if (ok && fGrot >= 0) ok = set.Real(fGrot, Round(i.grot * 10) / 10.0);
        if (ok && fOvre >= 0) ok = set.Int(fOvre, Round(i.ovre / i.count));
        if (ok && fSi >= 0) {
            QString si;
            // The first value picks the letter and the second is the number: {1, 24} gives "G24"
            // and {0, 22} gives "T22". A cell without an entry, or with a number of 0 or less,
            // gets an empty text.
            if (const auto* v = m.SIArr.find(c, w); v && (*v)[1] > 0)
                si = ((*v)[0] != 0 ? S("G") : S("T")) + IntToStr((*v)[1]);
            ok = set.Str(fSi, si);
        }
    }
    return Finish(set, name);
}

TShapeSetResult ExportGrotShape(const TMachine& m, const QHash<int, int>& dict, const TShapeExportOptions& o,
                                const QString& folder, const QString& baseName)
{
    const QString name = baseName + S("_grot");
    ShapeSet set(folder, name, SHPT_POINT, o.swedish);
    if (!set.opened())
        return NotCreated(name, o.swedish, set.openFailure());
    using K = ShapeSet::Kind;
    const int fGrot = set.AddField("GROT", K::KReal, 4, 1);
    const int fFormat = set.AddField("FORMAT", K::KText, 1);
    const int fKvant = set.AddField("GROTKVANT", K::KText, 5);
    const TFuelRaster r = FuelRaster(m);
    struct Sums {
        // total covers every stem in the cell and decides whether the cell gets a point; adapted
        // covers stems with bioAdapt above 1 and supplies the written values.
        double total = 0, adapted = 0;
    };
    TCellTable<Sums> cells;
    for (const TStem& s : m.stem) {
        int c = 0, w = 0;
        if (!HasMapPosition(s) || !r.Cell(s.stemCoord.SW99X, s.stemCoord.SW99Y, c, w))
            continue;
        Sums& i = cells.at(c, w);
        // The species factor is applied to each stem here, while the square export does so just
        // for selection 2.
        const double v =
            ResidueInUnit(s.forestFuel, o.grotskotningUnit) * ResidueFactor(m, SpeciesIndex(dict, m, s.spGrKey));
        i.total += v;
        if (s.bioAdapt > 1)
            i.adapted += v;
    }
    cells.sortByColumn();
    // The largest adapted amount in a cell is the scale for FORMAT, so it must be known before the
    // first record is written.
    double M = 0;
    for (const auto& e : cells)
        M = std::max(M, e.value.adapted);
    double x0 = 0, y0 = 0;
    ShapeGridOrigin(m, r, o.grid, x0, y0);
    bool ok = true;
    for (const auto& e : cells) {
        if (!ok)
            break;
        const Sums& i = e.value;
        // A cell with residues but no adapted stems still gets its point, with GROT 0 and FORMAT
        // "0".
        if (!(i.total > 0))
            continue;
        // The half step puts the point at the cell's centre: with x0 = 500000, column 3 gives
        // 500070.
        const double x = x0 + (e.column + 0.5) * 20, y = y0 + (e.row + 0.5) * 20;
        const double a = Round(i.adapted * 10) / 10.0;
        // FORMAT grades the cell from 1 to 5 against the largest one. With M = 12, an amount of 5
        // gives 25 / 12 = 2.08, rounded up to 3, and 12 gives 5; rounding up lifts even a tiny
        // amount to 1. The test for adapted above 0 also avoids dividing by an M of 0. GROTKVANT
        // is made from the rounded amount, so it agrees with GROT.
        ok = set.Shape(1, &x, &y) && set.Real(fGrot, a) &&
             set.Str(fFormat, i.adapted > 0 ? IntToStr(Round(std::ceil(5 * i.adapted / M))) : S("0")) &&
             set.Str(fKvant, FloatToStr(a));
    }
    return Finish(set, name);
}

} // namespace stemlyx
