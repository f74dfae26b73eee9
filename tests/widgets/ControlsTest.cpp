/*
 * Drives the input widgets through their setters and through simulated keys and clicks, and checks
 * when their handlers run. Most tests hook a counter to a handler and step through a table of
 * actions, comparing how far the counter moved. The widgets differ in their rule: combo boxes,
 * check lists, pages and tabs stay silent when code changes them, while check boxes, radio
 * buttons, edits and spin boxes report a change by code too. The actions of a table share one
 * widget, so their order matters. Widgets clicked by position are shown first and their events
 * processed, because the positions come from their layout.
 */
#include "GuiInput.h"

#include "widgets/Controls.h"
#include "widgets/RecordingFakes.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QImage>
#include <QTabBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

using namespace stemlyx;
using guitest::keyClick;
using guitest::mouseClick;

namespace {

// One action and the number of handler runs it alone must cause; 0 states that the action is
// silent.
struct EventCase {
    const char* what;
    std::function<void()> action;
    int expectedRuns; // handler runs caused by the action
};

// Runs the cases in order against one counter.
void runCases(int& counter, const std::vector<EventCase>& cases)
{
    // A case starts from the state the one before it left, so moving or dropping a case changes
    // what the later ones test.
    for (const auto& c : cases) {
        // The difference is compared and not the total, so a wrong count in one case does not fail
        // those after it.
        const int before = counter;
        c.action();
        EXPECT_EQ(counter - before, c.expectedRuns) << c.what;
    }
}

} // namespace

TEST(ComboBoxRule, OnlyUserChoicesRunOnChange)
{
    TComboBox cb;
    int runs = 0;
    cb.onChange = [&] { ++runs; };
    cb.setItems({QStringLiteral("Alla trädslag"), QStringLiteral("Tall"), QStringLiteral("Gran")});
    EXPECT_EQ(cb.itemIndex(), -1); // new items select nothing
    // The index goes 1, 1, 2 (Gran), and the added fourth item gives the Down key somewhere to go:
    // 3, then Up back to 2. Without that item Down would stay on the last one and run nothing.
    runCases(runs, {
        {"setItemIndex by code", [&] { cb.setItemIndex(1); }, 0},
        {"setItemIndex to the same", [&] { cb.setItemIndex(1); }, 0},
        {"setText by code", [&] { cb.setText(QStringLiteral("Gran")); }, 0},
        {"add an item", [&] { cb.addItem(QStringLiteral("Björk")); }, 0},
        {"user moves down", [&] { keyClick(&cb, Qt::Key_Down); }, 1},
        {"user moves up", [&] { keyClick(&cb, Qt::Key_Up); }, 1},
        {"clear items", [&] { cb.clearItems(); }, 0},
    });
    EXPECT_EQ(cb.itemIndex(), -1);
}

TEST(ComboBoxRule, IndexesOutOfRangeSelectNothing)
{
    TComboBox cb;
    cb.setItems({QStringLiteral("a"), QStringLiteral("b")});
    for (int bad : {-5, 2, 100}) {
        // Back to a valid item first, so that the -1 must come from the bad index and not from the
        // round before. With two items, 2 is the first index past the end.
        cb.setItemIndex(0);
        cb.setItemIndex(bad);
        EXPECT_EQ(cb.itemIndex(), -1) << bad;
    }
    cb.setItemIndex(1);
    EXPECT_EQ(cb.text(), QStringLiteral("b"));
    // In a box that is not editable, a text that matches no item clears the selection and does not
    // keep the old one.
    cb.setText(QStringLiteral("none such"));
    EXPECT_EQ(cb.itemIndex(), -1);
}

TEST(ComboBoxRule, PickingTheShownItemAgainRunsOnChange)
{
    TComboBox cb;
    cb.setItems({QStringLiteral("a"), QStringLiteral("b")});
    cb.setItemIndex(0);
    int runs = 0;
    cb.onChange = [&] { ++runs; };
    // The index is 0 before and after, so a handler tied to index changes alone would miss this
    // pick.
    emit cb.activated(0); // what a pick from the list emits, also for the same item
    EXPECT_EQ(runs, 1);
}

