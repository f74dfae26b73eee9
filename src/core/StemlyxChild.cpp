#include "core/StemlyxChild.h"

#include "widgets/Controls.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace stemlyx {

TChildForm::TChildForm(QWidget* parent) : QWidget(parent)
{
    stemKeyDict.reserve(50000);
    createControls();
}

TChildForm::~TChildForm() = default;

void TChildForm::createControls()
{
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new TPageControl(this);
    PageControl1->setObjectName("PageControl1");
    layout->addWidget(PageControl1);
    const char* tabs[] = {"Fällda stammar", "Stamredovisning", "Rundvirke", "Bränsle", "Skogsdata", "Areal",
                          "Kartor", "Filinformation", "Logg", "Exportera data", "Geografisk avgränsning",
                          "Control MultiTree data"};
    QVector<QWidget*> pages;
    for (const char* t : tabs) {
        auto* page = new QWidget;
        new QVBoxLayout(page);
        PageControl1->addTab(page, QString::fromUtf8(t));
        pages.append(page);
    }
    auto put = [&](int tab, auto* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        pages[tab]->layout()->addWidget(w);
        return w;
    };
    enum { Felled, StemReport, Roundwood, Fuel, Forest, Area, Maps, FileInfo, Log, Export, Delimit, Mtp };

    Memo6 = put(Log, new TMemo, "Memo6");
    TreeView1 = put(FileInfo, new QTreeWidget, "TreeView1");
    TreeView1->setHeaderHidden(true);

    ComboProcCat = put(Roundwood, new TComboBox, "ComboProcCat");
    ComboTrsl1 = put(Roundwood, new TComboBox, "ComboTrsl1");
    ComboTrsl2 = put(Roundwood, new TComboBox, "ComboTrsl2");
    ComboTrsl3 = put(Roundwood, new TComboBox, "ComboTrsl3");
    ComboProd = put(Roundwood, new TComboBox, "ComboProd");
    ComboProd2 = put(Roundwood, new TComboBox, "ComboProd2");
    ComboProdGr = put(Roundwood, new TComboBox, "ComboProdGr");
    CombobToppdiaTrsl = put(Roundwood, new TComboBox, "CombobToppdiaTrsl");
    CombobBarkTrsl = put(Roundwood, new TComboBox, "CombobBarkTrsl");
    ComboTrsl4 = put(Forest, new TComboBox, "ComboTrsl4");
    ComboUttTrsl = put(Forest, new TComboBox, "ComboUttTrsl");

    cbBarr = put(Fuel, new TCheckBox, "cbBarr");
    cbGrenar = put(Fuel, new TCheckBox, "cbGrenar");
    cbToppar4 = put(Fuel, new TCheckBox, "cbToppar4");
    cbToppar6 = put(Fuel, new TCheckBox, "cbToppar6");
    cbInklProd = put(Fuel, new TCheckBox, "cbInklProd");
    cbStubbe = put(Fuel, new TCheckBox, "cbStubbe");
    cbRotter = put(Fuel, new TCheckBox, "cbRotter");

    rbTextfil = put(Export, new TRadioButton, "rbTextfil");
    rbShape = put(Export, new TRadioButton, "rbShape");
    cbInklKoord = put(Export, new TCheckBox, "cbInklKoord");
    cbInklFalldaStamordn = put(Export, new TCheckBox, "cbInklFalldaStamordn");
    cbInklGrot = put(Export, new TCheckBox, "cbInklGrot");
    ComboShpGrotEnhet = put(Export, new TComboBox, "ComboShpGrotEnhet");
    cbInklGrotskotning = put(Export, new TCheckBox, "cbInklGrotskotning");
    ComboShpGrotskotningEnhet = put(Export, new TComboBox, "ComboShpGrotskotningEnhet");
    cbInklGrotKv = put(Export, new TCheckBox, "cbInklGrotKv");
    ComboShpGrotKvEnhet = put(Export, new TComboBox, "ComboShpGrotKvEnhet");
    cbInklBioStubbe = put(Export, new TCheckBox, "cbInklBioStubbe");
    cbInklStubbe = put(Export, new TCheckBox, "cbInklStubbe");
    ComboShpStubbeEnhet = put(Export, new TComboBox, "ComboShpStubbeEnhet");
    cbInklTradhojd = put(Export, new TCheckBox, "cbInklTradhojd");
    cbInklTopplos = put(Export, new TCheckBox, "cbInklTopplos");
    cbInklSammanslagen = put(Export, new TCheckBox, "cbInklSammanslagen");
    cbInklOvreHojd = put(Export, new TCheckBox, "cbInklOvreHojd");
    cbInklSI = put(Export, new TCheckBox, "cbInklSI");
    lblEdShpName = put(Export, new TLabeledEdit, "lblEdShpName");
    lblEdGmlName = put(Export, new TLabeledEdit, "lblEdGmlName");
    LblEdInvName = put(Export, new TLabeledEdit, "LblEdInvName");

    imSverige = put(Maps, new QLabel, "imSverige");
    shapeObjMark = new QWidget(imSverige);
    shapeObjMark->setObjectName("shapeObjMark");
    TrackBar3 = put(Maps, new QSlider(Qt::Horizontal), "TrackBar3");
    btnLaddaKarta = put(Maps, new QPushButton, "btnLaddaKarta");
    TrackBar4 = put(StemReport, new QSlider(Qt::Horizontal), "TrackBar4");
    UpDown1 = put(StemReport, new QSpinBox, "UpDown1");
    rdgrpPolygons = put(Delimit, new TRadioGroup, "rdgrpPolygons");
}

} // namespace stemlyx
