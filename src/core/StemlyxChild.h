#pragma once
// The analysis window: one .hpr file, or an aggregate of several, read into
// its data model and shown on its tabs.
//
// The window's work is spread over several sources, one per area (reading,
// module settings, completion, language, refresh); every member is public so
// that each area reaches the state and the controls it works on.
#include "core/TypeDefs.h"
#include "hprmodel/XmlNode.h"

#include <QHash>
#include <QPoint>
#include <QString>
#include <QVector>
#include <QWidget>

#include <array>
#include <cstdint>

class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace stemlyx {

class TCheckBox;
class TCheckListBox;
class TComboBox;
class TEdit;
class TLabeledEdit;
class TMemo;
class TPageControl;
class TRadioButton;
class TRadioGroup;

class TChildForm : public QWidget {
    Q_OBJECT
public:
    // Builds the window and its controls; reads nothing (FormCreate does).
    explicit TChildForm(QWidget* parent = nullptr);
    ~TChildForm() override;

    // ---- state ---------------------------------------------------------------
    TMachine machine;     // the working set every tab shows and every export writes
    TMachine aggrMachine; // aggregate windows: every stem of every accepted file
    double markSize = 0;
    std::array<int, 3> chartUttYmax{};
    int trackBar1Pos = 0;
    int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    double Gym = 0, Gyk = 0, GyIntervall = 0;
    int GyEfterMax = 0, GyEfterMin = 0;
    double upperSW99X = 0, upperSW99Y = 0;
    double xScaleMap = 0, yScaleMap = 0;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    double xPixelsPerMeter = 0, yPixelsPerMeter = 0;
    QHash<int, int> spGrIndexDict; // a file's SpeciesGroupKey -> index in machine.spGrDef
    QHash<int, int> prodIndexDict; // a file's ProductKey -> index in machine.prodDef
    bool exportOk = false;
    QHash<std::int64_t, bool> stemKeyDict; // stem keys already read into this window
    QVector<QVector<QPoint>> borderPolygon;

    // This window's language (true = Swedish), read from the settings when the
    // window is created; other windows keep their own.
    bool ChildSwedish = true;
    // Schema version of the file being read (below 4.0: the 2.1 document).
    float HprVersion = 0;

    QString SelLang(const QString& swe, const QString& eng) const { return ChildSwedish ? swe : eng; }

    // ---- creation, refresh, closing -------------------------------------------
    void FormCreate();
    void RefreshAll();
    void ReadLanguageSetting();
    void ApplyLanguage();
    void InitComboBoxes();
    bool FormCloseQuery();
    void FormClose();

    // ---- reading (files below schema 4.0) ---------------------------------------
    void ReadDefinitions();
    void ReadXylocalcSettings();
    void ReadStemDefaultValues();
    // Adds xmlNode (null: nothing) with its attributes, text and children to
    // TreeView1, under parent (null: top level).
    void AddSettingsNode(const xml::IXMLNode& xmlNode, QTreeWidgetItem* parent);
    void DisableMissingResultOptions();
    void ReadStems(TMachine& target, int first, int last);
    bool CheckMergeDistance(int& maxDist);
    void CheckStemCoordinates();
    void AssignMthCoordinates();
    void PlaceObjectMarker();
    QString MakeExportBaseName(const QString& fName) const;

    // ---- aggregates -------------------------------------------------------------
    void ReadUniqueStems(int fileNo, QString& ErrorStr);
    void Run_SimpleXylocalc_Child();

    // ---- steps of the refresh filled by the tabs --------------------------------
    void SetupMapCharts();
    void FillSpeciesAndProductGrids();
    void RefreshRoundwoodSummaries();
    void ComboProcCatChange();
    void RefreshMaps();
    void DrawArealMellan();
    void DrawArealImage();
    void CalcArealFromImage();
    void RefreshFuelForecasts();
    void RefreshForestData();
    void SetStemProfileAxes();
    void ShowStemReport();
    void FillFelledStemsGrid();
    void FillMultiTreeControlGrids();
    void rbTextfilClick(QObject* sender);

    // ---- controls ---------------------------------------------------------------
    TPageControl* PageControl1 = nullptr;
    TMemo* Memo6 = nullptr; // the "Logg" tab
    QTreeWidget* TreeView1 = nullptr;

    // Species choices of the roundwood, price, height, removal, top-diameter
    // and bark tabs; product choices.
    TComboBox* ComboProcCat = nullptr;
    TComboBox* ComboTrsl1 = nullptr;
    TComboBox* ComboTrsl2 = nullptr;
    TComboBox* ComboTrsl3 = nullptr;
    TComboBox* ComboTrsl4 = nullptr;
    TComboBox* ComboUttTrsl = nullptr;
    TComboBox* CombobToppdiaTrsl = nullptr;
    TComboBox* CombobBarkTrsl = nullptr;
    TComboBox* ComboProd = nullptr;
    TComboBox* ComboProd2 = nullptr;
    TComboBox* ComboProdGr = nullptr;

    // Components of the residue and stump forecasts.
    TCheckBox* cbBarr = nullptr;
    TCheckBox* cbGrenar = nullptr;
    TCheckBox* cbToppar4 = nullptr;
    TCheckBox* cbToppar6 = nullptr;
    TCheckBox* cbInklProd = nullptr;
    TCheckBox* cbStubbe = nullptr;
    TCheckBox* cbRotter = nullptr;

    // Export tab.
    TRadioButton* rbTextfil = nullptr;
    TRadioButton* rbShape = nullptr;
    TCheckBox* cbInklKoord = nullptr;
    TCheckBox* cbInklFalldaStamordn = nullptr;
    TCheckBox* cbInklGrot = nullptr;
    TComboBox* ComboShpGrotEnhet = nullptr;
    TCheckBox* cbInklGrotskotning = nullptr;
    TComboBox* ComboShpGrotskotningEnhet = nullptr;
    TCheckBox* cbInklGrotKv = nullptr;
    TComboBox* ComboShpGrotKvEnhet = nullptr;
    TCheckBox* cbInklBioStubbe = nullptr;
    TCheckBox* cbInklStubbe = nullptr;
    TComboBox* ComboShpStubbeEnhet = nullptr;
    TCheckBox* cbInklTradhojd = nullptr;
    TCheckBox* cbInklTopplos = nullptr;
    TCheckBox* cbInklSammanslagen = nullptr;
    TCheckBox* cbInklOvreHojd = nullptr;
    TCheckBox* cbInklSI = nullptr;
    TLabeledEdit* lblEdShpName = nullptr;
    TLabeledEdit* lblEdGmlName = nullptr;
    TLabeledEdit* LblEdInvName = nullptr;

    // Maps and navigation.
    QLabel* imSverige = nullptr;      // overview map of Sweden
    QWidget* shapeObjMark = nullptr;  // the object's marker on it
    QSlider* TrackBar3 = nullptr;     // felling-order slider
    QSlider* TrackBar4 = nullptr;
    QSpinBox* UpDown1 = nullptr;      // stem navigator
    QPushButton* btnLaddaKarta = nullptr;
    TRadioGroup* rdgrpPolygons = nullptr;

private:
    void createControls();
};

} // namespace stemlyx
