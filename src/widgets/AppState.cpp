/*
 * Keeps the application-wide variables as plain globals that other code reads and writes directly,
 * and passes requests for the main window on to the frame set by SetAppFrame. AppFrame() looks the
 * frame up on each call and falls back to a headless one, so the progress functions need no test
 * for a frame, just for a null bar. The child factory is stored and handed out by reference in the
 * same way.
 */
#include "widgets/AppState.h"

#include <QCoreApplication>
#include <QProgressBar>

#include <algorithm>
#include <clocale>

namespace stemlyx {

bool MainSwedish = true;
std::optional<bool> SwitchedSwedish;
QString CoordSyst = QStringLiteral("SWEREF99");
bool ParseDiameterVector = false;
bool AggregateReading = false;
QString CurrentFileText;
QStringList OpenFileList;
std::int32_t LoadedFilesMask = 0;
std::int32_t StemTotal = 0;

// Repeats the initial values of the definitions above, so a changed start value has to be changed
// in both places.
void ResetAppState()
{
    MainSwedish = true;
    SwitchedSwedish.reset();
    CoordSyst = QStringLiteral("SWEREF99");
    ParseDiameterVector = false;
    AggregateReading = false;
    CurrentFileText.clear();
    OpenFileList.clear();
    LoadedFilesMask = 0;
    StemTotal = 0;
}

QString ShortenSDCTag(const QString& fName)
{
    // The dropped range includes the "." itself: a 70-character name becomes 18 + 3 + 10 = 31
    // characters.
    if (fName.startsWith(QLatin1String("gpx"), Qt::CaseSensitive) && fName.indexOf(QLatin1Char('.')) == 57)
        return fName.left(18) + QStringLiteral("___") + fName.mid(60);
    return fName;
}

QString FileNamePart(const QString& path)
{
    // lastIndexOf gives -1 for a missing separator, so max picks the later of the two: "a/b\c.txt"
    // has them at 1 and 3 and yields "c.txt".
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? path : path.mid(cut + 1);
}

const QLocale& DotFormatSettings()
{
    static const QLocale dot = [] {
        QLocale l = QLocale::c();
        l.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
        return l;
    }();
    return dot;
}

void ApplyDotDecimalSeparator()
{
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(DotFormatSettings());
}

namespace {

class THeadlessFrame final : public IApplicationFrame {
public:
    QProgressBar* progressBar() override { return nullptr; }
    void mdiChildCreated(QWidget*) override {}
    void mdiChildDestroyed(QWidget*) override {}
    QWidget* createChild(const QString&) override { return nullptr; }
    void showBusy(const QString&) override {}
    void hideBusy() override {}
    bool selectStemKeys(QStringList& lines) override
    {
        lines.clear();
        return false;
    }
};

IApplicationFrame* g_frame = nullptr;

TChildFactory& factoryRef()
{
    static TChildFactory factory;
    return factory;
}

} // namespace

IApplicationFrame& AppFrame()
{
    static THeadlessFrame headless;
    return g_frame ? *g_frame : headless;
}

void SetAppFrame(IApplicationFrame* frame)
{
    g_frame = frame;
}

void ProgressShow(bool visible)
{
    if (QProgressBar* bar = AppFrame().progressBar()) {
        bar->setVisible(visible);
        if (visible)
            bar->repaint();
    }
}

void ProgressSetPosition(int percent)
{
    if (QProgressBar* bar = AppFrame().progressBar()) {
        bar->setValue(std::clamp(percent, 0, 100));
        if (bar->isVisible()) {
            // This can run timers and other queued slots before it returns, so callers must be
            // ready for their state to change during the call.
            bar->repaint();
            // Exposed windows repaint during long work; user input waits.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
}

void SetChildFactory(TChildFactory factory)
{
    factoryRef() = std::move(factory);
}

const TChildFactory& ChildFactory()
{
    return factoryRef();
}

} // namespace stemlyx