TEST(ComboBoxRule, TypingIntoAnEditableBoxRunsOnChange)
{
    TComboBox cb;
    cb.setEditable(true);
    cb.setItems({QStringLiteral("10"), QStringLiteral("20")});
    int runs = 0;
    cb.onChange = [&] { ++runs; };
    // An editable box takes a text that is not among its items, and still without a run when code
    // sets it.
    cb.setText(QStringLiteral("15"));
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(cb.text(), QStringLiteral("15"));
    // One typed character is one run; a longer text would give more.
    guitest::typeText(cb.lineEdit(), QStringLiteral("7"));
    EXPECT_EQ(runs, 1);
}

TEST(ComboBoxRule, ItemObjectsAreKeptPerItem)
{
    TComboBox cb;
    cb.addItemObject(QStringLiteral("Välj produkt"), -1);
    cb.addItemObject(QStringLiteral("Timmer"), 4);
    cb.addItem(QStringLiteral("no object"));
    // This -1 is the object stored with the item. The second argument of the calls below is the
    // fallback, returned both for an item without an object and for an index past the end.
    EXPECT_EQ(cb.itemObject(0), -1);
    EXPECT_EQ(cb.itemObject(1), 4);
    EXPECT_EQ(cb.itemObject(2, 99), 99);
    EXPECT_EQ(cb.itemObject(7, 5), 5);
    // Items added one at a time select nothing either, where a plain Qt combo box would select the
    // first.
    EXPECT_EQ(cb.itemIndex(), -1);
}

TEST(CheckBoxRule, EveryChangeRunsOnClickButNoRepeat)
{
    TCheckBox cb(QStringLiteral("Inkludera"));
    int runs = 0;
    cb.onClick = [&] { ++runs; };
    // Unlike the combo box, a change by code counts as a click here; what matters is that the
    // state really changes. setCheckedSilently is the way to change it without a run, and a
    // disabled box still reports a change by code.
    runCases(runs, {
        {"code checks", [&] { cb.setChecked(true); }, 1},
        {"code sets the same state", [&] { cb.setChecked(true); }, 0},
        {"code unchecks", [&] { cb.setChecked(false); }, 1},
        {"user clicks", [&] { cb.click(); }, 1},
        {"user presses space", [&] { keyClick(&cb, Qt::Key_Space, QStringLiteral(" ")); }, 1},
        {"silent change", [&] { cb.setCheckedSilently(!cb.isChecked()); }, 0},
        {"disabled box set by code", [&] { cb.setEnabled(false); cb.setChecked(!cb.isChecked()); }, 1},
    });
}

TEST(CheckBoxRule, HandlerSeesTheNewState)
{
    TCheckBox cb;
    std::vector<bool> states;
    // The handler reads the box itself, so this fails if it runs before the new state is in place.
    cb.onClick = [&] { states.push_back(cb.isChecked()); };
    cb.setChecked(true);
    cb.click();
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
}

TEST(RadioButtonRule, BecomingCheckedRunsOnClickOnlyForThatButton)
{
    // Declared before the buttons, so it is destroyed after them; the other way round the parent
    // would delete children that live on the stack. The shared parent also makes the two buttons
    // exclude each other.
    QWidget parent;
    TRadioButton a(QStringLiteral("Gallring"), &parent), b(QStringLiteral("Slutavverkning"), &parent);
    int runsA = 0, runsB = 0;
    a.onClick = [&] { ++runsA; };
    b.onClick = [&] { ++runsB; };
    struct Case {
        const char* what;
        std::function<void()> action;
        int a, b;
        bool aChecked, bChecked;
    };
    // Turning on b turns off a, yet only b's handler runs. Unchecking b from code must leave
    // neither on, though Qt by itself refuses to uncheck the checked button of an exclusive set.
    const Case cases[] = {
        {"code checks a", [&] { a.setChecked(true); }, 1, 0, true, false},
        {"code checks a again", [&] { a.setChecked(true); }, 0, 0, true, false},
        {"user clicks b (a turned off)", [&] { b.click(); }, 0, 1, false, true},
        {"user clicks b again", [&] { b.click(); }, 0, 0, false, true},
        {"code unchecks b (none left)", [&] { b.setChecked(false); }, 0, 0, false, false},
        {"user presses space on a", [&] { keyClick(&a, Qt::Key_Space, QStringLiteral(" ")); }, 1, 0, true, false},
    };
    for (const auto& c : cases) {
        const int a0 = runsA, b0 = runsB;
        c.action();
        EXPECT_EQ(runsA - a0, c.a) << c.what;
        EXPECT_EQ(runsB - b0, c.b) << c.what;
        EXPECT_EQ(a.isChecked(), c.aChecked) << c.what;
        EXPECT_EQ(b.isChecked(), c.bChecked) << c.what;
    }
}

