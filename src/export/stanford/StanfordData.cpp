/*
 * Splits a variable's data text into integers or lines once, in the constructor. The lists do not
 * follow later changes of that text, and they hold a plain pointer to their owner.
 */
#include "export/stanford/StanfordData.h"

#include "common/Errors.h"
#include "common/Numbers.h"
#include "export/stanford/StanfordVariable.h"

namespace stemlyx {

tStfdIntList::tStfdIntList(tStanfordVar* aVar) : fOwner(aVar)
{
    const QString& text = aVar->datastr;
    int i = 0;
    const int n = static_cast<int>(text.size());
    while (i < n) {
        while (i < n && (text[i] == u'\n' || text[i] == u' '))
            ++i;
        const int start = i;
        while (i < n && text[i] != u'\n' && text[i] != u' ')
            ++i;
        // Separators at the end of the text leave an empty piece, which must not reach StrToInt.
        if (i > start)
            values_.push_back(StrToInt(text.mid(start, i - start)));
    }
}

int tStfdIntList::getValue(int index) const
{
    if (index < 0 || index >= count())
        throw ERunError::listIndex(index);
    return values_[static_cast<size_t>(index)];
}

int tStfdIntList::indexOf(int aInt) const
{
    for (size_t k = 0; k < values_.size(); ++k)
        if (values_[k] == aInt)
            return static_cast<int>(k);
    return -1;
}

QString tStfdIntList::getCorrectDecimalStr(int index) const
{
    // 7 becomes "007"; 1234 is already longer and stays as it is.
    return QString::number(getValue(index)).rightJustified(3, u'0');
}

tStfdStrList::tStfdStrList(tStanfordVar* aVar) : fOwner(aVar)
{
    QString& text = aVar->datastr;
    const qsizetype first = text.indexOf(u'\n');
    // Without a line feed the whole text is one entry, and an empty text gives none.
    if (first < 0) {
        if (!text.isEmpty())
            values_.append(text);
        return;
    }
    // This changes the owner's own text: "3\nab\n\ncd" becomes "\nab\n\ncd" and yields "ab", " "
    // and "cd". A line feed at the very end yields a last " ".
    text = text.mid(first);
    qsizetype at = 0;
    while (at < text.size()) { // text[at] is a line feed
        qsizetype next = text.indexOf(u'\n', at + 1);
        if (next < 0)
            next = text.size();
        const QString entry = text.mid(at + 1, next - at - 1);
        values_.append(entry.isEmpty() ? QStringLiteral(" ") : entry);
        at = next;
    }
}

} // namespace stemlyx
