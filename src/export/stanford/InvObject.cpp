/*
 * Builds the value lists of selected variables and finds one stem's entry of value 50.
 * MakeAllDataLists has to run before GetHeightIndex, which gives -1 while 654/1 or 655/1 has no
 * list.
 */
#include "export/stanford/InvObject.h"

namespace stemlyx {

void tinvobj::sortInNumericalOrder()
{
    tStanfordFile::sortInNumericalOrder();
}

void tinvobj::MakeAllDataLists()
{
    static const int vars[][2] = {{120, 1}, {222, 3}, {651, 1}, {652, 1}, {653, 1},
                                  {654, 1}, {655, 1}, {656, 1}, {671, 1}};
    for (const auto& v : vars)
        if (tStanfordVar* var = getVar(v[0], v[1]))
            var->makeDataList();
}

int tinvobj::GetHeightIndex(int StmIndex) const
{
    const tStanfordVar* counts = getVar(654, 1);
    const tStanfordVar* kinds = getVar(655, 1);
    if (!counts || !kinds || !counts->intList() || !kinds->intList() || StmIndex < 0 ||
        StmIndex >= counts->intList()->count())
        return -1;
    // The stems' entries lie one after another: with counts 3, 2, 4, stem 2 starts at 3 + 2 = 5
    // and covers 5 to 8.
    int first = 0;
    for (int k = 0; k < StmIndex; ++k)
        first += counts->getListInt(k);
    const int n = counts->getListInt(StmIndex);
    for (int k = first; k < first + n && k < kinds->intList()->count(); ++k)
        if (kinds->getListInt(k) == 50)
            return k;
    return -1;
}

} // namespace stemlyx
