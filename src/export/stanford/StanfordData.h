#pragma once
// The parsed values of one classic variable.
#include <QString>
#include <QStringList>

#include <vector>

namespace stemlyx {

class tStanfordVar;

// Integers of a numeric variable: its data text split at line feeds and
// blanks (runs count as one), each piece a decimal integer.
class tStfdIntList {
public:
    // Raises ERunError when a piece is no integer.
    explicit tStfdIntList(tStanfordVar* aVar);

    int count() const { return static_cast<int>(values_.size()); }
    // Raises ERunError (list index) outside 0..count-1.
    int getValue(int index) const;
    int indexOf(int aInt) const;
    // The value in decimal, left-padded with "0" to three characters.
    QString getCorrectDecimalStr(int index) const;

    tStanfordVar* fOwner = nullptr;

private:
    std::vector<int> values_;
};

// Texts of an alphanumeric variable, one per line.
class tStfdStrList {
public:
    // Cuts the owner's data text to begin at its first line feed, then
    // takes one entry per line feed (an empty line gives " ").
    explicit tStfdStrList(tStanfordVar* aVar);

    int count() const { return static_cast<int>(values_.size()); }
    const QStringList& strings() const { return values_; }
    int indexOf(const QString& s) const { return static_cast<int>(values_.indexOf(s)); }

    tStanfordVar* fOwner = nullptr;

private:
    QStringList values_;
};

} // namespace stemlyx
