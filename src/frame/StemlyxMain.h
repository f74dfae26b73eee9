#pragma once
// The program start and the main window: toolbar actions, the tab strip of
// the child windows, the MDI client area and the progress bar. The main
// window registers itself as the application frame (widgets/AppState.h) for
// its lifetime.
#include "widgets/AppState.h"
#include "widgets/Messages.h"

#include <QMainWindow>
#include <QPointer>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QToolBar;

namespace stemlyx {

class TChildForm;
class TForm2;
class TSplashScreenForm;
class TTabControl;

// Runs the program: application object, "." as decimal separator, main
// window (maximised) and the message loop.
int RunStemlyx(int argc, char** argv);

class TMainForm : public QMainWindow, public IApplicationFrame {
    Q_OBJECT
public:
    // `arguments`: the command line without the program name.
    explicit TMainForm(const QStringList& arguments = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    static QString ShortenSDCTag(const QString& fName) { return stemlyx::ShortenSDCTag(fName); }
    // "v" + the program version; empty when the build has none.
    static QString GetVersionText();
    static QString TitleText();
    // "mailto:" link of an error report to the address.
    static QString SupportMailLink(const QString& address);
    // The tab text of a child window's caption: its file-name part (after the
    // last "\", or after the last "/" of an absolute path) through
    // ShortenSDCTag.
    static QString TabText(const QString& caption);

    QString SelLang(const QString& swe, const QString& eng) const;
    void ReadSettings();
    void SaveSettings();
    void SetLanguageCaptions();

    // Handlers.
    // The open dialogs: the chosen files replace OpenFileList, then the
    // matching Accept handler runs.
    void FileOpen1Execute();
    // One analysis window per entry of OpenFileList.
    void FileOpen1Accept();
    void FileOpen2Execute();
    // One aggregated window for every entry of OpenFileList, with the file
    // table, its gap column and the local completion.
    void FileOpen2Accept();
    void Action1Execute();
    void Action2Execute();
    void Action3Execute();
    // The folder sorter.
    void Action4Execute();
    // Its own dialog, then one aggregated window for delimiting only.
    void Action5Execute();
    void Action6Execute();
    void CloseAllExecute();
    void CloseOneChild();
    void WindowCascade();
    void WindowTileHorizontal();
    void WindowTileVertical();
    void EditCopyExecute();
    void FormShow();
    // Files dropped on the window, in the order given.
    void FormDropFiles(const QStringList& files);
    void MDIChildrenTabsChange();

    // Child windows.
    QWidget* CreateChild(const QString& caption);
    void MDIChildCreated(QWidget* child);
    void MDIChildDestroyed(QWidget* child);
    // Puts a form into the client area as a child window (freed when closed).
    QMdiSubWindow* AddChildWindow(QWidget* form);
    QList<QWidget*> ChildForms() const;
    QWidget* ActiveChild() const;
    QMdiSubWindow* SubWindowOf(QWidget* form) const;

    // IApplicationFrame
    QProgressBar* progressBar() override { return ProgressBar1; }
    void mdiChildCreated(QWidget* child) override { MDIChildCreated(child); }
    void mdiChildDestroyed(QWidget* child) override { MDIChildDestroyed(child); }
    QWidget* createChild(const QString& caption) override { return CreateChild(caption); }
    void showBusy(const QString& text) override;
    void hideBusy() override;
    bool selectStemKeys(QStringList& lines) override;

    TSplashScreenForm* BusyForm();
    TForm2* Form2() const { return form2_; }
    QMdiArea* ClientArea() const { return mdiArea_; }

    // The support address of error reports; the build's setting at start.
    QString supportAddress;

    // Controls and actions, named as in the program's design.
    QToolBar* ActionToolBar1;
    TTabControl* MDIChildrenTabs;
    QProgressBar* ProgressBar1;
    QMenu* PopupMenu1;
    QAction* Close1;
    QAction* FileOpen2;
    QAction* Action1;
    QAction* Action5;
    QAction* Action4;
    QAction* CloseAll;
    QAction* WindowCascade1;
    QAction* WindowTileHorizontal1;
    QAction* WindowTileVertical1;
    QAction* Action6;
    QAction* Action3;
    QAction* FileOpen1;
    QAction* Action2;
    QAction* EditCopy1;
    // Settings of the two open dialogs (titles and filters follow the language).
    TFileDialogRequest FileOpen1Dialog;
    TFileDialogRequest FileOpen2Dialog;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createActions();
    void notYet(const QString& swe, const QString& eng);
    // Progress bar shown at a position and repainted at once.
    void setProgress(int percent);
    // The aggregated opening of FileOpen2Accept and Action5Execute.
    void openAggregated(bool delimitOnly);
    // The drop's module run over OpenFileList.
    void runModuleOnDroppedFiles();
    // The sorter's pass over one folder.
    void sortFolder(const QString& folder);
    void subWindowActivated(QMdiSubWindow* sub);
    int tabOf(QWidget* child) const;
    QWidget* childOfTab(int index) const;
    void tile(bool horizontal);

    QMdiArea* mdiArea_;
    QPointer<TSplashScreenForm> busy_;
    TForm2* form2_ = nullptr;
    bool shown_ = false;
};

// The main window while it exists.
TMainForm* MainForm();

} // namespace stemlyx