TEST(RadioButtonRule, SiblingIsOffWhenTheHandlerRuns)
{
    QWidget parent;
    TRadioButton a(&parent), b(&parent);
    a.setChecked(true);
    bool aWasOff = false;
    // Records the sibling's state during the handler; checking it after the click would not show
    // the order.
    b.onClick = [&] { aWasOff = !a.isChecked(); };
    b.click();
    EXPECT_TRUE(aWasOff);
}

TEST(RadioGroupRule, IndexChangesByCodeOrUserRunOnClick)
{
    TRadioGroup g(QStringLiteral("Koordinatsystem"));
    g.setItems({QStringLiteral("SWEREF 99 TM"), QStringLiteral("LKS92_Latvia TM"), QStringLiteral("RT90")});
    EXPECT_EQ(g.itemIndex(), -1);
    int runs = 0;
    std::vector<int> indexes;
    g.onClick = [&] {
        ++runs;
        indexes.push_back(g.itemIndex());
    };
    // An index past the end selects the last item, where the combo box would select none, so 7
    // gives 2. Going to -1 runs nothing, as no button becomes checked. The three runs therefore
    // record 0, 2 and 2.
    runCases(runs, {
        {"code selects 0", [&] { g.setItemIndex(0); }, 1},
        {"code selects 0 again", [&] { g.setItemIndex(0); }, 0},
        {"user clicks item 2", [&] { g.button(2)->click(); }, 1},
        {"user clicks item 2 again", [&] { g.button(2)->click(); }, 0},
        {"code selects none", [&] { g.setItemIndex(-1); }, 0},
        {"code selects past the end (last)", [&] { g.setItemIndex(7); }, 1},
        {"items replaced", [&] { g.setItems({QStringLiteral("x"), QStringLiteral("y")}); }, 0},
    });
    EXPECT_EQ(indexes, (std::vector<int>{0, 2, 2}));
    EXPECT_EQ(g.itemIndex(), 1); // index 2 no longer exists: the last item
    EXPECT_TRUE(g.button(1)->isChecked());
    EXPECT_FALSE(g.button(0)->isChecked());
}

TEST(RadioGroupRule, ItemsAreLaidOutInColumns)
{
    TRadioGroup g;
    g.setItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    g.setColumns(2);
    g.setItemIndex(3);
    EXPECT_EQ(g.columns(), 2);
    EXPECT_EQ(g.itemIndex(), 3);
    // The new text must reach both the button and the list that items() returns.
    g.setItemText(3, QStringLiteral("D"));
    EXPECT_EQ(g.button(3)->text(), QStringLiteral("D"));
    EXPECT_EQ(g.items().at(3), QStringLiteral("D"));
    // One past the last of the four items gives a null pointer, so a caller has to check an index
    // it is unsure of.
    EXPECT_EQ(g.button(4), nullptr);
}

