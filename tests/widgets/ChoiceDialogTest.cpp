// The choice dialog as the Qt service shows it: each choice a command button
// whose title and explanation are drawn whole, the dialog on a 1366 x 768
// screen, and Enter taking the default choice.
#include "widgets/AppState.h"
#include "widgets/Messages.h"

#include <QApplication>
#include <QCommandLinkButton>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace stemlyx;

namespace {

// The dialog the Qt service has open.
QDialog* OpenChoiceDialog()
{
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        return d;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// Runs the Qt service's choice dialog; `look` sees it while it is open and
// closes it (else it is rejected). The index chosen.
int ChooseThroughQt(const QString& caption, const QString& text, const QStringList& choices, int defaultChoice,
                    const std::function<void(QDialog&)>& look)
{
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QPointer<QDialog> dlg = OpenChoiceDialog();
        if (!dlg)
            return;
        seen = true;
        for (int k = 0; k < 4; ++k)
            QApplication::processEvents();
        look(*dlg);
        if (dlg && dlg->isVisible())
            dlg->reject();
    });
    IMessageService& installed = Messages();
    SetMessages(nullptr);
    const int chosen = Messages().choose(caption, text, choices, defaultChoice);
    SetMessages(&installed);
    EXPECT_TRUE(seen);
    return chosen;
}

void PressEnter(QDialog& dlg)
{
    QWidget* target = dlg.focusWidget() ? dlg.focusWidget() : &dlg;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

const QString kModuleQuestion = QStringLiteral("Bearbetning med beräkningsmodulen Xylocalc");
const QStringList kModuleChoices{
    QStringLiteral("Bearbeta med Xylocalc\nBehövs vid upprensning av stammar, beräkning av skogsbränsle m.m."),
    QStringLiteral("Hoppa över")};
const QStringList kPresentationChoices{
    QStringLiteral("Aggregera eller dela upp filer\nMöjlighet till att dela upp eller aggregera flera hpr-filer i en "
                   "redovisning."),
    QStringLiteral("Hoppa över\nVarje hpr-fil redovisas för sig.")};

} // namespace

// Each choice's title is the button's one line and its explanation the
// button's description, which wraps: the dialog gives every button at least
// the height its text needs at its width, and the button, its explanation's
// lines and the dialog stay on a 1366 x 768 screen.
TEST(ChoiceDialog, EveryChoiceIsDrawnWhole)
{
    QString longer = QStringLiteral("Titel\n");
    for (int k = 0; k < 12; ++k)
        longer += QStringLiteral("en förklaring som går över flera rader ");
    const struct {
        const char* name;
        QString text;
        QStringList choices;
    } cases[] = {
        {"module question", kModuleQuestion, kModuleChoices},
        {"presentation question", QStringLiteral("Presentation"), kPresentationChoices},
        {"an explanation over several lines", QStringLiteral("Fråga"), {longer, QStringLiteral("Nej")}},
    };
    for (const bool swedish : {true, false})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (swedish ? ", Swedish" : ", English"));
            MainSwedish = swedish;
            ChooseThroughQt(QStringLiteral("Import av filer"), c.text, c.choices, 0, [&](QDialog& dlg) {
                const QList<QCommandLinkButton*> buttons = dlg.findChildren<QCommandLinkButton*>();
                ASSERT_EQ(buttons.size(), c.choices.size());
                const QRect inside = dlg.rect();
                const QRect screen(QPoint(0, 0), QSize(1366, 768));
                EXPECT_LE(dlg.frameGeometry().width(), screen.width());
                EXPECT_LE(dlg.frameGeometry().height(), screen.height());
                EXPECT_TRUE(dlg.screen()->availableGeometry().contains(dlg.frameGeometry()))
                    << dlg.frameGeometry().width() << "x" << dlg.frameGeometry().height();
                for (int i = 0; i < buttons.size(); ++i) {
                    QCommandLinkButton* b = buttons[i];
                    const QString& choice = c.choices[i];
                    const qsizetype cut = choice.indexOf(QLatin1Char('\n'));
                    EXPECT_EQ(b->text(), choice.left(cut));
                    EXPECT_EQ(b->description(), cut < 0 ? QString() : choice.mid(cut + 1));
                    EXPECT_FALSE(b->text().contains(QLatin1Char('\n')));
                    EXPECT_GE(b->height(), b->heightForWidth(b->width())) << i;
                    EXPECT_TRUE(inside.contains(b->geometry())) << i;
                    if (!b->description().isEmpty()) {
                        // A lower bound of the explanation's height: wrapped
                        // in the whole button's width, under the title.
                        const int lines = QFontMetrics(b->font())
                                              .boundingRect(QRect(0, 0, b->width(), 10000), Qt::TextWordWrap,
                                                            b->description())
                                              .height();
                        EXPECT_GE(b->height(), lines + QFontMetrics(b->font()).height()) << i;
                    }
                }
                const auto* label = dlg.findChild<QLabel*>();
                ASSERT_NE(label, nullptr);
                EXPECT_EQ(label->text(), c.text);
                EXPECT_GE(label->height(), label->heightForWidth(label->width()));
            });
        }
    MainSwedish = true;
}

// Enter takes the default choice, whichever it is; Escape cancels.
TEST(ChoiceDialog, EnterTakesTheDefaultChoice)
{
    for (const int def : {0, 1}) {
        SCOPED_TRACE(def);
        const int chosen =
            ChooseThroughQt(QStringLiteral("Import av filer"), kModuleQuestion, kModuleChoices, def, [&](QDialog& dlg) {
                const QList<QCommandLinkButton*> buttons = dlg.findChildren<QCommandLinkButton*>();
                ASSERT_EQ(buttons.size(), 2);
                EXPECT_TRUE(buttons[def]->isDefault());
                EXPECT_FALSE(buttons[1 - def]->isDefault());
                PressEnter(dlg);
            });
        EXPECT_EQ(chosen, def);
    }
    const int cancelled =
        ChooseThroughQt(QStringLiteral("Import av filer"), kModuleQuestion, kModuleChoices, 1, [](QDialog& dlg) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(dlg.focusWidget() ? dlg.focusWidget() : &dlg, &press);
        });
    EXPECT_EQ(cancelled, -1);
}
