// The one box a kind of an opening's per-file messages.
#include "core/OpeningBox.h"

#include "widgets/Controls.h"
#include "widgets/RecordingFakes.h"

#include <memory>

#include <gtest/gtest.h>

using namespace stemlyx;

namespace {

// Checks that messages and log lines given while a TOpeningBox is alive are held back, and that
// they come out at show or when the box goes out of scope. A kind carries a heading, a separator
// and optional further text; items go through free functions that find the current box themselves,
// so no box is passed along. With no box alive the same calls act at once. TRecordingMessages
// catches the shown texts for comparison.
TBoxKind Kind(const char* heading, const char* separator = ", ")
{
    TBoxKind k;
    k.heading = QString::fromUtf8(heading);
    k.separator = QString::fromUtf8(separator);
    return k;
}

} // namespace

TEST(OpeningBoxTest, OneBoxAKindListingItsItemsOnce)
{
    TRecordingMessages messages;
    TScopedMessages scope(messages);
    TBoxKind far = Kind("Far:", "\r\n");
    TBoxKind empty = Kind("Empty:");
    empty.afterHeading = QStringLiteral(" ");
    empty.note = QStringLiteral("Said once.");
    {
        TOpeningBox box;
        EXPECT_EQ(TOpeningBox::Current(), &box);
        // Twelve items are two more than the box lists: f1 to f10 are written out and the rest
        // become the count in the last line.
        for (int i = 1; i <= 12; ++i)
            AddToOpeningBox(far, QStringLiteral("f%1 (3 m)").arg(i), QStringLiteral("alone"));
        AddToOpeningBox(empty, QStringLiteral("e1"));
        AddToOpeningBox(empty, QStringLiteral("e2"));
        AddToOpeningBox(empty, QStringLiteral("e1"));
        // Another kind alone in its box shows its own text.
        AddToOpeningBox(Kind("Single:"), QStringLiteral("s1"), QStringLiteral("Only s1."));
        EXPECT_TRUE(messages.texts().isEmpty());
        box.show();
        EXPECT_EQ(messages.texts(),
                  (QStringList{QStringLiteral("Far:\r\nf1 (3 m)\r\nf2 (3 m)\r\nf3 (3 m)\r\nf4 (3 m)\r\nf5 (3 m)\r\nf6 "
                                              "(3 m)\r\nf7 (3 m)\r\nf8 (3 m)\r\nf9 (3 m)\r\nf10 (3 m)\r\noch 2 till: se "
                                              "loggen"),
                               QStringLiteral("Empty: e1, e2\r\nSaid once."), QStringLiteral("Only s1.")}));
        messages.clear();
        // The kind was emptied by show, so this item starts a new list, and the note is said again
        // with it.
        AddToOpeningBox(empty, QStringLiteral("late"));
    }
    // What was left is shown when the opening ends; then nothing collects.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Empty: late\r\nSaid once.")});
    EXPECT_EQ(TOpeningBox::Current(), nullptr);
    messages.clear();
    // Without a box, an item that brings its own text shows that text; one without gets the
    // heading and the item.
    AddToOpeningBox(far, QStringLiteral("f1"), QStringLiteral("alone"));
    AddToOpeningBox(far, QStringLiteral("f2"));
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("alone"), QStringLiteral("Far:\r\nf2")}));
}

TEST(OpeningBoxTest, LogLinesWaitForTheBoxesAndGoInAtOnce)
{
    TRecordingMessages messages;
    TScopedMessages scope(messages);
    TMemo a, b;
    {
        TOpeningBox box;
        for (int i = 1; i <= 3; ++i) {
            AddToOpeningLog(&a, QStringLiteral("a%1").arg(i));
            AddToOpeningLog(&b, QStringLiteral("b%1").arg(i));
        }
        // Both memos stay empty until the box goes, then each gets its own lines in the order
        // given.
        EXPECT_EQ(a.lineCount(), 0);
        EXPECT_EQ(b.lineCount(), 0);
    }
    EXPECT_EQ(a.lines(), (QStringList{QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3")}));
    EXPECT_EQ(b.lines(), (QStringList{QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("b3")}));
    // Without an opening a line goes in at once; a memo gone meanwhile takes none.
    AddToOpeningLog(&a, QStringLiteral("now"));
    EXPECT_EQ(a.line(3), QStringLiteral("now"));
    {
        TOpeningBox box;
        // The memo dies before the box does, so the lines are let out when their target no longer
        // exists.
        auto gone = std::make_unique<TMemo>();
        AddToOpeningLog(gone.get(), QStringLiteral("lost"));
        gone.reset();
    }
}
