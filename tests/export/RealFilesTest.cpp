// The real sample files exported in every format of this layer, each file
// read back by a tool that did not write it (xmllint, iconv, gdalsrsinfo).
#include "ExportTestSupport.h"
#include "core/ChildTestSupport.h"

#include "export/CompanionFiles.h"
#include "export/stanford/StanfordObject.h"
#include "widgets/Controls.h"

#include <QLabel>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

class RealFiles : public ChildFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        ChildFixture::SetUp();
        SetExportClock(&FixedClock);
        // A copy beside which the export folder is made.
        source = dir.filePath(QLatin1String(GetParam()));
        ASSERT_TRUE(QFile::copy(DataFile(GetParam()), source));
    }
    void TearDown() override
    {
        SetExportClock({});
        ChildFixture::TearDown();
        QDir::setCurrent(QDir::tempPath());
    }
    QString source;
};

TEST_P(RealFiles, EveryExportIsReadBackByAnotherTool)
{
    auto form = Open(source);
    ASSERT_TRUE(form->creationError.isEmpty()) << form->creationError.toStdString();
    messages.clear(); // the reader's own notes
    const QString base = form->LblEdInvName->text();
    ASSERT_FALSE(base.isEmpty());
    const QString folder = dir.filePath(base);

    form->BtnExporteraInv->click();
    form->btnExporteraGml->click();
    form->rbTextfil->setChecked(true);
    form->BtnExportTrackingClick(); // the button is disabled without tracking points
    form->rbSWEREF99->setChecked(true);
    form->WritePrjFile(base + QStringLiteral("_point"), folder);
    form->WriteAplFile(base + QStringLiteral("_point"), QStringLiteral("bio"), folder);
    WriteSymbolFontSetting(source); // any readable file stands in for the font
    form->WriteGhdOaiFiles(base + QStringLiteral("_point"), QStringLiteral("bio"), folder);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_FALSE(form->Label24->isHidden());
    EXPECT_FALSE(form->Label16->isHidden());

    // INV: ISO 8859-1 text, the stems of the window, read back by the model.
    const QString inv = folder + QLatin1Char('/') + base + QStringLiteral(".inv");
    int code = -1;
    auto out = RunTool(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("ISO-8859-1"), QStringLiteral("-t"),
                                                 QStringLiteral("UTF-8"), inv}, &code);
    ASSERT_TRUE(out);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(out->contains(QString::fromUtf8("Björk")));
    tStanfordFile back;
    back.readFromFile(inv);
    ASSERT_EQ(back.count(), 16);
    tStanfordVar* dbh = back.getVar(653, 1);
    ASSERT_TRUE(dbh);
    dbh->makeDataList();
    EXPECT_EQ(dbh->countData(), static_cast<int>(form->machine.stem.size()));
    EXPECT_EQ(back.getVar(222, 3)->FilteredDataStr(), QString::number(form->machine.stem.size()));

    // GML: well-formed for libxml2, the stem count observed.
    const QString gml = folder + QLatin1Char('/') + base + QStringLiteral(".xml");
    out = RunTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), gml}, &code);
    ASSERT_TRUE(out);
    EXPECT_EQ(code, 0) << out->toStdString();
    out = RunTool(QStringLiteral("xmllint"),
                  {QStringLiteral("--xpath"), QStringLiteral("string(//*[local-name()='Obs_028a']/*[local-name()='result'])"), gml});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->trimmed(), QString::number(form->machine.stem.size()));

    // Tracking: the heading and one CR LF line per point.
    const QByteArray tracking = ReadAll(folder + QLatin1Char('/') + base + QStringLiteral("_Tracking.txt"));
    EXPECT_TRUE(tracking.startsWith("TrackingKey\tObjectKey\t"));
    EXPECT_EQ(tracking.count("\r\n"), static_cast<int>(form->machine.TrackData.size()) + 1);

    // Companion files: GDAL names the projection, the layer file is XML.
    out = RunTool(QStringLiteral("gdalsrsinfo"), {QStringLiteral("-e"), folder + QLatin1Char('/') + base + QStringLiteral("_point.prj")});
    if (out)
        EXPECT_TRUE(out->contains(QLatin1String("EPSG:3006"))) << out->toStdString();
    out = RunTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), folder + QLatin1Char('/') + base + QStringLiteral("_point.apl")}, &code);
    ASSERT_TRUE(out);
    EXPECT_EQ(code, 0);
    const QByteArray ghd = ReadAll(folder + QLatin1Char('/') + base + QStringLiteral("_point.ghd"));
    EXPECT_TRUE(ghd.contains(("~2 3 \n" + base + "_point.oai\n~").toLatin1()));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/symbol.ttf")));
    tStanfordFile oai;
    oai.readFromFile(folder + QLatin1Char('/') + base + QStringLiteral("_point.oai"));
    ASSERT_TRUE(oai.getVar(35, 2));
    EXPECT_TRUE(oai.getVar(35, 2)->datastr.contains(ClassicValue(form->machine.oaiInfo.ContractNo)));
}