TEST(CheckListBoxRule, OnlyUserTogglesRunOnClickCheck)
{
    TCheckListBox box;
    // The box needs a size and a layout before visualItemRect can give the place to click.
    box.resize(200, 200);
    box.show();
    QApplication::processEvents();
    int checks = 0, clicks = 0;
    box.onClickCheck = [&] { ++checks; };
    box.onClick = [&] { ++clicks; };
    box.addItemText(QStringLiteral("Alla trädslag"), true);
    box.addItemText(QStringLiteral("Tall"));
    box.addItem(QStringLiteral("Gran")); // plain add also gets a check box
    EXPECT_TRUE(box.checked(0));
    EXPECT_FALSE(box.checked(2));
    EXPECT_TRUE(box.item(2)->flags() & Qt::ItemIsUserCheckable);
    struct Case {
        const char* what;
        std::function<void()> action;
        int checks, clicks;
    };
    // The space key toggles row 1, which code has just selected and checked, and reports only
    // onClickCheck. The Up key and the click on the middle of row 1 change the selection and
    // report only onClick. The row disabled earlier is not touched by these steps.
    const Case cases[] = {
        {"code checks", [&] { box.setChecked(1, true); }, 0, 0},
        {"code disables", [&] { box.setItemEnabled(2, false); }, 0, 0},
        {"code selects", [&] { box.setItemIndex(1); }, 0, 0},
        {"user toggles with space", [&] { keyClick(box.viewport(), Qt::Key_Space, QStringLiteral(" ")); }, 1, 0},
        {"user moves with the keys", [&] { keyClick(&box, Qt::Key_Up); }, 0, 1},
        {"user clicks an item", [&] { mouseClick(box.viewport(), box.visualItemRect(box.item(1)).center()); }, 0, 1},
    };
    for (const auto& c : cases) {
        const int c0 = checks, k0 = clicks;
        c.action();
        EXPECT_EQ(checks - c0, c.checks) << c.what;
        EXPECT_EQ(clicks - k0, c.clicks) << c.what;
    }
    EXPECT_FALSE(box.itemEnabled(2));
    EXPECT_FALSE(box.checked(1)); // toggled off by the space key
}

TEST(CheckListBoxRule, DestroyingTheBoxRunsNoHandlerOfItsOwn)
{
    // The items go with the model, after the box's own part is gone: none of
    // the box's handlers may run then (the window's close destroys boxes
    // full of species).
    auto* parent = new QWidget;
    // Made with new because the parent owns it and deletes it below.
    auto* box = new TCheckListBox(parent);
    int calls = 0;
    box->onClickCheck = [&] { ++calls; };
    box->onClick = [&] { ++calls; };
    for (int i = 0; i < 50; ++i)
        box->addItemText(QStringLiteral("Trädslag %1").arg(i), i % 2 == 0);
    delete parent;
    EXPECT_EQ(calls, 0);

    // A box whose rows are removed while it lives keeps its check states in
    // step.
    TCheckListBox alive;
    alive.addItemText(QStringLiteral("A"), true);
    alive.addItemText(QStringLiteral("B"), false);
    alive.addItemText(QStringLiteral("C"), true);
    // takeItem hands the item over to the caller, who must delete it. B and C move up one row, so
    // the states read false, true; states kept by the old row numbers would read true, false.
    delete alive.takeItem(0);
    EXPECT_FALSE(alive.checked(0));
    EXPECT_TRUE(alive.checked(1));
}

TEST(EditRule, TextChangesRunOnChangeAndKeysCanBeFiltered)
{
    TEdit e;
    int changes = 0;
    e.onChange = [&] { ++changes; };
    // The handler gets the key by reference: changing it replaces the character that is typed, and
    // a null character drops the key. The carriage return is named on its own because isLetter
    // does not cover it.
    e.onKeyPress = [](QChar& key) {
        if (key == QLatin1Char(','))
            key = QLatin1Char('.');
        else if (key == QLatin1Char('\r') || key.isLetter())
            key = QChar();
    };
    runCases(changes, {
        {"code sets text", [&] { e.setText(QStringLiteral("150")); }, 1},
        {"code sets the same text", [&] { e.setText(QStringLiteral("150")); }, 0},
        {"user types a digit", [&] { keyClick(&e, Qt::Key_5, QStringLiteral("5")); }, 1},
        {"user types a comma (becomes a point)", [&] { keyClick(&e, Qt::Key_Comma, QStringLiteral(",")); }, 1},
        {"user types a letter (swallowed)", [&] { keyClick(&e, Qt::Key_A, QStringLiteral("a")); }, 0},
        {"user presses Enter (swallowed)", [&] { keyClick(&e, Qt::Key_Return, QStringLiteral("\r")); }, 0},
    });
    // The 5 and the comma landed at the end of 150; the letter and Enter left no trace, in the
    // text or in the count.
    EXPECT_EQ(e.text(), QStringLiteral("1505."));
}

