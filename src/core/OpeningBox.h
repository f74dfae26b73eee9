#pragma once
// The messages an opening of several files gives per file, one box a kind:
// while a TOpeningBox lives, the readers' per-file messages wait in it, and
// when it shows them each kind gets one box listing its files (the first
// kBoxItemCount, then "and N more: see the log"). Without an opening a
// message is shown at once, as for a single file.
#include <QPointer>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace stemlyx {

class TMemo;

// One kind of message; kinds are told apart by their heading.
struct TBoxKind {
    QString heading;                      // the box's first text, before the items
    QString afterHeading = QStringLiteral("\r\n"); // between the heading and the items
    QString separator = QStringLiteral("\r\n"); // between the items
    QString note;                         // after the items, once; may be empty
    bool swedish = true;                  // language of "and N more"
};

class TOpeningBox {
public:
    TOpeningBox();  // collects the messages while it lives
    ~TOpeningBox(); // shows what is left
    TOpeningBox(const TOpeningBox&) = delete;
    TOpeningBox& operator=(const TOpeningBox&) = delete;

    // The collector of the opening under way; null when none is.
    static TOpeningBox* Current();

    // Adds one item of a kind; an item the kind already holds is kept once.
    // `alone` is the box of an item that stays its kind's only one (empty:
    // the heading and the item).
    void add(const TBoxKind& kind, const QString& item, const QString& alone = QString());

    // A log line that waits with the boxes: a memo takes its lines at once.
    void log(TMemo* memo, const QString& line);

    // The boxes, one a kind in the order the kinds first came.
    QStringList texts() const;
    // Adds the waiting log lines, shows each box (Messages().showMessage)
    // and empties the collector.
    void show();

private:
    struct TKind {
        TBoxKind kind;
        QStringList items;
        QString alone;
    };
    std::vector<TKind> kinds_;
    std::vector<std::pair<QPointer<TMemo>, QStringList>> logs_;
    TOpeningBox* outer_ = nullptr;
};

// Adds to the current opening's box; with no opening under way, shows the
// item's box at once.
void AddToOpeningBox(const TBoxKind& kind, const QString& item, const QString& alone = QString());
// Adds the line to the memo with the current opening's boxes; with no
// opening under way, at once.
void AddToOpeningLog(TMemo* memo, const QString& line);

} // namespace stemlyx
