#pragma once
// An INV file of the classic model.
#include "export/stanford/StanfordObject.h"

namespace stemlyx {

class tinvobj : public tStanfordFile {
public:
    void sortInNumericalOrder() override;
    // makeDataList of 120/1, 222/3 and 651/1 to 656/1, 671/1 where present.
    void MakeAllDataLists();
    // Position within 655/1 of the value 50 among the entries of stem
    // StmIndex (654/1 gives each stem's entry count); -1 when none.
    int GetHeightIndex(int StmIndex) const;
};

} // namespace stemlyx
