/*
 * Builds a dialog with a memo for stem keys and records in flagOKSelect how it was left. The keys
 * are neither read nor checked here; they stay in the memo as text.
 */
#include "frame/SelectionCriteria.h"

#include "widgets/Controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace stemlyx {

TForm2::TForm2(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Select StemKeys"));
    resize(259, 441);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Select following StemKeys:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    MemoIncludeStemKeys = new TMemo(this);
    MemoIncludeStemKeys->setObjectName(QStringLiteral("MemoIncludeStemKeys"));
    bttnOK = new QPushButton(QStringLiteral("OK"), this);
    bttnOK->setObjectName(QStringLiteral("bttnOK"));
    bttnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    bttnCancel->setObjectName(QStringLiteral("bttnCancel"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then press
    // one of them.
    bttnOK->setAutoDefault(false);
    bttnCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bttnOK);
    buttons->addWidget(bttnCancel);
    layout->addWidget(Label1);
    layout->addWidget(MemoIncludeStemKeys, 1);
    layout->addLayout(buttons);
    connect(bttnOK, &QPushButton::clicked, this, &TForm2::bttnOKClick);
    connect(bttnCancel, &QPushButton::clicked, this, &TForm2::bttnCancelClick);
}

void TForm2::bttnOKClick()
{
    // Set before accept, so code that runs when the dialog finishes already sees the new value.
    flagOKSelect = true;
    accept();
}

void TForm2::bttnCancelClick()
{
    // The text in the memo is not undone; only the flag tells that it was cancelled.
    flagOKSelect = false;
    reject();
}

} // namespace stemlyx
