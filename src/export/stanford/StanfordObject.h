#pragma once
// A StanForD classic file: variables in order, printed one after the other
// with nothing between them.
#include "export/stanford/StanfordVariable.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace stemlyx {

class tStanfordFile {
public:
    tStanfordFile() = default;
    virtual ~tStanfordFile() = default;
    tStanfordFile(const tStanfordFile&) = delete;
    tStanfordFile& operator=(const tStanfordFile&) = delete;

    tStanfordVar* addStanfordVar(int anr, int atyp, const QString& adatastr, bool isAlfaNum);
    // Takes ownership; the flag is not used.
    tStanfordVar* addStanfordVar(std::unique_ptr<tStanfordVar> aStanfordVar, bool isAlfaNum = false);

    // The last variable with that number and type; null when none.
    tStanfordVar* getVar(int anr, int atyp) const;
    // The index-th (from 1) variable with that number and type; null when none.
    tStanfordVar* getVarIndex(int anr, int atyp, int index) const;

    int count() const { return static_cast<int>(vars_.size()); }
    tStanfordVar* item(int i) const { return vars_[static_cast<size_t>(i)].get(); }

    // Every variable with a non-zero number and type, in list order, as
    // its getPrintStr, in ISO 8859-1.
    QByteArray printToBytes() const;
    // printToBytes written to fName through a temporary file; raises
    // ERunError when it cannot be written.
    void printToFile(const QString& fName) const;

    // Reading: the text before each "~" becomes a variable.
    void readFromBytes(const QByteArray& bytes);
    void readFromFile(const QString& fName);

    // By number, then type; equal pairs keep their order.
    virtual void sortInNumericalOrder();

protected:
    std::vector<std::unique_ptr<tStanfordVar>> vars_;
};

} // namespace stemlyx
