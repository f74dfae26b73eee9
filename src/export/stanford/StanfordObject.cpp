/*
 * Keeps a file's variables in an owning list and converts between that list and bytes. Reading
 * cuts the text at each "~" and appends one variable per piece; printing joins the variables again
 * in list order. The pointers handed out belong to the file, and sorting moves the owners, not the
 * variables, so they stay valid.
 */
#include "export/stanford/StanfordObject.h"

#include "common/Errors.h"
#include "export/ExportFiles.h"

#include <QFile>

#include <utility>

namespace stemlyx {

tStanfordVar* tStanfordFile::addStanfordVar(int anr, int atyp, const QString& adatastr, bool isAlfaNum)
{
    return addStanfordVar(std::make_unique<tStanfordVar>(anr, atyp, adatastr, isAlfaNum));
}

tStanfordVar* tStanfordFile::addStanfordVar(std::unique_ptr<tStanfordVar> aStanfordVar, bool)
{
    vars_.push_back(std::move(aStanfordVar));
    return vars_.back().get();
}

tStanfordVar* tStanfordFile::getVar(int anr, int atyp) const
{
    // Searching from the back lets the last of several equal pairs win; getVarIndex counts from
    // the front.
    for (auto it = vars_.rbegin(); it != vars_.rend(); ++it)
        if ((*it)->nr == anr && (*it)->typ == atyp)
            return it->get();
    return nullptr;
}

tStanfordVar* tStanfordFile::getVarIndex(int anr, int atyp, int index) const
{
    int seen = 0;
    // The counter goes up when number and type both match; an index below 1 finds nothing.
    for (const auto& v : vars_)
        if (v->nr == anr && v->typ == atyp && ++seen == index)
            return v.get();
    return nullptr;
}

QByteArray tStanfordFile::printToBytes() const
{
    QString text;
    // Pieces that could not be parsed (0/0) and the numbers 991 to 993 (type 0) stay in the list
    // but are not printed.
    for (const auto& v : vars_)
        if (v->nr != 0 && v->typ != 0)
            text += v->getPrintStr();
    return ToAnsi(text);
}

void tStanfordFile::printToFile(const QString& fName) const
{
    WriteExportFile(fName, printToBytes());
}

void tStanfordFile::readFromBytes(const QByteArray& bytes)
{
    const QString text = QString::fromLatin1(bytes);
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = text.indexOf(u'~', at);
        // Text after the last "~", even a lone line feed, becomes a variable too.
        if (end < 0)
            end = text.size();
        QString piece = text.mid(at, end - at);
        addStanfordVar(std::make_unique<tStanfordVar>(piece));
        at = end + 1;
    }
}

void tStanfordFile::readFromFile(const QString& fName)
{
    QFile file(fName);
    if (!file.open(QIODevice::ReadOnly))
        throw ERunError(ERunError::Kind::Other,
                        QStringLiteral("Cannot open file \"%1\": %2").arg(fName, file.errorString()).toStdString());
    readFromBytes(file.readAll());
}

void tStanfordFile::sortInNumericalOrder()
{
    // Passes of neighbour exchanges until one moves nothing: stable.
    bool moved = true;
    while (moved) {
        moved = false;
        for (size_t i = 1; i < vars_.size(); ++i) {
            const tStanfordVar& a = *vars_[i - 1];
            const tStanfordVar& b = *vars_[i];
            // The strict comparison leaves equal pairs alone, without which the passes would not
            // end. 2/1, 1/3, 1/1 becomes 1/3, 1/1, 2/1 and then 1/1, 1/3, 2/1; a third pass moves
            // nothing.
            if (b.nr < a.nr || (b.nr == a.nr && b.typ < a.typ)) {
                std::swap(vars_[i - 1], vars_[i]);
                moved = true;
            }
        }
    }
}

} // namespace stemlyx
