// Files as the calculation module writes them, read in both schema
// families: one leaf "Biomass" per requested value among the results'
// own children, then "StemInfo"; values the file lacks; the included
// products named in the settings.
#include "core/ChildTestSupport.h"

#include "common/Errors.h"
#include "widgets/Controls.h"

#include <QElapsedTimer>
#include <QFile>

#include <array>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

QString FixtureName(const std::string& version)
{
    return QStringLiteral("xylocalc_results_%1.hpr").arg(QString::fromStdString(version).replace(u'.', u'_'));
}

QByteArray FixtureBytes(const std::string& version)
{
    QFile f(QStringLiteral(STEMLYX_TEST_DATA "/") + FixtureName(version));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    return f.readAll();
}

// The twelve biomass fields in the order of the positions.
std::array<double, 12> Biomass(const TStem& s)
{
    const TForestFuel& f = s.forestFuel;
    return {f.grotKgTS,   f.grotKg,      f.grotm3s,       f.grotm3fub,  f.grotkWhTorr,   f.grotkWhFuktig,
            f.stubbeKgTS, f.stubbeKg,    f.stubbem3s,     f.stubbem3fub, f.stubbekWhTorr, f.stubbekWhFuktig};
}

class ModuleResultsFile : public ChildFixture, public ::testing::WithParamInterface<std::string> {
protected:
    std::unique_ptr<TChildForm> OpenText(const QByteArray& bytes)
    {
        const QString path = Write(FixtureName(GetParam()), bytes.toStdString());
        return Open(path);
    }
    // The fixture with `from` replaced by `to` in its second stem only.
    static QByteArray SecondStemChanged(const QString& from, const QString& to)
    {
        QString text = QString::fromUtf8(FixtureBytes(GetParam()));
        const qsizetype second = text.indexOf(QStringLiteral("<StemKey>1002</StemKey>"));
        const qsizetype at = second < 0 ? -1 : text.indexOf(from, second);
        EXPECT_GE(at, 0) << from.toStdString();
        if (at >= 0)
            text.replace(at, from.size(), to);
        return text.toUtf8();
    }
};

} // namespace

TEST_P(ModuleResultsFile, ValuesLandInTheirFields)
{
    SetLanguage(false);
    auto form = OpenText(FixtureBytes(GetParam()));
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->creationError.isEmpty()) << form->creationError.toStdString();
    const TMachine& m = form->machine;
    EXPECT_TRUE(m.Xylocalc);
    // Requests in the order dry, fresh, energy dry, energy fresh, solid,
    // chip volume for residues, then for stumps, then the stem information.
    EXPECT_EQ(m.bransleIndex, (std::array<int, 12>{0, 1, 5, 4, 2, 3, 6, 7, 11, 10, 8, 9}));
    EXPECT_EQ(m.bransleTitle[2], QStringLiteral("Grot flisvolym"));
    EXPECT_EQ(m.stamInfoIndex[0][0], 0);
    EXPECT_EQ(m.stamInfoIndex[6][0], 5);

    ASSERT_EQ(m.stem.size(), 3u);
    const TStem& s = m.stem[0];
    EXPECT_DOUBLE_EQ(s.forestFuel.tradhojd, 28.13); // 2813.4 cm
    EXPECT_EQ(s.forestFuel.ovrehojd, QStringLiteral("24.6"));
    EXPECT_DOUBLE_EQ(s.forestFuel.krongrans, 14.21);
    EXPECT_DOUBLE_EQ(s.forestFuel.toppvolym, 0.0123);
    EXPECT_FALSE(s.forestFuel.sammanslagen);
    EXPECT_FALSE(s.forestFuel.topplos);
    // grotKgTS, grotKg, grotm3s (chip), grotm3fub (solid), energy dry and
    // fresh; the same for stumps.
    EXPECT_EQ(Biomass(s), (std::array<double, 12>{101.1, 202.2, 0.0606, 0.0505, 303.3, 404.4, 11.1, 22.2, 0.0066,
                                                   0.0055, 33.3, 44.4}));
    EXPECT_EQ(Biomass(m.stem[2]), (std::array<double, 12>{140.2, 260.4, 0.084, 0.07, 420.6, 520.8, 15.2, 30.4,
                                                          0.0091, 0.0076, 45.6, 60.8}));
    EXPECT_DOUBLE_EQ(m.stem[1].forestFuel.tradhojd, 21.04); // 2104.5: halves to even

    // The module's options, and the products in the settings (the first
    // child of "Xylocalc" is its version).
    EXPECT_TRUE(form->cbBarr->isChecked());
    EXPECT_TRUE(form->cbGrenar->isChecked());
    EXPECT_FALSE(form->cbToppar4->isChecked());
    EXPECT_TRUE(form->cbToppar6->isChecked());
    EXPECT_TRUE(form->cbStubbe->isChecked());
    EXPECT_FALSE(form->cbRotter->isChecked());
    EXPECT_TRUE(form->cbInklProd->isChecked());
    EXPECT_TRUE(form->cbInklProd->text().endsWith(QStringLiteral(" 3 7"))) << form->cbInklProd->text().toStdString();
    EXPECT_DOUBLE_EQ(m.inhamtArr.at(0), 0.85);
    EXPECT_FALSE(form->Memo6->lines().join(u'|').contains(QStringLiteral("missing"))) << form->Memo6->lines().join(u'|').toStdString();
}