// With an area of the user's own the prognosis exists: the document holds
// the remaining stand, and every link names an element of the document.
TEST_P(RealFiles, GmlWithAnAreaHoldsTheRemainingStand)
{
    auto form = Open(source);
    ASSERT_TRUE(form->creationError.isEmpty());
    messages.clear();
    form->lblEdErsBerAreal->setText(QStringLiteral("4,5"));
    QChar enter(u'\r');
    form->lblEdErsBerArealKeyPress(enter);
    ASSERT_EQ(form->machine.areal.areal, 4.5);
    form->btnExporteraGml->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    const QString base = form->lblEdGmlName->text();
    const QString gml = dir.filePath(base + QLatin1Char('/') + base + QStringLiteral(".xml"));
    int code = -1;
    auto xpath = [&](const QString& expr) {
        const auto out = RunTool(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), expr, gml}, &code);
        return out ? out->trimmed() : QString();
    };
    EXPECT_EQ(xpath(QStringLiteral("count(//*[local-name()='Obs_025b' or local-name()='Obs_026a' or local-name()='Obs_041'])")),
              QStringLiteral("6"));
    EXPECT_EQ(xpath(QStringLiteral("count(//*[@*[local-name()='id']='obs_044']//*[local-name()='entry'])")), QStringLiteral("31"));
    EXPECT_EQ(xpath(QStringLiteral("count(//*[@*[local-name()='id']='obs_044_kvar']//*[local-name()='entry'])")), QStringLiteral("31"));
    // Every xlink:href names an existing gml:id.
    EXPECT_EQ(xpath(QStringLiteral("count(//@*[local-name()='href'][not(. = //@*[local-name()='id'])])")), QStringLiteral("0"));
    EXPECT_NE(xpath(QStringLiteral("count(//@*[local-name()='href'])")), QStringLiteral("0"));
    const QByteArray bytes = ReadAll(gml);
    EXPECT_FALSE(bytes.contains(">inf<") || bytes.contains(">nan<") || bytes.contains("NaN"));
    const QStringList memo = form->Memo7->lines();

    // The same file in an English window with per-hectare and percent views.
    form.reset();
    SetLanguage(false);
    auto english = Open(source);
    ASSERT_FALSE(english->ChildSwedish);
    english->lblEdErsBerAreal->setText(QStringLiteral("4.5"));
    QChar enter2(u'\r');
    english->lblEdErsBerArealKeyPress(enter2);
    for (TCheckBox* box : {english->cbUttHa, english->cbUttProcent, english->cbGrotHa, english->cbGrotProcent})
        box->click();
    QFile::remove(gml);
    english->btnExporteraGml->click();
    EXPECT_EQ(ReadAll(gml), bytes);
    EXPECT_EQ(english->Memo7->lines(), memo);
}

INSTANTIATE_TEST_SUITE_P(Samples, RealFiles,
                         ::testing::Values("HPR_V0201_SampleA_0310_20170309.hpr",
                                           "HPR_V0300_SampleB_020125_20210211.hpr",
                                           "HPR_V0303_SampleA_031900_20200320_MTPS.hpr"));

} // namespace
