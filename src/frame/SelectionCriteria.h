#pragma once
// The stem-key selection window: a modal form with one stem key per line.
// OK sets flagOKSelect, Cancel clears it; closing by the title bar leaves it
// as it was. The memo keeps its lines between uses.
#include <QDialog>

class QLabel;
class QPushButton;

namespace stemlyx {

class TMemo;

class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    bool flagOKSelect = false;

    QLabel* Label1;
    TMemo* MemoIncludeStemKeys;
    QPushButton* bttnOK;
    QPushButton* bttnCancel;

    void bttnOKClick();
    void bttnCancelClick();
};

} // namespace stemlyx
