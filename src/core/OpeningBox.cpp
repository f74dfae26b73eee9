/*
 * Collects messages and log lines while files are being opened and gives them out together at the
 * end. The free functions at the bottom are the entry points: they hand their text to the living
 * collector, or straight to the message box or memo when there is none. Collectors nest, each
 * remembering the one it replaced.
 */
#include "core/OpeningBox.h"

#include "widgets/Controls.h"
#include "widgets/Messages.h"

#include <algorithm>
#include <utility>

namespace stemlyx {

namespace {

// The innermost living collector. Only the constructor and destructor change it, so collectors
// must be destroyed in reverse order of creation.
TOpeningBox* current = nullptr;

QString boxText(const TBoxKind& kind, const QStringList& items, const QString& alone)
{
    // The special text holds only for a kind with a single item; from the second item on, the
    // heading and the list are used.
    if (items.size() == 1 && !alone.isEmpty())
        return alone;
    QString text = kind.heading + kind.afterHeading + FirstItemsText(items, kind.separator, kind.swedish);
    if (!kind.note.isEmpty())
        text += QStringLiteral("\r\n") + kind.note;
    return text;
}

} // namespace

TOpeningBox::TOpeningBox() : outer_(current) { current = this; }

TOpeningBox::~TOpeningBox()
{
    // Restored before showing, so that a message raised meanwhile no longer goes to this dying
    // collector.
    current = outer_;
    try {
        // An exception leaving a destructor would end the program, so a failure to show is
        // dropped.
        show();
    } catch (...) {
    }
}

TOpeningBox* TOpeningBox::Current() { return current; }

void TOpeningBox::add(const TBoxKind& kind, const QString& item, const QString& alone)
{
    auto it = std::find_if(kinds_.begin(), kinds_.end(),
                           [&](const TKind& k) { return k.kind.heading == kind.heading; });
    if (it == kinds_.end()) {
        kinds_.push_back({kind, {}, alone});
        it = kinds_.end() - 1;
    }
    if (!it->items.contains(item))
        it->items << item;
}

QStringList TOpeningBox::texts() const
{
    QStringList out;
    for (const TKind& k : kinds_)
        out << boxText(k.kind, k.items, k.alone);
    return out;
}

void TOpeningBox::log(TMemo* memo, const QString& line)
{
    auto it = std::find_if(logs_.begin(), logs_.end(), [&](const auto& l) { return l.first == memo; });
    if (it == logs_.end())
        it = logs_.emplace(logs_.end(), memo, QStringList());
    it->second << line;
}

void TOpeningBox::show()
{
    const auto logs = std::exchange(logs_, {});
    for (const auto& [memo, lines] : logs)
        if (memo)
            memo->addLines(lines);
    // Texts are built and the kinds cleared before the first box, so items added meanwhile start
    // afresh.
    const QStringList boxes = texts();
    kinds_.clear();
    for (const QString& text : boxes)
        Messages().showMessage(text);
}

void AddToOpeningBox(const TBoxKind& kind, const QString& item, const QString& alone)
{
    if (TOpeningBox* box = TOpeningBox::Current()) {
        box->add(kind, item, alone);
        return;
    }
    Messages().showMessage(boxText(kind, {item}, alone));
}

void AddToOpeningLog(TMemo* memo, const QString& line)
{
    if (!memo)
        return;
    if (TOpeningBox* box = TOpeningBox::Current())
        box->log(memo, line);
    else
        memo->addLine(line);
}

} // namespace stemlyx
