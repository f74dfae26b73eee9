/*
 * Checks the places where the program meets its surroundings (message boxes, the settings file,
 * the shell, the main frame and child windows) by putting recording fakes, hooks or a temporary
 * folder in their place. The services are reached through process-wide functions and globals, so a
 * replacement stays in force until it is taken out. TScopedMessages does that at the end of its
 * scope, while the frame, shell hook, child factory and folders are put back by hand. Replacements
 * often refer to locals of the test, so they must be removed before those locals die.
 */
#include "common/Errors.h"
#include "widgets/AppState.h"
#include "widgets/MdiChild.h"
#include "widgets/Messages.h"
#include "widgets/Platform.h"
#include "widgets/RecordingFakes.h"
#include "widgets/UserSettings.h"

#include "../support/ShownBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

using namespace stemlyx;

// ---- messages -------------------------------------------------------------

TEST(MessageService, FakeRecordsAndAnswersFromScripts)
{
    TRecordingMessages fake;
    TScopedMessages scope(fake);
    // Answers are used up from front to back: the first question gets Yes, the second No, and the
    // third finds nothing left and gets None.
    fake.answers = {TModalResult::Yes, TModalResult::No};
    fake.choiceAnswers = {1};
    // This is one answer holding two paths, not two answers. The first openFileDialog call
    // therefore returns both files, and the second has no script and returns false.
    fake.openFileAnswers = {{QStringLiteral("/data/a.hpr"), QStringLiteral("/data/b.hpr")}};

    Messages().showMessage(QStringLiteral("Den aktuella filen innehåller inte några stammar."));
    EXPECT_EQ(Messages().question(QStringLiteral("Fortsätta?")), TModalResult::Yes);
    EXPECT_EQ(Messages().question(QStringLiteral("Igen?"), mbYes | mbNo | mbCancel), TModalResult::No);
    EXPECT_EQ(Messages().question(QStringLiteral("Oskriptad")), TModalResult::None);
    Messages().error(QStringLiteral("Fel"));
    // Choices have a queue of their own, so the scripted 1 is still waiting here although the
    // questions have used up theirs. The next choose call finds the queue empty and gets -1.
    EXPECT_EQ(Messages().choose(QStringLiteral("Import av filer"), QStringLiteral("Hur?"),
                                {QStringLiteral("Var för sig"), QStringLiteral("Aggregerat")}),
              1);
    EXPECT_EQ(Messages().choose(QStringLiteral("c"), QStringLiteral("t"), {QStringLiteral("x")}), -1);
    QStringList files;
    TFileDialogRequest req;
    req.title = QStringLiteral("Välj hpr-filer");
    req.multiSelect = true;
    EXPECT_TRUE(Messages().openFileDialog(req, files));
    EXPECT_EQ(files.size(), 2);
    EXPECT_FALSE(Messages().openFileDialog(req, files));
    QString path;
    EXPECT_FALSE(Messages().saveFileDialog(req, path));
    EXPECT_FALSE(Messages().browseFolder(QStringLiteral("Mapp"), path));

    // The list ends with the text of the second choose call: the file and folder dialogs that
    // followed were recorded as entries but add nothing to texts().
    EXPECT_EQ(fake.texts(),
              (QStringList{QStringLiteral("Den aktuella filen innehåller inte några stammar."), QStringLiteral("Fortsätta?"),
                           QStringLiteral("Igen?"), QStringLiteral("Oskriptad"), QStringLiteral("Fel"),
                           QStringLiteral("Hur?"), QStringLiteral("t")}));
    // Entries stand in call order, counted from 0 and including calls without a script: [1] is the
    // first question, [4] the error, [5] the first choose and [7] the first openFileDialog.
    EXPECT_EQ(fake.entries[1].type, TMsgDlgType::Confirmation);
    EXPECT_EQ(fake.entries[2].buttons, mbYes | mbNo | mbCancel);
    EXPECT_EQ(fake.entries[4].type, TMsgDlgType::Error);
    EXPECT_EQ(fake.entries[5].caption, QStringLiteral("Import av filer"));
    EXPECT_EQ(fake.entries[7].kind, TRecordingMessages::Kind::OpenFile);
    EXPECT_TRUE(fake.entries[7].request.multiSelect);
}