TEST_P(ModuleResultsFile, MissingOrForeignValuesStayZeroWithOneLogLine)
{
    SetLanguage(false);
    QString text = QString::fromUtf8(FixtureBytes(GetParam()));
    // Stem 2 lacks its last value: position 11 is its "StemInfo". Stem 3's
    // first value carries another request's title.
    const QString last = QStringLiteral("<Biomass Title=\"Stubbe flisvolym\" Unit=\"m3\">0.0049</Biomass>");
    ASSERT_TRUE(text.contains(last));
    text.replace(last, QString());
    const QString foreign = QStringLiteral("<Biomass Title=\"Grot torrvikt\" Unit=\"kg\">140.2</Biomass>");
    ASSERT_TRUE(text.contains(foreign));
    text.replace(foreign, QStringLiteral("<Biomass Title=\"Annat\" Unit=\"kg\">140.2</Biomass>"));

    auto form = OpenText(text.toUtf8());
    ASSERT_TRUE(form->creationError.isEmpty()) << form->creationError.toStdString();
    const TMachine& m = form->machine;
    ASSERT_EQ(m.stem.size(), 3u);
    EXPECT_DOUBLE_EQ(m.stem[1].forestFuel.stubbem3s, 0.0);
    EXPECT_DOUBLE_EQ(m.stem[1].forestFuel.stubbem3fub, 0.0041);
    EXPECT_DOUBLE_EQ(m.stem[1].forestFuel.tradhojd, 21.04);
    EXPECT_DOUBLE_EQ(m.stem[2].forestFuel.grotKgTS, 0.0);
    EXPECT_DOUBLE_EQ(m.stem[2].forestFuel.grotKg, 260.4);
    int lines = 0;
    for (const QString& line : form->Memo6->lines())
        if (line.contains(QStringLiteral("values of the calculation module are missing"))) {
            ++lines;
            EXPECT_TRUE(line.startsWith(QStringLiteral("2 values"))) << line.toStdString();
            EXPECT_TRUE(line.contains(QStringLiteral("StemKey 1002"))) << line.toStdString();
        }
    EXPECT_EQ(lines, 1);
}

