// The definitions reader of schema 4.0: species groups and products merged
// over the files of a window, product matrices and cutting windows, object
// information, tracking points, the module's settings and 64-bit keys.
#include "reading40/Reading40Support.h"

#include "common/Errors.h"
#include "common/Numbers.h"
#include "core/CoordTransform.h"

#include <QListWidgetItem>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

// Fixture for reading definitions into a window, often from several files in turn. A test reads
// the first file with Read40 and passes each further one to ReadMore, which merges into the same
// window; no stems take part.
class Definitions40 : public Reading40Fixture {
protected:
    // Reads a further file's definitions into the window.
    void ReadMore(TChildForm& f, const std::string& machineBody)
    {
        // Binding replaces the current 4.0 document, so HprDocV4 stands for the latest file
        // afterwards while the window holds what was merged from all of them.
        Bind40(Hpr40(machineBody));
        ReadDefinitions_v4(f);
    }

    static std::vector<QString> Names(const TMachine& m)
    {
        std::vector<QString> out;
        for (const TSpGrDef& d : m.spGrDef)
            out.push_back(d.spGrName);
        return out;
    }
};

// ---- species groups -------------------------------------------------------------------

TEST_F(Definitions40, SpeciesGroupsOfAFurtherFileJoinByUserIdAndBarkFunction)
{
    struct Case {
        const char* name;
        std::string second;
        std::vector<QString> names;
        std::vector<std::vector<int>> keys;
        // Number of entries each list of the window gains. A joined group gains none, even when
        // its name changes.
        int newListEntries;
    };
    // The key is looked at first: key 1 again is skipped although every other value differs. A new
    // key is then compared by user id and bark function together, and the name plays no part.
    const Case cases[] = {
        {"known key: not read at all", Species40("1", "U9", "Gran", "German", "120"), {"Tall"}, {{1}}, 0},
        {"new key, same user id and bark function: joined, its values taken",
         Species40("2", "U1", "Furu", "Swedish Zacco", "120"), {"Furu"}, {{1, 2}}, 0},
        {"same user id, other bark function: a second group of the same name",
         Species40("2", "U1", "Tall", "German"), {"Tall", "Tall"}, {{1}, {2}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window for each case, so the groups left by one do not affect the next.
        auto f = Read40(Hpr40(Species40("1", "U1", "Tall")));
        const int combo = f->ComboTrsl1->count();
        const int checks = f->clbTrsl->count();
        ReadMore(*f, c.second);
        EXPECT_EQ(Names(f->machine), c.names);
        std::vector<std::vector<int>> keys;
        for (const TSpGrDef& d : f->machine.spGrDef)
            keys.push_back(d.spGrKeyArr);
        EXPECT_EQ(keys, c.keys);
        for (TComboBox* box : {f->ComboTrsl1, f->ComboTrsl2, f->ComboTrsl3, f->ComboTrsl4, f->ComboUttTrsl,
                               f->ComboProcCat, f->CombobToppdiaTrsl, f->CombobBarkTrsl})
            EXPECT_EQ(box->count(), combo + c.newListEntries);
        // Fatal, because the new item is fetched below at the old count, an index that exists only
        // if the list has grown.
        ASSERT_EQ(f->clbTrsl->count(), checks + c.newListEntries);
        if (c.newListEntries) {
            const QListWidgetItem* item = f->clbTrsl->item(checks);
            EXPECT_EQ(item->checkState(), Qt::Checked);
            // The item is ticked but cannot be changed by the user.
            EXPECT_FALSE(item->flags() & Qt::ItemIsEnabled);
        }
        // A key that was joined or added must lead to a group that exists. Key 2 is absent in the
        // first case, where no second key was read, so the loop asks before it looks.
        for (int key : {1, 2})
            if (f->spGrIndexDict.contains(key)) {
                EXPECT_LT(f->spGrIndexDict.value(key), static_cast<int>(f->machine.spGrDef.size()));
            }
    }
}

TEST_F(Definitions40, JoinedSpeciesGroupTakesEveryValueOfTheLaterFile)
{
    auto f = Read40(Hpr40(Species40("1", "U1", "Tall", "Swedish Zacco", "130", "1")));
    // Height goes from 130 to 120 and the info from 1 to 7, while user id and bark function stay
    // alike, which is the condition for joining. For a species group the later file wins, whereas
    // a joined product keeps its first prices.
    ReadMore(*f, Species40("2", "U1", "Furu", "Swedish Zacco", "120", "7"));
    const TSpGrDef& d = f->machine.spGrDef.at(0);
    EXPECT_EQ(d.spGrName, "Furu");
    EXPECT_EQ(d.spGrInfo, "7");
    EXPECT_EQ(d.dbhHeight, 120);
    EXPECT_EQ(d.barkFunc, "Swedish Zacco");
    EXPECT_EQ(d.barkFuncName, "Bark Furu");
    EXPECT_EQ(d.spGrModDate, "2021-01-01T00:00:00");
    // The new key leads to the group already held at position 0, so stems of both files meet in
    // one group.
    EXPECT_EQ(f->spGrIndexDict.value(2), 0);
}

TEST_F(Definitions40, OfSeveralMatchingHeldGroupsTheLastOneIsJoined)
{
    auto f = NewWindow();
    // Two held groups alike (as an older reader may leave them).
    for (const char* name : {"A", "B"}) {
        // Built by hand, since the 4.0 reader would have joined two such groups into one. They
        // carry no keys, so only user id and bark function can match.
        TSpGrDef d;
        d.spGrUserID = "U1";
        d.barkFunc = "Swedish Zacco";
        d.spGrName = name;
        f->machine.spGrDef.push_back(d);
    }
    Bind40(Hpr40(Species40("5", "U1", "C")));
    ReadDefinitions_v4(*f);
    ASSERT_EQ(f->machine.spGrDef.size(), 2u);
    // Position 1, the later of the two, is taken. Products are searched the other way and join the
    // first match, so the two searches cannot share one rule.
    EXPECT_EQ(f->spGrIndexDict.value(5), 1);
    EXPECT_EQ(Names(f->machine), (std::vector<QString>{"A", "C"}));
}

TEST_F(Definitions40, SpeciesGroupWithoutBarkFunctionHasAnEmptyOneAndReadingGoesOn)
{
    auto f = Read40(Hpr40(Species40("1", "U1", "Tall", "") + Product40({})));
    ASSERT_EQ(f->machine.spGrDef.size(), 1u);
    EXPECT_EQ(f->machine.spGrDef[0].barkFunc, QString());
    EXPECT_EQ(f->machine.spGrDef[0].barkFuncName, QString());
    ASSERT_EQ(f->machine.prodDef.size(), 1u);
    // The species index of a product counts from 1: position 0 is stored as 1, and 0 means no
    // species group.
    EXPECT_EQ(f->machine.prodDef[0].spGrIndex, 1);
}

TEST_F(Definitions40, BreastHeightThatIsNoNumberEndsTheReading)
{
    Bind40(Hpr40(Species40("1", "U1", "Tall", "Swedish Zacco", "x") + Product40({})));
    auto f = NewWindow();
    EXPECT_THROW(ReadDefinitions_v4(*f), ERunError);
    // The species groups are read ahead of the products, so a failure among them leaves no product
    // behind.
    EXPECT_TRUE(f->machine.prodDef.empty());
}

// ---- products ---------------------------------------------------------------------------

std::string Matrix(const std::vector<int>& distribution, int price = 100, int limitation = 0)
{
    // Two diameter classes (100, 200) by two length classes (300, 400),
    // lengths first.
    std::string items;
    // The four numbers are taken row by row at 2 * d + l. With the default price the cells become
    // 100, 101 in the first diameter class and 102, 103 in the second, all different, so a swapped
    // row or column shows.
    for (int d = 0; d < 2; ++d)
        for (int l = 0; l < 2; ++l)
            items += Item40(100 + 100 * d, 300 + 100 * l, distribution[static_cast<size_t>(2 * d + l)], limitation,
                            price + 2 * d + l);
    return items;
}

// Sets only the key and the matrix items. User id and classes keep the defaults, so products made
// here are alike in all that is compared apart from their matrices.
TProduct40 Product(const std::string& key, const std::string& items)
{
    TProduct40 p;
    p.key = key;
    p.items = items;
    return p;
}

TEST_F(Definitions40, ClassifiedProductsJoinTheFirstMatchingHeldProduct)
{
    // Two held products of one user id and classes, told apart by their
    // distributions.
    auto f = Read40(Hpr40(Species40("1", "U1", "Tall") + Product40(Product("7", Matrix({50, 50, 50, 50}))) +
                          Product40(Product("8", Matrix({100, 0, 0, 100})))));
    ASSERT_EQ(f->machine.prodDef.size(), 2u);

    // The cases share one window and run in order. Products 12 and 13 are added at positions 2 and
    // 3, and the later ones are compared with everything held by then.
    struct Case {
        const char* name;
        std::string key, items;
        int joins; // position, or -1 for a new product
    };
    // Distribution and limitation tell products apart, but price does not: key 11 joins in spite
    // of prices from 900. A product without matrix items has nothing to contradict the first match
    // and joins it.
    const Case cases[] = {
        {"no matrix items: user id and classes decide, the first wins", "9", "", 0},
        {"the second's matrices", "10", Matrix({100, 0, 0, 100}), 1},
        {"the first's matrices with other prices", "11", Matrix({50, 50, 50, 50}, 900), 0},
        {"another distribution", "12", Matrix({50, 50, 0, 100}), -1},
        {"another limitation", "13", Matrix({50, 50, 50, 50}, 100, 1), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = f->machine.prodDef.size();
        ReadMore(*f, Product40(Product(c.key, c.items)));
        const int key = std::stoi(c.key);
        ASSERT_TRUE(f->prodIndexDict.contains(key));
        if (c.joins >= 0) {
            EXPECT_EQ(f->prodIndexDict.value(key), c.joins);
            EXPECT_EQ(f->machine.prodDef.size(), before);
            // A joined key is added at the end, so the order of the keys tells the order of the
            // files.
            EXPECT_EQ(f->machine.prodDef[static_cast<size_t>(c.joins)].prodKeyArr.back(), key);
        } else {
            EXPECT_EQ(f->prodIndexDict.value(key), static_cast<int>(before));
            EXPECT_EQ(f->machine.prodDef.size(), before + 1);
        }
    }
    // The joined product keeps the first file's prices.
    EXPECT_EQ(f->machine.prodDef[0].price, (T2dIntArray{{100, 101}, {102, 103}}));
    // Key 10 is missing here because it went to the second product, and 12 and 13 became products
    // of their own.
    EXPECT_EQ(f->machine.prodDef[0].prodKeyArr, (std::vector<int>{7, 9, 11}));
}

TEST_F(Definitions40, AHeldProductWithoutMatricesPassesInItsPlaceAmongThoseWithMatrices)
{
    // Held: one user id and classes, with matrices A, without any, with B.
    auto f = Read40(Hpr40(Species40("1", "U1", "Tall") + Product40(Product("7", Matrix({50, 50, 50, 50}))) +
                          Product40(Product("8", Matrix({100, 0, 0, 100})))));
    ASSERT_EQ(f->machine.prodDef.size(), 2u);
    // Copied from a real product so that user id and classes match exactly, then stripped of its
    // matrices and keys. It is put between the two others to show that position counts.
    TProdDef bare = f->machine.prodDef[1];
    bare.distribution.clear();
    bare.buckingCriteria.clear();
    bare.limitation.clear();
    bare.prodKeyArr.clear();
    f->machine.prodDef.insert(f->machine.prodDef.begin() + 1, bare);
    f->machine.prodDef[2].prodKeyArr = {8};
    // The insertion moved this product from position 1 to 2, and the dictionary stores positions.
    // Left at 1, key 8 would lead to the bare product.
    f->prodIndexDict.insert(8, 2);

    struct Case {
        const char* name;
        std::string key, items;
        int joins;
    };
    // The search takes the first held product that does not disagree, and one without matrices
    // disagrees with nothing. The third case also shows that joining key 10 gave the bare product
    // no matrices, or key 11 would no longer fit it.
    const Case cases[] = {
        {"matrices A: the first", "9", Matrix({50, 50, 50, 50}), 0},
        {"matrices B: the one without matrices stands before them", "10", Matrix({100, 0, 0, 100}), 1},
        {"other matrices: the one without matrices", "11", Matrix({0, 100, 100, 0}), 1},
        {"no matrix items: the first", "12", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadMore(*f, Product40(Product(c.key, c.items)));
        // The default of -1 keeps a missing key from passing as position 0.
        EXPECT_EQ(f->prodIndexDict.value(std::stoi(c.key), -1), c.joins);
        EXPECT_EQ(f->machine.prodDef.size(), 3u);
    }
}

TEST_F(Definitions40, DistributionRowsAreScaledToPerCent)
{
    struct Case {
        std::vector<int> row, scaled;
    };
    // Each cell is divided by the sum of its row. 25, 25, 0 sums to 50 and gives 50, 50, 0. Three
    // equal cells give 33 each, so a scaled row need not reach 100, and a row of zeros stays as it
    // is instead of being divided by zero.
    const Case cases[] = {
        {{25, 25, 0}, {50, 50, 0}}, {{1, 1, 1}, {33, 33, 33}}, {{0, 0, 0}, {0, 0, 0}}, {{20, 30, 50}, {20, 30, 50}},
        {{1, 2, 5}, {12, 25, 62}}, // 12.5 and 62.5 round to even
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.row));
        TProduct40 p;
        // One diameter class makes the matrix a single row, so the scaled row can be compared
        // whole.
        p.diameters = {100};
        p.lengths = {300, 400, 500};
        for (size_t l = 0; l < 3; ++l)
            p.items += Item40(100, 300 + 100 * static_cast<int>(l), c.row[l]);
        auto f = Read40(Hpr40(Species40("1", "U1", "Tall") + Product40(p)));
        ASSERT_EQ(f->machine.prodDef.size(), 1u);
        EXPECT_EQ(f->machine.prodDef[0].distribution, (T2dIntArray{c.scaled}));
    }
}

TEST_F(Definitions40, MatrixItemsInEitherOrderFillTheSameCells)
{
    // Two diameter classes by three length classes; cell (d, l) carries
    // distribution 10 * d + l + 1 and price 100 + 10 * d + l.
    std::string lengthsFirst, diametersFirst;
    // Each price is different and the limitation equals the row number, so an item placed by its
    // turn in the list instead of by its class limits would land in a cell where it shows.
    for (int d = 0; d < 2; ++d)
        for (int l = 0; l < 3; ++l)
            lengthsFirst += Item40(100 + 100 * d, 300 + 100 * l, 10 * d + l + 1, d, 100 + 10 * d + l);
    for (int l = 0; l < 3; ++l)
        for (int d = 0; d < 2; ++d)
            diametersFirst += Item40(100 + 100 * d, 300 + 100 * l, 10 * d + l + 1, d, 100 + 10 * d + l);
    std::vector<TProdDef> read;
    for (const std::string& items : {lengthsFirst, diametersFirst}) {
        TProduct40 p;
        p.lengths = {300, 400, 500};
        p.items = items;
        auto f = Read40(Hpr40(Species40("1", "U1", "Tall") + Product40(p)));
        read.push_back(f->machine.prodDef.at(0));
    }
    EXPECT_EQ(read[0].price, (T2dIntArray{{100, 101, 102}, {110, 111, 112}}));
    EXPECT_EQ(read[0].limitation, (T2dIntArray{{0, 0, 0}, {1, 1, 1}}));
    // The two readings are compared with each other, as the cells were scaled: 1, 2, 3 is no
    // longer stored as such.
    EXPECT_EQ(read[0].distribution, read[1].distribution);
    EXPECT_EQ(read[0].price, read[1].price);
    EXPECT_EQ(read[0].limitation, read[1].limitation);
}

TEST_F(Definitions40, OneMatrixItemFillsEveryCellAndBuckingTextsAreExact)
{
    struct Case {
        const char* text;
        QChar cell;
    };
    // The criteria are recognised by the exact text, including the missing space after the comma.
    // A small first letter is enough to leave the cell at the null character.
    const Case cases[] = {
        {"Forbidden to buck the log even manually", QLatin1Char('F')},
        {"The log is excluded from apportionment bucking,only bucking according to value allowed", QLatin1Char('V')},
        {"Only logs bucked manually allowed", QLatin1Char('M')},
        {"only logs bucked manually allowed", QChar(0)},
        {"Something else", QChar(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TProduct40 p;
        // A single item for the class 100 by 300, while the product has two classes each way.
        p.items = Item40(100, 300, 40, 2, 350, c.text);
        auto f = Read40(Hpr40(Species40("1", "U1", "Tall") + Product40(p)));
        const TProdDef& d = f->machine.prodDef.at(0);
        // 40 is first copied to every cell and the rows are scaled afterwards, so 40, 40 becomes
        // 50, 50. Scaling the lone item first would have given 100.
        EXPECT_EQ(d.distribution, (T2dIntArray{{50, 50}, {50, 50}}));
        EXPECT_EQ(d.limitation, (T2dIntArray{{2, 2}, {2, 2}}));
        EXPECT_EQ(d.price, (T2dIntArray{{350, 350}, {350, 350}}));
        EXPECT_EQ(d.buckingCriteria, (std::vector<std::vector<QChar>>{{c.cell, c.cell}, {c.cell, c.cell}}));
    }
}

TEST_F(Definitions40, CuttingWindowLowersTheLengthClasses)
{
    struct Case {
        const char* name;
        int margin;
        std::string window;
        std::vector<int> classes;
    };
    // The margin is added to the lower limit: -30 + 10 gives -20, so 300 becomes 280. With -5 the
    // sum is 5, and since classes are only ever lowered nothing changes. An upper limit alone has
    // no effect.
    const Case cases[] = {
        {"margin 10 and limit -30: lowered by 20", 10, "<LowerLengthLimit>-30</LowerLengthLimit>", {280, 380}},
        {"margin 10 and limit -5: unchanged", 10, "<LowerLengthLimit>-5</LowerLengthLimit>", {300, 400}},
        {"window without lower limit", 10, "<UpperLengthLimit>-30</UpperLengthLimit>", {300, 400}},
        {"no window", 10, "", {300, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TProduct40 p;
        p.margin = c.margin;
        p.cuttingWindow = c.window;
        auto f = Read40(Hpr40(Species40("1", "U1", "Tall") + Product40(p)));
        EXPECT_EQ(f->machine.prodDef.at(0).lengthDef.lengthCl, c.classes);
        // The document holds the lowered limits.
        const auto lengths = HprDocV4.Get_Machine().Get_Item(0).Get_ProductDefinition().Get_Item(0)
                                 .Get_ClassifiedProductDefinition().Get_LengthDefinition().Get_LengthClass();
        // The reader writes the lowered limits back into the bound document, so whoever reads the
        // classes from it later sees the same numbers as the window.
        EXPECT_EQ(lengths.Get_Item(0).FindChild("LengthClassLowerLimit").Text(), QString::number(c.classes[0]));
    }
}

TEST_F(Definitions40, LimitLoweredBelowZeroReadsBackAsThatNumber)
{
    TProduct40 p;
    p.lengths = {0, 400};
    p.margin = 10;
    p.cuttingWindow = "<LowerLengthLimit>-30</LowerLengthLimit>";
    p.items = Matrix({50, 50, 50, 50});
    auto f = Read40(Hpr40(Species40("1", "U1", "Tall") + Product40(p)));
    // 0 - 20 gives -20 and is kept negative, not cut off at zero.
    EXPECT_EQ(f->machine.prodDef.at(0).lengthDef.lengthCl, (std::vector<int>{-20, 380}));
    const auto lengths = HprDocV4.Get_Machine().Get_Item(0).Get_ProductDefinition().Get_Item(0)
                             .Get_ClassifiedProductDefinition().Get_LengthDefinition().Get_LengthClass();
    EXPECT_EQ(lengths.Get_Item(0).FindChild("LengthClassLowerLimit").Text(), "-20");

    // The same product of a further file (its limit lowered alike) joins it.
    p.key = "8";
    ReadMore(*f, Product40(p));
    EXPECT_EQ(f->machine.prodDef.size(), 1u);
    // The classes are compared after lowering. If only the held product had been lowered, -20 and
    // 0 would differ and a second product would appear.
    EXPECT_EQ(f->prodIndexDict.value(8), 0);
}

TEST_F(Definitions40, UnclassifiedProductsOfSeveralFilesShareOneEntry)
{
    for (const bool swedish : {true, false}) {
        SCOPED_TRACE(swedish ? "Swedish" : "English");
        // Set before the reading, because the name of the entry is stored in the product and the
        // lists in the language of that moment.
        SetLanguage(swedish);
        const QString name = swedish ? QStringLiteral("Oklass") : QStringLiteral("Unclassified");
        auto f = Read40(Hpr40(Species40("1", "U1", "Tall") + Unclassified40("20")));
        // Counted after the first unclassified product, whose own entry is thus included. The next
        // two must add nothing.
        const int prod = f->ComboProd->count(), prod2 = f->ComboProd2->count(), group = f->ComboProdGr->count();
        ReadMore(*f, Unclassified40("21"));
        ReadMore(*f, Unclassified40("22"));
        ASSERT_EQ(f->machine.prodDef.size(), 1u);
        const TProdDef& d = f->machine.prodDef[0];
        EXPECT_EQ(d.prodName, name);
        EXPECT_EQ(d.prodGrName, name);
        EXPECT_EQ(d.prodKeyArr, (std::vector<int>{20, 21, 22}));
        // Unclassified products carry no classes of their own, so the entry gets this fixed set,
        // the same in both languages.
        EXPECT_EQ(d.diamDef.diamCl, (std::vector<int>{0, 50, 100, 150, 200, 250, 300, 350, 400, 450, 500, 550, 600}));
        EXPECT_EQ(d.lengthDef.lengthCl, (std::vector<int>{0, 10, 50, 100, 200, 300, 400, 500, 600, 700, 800, 900}));
        // No species group, as the entry is shared by unclassified products of any species.
        EXPECT_EQ(d.spGrIndex, 0);
        EXPECT_EQ(f->ComboProd->count(), prod);
        EXPECT_EQ(f->ComboProd2->count(), prod2);
        EXPECT_EQ(f->ComboProdGr->count(), group);
        EXPECT_EQ(f->ComboProd->itemText(prod - 1), name);
        EXPECT_EQ(f->ComboProdGr->itemText(group - 1), name);
    }
}

TEST_F(Definitions40, ProductTextsGradesDestinationAndSpeciesIndex)
{
    TProduct40 p;
    p.speciesKey = "2";
    p.extra = "<ProductDestination><BusinessID>SAW-1</BusinessID></ProductDestination>"
              "<PriceDefinition><VolumeDiameterAdjustment>Rounded</VolumeDiameterAdjustment>"
              "<VolumeDiameterCategory>Top</VolumeDiameterCategory><VolumeLengthCategory>Nominal</VolumeLengthCategory>"
              "<VolumeUnderBark>false</VolumeUnderBark></PriceDefinition>"
              "<PermittedGradesDefinition><PermittedGradeNumber>2</PermittedGradeNumber>"
              "<PermittedGradeNumber>1</PermittedGradeNumber></PermittedGradesDefinition>"
              "<LengthDistributionDefinition><DistributionCategory>Volume of logs</DistributionCategory>"
              "</LengthDistributionDefinition><LimitationDefinition><LimitationCategory>Volume</LimitationCategory>"
              "<LimitationResult>Stop</LimitationResult></LimitationDefinition>";
    // A second product with a user id of its own, so it is not joined to the first, and a species
    // key that no group in the file has.
    TProduct40 missing;
    missing.key = "8";
    missing.userId = "P2";
    missing.speciesKey = "9";
    auto f = Read40(Hpr40(Species40("1", "U1", "Tall") + Species40("2", "U2", "Gran") + Product40(p) + Product40(missing)));
    ASSERT_EQ(f->machine.prodDef.size(), 2u);
    const TProdDef& d = f->machine.prodDef[0];
    EXPECT_EQ(d.prodName, "Timmer");
    EXPECT_EQ(d.prodGrName, "GTimmer");
    EXPECT_EQ(d.prodUserID, "P1");
    // The grades keep the order of the file, unsorted, and each is followed by a dash, the last
    // one too.
    EXPECT_EQ(d.prodGrade, "2-1-");
    EXPECT_EQ(d.prodDestination, "SAW-1");
    // The texts are joined in a fixed order, and the false flag is written out as words at the
    // end.
    EXPECT_EQ(d.priceDef, "Rounded; Top; Nominal; Volume over bark");
    EXPECT_TRUE(d.volOfLogs);
    EXPECT_EQ(d.limitCat, "Volume");
    EXPECT_EQ(d.limitRes, "Stop");
    EXPECT_EQ(d.spGrIndex, 2);
    EXPECT_EQ(d.diamDef.diamClMax, 600);
    EXPECT_EQ(d.lengthDef.lengthClMax, 700);
    EXPECT_TRUE(d.distribution.empty());

    const TProdDef& m = f->machine.prodDef[1];
    // A missing destination becomes a dash, while missing grades and price texts stay empty.
    EXPECT_EQ(m.prodDestination, "-");
    EXPECT_EQ(m.prodGrade, QString());
    EXPECT_EQ(m.priceDef, QString());
    // An unknown species key does not stop the reading. The product is kept with index 0 and one
    // message is shown, whose text is matched letter by letter.
    EXPECT_EQ(m.spGrIndex, 0);
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Error SpeciesGroupKey in ProductDefinition (eg. missing from SpeceiesGroupDef)")});
}

TEST_F(Definitions40, FileWithoutDefinitionsLeavesThemAsTheyWere)
{
    auto f = Read40(Hpr40(Species40("1", "U1", "Tall") + Product40({})));
    const std::vector<QString> names = Names(f->machine);
    // The file has an object but neither groups nor products. Nothing held may be cleared just
    // because the new file is silent about it.
    ReadMore(*f, Object40());
    EXPECT_EQ(Names(f->machine), names);
    EXPECT_EQ(f->machine.prodDef.size(), 1u);
}

// ---- 64-bit keys ----------------------------------------------------------------------------

TEST_F(Definitions40, KeysThatShareTheirLow32BitsAreReported)
{
    TProduct40 p1, p2;
    // 4294967296 + 7, which shares its low 32 bits with key 7 of the first product. The user id
    // differs, so the product could not be joined by its contents and only the key stands in the
    // way.
    p2.key = std::to_string((std::uint64_t{1} << 32) + 7);
    p2.userId = "P2";
    // 4294967297 is 4294967296 + 1 and meets species key 1. That key then comes a third time
    // unchanged, to show that a repeated key is told apart from a collision.
    auto f = Read40(Hpr40(Species40("1", "U1", "Tall") + Species40("4294967297", "U2", "Gran") + Product40(p1) +
                          Product40(p2) + Species40("1", "U1", "Tall")));
    // The second of each pair is not read; the same key again is no collision.
    EXPECT_EQ(Names(f->machine), (std::vector<QString>{"Tall"}));
    EXPECT_EQ(f->machine.prodDef.size(), 1u);
    // The first product holds the place, so later references to either key lead to P1.
    EXPECT_EQ(f->machine.prodDef[0].prodUserID, "P1");
    const QStringList lines = f->Memo6->lines();
    EXPECT_TRUE(lines.contains(QString::fromUtf8(
        "Nyckeln 4294967297 (trädslag) har samma låga 32 bitar som nyckeln 1 och läses som den.")))
        << lines.join('|').toStdString();
    EXPECT_TRUE(lines.contains(QString::fromUtf8(
        "Nyckeln 4294967303 (produkt) har samma låga 32 bitar som nyckeln 7 och läses som den.")));
}

TEST_F(Definitions40, KeysWiderThan32BitsTranslateThroughTheirLowBits)
{
    // The low half is 3 and the high half 5. No other key shares that low half, so the narrowing
    // goes unnoticed by the user.
    const std::string key = std::to_string((std::uint64_t{5} << 32) + 3);
    TProduct40 p;
    p.key = std::to_string((std::uint64_t{9} << 32) + 11);
    p.speciesKey = key;
    auto f = Read40(Hpr40(Species40(key, "U1", "Tall") + Product40(p)));
    EXPECT_EQ(f->machine.spGrDef.at(0).spGrKeyArr, (std::vector<int>{3}));
    EXPECT_EQ(f->spGrIndexDict.value(3), 0);
    EXPECT_EQ(f->prodIndexDict.value(11), 0);
    // The product names its group by the full key, which is narrowed in the same way as the
    // group's own key. Otherwise the lookup would fail and give 0 and a message.
    EXPECT_EQ(f->machine.prodDef.at(0).spGrIndex, 1);
    EXPECT_TRUE(messages.texts().isEmpty());
}

// ---- object information, tracking, module settings -----------------------------------

TEST_F(Definitions40, ObjectInformationWithStartDateAndUserId)
{
    const std::string object =
        "<ObjectDefinition><ObjectUserID>OBJ-1</ObjectUserID><ForestCertification>PEFC</ForestCertification>"
        "<ForestCertification>FSC</ForestCertification><LoggingForm><LoggingFormCode>2</LoggingFormCode>"
        "<LoggingFormDescription>Final felling</LoggingFormDescription></LoggingForm><ObjectArea> 12.50 </ObjectArea>"
        "<LoggingOrganisation><ContactInformation><FirstName>Skog</FirstName><LastName>AB</LastName>"
        "<BusinessID>55</BusinessID></ContactInformation></LoggingOrganisation><ForestOwner><FirstName>Anna</FirstName>"
        "<LastName>Berg</LastName><BusinessID>66</BusinessID></ForestOwner><ContractNumber ContractCategory=\"x\">C-1"
        "</ContractNumber><RealEstateIDObject>RE 1:2</RealEstateIDObject><ObjectKey>5</ObjectKey>"
        "<StartDate>2021-02-01T07:00:00</StartDate></ObjectDefinition>";
    auto f = Read40(Hpr40(object));
    const TOai& o = f->machine.oaiInfo;
    EXPECT_EQ(o.StartDate, "2021-02-01T07:00:00");
    EXPECT_EQ(o.ObjectUserID, "OBJ-1");
    // The first of two certifications is kept and the second passed over.
    EXPECT_EQ(o.ForestCertification, "PEFC");
    EXPECT_EQ(o.LoggingFormCode, "2");
    EXPECT_EQ(o.LoggingFormDescription, "Final felling");
    // The area is read as a number and written again, so the blanks and the trailing zero go.
    EXPECT_EQ(o.ObjectArea, "12.5");
    // First and last name are put together without a space between them.
    EXPECT_EQ(o.LoggingOrganisationName, "SkogAB");
    EXPECT_EQ(o.LoggingOrganisationBusinessId, "55");
    EXPECT_EQ(o.ForestOwnerName, "AnnaBerg");
    EXPECT_EQ(o.ForestOwnerBusinessID, "66");
    EXPECT_EQ(o.ContractNo, "C-1");
    EXPECT_EQ(o.RealEstateIDObject, "RE 1:2");

    // Without area or certification; then without any object definition.
    auto g = Read40(Hpr40(Object40()));
    // A missing area reads as the text 0, while other missing values stay empty, so an empty
    // certification cannot be mistaken for one that was read.
    EXPECT_EQ(g->machine.oaiInfo.ObjectArea, "0");
    EXPECT_EQ(g->machine.oaiInfo.ForestCertification, QString());
    EXPECT_EQ(g->machine.oaiInfo.ObjectUserID, "OBJ-1");
    auto h = Read40(Hpr40(Species40("1", "U1", "Tall")));
    EXPECT_EQ(h->machine.oaiInfo.ObjectUserID, QString());
    EXPECT_EQ(h->machine.spGrDef.size(), 1u);
}

std::string Track(const std::string& lat, const std::string& lon, const std::string& more = "")
{
    return "<TrackCoordinates receiverPosition=\"Base machine position\">" + Tag("Latitude", lat) +
           Tag("Longitude", lon) + more + "</TrackCoordinates>";
}

TEST_F(Definitions40, TrackingPointsUnderTheMachineAndInTheOlderLayout)
{
    // The tracking key is 4294967296 + 5 and is narrowed to 5. The second point has no keys, and
    // the last two lie in a Tracking element with a foreign element between them that has to be
    // passed over.
    auto f = Read40(Hpr40(Track("60.1", "15.2", "<Altitude>88</Altitude><CoordinateDate>2021-02-03T09:00:00"
                                                 "</CoordinateDate><TrackingKey>4294967301</TrackingKey>"
                                                 "<ObjectKey>5</ObjectKey><StemKey>1</StemKey>") +
                          Track("60.2", "15.3") + "<Tracking>" + Track("60.3", "15.4") + "<Other/>" +
                          Track("60.4", "15.5") + "</Tracking>"));
    const std::vector<TTrackData>& t = f->machine.TrackData;
    ASSERT_EQ(t.size(), 4u);
    // The position text of the schema is stored in a short form of its own.
    EXPECT_EQ(t[0].ReceiverPosition, "BaseMachine");
    EXPECT_DOUBLE_EQ(t[0].Latitude, 60.1);
    EXPECT_DOUBLE_EQ(t[0].Longitude, 15.2);
    EXPECT_DOUBLE_EQ(t[0].Altitude, 88.0);
    EXPECT_EQ(t[0].CoordinateDateStr, "2021-02-03T09:00:00");
    EXPECT_EQ(t[0].TrackingKey, 5);
    EXPECT_EQ(t[0].ObjectKey, 5);
    // -1 marks a key that is absent, so it cannot be confused with a real key of 0.
    EXPECT_EQ(t[1].TrackingKey, -1);
    EXPECT_EQ(t[1].ObjectKey, -1);
    EXPECT_DOUBLE_EQ(t[3].Latitude, 60.4);
    double x = 0, y = 0;
    // The expected grid position is worked out with the same coordinate system setting that the
    // reader uses, so the test does not depend on which one is chosen.
    GeodeticToGrid(60.1, 15.2, x, y, CoordSyst);
    EXPECT_DOUBLE_EQ(t[0].X, x);
    EXPECT_DOUBLE_EQ(t[0].Y, y);
    // The extent holds whole numbers, rounded from the grid position. The first point has both the
    // lowest latitude and the lowest longitude.
    EXPECT_EQ(f->machine.TrackMinX, static_cast<int>(Round(x)));
    EXPECT_GT(f->machine.TrackMaxX, f->machine.TrackMinX);

    // A further file without points keeps them and resets the extent.
    ReadMore(*f, Species40("1", "U1", "Tall"));
    // Points gather over the files of a window, but the extent starts afresh with each reading and
    // so covers the points of the latest file alone.
    EXPECT_EQ(f->machine.TrackData.size(), 4u);
    EXPECT_EQ(f->machine.TrackMinX, TMachine::NoTrackMin);
    EXPECT_EQ(f->machine.TrackMaxX, 0);
    EXPECT_EQ(f->machine.TrackMinY, TMachine::NoTrackMin);
    EXPECT_EQ(f->machine.TrackMaxY, 0);
}

std::string ProcessedObject()
{
    return Object40("<Extension><Xylocalc><XylocalcSettings><ResultRequest><StemBiomass><N/><Trees>Harvested</Trees>"
                    "<C/><Q>Fresh weight</Q></StemBiomass></ResultRequest></XylocalcSettings></Xylocalc></Extension>");
}

TEST_F(Definitions40, ModuleSettingsComeFromThe4Document)
{
    // A window whose first file was of an older schema.
    auto f = NewWindow(3.0f);
    // A recognisable value, to show that reading the module's settings also empties the extent.
    f->machine.minX = 123;
    Bind40(Hpr40(ProcessedObject()));
    ReadDefinitions_v4(*f);
    EXPECT_TRUE(f->machine.Xylocalc);
    EXPECT_EQ(f->machine.bransleIndex[1], 0);
    EXPECT_EQ(f->machine.minX, TMachine::NoExtentMin);
    EXPECT_FLOAT_EQ(f->HprVersion, 3.0f);

    // Once the window holds settings a later file's are not read.
    f->machine.minX = 456;
    // This file has no settings. Had it been read for them, Xylocalc would have turned false and
    // the extent would have been emptied again; 456 surviving shows that the step was left out.
    ReadMore(*f, Object40());
    EXPECT_TRUE(f->machine.Xylocalc);
    EXPECT_EQ(f->machine.bransleIndex[1], 0);
    EXPECT_EQ(f->machine.minX, 456);
}

TEST_F(Definitions40, FileWithoutModuleSettingsSaysSoInTheLog)
{
    // The expected log line is the English one, so the language has to be set before the reading
    // writes it.
    SetLanguage(false);
    auto f = Read40(Hpr40(Object40()));
    EXPECT_FALSE(f->machine.Xylocalc);
    EXPECT_TRUE(f->Memo6->lines().contains("Files not processed with Xylocalc"));
    // All twelve entries stay at -1, the mark for nothing requested, since 0 is a valid value.
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(f->machine.bransleIndex[static_cast<size_t>(k)], -1);
}

} // namespace
