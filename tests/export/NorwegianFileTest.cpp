// A real file from a Norwegian machine through the window's GML and INV
// buttons.
#include "core/ChildTestSupport.h"
#include "export/ExportFiles.h"
#include "widgets/Controls.h"

#include <QFile>
#include <QPushButton>

#include <pugixml.hpp>

#include <string>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class NorwegianFile : public ChildFixture {};

} // namespace

// A real file from a Norwegian machine: the GML species distribution covers
// the whole volume with birch in it, and the INV codes its birch as birch.
TEST_F(NorwegianFile, GmlAndInvKeepItsBirch)
{
    const QString copy = dir.filePath(QStringLiteral("n.hpr"));
    ASSERT_TRUE(QFile::copy(DataFile("HPR_V0303_SampleA_031900_20200320_MTPS.hpr"), copy));
    auto w = Open(copy);
    int birchGroup = -1;
    for (size_t k = 0; k < w->machine.spGrDef.size(); ++k)
        if (w->machine.spGrDef[k].spGrName == QString::fromUtf8("BJØRK"))
            birchGroup = int(k);
    ASSERT_GE(birchGroup, 0);
    int birchStems = 0;
    for (const TStem& s : w->machine.stem)
        birchStems += w->spGrIndexDict.value(s.spGrKey, -1) == birchGroup ? 1 : 0;
    ASSERT_GT(birchStems, 0);

    w->lblEdGmlName->setText(QStringLiteral("g"));
    w->btnExporteraGml->click();
    const QByteArray xml = ReadFile(dir.filePath(QStringLiteral("g/g.xml")));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(xml.constData(), size_t(xml.size())));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    double sum = 0, birch = 0;
    for (pugi::xml_node v : doc.document_element().child("Obs_031a").child("result").child("SpeciesDistribution").children("value")) {
        const double a = v.child("SpeciesAmount").child("amount").text().as_double();
        sum += a;
        if (std::string(v.child("SpeciesAmount").child("species").text().get()) == "31")
            birch += a;
    }
    EXPECT_NEAR(sum, 1.0, 0.0025);
    EXPECT_GT(birch, 0);

    w->LblEdInvName->setText(QStringLiteral("i"));
    w->BtnExporteraInv->click();
    const QByteArray inv = ReadFile(dir.filePath(QStringLiteral("i/i.inv")));
    const qsizetype at = inv.indexOf("~652 1 ");
    ASSERT_GE(at, 0);
    const QList<QByteArray> codes = inv.mid(at + 7, inv.indexOf('~', at + 1) - at - 7).split(' ');
    ASSERT_EQ(codes.size(), qsizetype(w->machine.stem.size()));
    for (size_t i = 0; i < w->machine.stem.size(); ++i)
        if (w->spGrIndexDict.value(w->machine.stem[i].spGrKey, -1) == birchGroup)
            EXPECT_EQ(codes[qsizetype(i)], "3") << i;
}
