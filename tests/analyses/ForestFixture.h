/*
 * Constructing the fixture fills one machine with stems made by Stem(), whose species keys 11 and
 * 12 lead through spGr to positions 0 and 1 of spGrDef; Options() supplies the removal options for
 * a calculation over that machine.
 */
#pragma once
// Fixture F: three processed stems of two species groups, built in memory.
#include "analyses/ForestData.h"

#include <QHash>

namespace stemlyx::testing {

struct ForestFixture {
    TMachine m;
    QHash<int, int> spGr{{11, 0}, {12, 1}};
    QHash<int, int> prod{{7, 0}, {8, 1}};
    // Must stay declared after spGr and prod: members are initialised in declaration order, and
    // keys is built from both.
    TForestDataKeys keys{spGr, prod};

    static TStem Stem(int species, int dbh, double h, double sub, double sob, double grot, int bio, double stubbe = 0)
    {
        TStem s;
        s.spGrKey = species;
        s.dbh = dbh;
        s.forestFuel.tradhojd = h;
        s.m3sub = sub;
        s.m3sob = sob;
        // m3sob and m3sk share one figure, so both total 0.25 + 0.74 + 0.40 = 1.39 over the three
        // stems.
        s.m3sk = sob;
        s.forestFuel.grotKgTS = grot;
        s.bioAdapt = static_cast<std::uint8_t>(bio);
        s.forestFuel.stubbeKgTS = stubbe;
        return s;
    }

    ForestFixture()
    {
        TSpGrDef a, b;
        a.spGrName = "A";
        b.spGrName = "B";
        m.spGrDef = {a, b};
        m.stem = {Stem(11, 200, 18.0, 0.21, 0.25, 100, 2), Stem(11, 300, 22.0, 0.63, 0.74, 200, 3, 80),
                  Stem(12, 250, 20.0, 0.33, 0.40, 400, 2)};
        for (int i = 0; i < 3; ++i)
            m.stem[static_cast<size_t>(i)].stemKey = i + 1;
        m.inhamtArr = {1.0, 0.5};
        m.trslArr = {3, 2, 1};
    }

    TRemovalOptions Options() const
    {
        TRemovalOptions o;
        o.unitItems = {"m3fub", "m3fpb", "m3sk"};
        return o;
    }
};

} // namespace stemlyx::testing
