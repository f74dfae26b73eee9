#pragma once
// One variable of a StanForD classic file: number, type and data text,
// printed as "nr typ data~" (see getPrintStr).
#include "export/stanford/StanfordData.h"

#include <QString>

#include <memory>

namespace stemlyx {

class tStanfordVar {
public:
    tStanfordVar(int anr, int atyp, const QString& adatastr, bool isAlfaNum);
    // Parse the text read before a variable's "~": number, type, data.
    // The one-argument form takes the kind from checkIsAlfaNum.
    tStanfordVar(QString& unparsedstr, bool isAlfaNum);
    explicit tStanfordVar(QString& unparsedstr);
    ~tStanfordVar();
    tStanfordVar(const tStanfordVar&) = delete;
    tStanfordVar& operator=(const tStanfordVar&) = delete;

    QString FilteredDataStr() const;
    int countData() const;

    // nr, blank, typ, a blank unless the data begins with one, the data, a
    // line feed for an alphanumeric variable, "~".
    QString getPrintStr() const;
    // True when the second character of the data text is a line feed.
    bool checkIsAlfaNum(int anr, int atyp) const;
    void addValueTodata(const QString& aStr);
    void addValueTodata(int aInt);
    // Parses datastr into dataList (raises ERunError on a non-integer in a
    // numeric variable).
    void makeDataList();

    // Alphanumeric: the text at index, empty when there is none. Numeric:
    // the integer in decimal, empty when there is none.
    QString getListStr(int index) const;
    // Numeric: the integer, or with isdecimal its three-digit form.
    // Alphanumeric: raises tStanFordException.
    QString getListStr(int index, bool isdecimal) const;
    int getListInt(int index) const;
    int getSumInt() const;
    int indexOf(const QString& astr) const;
    int indexOf(int aval) const;

    const tStfdIntList* intList() const { return intList_.get(); }
    const tStfdStrList* strList() const { return strList_.get(); }

    int nr = 0;
    int typ = 0;
    QString datastr;
    bool isAlfaNum = false;

private:
    void parse(QString& unparsedstr);
    const tStfdIntList& ints() const;

    std::unique_ptr<tStfdIntList> intList_; // dataList of a numeric variable
    std::unique_ptr<tStfdStrList> strList_; // dataList of an alphanumeric one
};

} // namespace stemlyx
