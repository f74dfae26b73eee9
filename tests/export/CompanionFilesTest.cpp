// Companion files of the shapefile sets: projection texts (checked by GDAL
// too), the ArcPad layer, the .ghd/.oai pair, the map picture and the font.
#include "ExportTestSupport.h"

#include "export/CompanionFiles.h"
#include "widgets/Controls.h"

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

// Expected bytes of a .prj file. The adjacent literals join into one line, and since the
// comparison is exact, a changed digit or a line end in the output fails the test.
const QByteArray kSwerefPrj =
    "PROJCS[\"SWEREF99_TM\",GEOGCS[\"GCS_SWEREF99\",DATUM[\"D_SWEREF99\",SPHEROID[\"GRS_1980\",6378137.0,298.257222101]],"
    "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],"
    "PARAMETER[\"False_Easting\",500000.0],PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",15.0],"
    "PARAMETER[\"Scale_Factor\",0.9996],PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0],AUTHORITY[\"EPSG\",3006]]";
// Unlike the other two texts this one ends without an AUTHORITY entry, so the GDAL test has to
// look for projection parameters instead of an EPSG code.
const QByteArray kRt90Prj =
    "PROJCS[\"RT90_25_gon_V\",GEOGCS[\"GCS_RT_1990\",DATUM[\"D_RT_1990\",SPHEROID[\"Bessel_1841\",6377397.155,299.1528128]],"
    "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],"
    "PARAMETER[\"False_Easting\",1500000.0],PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",15.80827777777778],"
    "PARAMETER[\"Scale_Factor\",1.0],PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]";
// A geographic system only: there is no PROJCS around it and no metre unit, so coordinates are in
// degrees.
const QByteArray kWgsPrj =
    "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
    "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433],AUTHORITY[\"EPSG\",4326]]";

// The whole .ghd file for layer "t_point" of kind "bio" without a map picture. The time in 12 4
// comes from the fixed test clock, and 461 1 gives the count 3 for the three side files listed in
// 461 2. The grid shows up only in the last variable, 467 2.
const QByteArray kGhdBioPlainSweref =
    "1 2 \nghd\n~1 3 \nISO 8859-1\n~1 4 0~2 3 \nt_point.oai\n~12 4 \n20240102030405\n"
    "~460 1 1~460 2 \nt_point.shp\n~460 3 1~460 4 1~460 8 0~460 9 \nshp\n~461 1 3~461 2 \nt_point.dbf\nt_point.prj\n"
    "t_point.shx\n~461 3 0 0 0"
    "~462 1 \nBIOANPASSN\n~462 2 \n\n~462 3 \n\n~462 4 \n\n~462 5 \n\n~462 6 \n\n~462 7 \n\n~462 8 \nBIOANPASSN\n"
    "~465 1 2 0~465 2 \n0\n1\n~465 3 255 65280~465 4 0 0~465 5 0 0~465 6 0 0~465 7 183 183~465 8 20 20"
    "~466 1 \nsymbol.ttf\n~466 2 0~467 1 0~467 2 \n3006\n~";

// Gives the tests short access to the fixture's temporary folder: Folder is where the form writes,
// and File reads a result back by its bare name.
class CompanionFiles : public ExportFixture {
protected:
    QString Folder() const { return dir.path(); }
    QByteArray File(const QString& name) const { return ReadAll(dir.filePath(name)); }
};

TEST_F(CompanionFiles, ProjectionTextsAreThePiecesWithoutLineEnd)
{
    EXPECT_EQ(PrjFileText(TCompanionGrid::Sweref99), kSwerefPrj);
    EXPECT_EQ(PrjFileText(TCompanionGrid::RT90), kRt90Prj);
    EXPECT_EQ(PrjFileText(TCompanionGrid::Wgs84), kWgsPrj);
    EXPECT_TRUE(PrjFileText(TCompanionGrid::None).isEmpty());

    // From here on the form picks the grid from its own state, while the calls above name it
    // directly.
    form->rbSWEREF99->setChecked(true);
    form->WritePrjFile(QStringLiteral("t_point"), Folder());
    EXPECT_EQ(File(QStringLiteral("t_point.prj")), kSwerefPrj);
    // The SWEREF99 button is still checked, yet the LKS-92 text is written, so this setting takes
    // precedence over that button.
    CoordSyst = QString::fromLatin1(kCoordLks92);
    form->WritePrjFile(QStringLiteral("t_polygon"), Folder());
    EXPECT_TRUE(File(QStringLiteral("t_polygon.prj")).contains("AUTHORITY[\"EPSG\",3059]"));
    // CoordSyst still says LKS-92 here, and the WGS84 button wins over it.
    form->rbWGS84->setChecked(true);
    form->WritePrjFile(QStringLiteral("t_grot"), Folder());
    EXPECT_EQ(File(QStringLiteral("t_grot.prj")), kWgsPrj);
}

