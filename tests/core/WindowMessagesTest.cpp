// What a window says about stems it cannot use: one box for any number of
// stems without a species-group definition, every one of them in the log,
// and one log line for the stems dropped as repeated keys.
#include "ChildTestSupport.h"

#include "widgets/Controls.h"

#include <QFile>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

// The boxes are read back from a list that grows until it is cleared, so a test that opens several
// files clears it before each one.
class WindowMessages : public ChildFixture {
protected:
    // Texts of the boxes shown that contain `part`.
    QStringList BoxesWith(const QString& part) const { return messages.texts().filter(part); }

    // Counts lines, not occurrences: a line with the text in it twice still adds one.
    static int LinesWith(const TMemo& memo, const QString& part)
    {
        int n = 0;
        for (const QString& line : memo.lines())
            n += line.contains(part) ? 1 : 0;
        return n;
    }
};

// Keys run on without gaps from `first`: Stems(1000, 3, 99) gives 1000, 1001 and 1002. Callers
// choose ranges that do not overlap, because a repeated key would be dropped.
std::string Stems(long long first, int count, int species)
{
    std::string s;
    for (int k = 0; k < count; ++k)
        s += ProcessedStem(first + k, species, 58.0 + k * 0.00001, 15.0);
    return s;
}

TEST_F(WindowMessages, StemsWithoutASpeciesGroupDefinitionGiveOneBoxAndALogLineEach)
{
    // `undefined` is the number of stems put into group 99, for which the file has no definition.
    // `head` opens the box and is also a line of its own in the log.
    struct Case {
        int undefined;
        bool swedish;
        const char* head;
        const char* more; // the tail of the box, empty when every stem is listed
    };
    // 4990 is 5000 less the ten stems the box lists, so a different kBoxItemCount needs new texts
    // here.
    const Case cases[] = {
        {3, false, "3 stems have a species group without a definition", ""},
        {5000, false, "5000 stems have a species group without a definition", "and 4990 more: see the log"},
        {5000, true, "5000 stammar har en trädslagsgrupp utan definition", "och 4990 till: se loggen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.undefined);
        // Without this the boxes of the previous case would be counted too. Language and file are
        // both in place before Open, since the boxes come up while the window is opened.
        messages.clear();
        SetLanguage(c.swedish);
        // Two stems of the defined group around those of group 99.
        const QString path =
            Write(QStringLiteral("undefined.hpr"),
                  HprText(SpeciesGroup(1, "Tall") + ObjectDefinition(false) + Stems(1, 1, 1) +
                          Stems(1000, c.undefined, 99) + Stems(900000, 1, 1)));
        auto form = Open(path);
        ASSERT_TRUE(form->creationError.isEmpty()) << form->creationError.toStdString();
        // Stems without a definition are reported but kept: three of them and the two of group 1
        // make five.
        ASSERT_EQ(form->machine.stem.size(), static_cast<size_t>(c.undefined + 2));

        const QString head = QString::fromUtf8(c.head);
        const QStringList boxes = BoxesWith(head);
        ASSERT_EQ(boxes.size(), 1) << messages.texts().join(QStringLiteral(" | ")).left(2000).toStdString();
        const QString& box = boxes[0];
        const QString item = c.swedish ? QStringLiteral("Stam") : QStringLiteral("Stem");
        // The first ten stems, by index and key, and the count of the rest.
        EXPECT_TRUE(box.contains(item + QStringLiteral("1 (StemKey 1000)"))) << box.toStdString();
        // Number n belongs to key 1000 + n - 1. With 3 stems the last one listed is number 3 with
        // key 1002; with 5000 it is number 10 with key 1009.
        const int listed = std::min(c.undefined, kBoxItemCount);
        EXPECT_TRUE(box.contains(item + QString::number(listed) + QStringLiteral(" (StemKey ") +
                                 QString::number(1000 + listed - 1) + u')'))
            << box.toStdString();
        // The key after the last one listed must be missing: 1003 in the short case, 1010 in the
        // long ones.
        EXPECT_FALSE(box.contains(QStringLiteral("(StemKey %1)").arg(1000 + listed))) << box.toStdString();
        if (*c.more)
            EXPECT_TRUE(box.endsWith(QString::fromUtf8(c.more))) << box.toStdString();
        else
            EXPECT_TRUE(box.endsWith(item + QStringLiteral("3 (StemKey 1002)"))) << box.toStdString();
        // These two belong to the defined group. The closing bracket after key 1 matters, because
        // without it the text would also match key 1000.
        EXPECT_FALSE(box.contains(QStringLiteral("(StemKey 1)")) || box.contains(QStringLiteral("StemKey 900000")));

        // The log holds the head once and every stem once.
        const QStringList log = form->Memo6->lines();
        EXPECT_EQ(LinesWith(*form->Memo6, head), 1);
        // A set keeps equal lines once, so its size is the number of different stems named. All
        // 5000 must be there, including those the box cuts off; the last one has key 5999.
        QSet<QString> logged;
        for (const QString& line : log)
            if (line.startsWith(item) && line.contains(QStringLiteral(" (StemKey ")))
                logged.insert(line);
        EXPECT_EQ(logged.size(), c.undefined);
        EXPECT_TRUE(logged.contains(item + QString::number(c.undefined) + QStringLiteral(" (StemKey ") +
                                    QString::number(1000 + c.undefined - 1) + u')'));
        // The parsed document is held outside the form, so the form going out of scope does not
        // let go of it.
        ReleaseHprDocuments();
    }
}

// A file the module processed is not completed here: its stems of an
// undefined species group, in no species column, are still named once.
TEST_F(WindowMessages, ProcessedFileNamesItsStemsWithoutASpeciesGroupDefinition)
{
    for (const char* family : {"3_0", "4_0"}) {
        for (bool swedish : {false, true}) {
            SCOPED_TRACE(std::string(family) + (swedish ? " sv" : " en"));
            messages.clear();
            SetLanguage(swedish);
            QFile in(DataFile("xylocalc_results_") + QLatin1String(family) + QStringLiteral(".hpr"));
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            QString text = QString::fromUtf8(in.readAll());
            // The group key is looked for from the stem key onwards, so the edit hits stem 1002
            // and leaves the group's definition and the stem before it alone. indexOf gives -1
            // when nothing is found, and the two ASSERT_GT lines stop the test before such a
            // position is used.
            const qsizetype second = text.indexOf(QStringLiteral("<StemKey>1002</StemKey>"));
            const QString key = QStringLiteral("<SpeciesGroupKey>1</SpeciesGroupKey>");
            const qsizetype at = text.indexOf(key, second);
            ASSERT_GT(second, 0);
            ASSERT_GT(at, second);
            text.replace(at, key.size(), QStringLiteral("<SpeciesGroupKey>99</SpeciesGroupKey>"));
            auto form = Open(Write(QStringLiteral("processed_%1.hpr").arg(QLatin1String(family)), text.toStdString()));
            ASSERT_TRUE(form->creationError.isEmpty()) << form->creationError.toStdString();
            // Makes sure the edited sample still counts as processed; otherwise the test would run
            // through the other message.
            ASSERT_TRUE(form->machine.Xylocalc);
            ASSERT_EQ(form->machine.stem.size(), 3u);

            const QString head = swedish ? QString::fromUtf8("1 stammar har en trädslagsgrupp utan definition i filen "
                                                             "och ingår inte i någon trädslagskolumn:")
                                         : QStringLiteral("1 stems have a species group without a definition in "
                                                          "the file and are in no species column:");
            const QString item = (swedish ? QStringLiteral("Stam") : QStringLiteral("Stem")) +
                                 QStringLiteral("1 (StemKey 1002)");
            const QStringList boxes = BoxesWith(head);
            ASSERT_EQ(boxes.size(), 1) << messages.texts().join(QStringLiteral(" | ")).toStdString();
            // Compared as a whole: the head, one line break and one stem, with no tail about
            // further stems.
            EXPECT_EQ(boxes[0], head + QStringLiteral("\r\n") + item);
            EXPECT_EQ(LinesWith(*form->Memo6, head), 1);
            EXPECT_EQ(LinesWith(*form->Memo6, item), 1);
            // The stem before the edited one kept its defined group and must not be named.
            EXPECT_EQ(LinesWith(*form->Memo6, QStringLiteral("StemKey 1001")), 0);
            ReleaseHprDocuments();
        }
    }
}

// The log gives the number of stems dropped, not the number of different keys repeated, and gives
// it in a single line.
TEST_F(WindowMessages, RepeatedStemKeysOfAFileAreCountedOnceInTheLog)
{
    struct Case {
        int repeats; // stems after the first three that repeat one of their keys
        const char* line;
    };
    const Case cases[] = {
        {0, nullptr},
        {1, "1 stems were dropped: their StemKey had already been read."},
        {4, "4 stems were dropped: their StemKey had already been read."},
    };
    SetLanguage(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.repeats);
        std::string body = SpeciesGroup(1, "Tall") + ObjectDefinition(false) + Stems(1, 3, 1);
        // The keys go round 1, 2, 3. Four repeats are 1, 2, 3 and 1 again, which must be reported
        // as 4 although only three keys are involved.
        for (int r = 0; r < c.repeats; ++r)
            body += ProcessedStem(1 + r % 3, 1, 58.1, 15.0);
        auto form = Open(Write(QStringLiteral("repeated.hpr"), HprText(body)));
        ASSERT_TRUE(form->creationError.isEmpty()) << form->creationError.toStdString();
        EXPECT_EQ(form->machine.stem.size(), 3u);
        // Searches for the text without its number, so a second line with another count would be
        // noticed as well. The full line is checked after it.
        EXPECT_EQ(LinesWith(*form->Memo6, QStringLiteral("were dropped: their StemKey")), c.line ? 1 : 0);
        if (c.line)
            EXPECT_EQ(LinesWith(*form->Memo6, QString::fromUtf8(c.line)), 1);
        ReleaseHprDocuments();
    }
}

} // namespace
