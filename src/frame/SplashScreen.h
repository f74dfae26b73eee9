#pragma once
// The busy window: a borderless 400 x 200 window, centred on the main window,
// showing one status text in its panel during long operations. The callers
// set the text and show or hide it; showStatus repaints at once.
#include <QWidget>

class QLabel;

namespace stemlyx {

class TSplashScreenForm : public QWidget {
    Q_OBJECT
public:
    explicit TSplashScreenForm(QWidget* centreOn = nullptr);

    QLabel* Panel1() const { return panel_; }
    QString statusText() const;
    void setStatusText(const QString& text);
    // Sets the text, shows the window centred on its reference window and
    // paints it before returning (no user input is processed meanwhile).
    void showStatus(const QString& text);
    void hideStatus();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void centre();
    QLabel* panel_;
    QWidget* centreOn_;
};

} // namespace stemlyx