TEST_F(CompanionFiles, GdalIdentifiesTheProjectionTexts)
{
    const struct {
        TCompanionGrid grid;
        const char* epsg;
    } cases[] = {{TCompanionGrid::Sweref99, "EPSG:3006"}, {TCompanionGrid::Wgs84, "EPSG:4326"}, {TCompanionGrid::Lks92, "EPSG:3059"}};
    for (const auto& c : cases) {
        // Adding 5 skips the "EPSG:" part, so the files are named g3006.prj, g4326.prj and
        // g3059.prj, without a colon in the name.
        const QString path = dir.filePath(QStringLiteral("g%1.prj").arg(c.epsg + 5));
        WriteExportFile(path, PrjFileText(c.grid));
        // With -e the tool searches for the EPSG code that matches the text. An empty result means
        // that the tool couldn't be run, and the skip then leaves the whole test, including the RT
        // 90 part below.
        const auto out = RunTool(QStringLiteral("gdalsrsinfo"), {QStringLiteral("-e"), path});
        if (!out)
            GTEST_SKIP() << "gdalsrsinfo (gdal-bin) is not installed";
        EXPECT_TRUE(out->contains(QLatin1String(c.epsg))) << c.epsg << ": " << out->toStdString();
    }
    // RT 90 without an authority: GDAL still reads it as a projected grid.
    const QString rt = dir.filePath(QStringLiteral("rt.prj"));
    WriteExportFile(rt, PrjFileText(TCompanionGrid::RT90));
    const auto out = RunTool(QStringLiteral("gdalsrsinfo"), {QStringLiteral("-o"), QStringLiteral("proj4"), rt});
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->contains(QLatin1String("+proj=tmerc"))) << out->toStdString();
    EXPECT_TRUE(out->contains(QLatin1String("+x_0=1500000"))) << out->toStdString();
}

TEST_F(CompanionFiles, LayerFilesHaveHeadClassesAndTail)
{
    // The first argument only names the file; the kind "bio" selects the look-up field and the
    // classes.
    form->WriteAplFile(QStringLiteral("t_point"), QStringLiteral("bio"), Folder());
    EXPECT_EQ(File(QStringLiteral("t_point.apl")),
              QByteArray("<ArcPad> <LAYER> <SYMBOLOGY> <VALUEMAPRENDERER lookupfield=\"BIOANPASSN\">"
                         "<EXACT value=\"1\" label=\"Ja\"> <SIMPLEMARKERSYMBOL color=\"0,255,0\" width=\"5\" type=\"square\"/> </EXACT>"
                         "<EXACT value=\"0\" label=\"Nej\"> <SIMPLEMARKERSYMBOL color=\"255,0,0\" width=\"5\" type=\"square\"/> </EXACT>"
                         "</VALUEMAPRENDERER> </SYMBOLOGY> </LAYER> </ArcPad>"));
    const QByteArray grot = AplFileText(QStringLiteral("grot"));
    EXPECT_TRUE(grot.startsWith("<ArcPad> <LAYER> <SYMBOLOGY> <VALUEMAPRENDERER lookupfield=\"FORMAT\">"
                                "<EXACT value=\"0\" label=\"Ej grotanpassad\"> <SIMPLEMARKERSYMBOL color=\"255,0,0\" width=\"5\" type=\"circle\"/> </EXACT>"));
    // Value 2 has no label but still needs its class. The marker widths grow with the value, from
    // 5 for 0 over 10 for 2 to 25 for 5.
    EXPECT_TRUE(grot.contains("<EXACT value=\"2\" label=\"\"> <SIMPLEMARKERSYMBOL color=\"0,255,0\" width=\"10\" type=\"circle\"/> </EXACT>"));
    EXPECT_TRUE(grot.endsWith("<EXACT value=\"5\" label=\"Mycket grot\"> <SIMPLEMARKERSYMBOL color=\"0,255,0\" width=\"25\" type=\"circle\"/> </EXACT>"
                              "</VALUEMAPRENDERER> </SYMBOLOGY> </LAYER> </ArcPad>"));
    // One class for each value from 0 to 5. The closing tags start with "</", so they aren't
    // counted.
    EXPECT_EQ(grot.count("<EXACT"), 6);
    // An unknown kind gives an empty text and no exception.
    EXPECT_TRUE(AplFileText(QStringLiteral("other")).isEmpty());
    // With --noout the tool doesn't echo the document, so whatever it prints is a complaint about
    // the XML. Without the tool only this check is left out and the test goes on.
    const auto lint = RunTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), dir.filePath(QStringLiteral("t_point.apl"))});
    if (lint)
        EXPECT_TRUE(lint->isEmpty()) << lint->toStdString();
}

