/*
 * Parses a variable, keeps its raw data text for printing, and answers value queries from a list
 * built out of that text. The kind flag decides whether makeDataList builds integers or lines.
 * Appending a value changes the text alone, so makeDataList must run again before queries see it.
 * Building a line list may also shorten the text and so change what is printed.
 */
#include "export/stanford/StanfordVariable.h"

#include "common/Numbers.h"
#include "export/stanford/Declarations.h"

namespace stemlyx {

namespace {
const QString kStrListError = QString::fromUtf8("Får ej skicka strlist till denna");

bool IsSeparator(QChar c)
{
    // A tab is no separator here and stays part of a word.
    return c == u'\n' || c == u'\r' || c == u' ' || c == u'~';
}
} // namespace

tStanfordVar::tStanfordVar(int anr, int atyp, const QString& adatastr, bool alfaNum)
    : nr(anr), typ(atyp), datastr(adatastr), isAlfaNum(alfaNum)
{
}

tStanfordVar::tStanfordVar(QString& unparsedstr, bool alfaNum) : isAlfaNum(alfaNum)
{
    parse(unparsedstr);
}

tStanfordVar::tStanfordVar(QString& unparsedstr)
{
    parse(unparsedstr);
    // Must follow parse, because the check looks at the data text.
    isAlfaNum = checkIsAlfaNum(nr, typ);
}

tStanfordVar::~tStanfordVar() = default;

void tStanfordVar::parse(QString& text)
{
    // Cleared before any early return, so a piece that cannot be read ends as 0/0 without data.
    nr = 0;
    typ = 0;
    datastr.clear();
    if (text.startsWith(u'\r'))
        return;
    const int n = static_cast<int>(text.size());
    int i = 0;
    auto skip = [&] {
        while (i < n && IsSeparator(text[i]))
            ++i;
    };
    auto word = [&] {
        const int start = i;
        while (i < n && !IsSeparator(text[i]))
            ++i;
        return text.mid(start, i - start);
    };
    skip();
    const auto number = TryStrToInt64(word());
    // The range is tested in 64 bits before the value is narrowed to int.
    if (!number || *number < INT32_MIN || *number > INT32_MAX)
        return;
    // These three numbers stand alone: no type is read, typ stays 0 and the data is "0".
    if (*number == 991 || *number == 992 || *number == 993) {
        nr = static_cast<int>(*number);
        datastr = QStringLiteral("0");
        return;
    }
    skip();
    const auto type = TryStrToInt64(word());
    if (!type || *type < INT32_MIN || *type > INT32_MAX)
        return;
    // Stored once both words are valid, so a bad type does not leave a number behind.
    nr = static_cast<int>(*number);
    typ = static_cast<int>(*type);
    // The separator after the type stays in the data: "222 3 5 6" gives " 5 6", which getPrintStr
    // relies on to avoid a doubled blank.
    datastr = text.mid(i);
}

QString tStanfordVar::FilteredDataStr() const
{
    return RemoveBlanks(datastr);
}

int tStanfordVar::countData() const
{
    if (intList_)
        return intList_->count();
    if (strList_)
        return strList_->count();
    return 0;
}

QString tStanfordVar::getPrintStr() const
{
    QString s = QString::number(nr) + u' ' + QString::number(typ);
    if (!datastr.startsWith(u' '))
        s += u' ';
    s += datastr;
    if (isAlfaNum)
        s += u'\n';
    s += u'~';
    return s;
}

bool tStanfordVar::checkIsAlfaNum(int, int) const
{
    // "2 1 \nABC" leaves the data " \nABC", which counts as alphanumeric; the number and type
    // passed in play no part.
    return datastr.size() > 1 && datastr[1] == u'\n';
}

void tStanfordVar::addValueTodata(const QString& aStr)
{
    // The separator goes in front, so adding 5 to empty numeric data gives " 5".
    datastr += (isAlfaNum ? u'\n' : u' ');
    datastr += aStr;
}

void tStanfordVar::addValueTodata(int aInt)
{
    addValueTodata(QString::number(aInt));
}

void tStanfordVar::makeDataList()
{
    // Both lists go first, so none from an earlier text or kind remains if parsing raises.
    intList_.reset();
    strList_.reset();
    if (isAlfaNum)
        strList_ = std::make_unique<tStfdStrList>(this);
    else
        intList_ = std::make_unique<tStfdIntList>(this);
}

const tStfdIntList& tStanfordVar::ints() const
{
    // The wrong kind is reported before a missing list, which raises a list index error instead.
    if (isAlfaNum || strList_)
        throw tStanFordException(kStrListError);
    if (!intList_)
        throw ERunError::listIndex(0);
    return *intList_;
}

QString tStanfordVar::getListStr(int index) const
{
    if (isAlfaNum) {
        if (strList_ && index >= 0 && index < strList_->count())
            return strList_->strings()[index];
        return QString();
    }
    // Checking the index here gives an empty text where the two-argument form would raise.
    if (intList_ && index >= 0 && index < intList_->count())
        return getListStr(index, false);
    return QString();
}

QString tStanfordVar::getListStr(int index, bool isdecimal) const
{
    const tStfdIntList& list = ints();
    return isdecimal ? list.getCorrectDecimalStr(index) : QString::number(list.getValue(index));
}

int tStanfordVar::getListInt(int index) const
{
    return ints().getValue(index);
}

int tStanfordVar::getSumInt() const
{
    const tStfdIntList& list = ints();
    // Adding in 64 bits keeps a sum right that leaves the int range midway and comes back.
    long long sum = 0;
    for (int k = 0; k < list.count(); ++k)
        sum += list.getValue(k);
    return static_cast<int>(sum);
}

int tStanfordVar::indexOf(const QString& astr) const
{
    if (strList_)
        return strList_->indexOf(astr);
    if (intList_) {
        // Integers are compared by value, so a text that is no integer gives -1.
        const auto v = TryStrToInt64(astr);
        return v ? intList_->indexOf(static_cast<int>(*v)) : -1;
    }
    return -1;
}

int tStanfordVar::indexOf(int aval) const
{
    if (intList_)
        return intList_->indexOf(aval);
    if (strList_)
        return strList_->indexOf(QString::number(aval));
    return -1;
}

} // namespace stemlyx