TEST(EditRule, EnterReachesTheHandlerAsCarriageReturn)
{
    TEdit e;
    QString seen;
    e.onKeyPress = [&](QChar& key) { seen += key; };
    keyClick(&e, Qt::Key_Return, QStringLiteral("\r"));
    // Editing keys pass through the handler too, so a filter that drops whatever it does not know
    // would also disable Backspace.
    keyClick(&e, Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(seen, QStringLiteral("\r\b"));
    TLabeledEdit le;
    le.editLabel()->setText(QStringLiteral("Filnamn:"));
    le.setText(QStringLiteral("test"));
    // The labelled edit and the edit inside it must give the same text, whichever of them is
    // asked.
    EXPECT_EQ(le.edit()->text(), QStringLiteral("test"));
    EXPECT_EQ(le.text(), QStringLiteral("test"));
}

TEST(SpinEditRule, ValueChangesRunOnChange)
{
    TSpinEdit s;
    int runs = 0;
    s.onChange = [&] { ++runs; };
    // -5000 lies far outside the 0 to 99 a plain Qt spin box allows and would be clamped there;
    // the step from it is one, to -4999.
    runCases(runs, {
        {"code sets", [&] { s.setValue(-5000); }, 1},
        {"code sets the same", [&] { s.setValue(-5000); }, 0},
        {"user steps up", [&] { keyClick(&s, Qt::Key_Up); }, 1},
    });
    EXPECT_EQ(s.value(), -4999);
}

TEST(PageControlRule, OnlyUserPageChangesRunOnChange)
{
    TPageControl pc;
    pc.resize(400, 300);
    int runs = 0;
    pc.onChange = [&] { ++runs; };
    pc.addTab(new QWidget, QStringLiteral("Uttag"));
    pc.addTab(new QWidget, QStringLiteral("Kvarvarande"));
    pc.addTab(new QWidget, QStringLiteral("Höjdkurva"));
    // Tab positions are known only once the control is laid out; before that tabRect may not match
    // what is clicked.
    pc.show();
    QApplication::processEvents();
    // The base class call must be as silent as the control's own setter. Removing the current page
    // makes another page current, but that is not a user's choice and runs nothing.
    runCases(runs, {
        {"code shows page 2", [&] { pc.setActivePageIndex(2); }, 0},
        {"base call shows page 1", [&] { pc.setCurrentIndex(1); }, 0},
        {"user clicks page 0", [&] { mouseClick(pc.tabBar(), pc.tabBar()->tabRect(0).center()); }, 1},
        {"user clicks the shown page", [&] { mouseClick(pc.tabBar(), pc.tabBar()->tabRect(0).center()); }, 0},
        {"user moves with the keys", [&] { keyClick(pc.tabBar(), Qt::Key_Right); }, 1},
        {"page removed by code", [&] { pc.removeTab(pc.currentIndex()); }, 0},
    });
    // Only a valid page is required afterwards, not which one.
    pc.setActivePageIndex(9); // out of range: nothing
    EXPECT_GE(pc.activePageIndex(), 0);
}

// A tab sheet paints what its page control's frame shows through a plain
// page, nested or not, and covers it, so the frame is not filled under it.
TEST(TabSheetLook, PaintsWhatThePageControlShowsThroughAPlainPage)
{
    // Builds the same nested controls with plain pages or with tab sheets, so the page class is
    // the only difference between the two pictures. The inner control has its tabs at the side, so
    // its pages start at another offset in the frame than the outer ones.
    auto build = [](bool sheets) {
        auto* outer = new TPageControl;
        outer->resize(420, 320);
        auto page = [sheets]() -> QWidget* { return sheets ? new TTabSheet : new QWidget; };
        QWidget* first = page();
        outer->addTab(first, QStringLiteral("Uttag"));
        outer->addTab(page(), QStringLiteral("Prognos"));
        auto* inner = new TPageControl(first);
        inner->setGeometry(10, 10, 300, 200);
        inner->setTabPosition(QTabWidget::West);
        inner->addTab(page(), QStringLiteral("Karta"));
        auto* label = new QLabel(QStringLiteral("Stubbareal:"), inner->widget(0));
        label->move(20, 20);
        return outer;
    };
    std::unique_ptr<TPageControl> plain(build(false)), sheets(build(true));
    for (TPageControl* pc : {plain.get(), sheets.get()}) {
        pc->show();
        QApplication::processEvents();
    }
    const QImage a = plain->grab().toImage(), b = sheets->grab().toImage();
    // Two null images compare equal, so an empty grab would otherwise pass the comparison.
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(a, b);
    auto* sheet = qobject_cast<TTabSheet*>(sheets->widget(0));
    ASSERT_NE(sheet, nullptr);
    // The attribute tells Qt that the widget paints all of its area, so nothing is drawn beneath
    // it first. A sheet that left pixels unpainted would then show leftovers.
    EXPECT_TRUE(sheet->testAttribute(Qt::WA_OpaquePaintEvent));
}

TEST(TabControlRule, OnlyUserTabChangesRunOnChange)
{
    TTabControl tabs;
    tabs.resize(400, 40);
    int runs = 0;
    tabs.onChange = [&] { ++runs; };
    tabs.addTab(QStringLiteral("a.hpr"));
    tabs.addTab(QStringLiteral("b.hpr"));
    tabs.addTab(QStringLiteral("Settings"));
    tabs.show();
    QApplication::processEvents();
    // clickTab acts as the user's click: it runs the handler, but not for the tab already current
    // or an index out of range. The tab removed is the current one, so the selection has to move
    // without a run.
    runCases(runs, {
        {"code selects 2", [&] { tabs.setTabIndex(2); }, 0},
        {"user clicks tab 0", [&] { mouseClick(&tabs, tabs.tabRect(0).center()); }, 1},
        {"user clicks the current tab", [&] { mouseClick(&tabs, tabs.tabRect(0).center()); }, 0},
        {"clickTab 1", [&] { tabs.clickTab(1); }, 1},
        {"clickTab the current", [&] { tabs.clickTab(1); }, 0},
        {"clickTab out of range", [&] { tabs.clickTab(5); }, 0},
        {"current tab removed", [&] { tabs.removeTab(1); }, 0},
    });
}

TEST(MemoLines, FollowTheLineRules)
{
    TMemo m;
    struct Case {
        const char* what;
        std::function<void()> action;
        QStringList lines;
    };
    // The steps build on one memo. An empty memo has no lines, while one holding a single empty
    // line has one, so the two must be told apart. After the text without a trailing line end, the
    // added line must start a line of its own and not continue q as "qr".
    const Case cases[] = {
        {"empty", [] {}, {}},
        {"one empty line", [&] { m.addLine(QString()); }, {QString()}},
        {"second line", [&] { m.addLine(QStringLiteral("Fil 1:")); }, {QString(), QStringLiteral("Fil 1:")}},
        {"text with CR LF adds two", [&] { m.addLine(QStringLiteral("a\r\nb")); },
         {QString(), QStringLiteral("Fil 1:"), QStringLiteral("a"), QStringLiteral("b")}},
        {"delete the first", [&] { m.deleteLine(0); }, {QStringLiteral("Fil 1:"), QStringLiteral("a"), QStringLiteral("b")}},
        {"delete the last", [&] { m.deleteLine(2); }, {QStringLiteral("Fil 1:"), QStringLiteral("a")}},
        {"delete out of range", [&] { m.deleteLine(5); }, {QStringLiteral("Fil 1:"), QStringLiteral("a")}},
        {"insert at 1", [&] { m.insertLine(1, QStringLiteral("x")); },
         {QStringLiteral("Fil 1:"), QStringLiteral("x"), QStringLiteral("a")}},
        {"text without trailing line end", [&] { m.setText(QStringLiteral("p\r\nq")); }, {QStringLiteral("p"), QStringLiteral("q")}},
        {"add after it", [&] { m.addLine(QStringLiteral("r")); }, {QStringLiteral("p"), QStringLiteral("q"), QStringLiteral("r")}},
        {"set lines", [&] { m.setLines({QStringLiteral("1"), QString()}); }, {QStringLiteral("1"), QString()}},
        {"clear", [&] { m.clearLines(); }, {}},
    };
    for (const auto& c : cases) {
        c.action();
        EXPECT_EQ(m.lines(), c.lines) << c.what;
        // The count is checked apart from the list, as it must agree with lines() and with line(i)
        // after every step.
        EXPECT_EQ(m.lineCount(), c.lines.size()) << c.what;
        for (int i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(m.line(i), c.lines[i]) << c.what;
    }
    m.setLines({QStringLiteral("a"), QStringLiteral("b")});
    // The text ends its last line with CR LF too, not only the lines between.
    EXPECT_EQ(m.text(), QStringLiteral("a\r\nb\r\n"));
    int changes = 0;
    m.onChange = [&] { ++changes; };
    m.addLine(QStringLiteral("c"));
    // Only that a change is reported is fixed here, not how many times.
    EXPECT_GE(changes, 1);
}

TEST(MemoLines, TheSameLinesAreSetOnlyWhenTheTextChangedSince)
{
    TMemo m;
    int changes = 0;
    m.onChange = [&] { ++changes; };
    const QStringList lines = {QStringLiteral("a"), QStringLiteral("b")};
    m.setLines(lines);
    // Equal lines in another list object count as the same, so the second call leaves the text
    // alone and the count stays at 1.
    m.setLines(QStringList(lines));
    EXPECT_EQ(changes, 1);
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // Five ways the text can change after setLines, the last through Qt's own editing calls. If
    // one of them went unnoticed, the next setLines would take the lines as already shown and
    // leave the changed text standing.
    const Case cases[] = {
        {"added", [&] { m.addLine(QStringLiteral("c")); }},
        {"cleared", [&] { m.clearLines(); }},
        {"deleted", [&] { m.deleteLine(0); }},
        {"text set", [&] { m.setText(QStringLiteral("a\r\nb\r\n")); }},
        {"typed", [&] { m.moveCursor(QTextCursor::End); m.insertPlainText(QStringLiteral("x")); }},
    };
    for (const Case& c : cases) {
        c.change();
        m.setLines(lines);
        EXPECT_EQ(m.lines(), lines) << c.what;
    }
    // The cases above ran the handler too, so the count starts afresh.
    changes = 0;
    m.setLines({QStringLiteral("a")});
    EXPECT_EQ(m.lines(), QStringList{QStringLiteral("a")});
    EXPECT_EQ(changes, 1);
}

TEST(MemoLines, AddedAtOnceAsOneByOne)
{
    // Empty, without a final line end, and with one: these decide whether the first added line
    // needs a line break before it. The additions include empty lines and texts with line breaks
    // inside, at the start and at the end.
    const QStringList starts = {QString(), QStringLiteral("p\r\nq"), QStringLiteral("p\r\n")};
    const QList<QStringList> adds = {
        {},
        {QString()},
        {QStringLiteral("s"), QStringLiteral("t\r\nu"), QString(), QStringLiteral("v")},
        {QString(), QString(), QStringLiteral("x")},
        {QStringLiteral("\r\na:"), QStringLiteral("b\r\n"), QStringLiteral("c")},
    };
    for (const QString& start : starts)
        for (const QStringList& add : adds) {
            TMemo one, all;
            one.setText(start);
            all.setText(start);
            for (const QString& l : add)
                one.addLine(l);
            int changes = 0;
            // Hooked up after the start text is set, so only addLines is counted.
            all.onChange = [&] { ++changes; };
            all.addLines(add);
            EXPECT_EQ(all.toPlainText(), one.toPlainText()) << start.toStdString() << " + " << add.join('|').toStdString();
            // Adding several lines at once is one change however many there are, and adding none
            // is no change.
            EXPECT_EQ(changes, add.isEmpty() ? 0 : 1);
        }
}

TEST(HandlerErrors, AreShownAsMessagesNotThrown)
{
    // Declared before the scope that uses it, so it still exists when the scope ends.
    TRecordingMessages fake;
    TScopedMessages scope(fake);
    TCheckBox cb;
    cb.onClick = [] { throw std::runtime_error("Felaktigt värde"); };
    // The exception must be caught before it reaches Qt, which does not support exceptions passing
    // through its event handling.
    EXPECT_NO_THROW(cb.setChecked(true));
    // Stops here when nothing was recorded, as the next lines read the first entry.
    ASSERT_EQ(fake.entries.size(), 1u);
    EXPECT_EQ(fake.entries[0].type, TMsgDlgType::Error);
    EXPECT_EQ(fake.entries[0].text, QStringLiteral("Felaktigt värde"));
    TComboBox combo;
    combo.setItems({QStringLiteral("a"), QStringLiteral("b")});
    // A thrown value that is no std::exception has no what() to show; only that one more message
    // appears is checked, not its text.
    combo.onChange = [] { throw 42; };
    EXPECT_NO_THROW(keyClick(&combo, Qt::Key_Down));
    EXPECT_EQ(fake.entries.size(), 2u);
}