TEST_F(CompanionFiles, GhdAndOaiBytes)
{
    form->rbSWEREF99->setChecked(true);
    // The empty setting leaves the font copy without a source, which leads to the message expected
    // at the end.
    WriteSymbolFontSetting(QString());
    // "~" ends a variable in this format, so it may not occur inside data. It, the carriage return
    // and the line feed each become one space, which gives "K 1" and two trailing spaces in 35 2.
    form->machine.oaiInfo.ContractNo = QStringLiteral("K~1\r\n");
    form->machine.oaiInfo.ObjectArea = QStringLiteral("12.5");
    form->machine.oaiInfo.ForestOwnerName = QString::fromUtf8("Åsa\tÖ");
    // No answer is queued for the file dialog, so no picture is chosen and the plain .ghd is
    // written.
    form->WriteGhdOaiFiles(QStringLiteral("t_point"), QStringLiteral("bio"), Folder());
    EXPECT_EQ(File(QStringLiteral("t_point.ghd")), kGhdBioPlainSweref);
    const QByteArray oai = File(QStringLiteral("t_point.oai"));
    EXPECT_TRUE(oai.startsWith("1 2 \noai~1 3 \nISO 8859-1\n~1 4 0~2 4 \nt_point.ghd\n~")) << oai.constData();
    // The two files name each other: 2 4 here holds t_point.ghd, and 2 3 in the .ghd holds
    // t_point.oai. Fields left empty still print, as two line feeds. The owner's tab has become a
    // space, and the letters Å and Ö are single bytes.
    EXPECT_EQ(oai, QByteArray("1 2 \noai~1 3 \nISO 8859-1\n~1 4 0~2 4 \nt_point.ghd\n~12 4 \n20240102030405\n"
                              "~21 1 \n\n~21 5 1~23 1 \n\n~23 2 \n\n~23 3 12.5~31 1 \n\n~33 2 \n\n~33 3 \n\xC5sa \xD6\n"
                              "~35 1 \n\n~35 2 \nK 1  \n~"));
    EXPECT_FALSE(oai.contains('\r'));
    // No font configured: the message, the files stay.
    EXPECT_EQ(messages.texts(),
              QStringList{QString::fromUtf8("Misslyckades med att kopiera teckensnittet \"symbol.ttf\"; behöver placeras manuellt i målmappen")});
    // The text "None" turns 21 5 into 0; with the field untouched, as above, it was 1.
    form->machine.oaiInfo.ForestCertification = QStringLiteral("None");
    EXPECT_TRUE(OaiFileText(QStringLiteral("n"), form->machine.oaiInfo, FixedClock()).contains("~21 5 0~"));
}

TEST_F(CompanionFiles, GhdKindsAndGrids)
{
    const QByteArray grot = GhdFileText(QStringLiteral("t_grot"), QStringLiteral("grot"), TCompanionGrid::RT90, FixedClock());
    // For "grot" 462 1 and 462 8 name different fields, GROTKVANT and FORMAT, whereas "bio" has
    // BIOANPASSN in both.
    EXPECT_TRUE(grot.contains("~462 1 \nGROTKVANT\n~462 2 \n\n")) ;
    // 465 1 starts with the number of classes, 6, and each of the lists 465 2 to 465 8 has to hold
    // that many entries. In 465 3 the value 0 gets 255 and the other five get 65280.
    EXPECT_TRUE(grot.contains("~462 8 \nFORMAT\n~465 1 6 0~465 2 \n0\n1\n2\n3\n4\n5\n~465 3 255 65280 65280 65280 65280 65280"
                              "~465 4 0 0 0 0 0 0~465 5 0 0 0 0 0 0~465 6 0 0 0 0 0 0~465 7 183 183 183 183 183 183"
                              "~465 8 20 20 25 30 35 40~466 1 "));
    EXPECT_TRUE(grot.endsWith("~467 1 0~467 2 \n3021\n~"));
    // For WGS 84 the variable 467 2 is left out altogether, so the file ends at 467 1.
    EXPECT_TRUE(GhdFileText(QStringLiteral("n"), QStringLiteral("bio"), TCompanionGrid::Wgs84, FixedClock())
                    .endsWith("~466 2 0~467 1 0~"));
    EXPECT_TRUE(GhdFileText(QStringLiteral("n"), QStringLiteral("bio"), TCompanionGrid::Lks92, FixedClock())
                    .endsWith("~467 2 \n3059\n~"));
}

