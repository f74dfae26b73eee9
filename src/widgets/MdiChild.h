#pragma once
// Base of the main window's child windows (analysis, conversion and settings
// windows). Closing runs, in this order, formCloseQuery (false keeps the
// window open), formClose, and AppFrame().mdiChildDestroyed(this), once per
// window. Close the window with closeWindow(): it closes the MDI frame
// around the form when there is one, so the frame does not stay behind empty.
#include <QWidget>

class QMdiSubWindow;

namespace stemlyx {

class TMdiChild : public QWidget {
    Q_OBJECT
public:
    explicit TMdiChild(QWidget* parent = nullptr);

    void closeWindow();
    // The MDI frame holding the form, if any.
    QMdiSubWindow* subWindow() const;
    bool isClosed() const { return closed_; }

protected:
    virtual bool formCloseQuery() { return true; }
    virtual void formClose() {}
    void closeEvent(QCloseEvent* event) override;

private:
    bool closed_ = false;
};

} // namespace stemlyx
