// A real file from a Norwegian machine through the window's GML and INV
// buttons.
#include "core/ChildTestSupport.h"
#include "export/ExportFiles.h"
#include "export/GmlExport.h"
#include "widgets/Controls.h"

#include <QDir>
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

// A real file from a Norwegian machine (GRAN and LAUV), and the same file
// with its broadleaves named BJØRK: as BJØRK the GML species distribution
// covers the whole volume with birch in it and the INV codes it as birch; as
// LAUV, a name of no code, the GML leaves it out and the INV gives it the
// default code, each naming it once in its log.
TEST_F(NorwegianFile, GmlAndInvKeepEverySpecies)
{
    const struct {
        const char* name;
        const char* broadleaf; // name given to the file's LAUV group
        const char* gmlCode;
        const char* invCode;
        bool logged;
    } cases[] = {{"as written", "LAUV", "", "4", true},
                 {"birch", "BJØRK", "31", "3", false}};
    int n = 0;
    for (const auto& c : cases) {
        const QString sub = QStringLiteral("f%1").arg(n++);
        QDir(dir.path()).mkpath(sub);
        const QString copy = dir.filePath(sub + QStringLiteral("/n.hpr"));
        QByteArray text = ReadFile(DataFile("HPR_V0300_SampleB_020125_20210211.hpr"));
        text.replace("<SpeciesGroupName>LAUV</SpeciesGroupName>",
                     "<SpeciesGroupName>" + QByteArray(c.broadleaf) + "</SpeciesGroupName>");
        {
            QFile f(copy);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        messages.clear();
        auto w = Open(copy);
        int group = -1;
        for (size_t k = 0; k < w->machine.spGrDef.size(); ++k)
            if (w->machine.spGrDef[k].spGrName == QString::fromUtf8(c.broadleaf))
                group = int(k);
        ASSERT_GE(group, 0) << c.name;
        double total = 0, broadleaf = 0;
        int stems = 0;
        for (const TStem& s : w->machine.stem) {
            total += s.m3sub;
            if (w->spGrIndexDict.value(s.spGrKey, -1) == group) {
                broadleaf += s.m3sub;
                ++stems;
            }
        }
        ASSERT_GT(stems, 0) << c.name;

        w->lblEdGmlName->setText(QStringLiteral("g"));
        w->btnExporteraGml->click();
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
        const QByteArray xml = ReadFile(dir.filePath(sub + QStringLiteral("/g/g.xml")));
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_buffer(xml.constData(), size_t(xml.size()))) << c.name;
        double sum = 0, share = -1;
        for (pugi::xml_node v :
             doc.document_element().child("Obs_031a").child("result").child("SpeciesDistribution").children("value")) {
            const double a = v.child("SpeciesAmount").child("amount").text().as_double();
            sum += a;
            if (std::string(v.child("SpeciesAmount").child("species").text().get()) == c.gmlCode)
                share = a;
        }
        // The removal table rounds the volumes to 0.1 m3 before the shares.
        if (*c.gmlCode) {
            EXPECT_NEAR(sum, 1.0, 0.0015) << c.name;
            EXPECT_NEAR(share, broadleaf / total, 0.02) << c.name;
        } else {
            EXPECT_NEAR(sum, 1.0 - broadleaf / total, 0.02) << c.name;
        }
        EXPECT_EQ(w->Memo7->lines().filter(QStringLiteral("\"%1\"").arg(QString::fromUtf8(c.broadleaf))).size(),
                  c.logged ? 1 : 0)
            << w->Memo7->lines().join(u'|').toStdString();

        w->LblEdInvName->setText(QStringLiteral("i"));
        w->BtnExporteraInv->click();
        const QByteArray inv = ReadFile(dir.filePath(sub + QStringLiteral("/i/i.inv")));
        const qsizetype at = inv.indexOf("~652 1 ");
        ASSERT_GE(at, 0) << c.name;
        const QList<QByteArray> codes = inv.mid(at + 7, inv.indexOf('~', at + 1) - at - 7).split(' ');
        ASSERT_EQ(codes.size(), qsizetype(w->machine.stem.size())) << c.name;
        for (size_t i = 0; i < w->machine.stem.size(); ++i) {
            const bool isBroadleaf = w->spGrIndexDict.value(w->machine.stem[i].spGrKey, -1) == group;
            EXPECT_EQ(codes[qsizetype(i)], isBroadleaf ? QByteArray(c.invCode) : QByteArray("2")) << c.name << " " << i;
        }
        EXPECT_EQ(w->Memo6->lines().filter(QStringLiteral("\"%1\"").arg(QString::fromUtf8(c.broadleaf))).size(),
                  c.logged ? 1 : 0)
            << c.name;
    }
}