TEST_P(ModuleResultsFile, BadNumberNamesFileStemAndElement)
{
    // The run-time message stays first; the lines after it say where.
    struct Case {
        const char* element;
        QString from, to;
        QString path; // the end of the element's path
        QString head; // the start of the run-time message
    };
    const std::vector<Case> cases{
        {"DBH", "<DBH>192</DBH>", "<DBH>abc</DBH>", "Stem[2]/SingleTreeProcessedStem/DBH", "Could not convert variant"},
        {"StemKey", "<StemKey>1002</StemKey>", "<StemKey>10O2</StemKey>", "Stem[2]/StemKey", "Could not convert variant"},
        {"Latitude", "<Latitude>58.501</Latitude>", "<Latitude>north-ish</Latitude>", "Stem[2]/StemCoordinates/Latitude",
         "'north-ish' is not a valid floating point value"},
        {"TreeHeight", "2104.5</TreeHeight>", "2104,5</TreeHeight>", "Stem[2]/Extension/XylocalcResults/StemInfo/TreeHeight",
         "'2104,5' is not a valid floating point value"},
        {"LogVolume", "0.12</LogVolume>", "0.1x</LogVolume>", "SingleTreeProcessedStem/Log[2]/LogVolume[1]",
         "'0.1x' is not a valid floating point value"},
    };
    SetLanguage(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        messages.clear();
        // The change goes into the second stem only.
        auto form = OpenText(SecondStemChanged(c.from, c.to));
        const QString error = form->creationError;
        EXPECT_TRUE(error.startsWith(c.head)) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("File: ") + dir.filePath(FixtureName(GetParam()))))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("Stem: no. 2 in the file, StemKey ")) &&
                    error.contains(QStringLiteral(", StemNumber 2")))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("Element: HarvestedProduction/Machine/")) && error.endsWith(c.path))
            << error.toStdString();
        ASSERT_EQ(messages.entries.size(), 1u);
        EXPECT_EQ(messages.entries[0].text, error);
        // The stem before the failing one is kept, the failing one is not.
        EXPECT_EQ(form->machine.stem.size(), 1u);
    }
}

TEST_P(ModuleResultsFile, RefusalNamesTheAbsentElement)
{
    // The element left out of the second stem is the one named, not the one
    // read before it.
    struct Case {
        const char* element;
        QString from;
        const char* path; // the end of the element's path
    };
    const std::vector<Case> cases{
        {"ReferenceDiameter", QStringLiteral("<ReferenceDiameter referenceDiameterHeight=\"130\">200</ReferenceDiameter>"),
         "Stem[2]/SingleTreeProcessedStem/ReferenceDiameter"},
        {"DBH", QStringLiteral("<DBH>192</DBH>"), "Stem[2]/SingleTreeProcessedStem/DBH"},
        {"referenceDiameterHeight", QStringLiteral(" referenceDiameterHeight=\"130\">200<"),
         "Stem[2]/SingleTreeProcessedStem/ReferenceDiameter/@referenceDiameterHeight"},
    };
    for (const bool swedish : {false, true}) {
        SetLanguage(swedish);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.element) + (swedish ? " sv" : " en"));
            messages.clear();
            auto form = OpenText(SecondStemChanged(c.from, c.from.startsWith(u' ') ? QStringLiteral(">200<") : QString()));
            const QString error = form->creationError;
            const QString missing = swedish ? QStringLiteral("Element som saknas: ") : QStringLiteral("Missing element: ");
            EXPECT_TRUE(error.contains(missing + QStringLiteral("HarvestedProduction/Machine/") + QLatin1String(c.path)))
                << error.toStdString();
            EXPECT_FALSE(error.contains(QStringLiteral("SpeciesGroupKey"))) << error.toStdString();
            // File, position and key as for a value that does not convert.
            EXPECT_TRUE(error.contains((swedish ? QStringLiteral("Fil: ") : QStringLiteral("File: ")) +
                                       dir.filePath(FixtureName(GetParam()))))
                << error.toStdString();
            EXPECT_TRUE(error.contains(swedish ? QStringLiteral("Stam: nr 2 i filen, StemKey 1002")
                                               : QStringLiteral("Stem: no. 2 in the file, StemKey 1002")))
                << error.toStdString();
            EXPECT_EQ(form->machine.stem.size(), 1u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothFamilies, ModuleResultsFile, ::testing::Values("3.0", "4.0"));
