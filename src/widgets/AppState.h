#pragma once
// Application-wide state of the main window, and the main-window services
// that the analysis windows and their readers use. Everything here is used
// on the UI thread only.
//
// The main window (frame/StemlyxMain) registers itself with SetAppFrame; until
// then (and in tests) AppFrame() is a headless frame that does nothing.
#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

class QProgressBar;
class QWidget;

namespace stemlyx {

// Language of the frame, the conversion and settings windows, the busy texts
// and the open messages; true = Swedish. Read from the settings at start.
extern bool MainSwedish;
// The language chosen with the language button during this run; analysis
// windows opened afterwards take it in place of the stored setting, which is
// written only when the main window closes. Unset until the button is used.
extern std::optional<bool> SwitchedSwedish;
// Grid of the projected coordinates: "SWEREF99" or "LKS92_Latvia".
extern QString CoordSyst;
// Build a processed stem's diameter vector from its stem-diameter text when
// it has no special diameter vector.
extern bool ParseDiameterVector;
// True while files are fed into one aggregated analysis window.
extern bool AggregateReading;
// Single window: the full path of the file being opened. Aggregate: the
// accepted names, the first alone, each further one after ", " + CR LF.
extern QString CurrentFileText;
// Full paths of the files of the latest open, in order.
extern QStringList OpenFileList;
// Bit i set when file i (1..31) of OpenFileList was added to an aggregate.
// What an aggregated window shows and saves follows its own count of files,
// whatever their places in the list.
extern std::int32_t LoadedFilesMask;
// Stems of all files accepted into the current aggregate.
extern std::int32_t StemTotal;

// Start values of all of the above (language Swedish, SWEREF99, the rest
// empty or false).
void ResetAppState();

inline QString SelLang(bool swedish, const QString& swe, const QString& eng)
{
    return swedish ? swe : eng;
}

// File-name shortening of the tab texts and export names: a name that
// begins with "gpx" and whose first "." is its 58th character loses its
// characters 19 to 60, replaced by "___"; any other name is unchanged.
QString ShortenSDCTag(const QString& fName);

// The file-name part of a path (after the last "/" or "\").
QString FileNamePart(const QString& path);

// Number format with "." as decimal separator and no group separator. The
// routines of common/Numbers.h need no format; this is for Qt APIs.
const QLocale& DotFormatSettings();
// Makes "." the process-wide decimal separator: the C library's LC_NUMERIC
// becomes "C" (QApplication sets it from the environment) and the default
// QLocale becomes DotFormatSettings(). Called once after QApplication exists.
void ApplyDotDecimalSeparator();

// What lower layers need of the main window.
class IApplicationFrame {
public:
    virtual ~IApplicationFrame() = default;
    // The main window's progress bar (ProgressBar1); null without a frame.
    virtual QProgressBar* progressBar() = 0;
    // Adds the tab of a new child window (text: the file-name part of its
    // caption through ShortenSDCTag) and selects it.
    virtual void mdiChildCreated(QWidget* child) = 0;
    // Removes the tab of a child window; nothing when it has none.
    virtual void mdiChildDestroyed(QWidget* child) = 0;
    // Creates an analysis window through the registered child factory, sets
    // its caption and adds its tab; null when none can be created.
    virtual QWidget* createChild(const QString& caption) = 0;
    // The busy window: shown with one status text and repainted at once.
    virtual void showBusy(const QString& text) = 0;
    virtual void hideBusy() = 0;
    // The stem-key selection window, shown modally: true when confirmed with
    // OK; `lines` gets the lines of its memo either way.
    virtual bool selectStemKeys(QStringList& lines) = 0;
};

IApplicationFrame& AppFrame();
// Registers the frame (not owned); nullptr returns to the headless frame.
void SetAppFrame(IApplicationFrame* frame);

// Progress bar helpers; no-ops without a frame. The position is clamped to
// 0..100 and the bar repainted at once.
void ProgressShow(bool visible);
void ProgressSetPosition(int percent);

// Factory of the analysis window, registered by the layer that defines it.
// The main window's CreateChild calls it after the application-wide state
// (CurrentFileText, AggregateReading, the current document) is set.
using TChildFactory = std::function<QWidget*()>;
void SetChildFactory(TChildFactory factory);
const TChildFactory& ChildFactory();

} // namespace stemlyx