TEST_F(CompanionFiles, PictureWithWorldFileIsCopiedAndNamed)
{
    QDir(dir.path()).mkpath(QStringLiteral("maps"));
    QDir(dir.path()).mkpath(QStringLiteral("out"));
    WriteExportFile(dir.filePath(QStringLiteral("maps/karta.jpg")), "JPEGDATA");
    // The world file shares the picture's base name and has the extension .jgw; it must lie beside
    // the picture for the picture to be accepted.
    WriteExportFile(dir.filePath(QStringLiteral("maps/karta.jgw")), "1\n0\n0\n-1\n0\n0\n");
    WriteExportFile(dir.filePath(QStringLiteral("symbol-font.ttf")), "FONT");
    // An old font already lies at the target. QFile::copy doesn't overwrite, so a plain copy would
    // fail and leave "OLD" in place.
    WriteExportFile(dir.filePath(QStringLiteral("out/symbol.ttf")), "OLD");
    WriteSymbolFontSetting(dir.filePath(QStringLiteral("symbol-font.ttf")));
    // Queued answer for the file dialog that WriteGhdOaiFiles opens; it has to be in place before
    // the call.
    messages.openFileAnswers.push_back({dir.filePath(QStringLiteral("maps/karta.jpg"))});
    form->rbSWEREF99->setChecked(true);
    const QString out = dir.filePath(QStringLiteral("out"));
    form->WriteGhdOaiFiles(QStringLiteral("t_point"), QStringLiteral("bio"), out);
    // The font source exists this time, so the message about placing it by hand must not appear.
    // The copy gets the fixed name symbol.ttf, whatever the source is called.
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(ReadAll(out + QStringLiteral("/karta.jpg")), QByteArray("JPEGDATA"));
    EXPECT_EQ(ReadAll(out + QStringLiteral("/karta.jgw")), QByteArray("1\n0\n0\n-1\n0\n0\n"));
    EXPECT_EQ(ReadAll(out + QStringLiteral("/symbol.ttf")), QByteArray("FONT")); // replaced
    const QByteArray ghd = ReadAll(out + QStringLiteral("/t_point.ghd"));
    // With the picture there are two files in 460, and 461 1 reads "3 1": three side files for the
    // shape and one for the picture. karta.jgw follows as the fourth name in 461 2, and 461 3
    // grows to four zeros.
    EXPECT_TRUE(ghd.contains("~460 1 2~460 2 \nt_point.shp\nkarta.jpg\n~460 3 1 1~460 4 1 2~460 8 0 0~460 9 \nshp\njpg\n"
                             "~461 1 3 1~461 2 \nt_point.dbf\nt_point.prj\nt_point.shx\nkarta.jgw\n~461 3 0 0 0 0~462 1 "))
        << ghd.constData();

    // A picture without a world file: the plain variant, nothing copied.
    WriteExportFile(dir.filePath(QStringLiteral("maps/ensam.jpg")), "J");
    messages.openFileAnswers.push_back({dir.filePath(QStringLiteral("maps/ensam.jpg"))});
    form->WriteGhdOaiFiles(QStringLiteral("t_grot"), QStringLiteral("grot"), out);
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("/ensam.jpg")));
    // Back to one file in 460 1, although the same folder still holds karta.jpg from the first
    // call; only the picture chosen for this call counts.
    EXPECT_TRUE(ReadAll(out + QStringLiteral("/t_grot.ghd")).contains("~460 1 1~460 2 \nt_grot.shp\n~460 3 1~"));
}

} // namespace