TEST(MessageService, ScopedServicesNestAndRestore)
{
    // Both fakes are declared outside the scopes that install them, so neither is destroyed while
    // Messages() can still return it.
    TRecordingMessages outer, inner;
    {
        TScopedMessages a(outer);
        {
            TScopedMessages b(inner);
            Messages().showMessage(QStringLiteral("inner"));
        }
        Messages().showMessage(QStringLiteral("outer"));
    }
    EXPECT_EQ(inner.texts(), QStringList{QStringLiteral("inner")});
    EXPECT_EQ(outer.texts(), QStringList{QStringLiteral("outer")});
    // With both scopes closed, the outer fake must be gone too. The cast gives both sides the same
    // pointer type, so the comparison is between the interface addresses.
    EXPECT_NE(&Messages(), static_cast<IMessageService*>(&outer));
}

TEST(MessageService, ModalFormsRunThroughScripts)
{
    TRecordingMessages fake;
    TScopedMessages scope(fake);
    QDialog dlg;
    dlg.setObjectName(QStringLiteral("Form2"));
    dlg.setWindowTitle(QStringLiteral("Select StemKeys"));
    bool sawDialog = false;
    // The script stands in for the user: it receives the dialog passed to execModal, and its
    // return value becomes the result. Comparing addresses proves that the same dialog object
    // arrives, not just one with equal properties.
    fake.modalScripts.push_back([&](QDialog& d) {
        sawDialog = &d == &dlg;
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(Messages().execModal(dlg), QDialog::Accepted);
    EXPECT_TRUE(sawDialog);
    EXPECT_EQ(Messages().execModal(dlg), QDialog::Rejected); // no script left
    // The second run had no script and was answered with Rejected, yet it is recorded as well. An
    // entry takes its text from the object name and its caption from the window title.
    ASSERT_EQ(fake.entries.size(), 2u);
    EXPECT_EQ(fake.entries[0].kind, TRecordingMessages::Kind::Modal);
    EXPECT_EQ(fake.entries[0].text, QStringLiteral("Form2"));
    EXPECT_EQ(fake.entries[0].caption, QStringLiteral("Select StemKeys"));
}

TEST(MessageService, ExceptionsBecomeTheirExactMessages)
{
    // The exception is thrown inside a callable, so that it is raised within InvokeHandler and not
    // while the table is being built. Throwing the int 17 covers exceptions that do not derive
    // from std::exception; they carry no text, so the message depends on the language.
    struct Case {
        std::function<void()> thrower;
        bool swedish;
        QString text;
    };
    const Case cases[] = {
        {[] { throw ERunError::invalidFloat("1,5"); }, true, QStringLiteral("'1,5' is not a valid floating point value")},
        {[] { throw std::runtime_error("Fil saknas: ö.hpr"); }, true, QStringLiteral("Fil saknas: ö.hpr")},
        {[] { throw 17; }, true, QStringLiteral("Ett okänt fel inträffade.")},
        {[] { throw 17; }, false, QStringLiteral("An unknown error occurred.")},
    };
    TRecordingMessages fake;
    TScopedMessages scope(fake);
    for (const auto& c : cases) {
        MainSwedish = c.swedish;
        // Without clearing, the second case would find two entries and fail the size check.
        fake.clear();
        InvokeHandler(c.thrower);
        ASSERT_EQ(fake.entries.size(), 1u);
        EXPECT_EQ(fake.entries[0].text, c.text);
        EXPECT_EQ(fake.entries[0].type, TMsgDlgType::Error);
    }
    // The language is global, so it is set back to Swedish, the value ResetAppState also gives.
    // The last check then shows that a handler that does not throw produces no message.
    MainSwedish = true;
    fake.clear();
    InvokeHandler([] {});
    EXPECT_TRUE(fake.entries.empty());
}

TEST(MessageService, LongTextsGiveABoxThatFitsTheScreen)
{
    QString oneLine, manyLines;
    // One text is very wide and the other very tall: 5000 pieces of 8 characters make 40000
    // characters without a line break, while the other has 5000 short lines.
    for (int k = 0; k < 5000; ++k) {
        oneLine += QString::number(100000 + k) + QStringLiteral(", ");
        manyLines += QStringLiteral("Line %1\r\n").arg(k);
    }
    const struct {
        const char* name;
        QString text;
        bool cut;
    } cases[] = {
        {"short", QStringLiteral("Two lines\rof text"), false},
        {"one long line", oneLine, true},
        {"many lines", manyLines, true},
        {"a long path", QStringLiteral("File: ") + QString(180, u'p'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString fitted = FittedBoxText(c.text);
        // A text that fits must come back unchanged, including the lone \r in the short case. Only
        // the two oversized texts may differ from their source.
        EXPECT_EQ(fitted == c.text, !c.cut);
        if (c.cut) {
            EXPECT_TRUE(fitted.endsWith(QStringLiteral("...")));
            // Line ends as the box shows them.
            EXPECT_TRUE(QString(c.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).startsWith(fitted.left(50)));
        }
        // The full text is passed here, not the fitted one, so the measured box belongs to what a
        // caller would hand over. The OK button must lie inside the frame, or the user could not
        // reach it to close the box.
        const stemlyx::testing::TShownBox shown = stemlyx::testing::ShowThroughQt(c.text);
        ASSERT_TRUE(shown.seen);
        EXPECT_LE(shown.frame.height(), 768);
        EXPECT_LE(shown.frame.width(), 1366);
        EXPECT_TRUE(shown.frame.contains(shown.ok));
    }
}

TEST(MessageService, FirstItemsAndTheCountOfTheRest)
{
    QStringList items;
    for (int k = 1; k <= 12; ++k)
        items << QString::number(k);
    // The cases sit around the limit of ten: 10 items are listed in full with no tail, 11 give ten
    // and "and 1 more", and 12 give ten and "och 2 till". An empty list gives an empty text.
    const struct {
        int count;
        bool swedish;
        QString text;
    } cases[] = {
        {0, false, QString()},
        {3, false, QStringLiteral("1; 2; 3")},
        {10, false, QStringLiteral("1; 2; 3; 4; 5; 6; 7; 8; 9; 10")},
        {11, false, QStringLiteral("1; 2; 3; 4; 5; 6; 7; 8; 9; 10; and 1 more: see the log")},
        {12, true, QStringLiteral("1; 2; 3; 4; 5; 6; 7; 8; 9; 10; och 2 till: se loggen")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FirstItemsText(items.mid(0, c.count), QStringLiteral("; "), c.swedish), c.text) << c.count;
}

TEST(MessageService, FilterPairsBecomeQtFilters)
{
    struct Case {
        const char* pairs;
        const char* qt;
    };
    // Input is label|pattern pairs. A label that already shows its pattern is kept as it is, even
    // with semicolons inside; otherwise the pattern is added in parentheses with spaces for
    // semicolons, so "Text|*.txt;*.csv" becomes "Text (*.txt *.csv)". Parentheses holding other
    // words, as in "Alla (alla filer)", do not count as a pattern. A label without a pattern gets
    // *, and several pairs are joined with ";;".
    const Case cases[] = {
        {"hpr-filer (*.hpr)|*.hpr", "hpr-filer (*.hpr)"},
        {"hpr files (*.hpr)|*.hpr", "hpr files (*.hpr)"},
        {"JPEG (*.jpg)|*.jpg", "JPEG (*.jpg)"},
        {"shapefiler (*.shp)|*.shp", "shapefiler (*.shp)"},
        {"Text|*.txt;*.csv", "Text (*.txt *.csv)"},
        {"pri/hpr (*.pri;*.hpr)|*.pri;*.hpr", "pri/hpr (*.pri;*.hpr)"},
        {"Alla (alla filer)|*.*", "Alla (alla filer) (*.*)"},
        {"XML|*.xml|Alla|*.*", "XML (*.xml);;Alla (*.*)"},
        {"Odd", "Odd (*)"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtFilterFromPairs(QString::fromUtf8(c.pairs)), QString::fromUtf8(c.qt)) << c.pairs;
}

// ---- per-user settings ----------------------------------------------------

class UserSettingsTest : public ::testing::Test {
protected:
    // Sends the settings to a fresh folder for each test, so the user's own file is not touched
    // and no test sees values left by another. If the folder cannot be made, the fatal assertion
    // keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        SetUserSettingsFolder(dir_.path());
    }
    // Runs before dir_ is destroyed, so the settings no longer point at the folder when it is
    // deleted.
    void TearDown() override { SetUserSettingsFolder(QString()); }
    QString iniPath(const char* app = "Stemlyx") const
    {
        return dir_.path() + QStringLiteral("/Silvanor/") + QString::fromLatin1(app) + QStringLiteral(".ini");
    }
    // Stores a value through plain QSettings, bypassing the program's own writer, so that tests
    // can plant text the writer would not produce. The local QSettings writes the file when it is
    // destroyed on return, so the value is on disk before the caller reads.
    void writeRaw(const QString& section, const QString& name, const QString& value)
    {
        QSettings s(iniPath(), QSettings::IniFormat);
        s.setValue(section + QLatin1Char('/') + name, value);
    }
    QTemporaryDir dir_;
};

TEST_F(UserSettingsTest, DefaultsWhenNothingIsStored)
{
    EXPECT_TRUE(ReadSwedishSetting());
    EXPECT_EQ(ReadCoordSystSetting(), QStringLiteral("SWEREF99"));
    EXPECT_FALSE(ReadParseDiameterVectorSetting());
    EXPECT_FALSE(QFile::exists(iniPath())); // reading creates nothing
}

TEST_F(UserSettingsTest, BooleansAreReadAsIntegers)
{
    struct Case {
        const char* stored;
        bool fallback;
        bool expected;
    };
    // Text that parses as an integer is true unless it is zero, so "2" and "-1" are true and " 0 "
    // is false despite its spaces. Anything else, including "true", "1.0" and the empty text,
    // gives the fallback: "true" yields false with fallback false and true with fallback true.
    const Case cases[] = {
        {"1", false, true}, {"0", true, false}, {"2", false, true}, {"-1", false, true},
        {" 0 ", true, false}, {"true", false, false}, {"true", true, true}, {"", true, true},
        {"ja", false, false}, {"1.0", false, false},
    };
    for (const auto& c : cases) {
        writeRaw(QStringLiteral("Settings"), QStringLiteral("Flag"), QString::fromLatin1(c.stored));
        TUserSettings s;
        EXPECT_EQ(s.readBool(QStringLiteral("Settings"), QStringLiteral("Flag"), c.fallback), c.expected)
            << "'" << c.stored << "' fallback " << c.fallback;
    }
}

TEST_F(UserSettingsTest, CoordinateSystemFallsBackToSweref)
{
    struct Case {
        const char* stored;
        const char* read;
    };
    // Only the two exact names are accepted, with case counting: "lks92_latvia" and the shortened
    // "LKS92" both read as SWEREF99.
    const Case cases[] = {
        {"SWEREF99", "SWEREF99"}, {"LKS92_Latvia", "LKS92_Latvia"}, {"lks92_latvia", "SWEREF99"},
        {"RT90", "SWEREF99"},     {"", "SWEREF99"},                 {"LKS92", "SWEREF99"},
    };
    for (const auto& c : cases) {
        writeRaw(QStringLiteral("Language"), QStringLiteral("CoordSyst"), QString::fromLatin1(c.stored));
        EXPECT_EQ(ReadCoordSystSetting(), QString::fromLatin1(c.read)) << c.stored;
    }
}

TEST_F(UserSettingsTest, WrittenValuesUseTheStoredFormat)
{
    WriteSwedishSetting(false);
    WriteCoordSystSetting(QStringLiteral("LKS92_Latvia"));
    WriteParseDiameterVectorSetting(true);
    // Reading the file with plain QSettings pins the stored form, which the program's own readers
    // could not reveal: booleans must be "0" and "1", since the word "true" would be read back as
    // the fallback.
    QSettings raw(iniPath(), QSettings::IniFormat);
    EXPECT_EQ(raw.value(QStringLiteral("Language/Swedish")).toString(), QStringLiteral("0"));
    EXPECT_EQ(raw.value(QStringLiteral("Language/CoordSyst")).toString(), QStringLiteral("LKS92_Latvia"));
    EXPECT_EQ(raw.value(QStringLiteral("Settings/ParseDiameterVector")).toString(), QStringLiteral("1"));
    EXPECT_FALSE(ReadSwedishSetting());
    EXPECT_EQ(ReadCoordSystSetting(), QStringLiteral("LKS92_Latvia"));
    EXPECT_TRUE(ReadParseDiameterVectorSetting());
}

TEST_F(UserSettingsTest, OtherApplicationsHaveTheirOwnStore)
{
    TUserSettings module(QStringLiteral("Run_Xylocalc"));
    module.writeString(QStringLiteral("Run"), QStringLiteral("Status"), QStringLiteral("OK"));
    module.writeInteger(QStringLiteral("Run"), QStringLiteral("Count"), 12);
    // Flushing writes the pending values out, so the file exists for the next check while module
    // is still alive.
    module.flush();
    EXPECT_TRUE(QFile::exists(iniPath("Run_Xylocalc")));
    TUserSettings again(QStringLiteral("Run_Xylocalc"));
    EXPECT_EQ(again.readString(QStringLiteral("Run"), QStringLiteral("Status"), QString()), QStringLiteral("OK"));
    EXPECT_EQ(again.readInteger(QStringLiteral("Run"), QStringLiteral("Count"), 0), 12);
    // A missing value returns the fallback without storing it, which the valueExists check right
    // after confirms.
    EXPECT_EQ(again.readString(QStringLiteral("Run"), QStringLiteral("Error"), QStringLiteral("none")),
              QStringLiteral("none"));
    EXPECT_FALSE(again.valueExists(QStringLiteral("Run"), QStringLiteral("Error")));
    // The default store must not see what was written under the other application name.
    EXPECT_FALSE(TUserSettings().valueExists(QStringLiteral("Run"), QStringLiteral("Status")));
}

// ---- platform -------------------------------------------------------------

TEST(Platform, ProgramFolderCanBeRedirected)
{
    // Kept so that the last check can show that an empty folder name brings back the real
    // location.
    const QString real = ProgramFolder();
    EXPECT_TRUE(real.endsWith(QLatin1Char('/')));
    EXPECT_EQ(real, QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    // The result ends in exactly one slash, whether or not the given folder had one, so callers
    // can append a file name directly.
    SetProgramFolder(QStringLiteral("/opt/stemlyx"));
    EXPECT_EQ(ProgramFolder(), QStringLiteral("/opt/stemlyx/"));
    SetProgramFolder(QStringLiteral("/opt/other/"));
    EXPECT_EQ(ProgramFolder(), QStringLiteral("/opt/other/"));
    SetProgramFolder(QString());
    EXPECT_EQ(ProgramFolder(), real);
}

TEST(Platform, ShellOpenGoesThroughTheHook)
{
    QStringList opened;
    // The hook's return value becomes the result of ShellOpen, so one target succeeds and the
    // other fails without starting anything. It holds a reference to opened and must be removed
    // before that list goes out of scope.
    SetShellOpenHook([&](const QString& t) {
        opened << t;
        return t.startsWith(QLatin1String("mailto:"));
    });
    EXPECT_TRUE(ShellOpen(QStringLiteral("mailto:a@b.se?subject=Stemlyx")));
    EXPECT_FALSE(ShellOpen(QStringLiteral("/tmp/XylocalcSEditor.exe")));
    SetShellOpenHook(nullptr);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("mailto:a@b.se?subject=Stemlyx"),
                                   QStringLiteral("/tmp/XylocalcSEditor.exe")}));
}

// ---- application state ----------------------------------------------------

TEST(AppState, ShortenSDCTagTable)
{
    // Builds a name with its dot at a chosen position: the start text, b's up to the dot, then
    // digits up to the total length. Each digit is the last digit of its index, so name(58, 70)
    // ends in "890123456789" and a wrong cut shows in the result.
    auto name = [&](int dotPos, int total, const QString& start = QStringLiteral("gpx")) {
        // dotPos and total count from 1, as the rule does.
        QString s = start + QString(dotPos - 1 - start.size(), QLatin1Char('b')) + QLatin1Char('.');
        while (s.size() < total)
            s += QChar(QLatin1Char('0' + s.size() % 10));
        return s;
    };
    struct Case {
        QString in;
        QString out;
    };
    const QString n70 = name(58, 70);
    const QString n60 = name(58, 60);
    // A name is shortened only when it starts with lower-case "gpx" and its first dot is the 58th
    // character. The first 18 characters stay, "___" replaces those up to the 60th, and the rest
    // follows: 70 characters become 18 + 3 + 10 = 31. With exactly 60 there is no rest. A dot one
    // place off, "GPX" or "xgpx" leaves the name alone.
    const Case cases[] = {
        {n70, n70.left(18) + QStringLiteral("___") + n70.mid(60)},
        {n60, n60.left(18) + QStringLiteral("___")},
        {name(57, 70), name(57, 70)},
        {name(59, 70), name(59, 70)},
        {name(58, 70, QStringLiteral("GPX")), name(58, 70, QStringLiteral("GPX"))},
        {name(58, 70, QStringLiteral("xgpx")), name(58, 70, QStringLiteral("xgpx"))},
        {QStringLiteral("Skördeområde Östra.2021.hpr"), QStringLiteral("Skördeområde Östra.2021.hpr")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortenSDCTag(c.in), c.out) << c.in.toStdString();
    EXPECT_EQ(ShortenSDCTag(n70).size(), 31);
    // Guards the helper itself: position 58 counted from 1 is index 57.
    EXPECT_EQ(n70.indexOf(QLatin1Char('.')), 57);
}

TEST(AppState, FileNamePartTable)
{
    struct Case {
        const char* path;
        const char* name;
    };
    // Both kinds of slash separate folders on every platform, and the last one of either kind
    // decides. A path ending in a slash has no name part, and one without a slash is returned
    // whole.
    const Case cases[] = {
        {"/home/u/data/a.hpr", "a.hpr"},
        {"C:\\Data\\Skogen\\b.hpr", "b.hpr"},
        {"mixed/dir\\c.hpr", "c.hpr"},
        {"plain.hpr", "plain.hpr"},
        {"/ends/with/", ""},
        {"Settings", "Settings"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileNamePart(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
}

TEST(AppState, DotDecimalSeparatorIsAppliedProcessWide)
{
    // Swedish writes a decimal comma, so starting from it makes the change to a dot visible. On a
    // machine that already used a dot, the Qt checks could pass with nothing applied.
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    std::setlocale(LC_NUMERIC, "");
    ApplyDotDecimalSeparator();
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
    EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral("."));
    // Besides the dot, this pins that no thousands separator is put in: 1234.5 must not become
    // "1,234.5".
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 1), QStringLiteral("1234.5"));
    EXPECT_EQ(DotFormatSettings().toString(0.25), QStringLiteral("0.25"));
    char buf[32];
    // snprintf follows the C locale and not QLocale, so both have to be switched.
    std::snprintf(buf, sizeof buf, "%.2f", 3.5);
    EXPECT_STREQ(buf, "3.50");
    bool ok = false;
    EXPECT_DOUBLE_EQ(QLocale().toDouble(QStringLiteral("2.75"), &ok), 2.75);
    EXPECT_TRUE(ok);
}

TEST(AppState, ResetGivesTheStartValues)
{
    // Each variable first gets a value different from its start value, so a variable that the
    // reset forgot would fail its check below.
    MainSwedish = false;
    CoordSyst = QStringLiteral("LKS92_Latvia");
    ParseDiameterVector = true;
    AggregateReading = true;
    CurrentFileText = QStringLiteral("x");
    OpenFileList = {QStringLiteral("a")};
    LoadedFilesMask = 6;
    StemTotal = 10;
    ResetAppState();
    EXPECT_TRUE(MainSwedish);
    EXPECT_EQ(CoordSyst, QStringLiteral("SWEREF99"));
    EXPECT_FALSE(ParseDiameterVector);
    EXPECT_FALSE(AggregateReading);
    EXPECT_TRUE(CurrentFileText.isEmpty());
    EXPECT_TRUE(OpenFileList.isEmpty());
    EXPECT_EQ(LoadedFilesMask, 0);
    EXPECT_EQ(StemTotal, 0);
}

TEST(AppState, FrameServicesWithAndWithoutAFrame)
{
    // Headless: nothing happens and nothing fails.
    ProgressShow(true);
    ProgressSetPosition(50);
    EXPECT_EQ(AppFrame().progressBar(), nullptr);
    // Filled beforehand to show that a refused selection also empties the caller's list and does
    // not leave old keys in it.
    QStringList lines{QStringLiteral("old")};
    EXPECT_FALSE(AppFrame().selectStemKeys(lines));
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(AppFrame().createChild(QStringLiteral("a.hpr")), nullptr);

    TRecordingFrame frame;
    QProgressBar bar;
    bar.hide();
    frame.bar = &bar;
    SetAppFrame(&frame);
    ProgressShow(true);
    EXPECT_FALSE(bar.isHidden());
    struct Case {
        int set, value;
    };
    // QProgressBar ignores values outside its range, so limiting must happen before the bar is
    // set: an unlimited 140 would leave it at 20, not 100, and -3 would then leave it at 100, not
    // 0.
    for (const Case& c : {Case{20, 20}, Case{140, 100}, Case{-3, 0}, Case{90, 90}}) {
        ProgressSetPosition(c.set);
        EXPECT_EQ(bar.value(), c.value) << c.set;
    }
    ProgressShow(false);
    EXPECT_TRUE(bar.isHidden());
    AppFrame().showBusy(QStringLiteral("Läser in filer"));
    EXPECT_TRUE(frame.busyVisible);
    AppFrame().hideBusy();
    EXPECT_FALSE(frame.busyVisible);
    EXPECT_EQ(frame.busyTexts, QStringList{QStringLiteral("Läser in filer")});
    frame.stemKeyLines = {QStringLiteral("12"), QStringLiteral("13")};
    frame.stemKeysConfirmed = true;
    EXPECT_TRUE(AppFrame().selectStemKeys(lines));
    EXPECT_EQ(lines, frame.stemKeyLines);
    // The frame and the bar are locals, so the global pointer must be cleared before they are
    // destroyed. Calls then behave as they did without a frame.
    SetAppFrame(nullptr);
    EXPECT_EQ(AppFrame().progressBar(), nullptr);
}

TEST(AppState, ChildFactoryIsRegisteredOnce)
{
    // Relies on no factory having been registered earlier in the same process.
    EXPECT_FALSE(ChildFactory());
    int made = 0;
    // Returns no widget because only the call itself is counted. The lambda refers to made, so it
    // must be unregistered before the test returns.
    SetChildFactory([&]() -> QWidget* {
        ++made;
        return nullptr;
    });
    ASSERT_TRUE(ChildFactory());
    ChildFactory()();
    EXPECT_EQ(made, 1);
    SetChildFactory(nullptr);
    EXPECT_FALSE(ChildFactory());
}

// ---- child windows --------------------------------------------------------

namespace {

// Records the order in which the two closing hooks run and lets the test decide whether a close is
// allowed. The base class calls the hooks; nothing here closes the window itself.
class TProbeChild : public TMdiChild {
public:
    // Must be set before the first close, as both hooks use it without a null check, and the
    // vector must outlive the window.
    std::vector<std::string>* log = nullptr;
    bool allowClose = true;

protected:
    bool formCloseQuery() override
    {
        log->push_back("query");
        return allowClose;
    }
    void formClose() override { log->push_back("close"); }
};

} // namespace

TEST(MdiChild, ClosingRunsQueryCloseAndTellsTheFrameOnce)
{
    TRecordingFrame frame;
    SetAppFrame(&frame);
    QMdiArea area;
    area.resize(600, 400);
    area.show();
    std::vector<std::string> log;
    auto* child = new TProbeChild;
    child->log = &log;
    // addSubWindow wraps the child and takes it over, so the test does not delete it. The QPointer
    // turns null when the subwindow is destroyed, which lets the test check for deletion without
    // touching a dead object.
    QPointer<QMdiSubWindow> sub = area.addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();

    // A refused close must stop after the query: no "close" in the log, the window still visible
    // and the frame not told.
    child->allowClose = false;
    child->closeWindow();
    EXPECT_EQ(log, (std::vector<std::string>{"query"}));
    EXPECT_TRUE(sub->isVisible());
    EXPECT_TRUE(frame.destroyed.empty());

    child->allowClose = true;
    child->close(); // closed on its own: the frame around it follows
    // The surrounding subwindow closes by way of later events, so they are pumped for at most five
    // rounds, stopping early once it is gone. The limit keeps a failure from hanging the test.
    for (int i = 0; i < 5 && sub; ++i)
        QApplication::processEvents();
    // Deletion on close is deferred, and processEvents called outside a running event loop does
    // not carry it out, so those events are sent explicitly.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The log holds the refused attempt's query first. The second attempt adds one query and one
    // close, so the subwindow following its child must not ask the user again.
    EXPECT_EQ(log, (std::vector<std::string>{"query", "query", "close"}));
    ASSERT_EQ(frame.destroyed.size(), 1u);
    EXPECT_TRUE(sub.isNull());
    SetAppFrame(nullptr);
}

TEST(MdiChild, ClosingTheFrameClosesTheForm)
{
    TRecordingFrame frame;
    SetAppFrame(&frame);
    QMdiArea area;
    area.show();
    std::vector<std::string> log;
    auto* child = new TProbeChild;
    child->log = &log;
    QPointer<QMdiSubWindow> sub = area.addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    // The reverse direction: closing starts at the subwindow, as with its title bar button, and
    // has to reach the child's hooks.
    sub->close();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(log, (std::vector<std::string>{"query", "close"}));
    // The frame is told once from this side too, and deleting the subwindow must not report the
    // child a second time.
    EXPECT_EQ(frame.destroyed.size(), 1u);
    EXPECT_TRUE(sub.isNull());
    SetAppFrame(nullptr);
}
