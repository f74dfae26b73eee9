#pragma once
#include <optional>
// The analysis window: one .hpr file, or an aggregate of several, read into
// its data model and shown on its tabs.
//
// The window's work is spread over several sources, one per area (controls,
// reading, module settings, completion, language, refresh, aggregates);
// every member is public so that each area reaches the state and the
// controls it works on.
#include "analyses/Delimiting.h"
#include "common/FileStamp.h"
#include "core/StandExtent.h"
#include "core/TypeDefs.h"
#include "hprmodel/XmlNode.h"
#include "widgets/MdiChild.h"
#include "widgets/Messages.h"

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QSet>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QFrame;
class QGroupBox;
class QLabel;
class QPainter;
class QPushButton;
class QScrollArea;
class QSlider;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace stemlyx {

struct TUnpreparedStem;
namespace reading {
class TWindowSnapshot;
}

class TChart;
class TMapCanvas;
struct TMapBubbleSeries;
struct TAreaGeometry;
struct TAreaOptions;
struct TAreaResult;
struct TRemovalCharts;
struct TRemovalSummary;
class TCheckBox;
class TCheckListBox;
class TComboBox;
class TEdit;
class TLabeledEdit;
class TMemo;
class TPageControl;
class TPopupMenu;
class TRadioButton;
class TRadioGroup;
class TSpinEdit;
class TStringGrid;

class TChildForm : public TMdiChild {
    Q_OBJECT
public:
    // Builds the window and its controls; reads nothing (FormCreate does).
    explicit TChildForm(QWidget* parent = nullptr);
    ~TChildForm() override;

    // ---- state ---------------------------------------------------------------
    TMachine machine;     // the working set every tab shows and every export writes
    TMachine aggrMachine; // aggregate windows: every stem of every accepted file
    double markSize = 0;
    // Stem keys whose far position the log has named.
    QSet<std::int64_t> farStemsLogged;
    // Whether the log has said that no stem has a usable position.
    bool noUsablePositionLogged = false;
    // Tracking points (machine.TrackData) up to here the log has looked at
    // for points without a position.
    std::size_t trackPointsLogged = 0;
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
    QVector<TBorderShape> borderPolygon; // per shape of the last border file: its rings

    // This window's language (true = Swedish), read from the settings (or the
    // language button's choice of this run) when the window is created;
    // other windows keep their own.
    bool ChildSwedish = true;
    // Schema version of the file being read (below 4.0: the 2.1 document).
    float HprVersion = 0;

    // The map background picture this window draws (null: none loaded). One
    // picture may be shared by several windows; it lives while one holds it.
    std::shared_ptr<QImage> MapPicture;

    // Aggregates: whether the window's first file carries the module's
    // settings (machine.Xylocalc may turn true later through another file).
    bool firstFileXylocalc = false;

    // The message of an exception that ended the creation early (shown once;
    // in an aggregate the frame names it with the files it leaves out);
    // empty when the creation ran to its end.
    QString creationError;

    // Test and tool hook: called with the name of every refresh step, in
    // order (the progress steps as "Progress50", "Progress70", "Progress90").
    std::function<void(const QString& step)> stepObserver;

    QString SelLang(const QString& swe, const QString& eng) const { return ChildSwedish ? swe : eng; }

    // Sums of the file's values beyond the largest real show as "∞" on the
    // pages: the log names once per window each species whose sums pass it
    // (all species when only their total does). Run by RefreshAll.
    void NoteOverflowedSums();

    // ---- creation, refresh, closing -------------------------------------------
    void FormCreate();
    // Aggregate windows whose first file was refused (at the creation or by
    // its reading): the window returns to its state before that file's
    // definitions and takes CurrentFileText as its first file, as its
    // creation does. A failure is kept in creationError; no message.
    void RetakeFirstFile();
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
    // Finds the stand of m for the maps and names each far position once in
    // the log.
    void FindMapStand(TMachine& m);
    QString MakeExportBaseName(const QString& fName) const;

    // ---- reading (files of schema 4.0 and above) --------------------------------
    void ReadDefinitions_v4();
    void ReadStems_v4(TMachine& target, int first, int last);
    void ReadUniqueStems_v4(int fileNo, QString& ErrorStr);

    // ---- aggregates -------------------------------------------------------------
    void ReadUniqueStems(int fileNo, QString& ErrorStr);
    void Run_SimpleXylocalc_Child();
    // The stems the local completion left unprepared: one box with their
    // count and the first of them, every one in the log. `completed` false:
    // the stems of a window the module processed, which fall in no species
    // column.
    void ReportUnpreparedStems(const std::vector<TUnpreparedStem>& stems, bool completed = true);
    // The files this aggregate took, in order (the first is the template of
    // a saved selection), and the stems they hold (StemTotal when the last
    // was taken).
    QStringList aggrSourceFiles;
    // Each of them as it was read, in the same order: a save refuses a file
    // that has changed since.
    std::vector<TFileStamp> aggrSourceStamps;
    std::int32_t aggrStemTotal = 0;
    // More than one file taken: the aggregate's caption, its log line and
    // its export name, wherever the files stood in the selection.
    bool AggregatesSeveralFiles() const { return aggrSourceFiles.size() > 1; }
    // The stand of the files taken, for the merge-distance check.
    TAggregateStand aggrStand;
    // Records a file the aggregate has taken (doc: the document it was read
    // from) and takes its file information.
    void AcceptAggregateFile(int fileNo, const xml::Document* doc);

    // ---- saving the delimited selection as a new hpr (merge/) --------------------
    void btnSaveExtractedHprClick();

    // ---- activation -------------------------------------------------------------
    // The frame activated a child window; when it is this window, the
    // activation handler (SetChildActivationHandler) selects its tab.
    void WMMDIActivate(QWidget* activated);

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
    // Fills the residue and stump forecasts now if a refresh left them
    // waiting for the fuel page.
    void EnsureFuelForecasts();
    void RefreshForestData();
    void SetStemProfileAxes();
    void ShowStemReport();
    void FillFelledStemsGrid();
    void FillMultiTreeControlGrids();
    void rbTextfilClick(QObject* sender);
    void PageControl7Change();
    void PageControl9Change();

    // ---- fuel tab: residue and stump forecasts (analyses/FuelTab.cpp) ---------
    void FillGrotForecast();
    void ShowStumpForecast();
    // Both forecasts, computed at the same time, then shown.
    void FillFuelForecasts();
    void UpdateFuel();
    void UpdateStumps();
    void clbTrslClick();
    void clbTrslClickCheck();
    void edStubbdiam1KeyPress(TEdit* sender, QChar& key);
    void WireFuelTab();
    bool fuelTabWired = false;
    bool fuelForecastsWaiting = false;

    // ---- export tab: options, text and shapefile exports (export/) -------------
    void btnExporteraClick();
    void btnKryssaSamtligaClick();
    void cbInklBioClick();
    void cbInklStockdataClick();
    void WireExportTab();
    bool exportTabWired = false;

    // ---- map set-up: extent, bubble size, colour legends (analyses/) -----------
    void SetMapAxes(const TMachine& m, TMapCanvas* chart);
    // Sizes chart from machine's extent; the raster size in 10 m cells.
    void FitChartToExtent(TMapCanvas* chart, int& columns, int& rows);
    void FitDelimitChartToExtent();
    void MarkSizeFromStems(const TMachine& m, bool doubled);
    void MarkSizeFromTrack(const TMachine& m);
    void StyleBubbleSeries(TMapBubbleSeries& series);
    void DrawColorLegend(QLabel* picture, const QString& title, const QString& bottom, const QString& top,
                         int scheme);
    // Map set-up of the refresh, tracking tab, proportional zoom (analyses/).
    void bttnUpdateChartClick();
    // Tracking points (red) and, when chkbxAddStemsToTracking is checked,
    // the positioned stems (yellow) onto chartTrack's series.
    void FillTrackingMap();
    void ZoomProportional(TMapCanvas* chart);
    void ZoomUndo(TMapCanvas* chart);
    void WireMapCharts();
    bool mapChartsWired = false;

    // ---- geographic delimiting of an aggregate (analyses/) --------------------
    // The selection: one flag per entry of aggrMachine.stemNumArr; serAvgr's
    // point colours follow it (silver = not selected).
    TDelimitSelection delimitSelection;
    // Set by the confirmation, which moves the selected stems into machine;
    // the aggregate's counts before it.
    bool delimitConfirmed = false;
    TDelimitCopy aggrStemCounts;
    void PrepAggrSplit();
    // Writes the selection's colours into serAvgr and repaints chartAvgr.
    void ShowDelimitSelection();
    void chartAvgrRubberBand(const QRectF& world);
    void btnBekrAvgrClick();
    void btnAvbrAvgrClick();
    void btnAterstallValClick();
    void cbInklMissingCoordClick();
    void bttnSelectStemClick();
    void BtnLaddaGranserAvgrClick();
    void rdgrpPolygonsClick();
    void btnLaddaKartaAvgrClick();
    // Reads a border shapefile into borderPolygon and chartAvgr's border
    // lines; the message shown when it cannot (empty: read).
    QString ReadBorderFile(const QString& path);
    // Loads a JPEG with its world file behind chartAvgr; the message shown
    // when it cannot (empty: loaded).
    QString LoadDelimitMapPicture(const QString& path);
    void WireDelimitTab();
    bool delimitWired = false;
    int borderSeriesCount = 0;

    // ---- map tabs: cell maps, site index, species, stump treatment, rot,
    //      harvested area, harvest order (analyses/) ----------------------------
    void WireMapTabs();
    bool mapTabsWired = false;
    void ShowCellMaps();
    void ShowSiteIndexMap();
    void ShowStumpTreatment();
    void ShowRotSpruce(bool rebuild);
    void cbRotClick(TCheckBox* box);
    std::vector<TCheckBox*> rotBoxes; // product boxes of the rot page
    // The area picture (RGB32) and what its last count showed.
    QImage areaPicture;
    // The harvested square metres counted since the picture was last drawn
    // (negative: not counted).
    double areaHarvestedM2 = -1;
    TAreaGeometry AreaGeometry() const;
    TAreaOptions AreaOptions() const;
    void ShowAreaPicture();
    // count: the harvest counted beside the drawing, for the estimate that
    // follows (a picture drawn afresh holds no islands).
    void RedrawArea(bool count = false);
    // The area picture on its page, the felling-order map when its page shows.
    void ShowAreaLayers();
    void UncheckTreatmentAndRedraw();
    void MarkEnclosedAreas();
    void RefreshAfterAreaChange();
    void btnBerArealClick();
    void TrackBar1Change();
    void cbInklFalldasArealClick();
    void cbImpedimentClick();
    void lblEdAvstKeyPress(QChar& key);
    void cbAnvBerArealClick();
    void lblEdErsBerArealKeyPress(QChar& key);
    void cbArealMellanClick();
    void imArealMouseUp(QPoint pixel);
    void FillHarvestOrderSeries();
    void TrackBar3Change();
    void cmbbxCoordCategoryChange();
    void HarvestOrderVisibility();
    void DrawFellingMapBackground();
    // Sizes chartAreal so that a metre is equally long on both axes.
    void chartArealBeforeDrawSeries();
    void btnLaddaKartaClick();

    // ---- file information, felled stems, multi-tree control, stem report,
    //      stem profile, top diameters, bark share (reports/) ------------------
    // Shows the file information taken by TakeFileInfo (taken first when
    // it has not been).
    void ShowFileInfo();
    // Takes the file-information texts from the loaded document; the window
    // shows these from then on, whatever is loaded later.
    void TakeFileInfo();
    struct TFileInfoTexts {
        bool taken = false;
        QStringList memos[4];
        QString endDate; // the last object's end date; empty: none
    };
    TFileInfoTexts fileInfoTexts;
    void ComboFalldaEnhetChange();
    void UpDown1Click();
    void TrackBar4Change();
    void sgStamInfoKeyPress(QChar& key);
    void cbInklFalldaStamordnClick();
    void ComboStamEnhetChange();
    void DrawStemProfile(const TStem& s);
    void CombobBarkTrslChange();
    void RadioGroup1Click();
    void FillTopDiameter();
    double TopVolumeToDiameter(int i, bool withTip) const;
    void CombobToppdiaTrslChange();
    // Connects the handlers of these tabs and sets their grids' design
    // sizes; runs once, from the first refresh step of these tabs.
    void WireReportTabs();
    // Places the report tabs' controls (stem report, roundwood sub-tabs,
    // file information); run once when the controls are created.
    void ArrangeReportTabs();
    // Places the map, fuel, area and forest-data pages' controls and lets
    // every innermost page scroll inside itself; run once after the above.
    void ArrangeAnalysisTabs();
    bool reportTabsWired = false;
    // What the stem profile chart shows, as drawn: points (x cm, y mm) and
    // arrows, colours $00BBGGRR.
    struct TProfilePoint {
        double x = 0, y = 0;
        std::uint32_t color = 0;
    };
    struct TProfileArrow {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        QString label;
        std::uint32_t color = 0;
    };
    std::vector<TProfilePoint> serStamprofil;      // ascending x
    std::vector<TProfileArrow> serStockGrans;
    std::vector<TProfilePoint> serReferensprofil;  // ascending x

    // ---- roundwood: species summary, product groups, products, matrices,
    //      product list, stem price (reports/) ----------------------------------
    void RefreshRoundwood();
    void RefreshRoundwoodProduct();
    void FillSpeciesSummary();
    void ComboTrslCirkelChange();
    void ComboRundvirkeEnhetChange();
    void ComboRundvirkeProcCatChange();
    // Stem passes ComboRundvirkeProcCat; a log's volume in ComboRundvirkeEnhet's unit.
    bool RoundwoodStemPasses(const TStem& stem) const;
    double RoundwoodLogVolume(const TLog& log) const;
    void WireRoundwoodHandlers();
    bool roundwoodWired = false;
    void ComboTrsl1Change();
    void ComboTrsl2Change();
    void ComboProdChange();
    void ComboProdGrChange();
    void rbAbs1Click();
    void rbAbs2Click();
    void FillPerProductGroupTables();
    void FillPerProductTables();
    void FillCountMatrixGrid(TStringGrid* grid, TRadioButton* rel, const T2dIntArray& m, int counted, int manual);
    void FillVolumeMatrixGrid(TStringGrid* grid, TRadioButton* rel, const T2dDoubleArray& m);
    void FillTotalsGrid(TStringGrid* grid, TComboBox* species, TComboBox* items);
    void FillProductMatrices(int p, const T2dDoubleArray& priceVolume);
    // Fills the degree grids and adds the point (counted, weighted degree)
    // to the course chart.
    void FillDistributionDegree(int p, const T2dIntArray& counts, const T2dDoubleArray& volumes, int counted);
    // Fills the degree grids; the weighted degree when any log is counted.
    std::optional<double> FillDistributionDegreeGrids(int p, const T2dIntArray& counts, const T2dDoubleArray& volumes);
    // Shows the course of the degree: the axes first, then every point in one call.
    void SetDistributionCourse(const QList<QPointF>& points);
    void FillProductList();
    void FillStemPriceTable();
    void ComboTrsl3Change();
    void ComboProd2Change();

    // ---- INV, GML and tracking exports, companion files (export/) -------------
    void BtnExporteraInvClick();
    void btnExporteraGmlClick();
    void ExportGml(const QString& fName);
    void BtnExportTrackingClick();
    // Companion files of a shapefile set (export/CompanionFiles.h); folder
    // empty: the current directory.
    void WritePrjFile(const QString& setName, const QString& folder = QString());
    void WriteAplFile(const QString& setName, const QString& kind, const QString& folder = QString());
    void WriteGhdOaiFiles(const QString& setName, const QString& kind, const QString& folder = QString());
    // Connects the INV, GML and tracking buttons; runs once, from the creation.
    void WireClassicAndGmlExports();

    // ---- forest data: removal, stem-defect wood, prognosis, thinning guide,
    //      height curve, tree heights (analyses/) ------------------------------
    void CreateDefectWoodBoxes();
    void ComputeM3sk();
    void ShowRemovalCharts();
    // The removal charts and summary computed at the same time, then shown
    // (with the charts' reset between them for a first fill).
    void ShowRemovalChartsAndSummary(bool resetCharts);
    void PutRemovalCharts(TRemovalCharts r);
    void PutRemovalSummary(TRemovalSummary r);
    // The joined stems' grid and chart, from the last removal charts.
    void ShowJoinedStems();
    void ResetUttagCharts();
    void FillRemovalSummary();
    void InitPrognosisSettings();
    void SetupPrognosisCharts();
    void SetupPrognosisChart(int index);
    // The prognosis charts and the height curve, each filled from the last
    // results now or on its page's first show.
    void ShowPrognosisCharts();
    void FillPrognosisChart(int index, const QString& volumeTitle);
    void ShowHeightCurveChart();
    unsigned prognosisChartsToSet = 0;
    void UpdatePrognosis();
    int CalcRemainingForestPrognosis(bool autoCorrect);
    void FillHeightCurve();
    void FillTreeHeights();
    // Fills the tree-height grid and chart now if a refresh left them waiting
    // for their page.
    void EnsureTreeHeights();
    void FillTreeHeightsNow();
    void ComboUttEnhetChange();
    void ComboUttFigChange();
    void ComboUttTrslChange();
    void LayoutStemDefectPanel();
    void cbStamfelClick(TCheckBox* box);
    void edStamfelKeyPress(QChar& key);
    void rbSlutavvClick(QObject* sender);
    void rbTallOHClick(QObject* sender);
    void UpdateThinningLimits();
    void DrawThinningGuideChart(double basalAreaAfter);
    void lblEdGyEfterMaxKeyPress(TLabeledEdit* sender, QChar& key);
    void lblEdGymKeyPress(TLabeledEdit* sender, QChar& key);
    void ComboUttKvotChange();
    void ComboAlderChange();
    void ComboAlderSIChange();
    void ComboTrsl4Change();
    void WireForestDataTabs();
    bool forestDataWired = false;
    // The forest-data charts' fixed series and axes, each made once, before
    // the first fill of its page's charts.
    void SetupRemovalCharts();
    void SetupThinningChart();
    void SetupHeightCurveChart();
    void SetupTreeHeightChart();
    bool removalChartsSet = false, thinningChartSet = false, heightCurveChartSet = false, treeHeightChartSet = false;
    bool treeHeightsWaiting = false;
    // Set for a window made to be shown: a refresh before the show leaves
    // the long fills of hidden pages to their page's first show.
    bool fillHiddenPagesOnShow = false;
    // Whether a long fill of `page` waits for the page's first show: the
    // window is (or is about to be) on screen and the page is not.
    bool FillWaitsForShow(const QWidget* page) const
    {
        return (isVisible() || fillHiddenPagesOnShow) && !page->isVisible();
    }
    // Runs fill now, or, when it waits for `page` (FillWaitsForShow), at the
    // first show of the page or of one of `alsoOn`; a later fill of the same
    // page replaces a waiting one.
    void FillWhenShown(QWidget* page, std::function<void()> fill, std::initializer_list<QWidget*> alsoOn = {});
    // Lays out what the handler changed before the next paint: a large map
    // painted before its page's layout settles is painted again at its size.
    static void SettleLayouts();
    bool FillIsWaiting(const QWidget* page) const;
    // Every fill still waiting, in the order asked, then the fuel forecasts
    // and tree heights: for what reads the pages' results without showing
    // them (exports, the dump).
    void EnsureWaitingFills();
    // What the forest-data tabs show, as last computed (analyses/ForestData.h).
    std::shared_ptr<struct TForestDataResults> forestData;

private:
    struct TWaitingFill {
        std::vector<QWidget*> pages; // the first is the fill's own
        std::function<void()> fill;
    };
    std::vector<TWaitingFill> waitingFills_;
    void RunWaitingFill(const QWidget* shown);

public:

    // ---- frame handlers ---------------------------------------------------------
    // "Kopiera tabell": the grid the popup was opened on, with decimal commas.
    void miKopieraTabellClick();
    // Paints tab `index` of an owner-drawn page control (PageControl11/12).
    void PageControl11DrawTab(TPageControl* control, int index, const QRect& rect, QPainter& canvas);
    void PageControl1Resize();
    void PageControl6Change() {}
    // PageControl1's tab width as last laid out (0 before the first resize).
    int PageControl1TabWidth = 0;

    // ---- dialogs and pictures ---------------------------------------------------
    TFileDialogRequest OpenDialog1; // map picture
    TFileDialogRequest OpenDialog2; // border shapefile
    TFileDialogRequest SaveDialog1; // extracted hpr
    QVector<QIcon> ImageList1;      // small button pictures
    QVector<QIcon> ImageListMenu;   // large button pictures
    TPopupMenu* PopupMenu1 = nullptr;

    // ---- controls: main page control --------------------------------------------
    TPageControl* PageControl1 = nullptr;
    QWidget* TabSheet49 = nullptr; // "Fällda stammar"
    QWidget* TabSheet3 = nullptr;  // "Stamredovisning"
    QWidget* TabSheet1 = nullptr;  // "Rundvirke"
    QWidget* TabSheet8 = nullptr;  // "Bränsle"
    QWidget* TabSheet10 = nullptr; // "Skogsdata"
    QWidget* TabSheet36 = nullptr; // "Areal"
    QWidget* TabSheet22 = nullptr; // "Kartor"
    QWidget* TabSheet41 = nullptr; // "Filinformation"
    QWidget* Logg = nullptr;       // "Logg"
    QWidget* TabSheet37 = nullptr; // "Exportera data"
    QWidget* TabSheet42 = nullptr; // "Geografisk avgränsning"
    QWidget* TabSheet63 = nullptr; // "Control MultiTree data"

    // ---- "Fällda stammar" ---------------------------------------------------------
    TComboBox* ComboFalldaEnhet = nullptr;
    TComboBox* ComboFalldaGrotUrval = nullptr;
    TStringGrid* sgFalldaStammar = nullptr;

    // ---- "Stamredovisning" --------------------------------------------------------
    QSlider* TrackBar4 = nullptr;
    TStringGrid* sgStamInfo = nullptr;
    QSpinBox* UpDown1 = nullptr; // stem navigator
    TEdit* edStemNo = nullptr;
    TStringGrid* sgStamID = nullptr;
    TChart* chartStamvis = nullptr;
    TStringGrid* sgStockInfo = nullptr;
    QLabel* lblTrsl = nullptr;
    QLabel* lblRepeatedCoordStm = nullptr;
    TStringGrid* sgStamKomp = nullptr;
    TComboBox* ComboStamEnhet = nullptr;
    QLabel* imBio = nullptr;
    QLabel* imMth = nullptr;
    QLabel* imJoined = nullptr;
    QLabel* imNoTop = nullptr;
    TCheckBox* cbInklFalldaStamordn = nullptr;

    // ---- "Rundvirke" -----------------------------------------------------------------
    TPageControl* PageControl2 = nullptr;
    QWidget* TabSheet4 = nullptr;  // "Per trädslag"
    QWidget* TabSheet5 = nullptr;  // "Per produktgrupp"
    QWidget* TabSheet6 = nullptr;  // "Per produkt"
    QWidget* TabSheet20 = nullptr; // "Stampris"
    QWidget* TabSheet52 = nullptr; // "Toppdiameter"
    QWidget* TabSheet57 = nullptr; // "Barkandel"
    QWidget* Panel7 = nullptr;     // panel of the species summary grid
    TComboBox* ComboRundvirkeEnhet = nullptr;
    TComboBox* ComboRundvirkeProcCat = nullptr;
    QLabel* lblPriceDef = nullptr;
    // "Per trädslag"
    TStringGrid* sgSumTradslag = nullptr;
    QLabel* lblSammanslagna = nullptr;
    QLabel* lblSammanslagnaTrsl = nullptr;
    TComboBox* ComboTrslCirkel = nullptr;
    TChart* chartTrslCirkel = nullptr;
    TComboBox* ComboProcCat = nullptr;
    TChart* chartProcCat = nullptr;
    // "Per produktgrupp"
    TComboBox* ComboTrsl1 = nullptr;
    TComboBox* ComboProdGr = nullptr;
    TRadioButton* rbAbs1 = nullptr;
    TRadioButton* rbRel1 = nullptr;
    TPageControl* PageControl3 = nullptr;
    QWidget* TabSheet14 = nullptr; // "Totalt"
    QWidget* TabSheet15 = nullptr; // "Antal"
    QWidget* TabSheet16 = nullptr; // "Volym (m3fub)"
    TStringGrid* sgSumProdGrTot = nullptr;
    TStringGrid* sgSumProdGrAntal = nullptr;
    TStringGrid* sgSumProdGrVolym = nullptr;
    // "Per produkt"
    TComboBox* ComboTrsl2 = nullptr;
    TComboBox* ComboProd = nullptr;
    TRadioButton* rbAbs2 = nullptr;
    TRadioButton* rbRel2 = nullptr;
    TPageControl* PageControl6 = nullptr;
    QWidget* TabSheet17 = nullptr; // "Totalt"
    QWidget* TabSheet18 = nullptr; // "Antal"
    QWidget* TabSheet19 = nullptr; // "Volym (m3fub)"
    QWidget* TabSheet55 = nullptr; // "Fix matris volym (m3fub)"
    QWidget* TabSheet33 = nullptr; // "Fördelningsmatris"
    QWidget* TabSheet46 = nullptr; // "Avvikelsematris"
    QWidget* TabSheet47 = nullptr; // "Fördelningsgrad"
    QWidget* TabSheet48 = nullptr; // "Begränsningsmatris"
    QWidget* TabSheet56 = nullptr; // "Prismatris"
    QWidget* TabSheet59 = nullptr; // "Värdematris"
    QWidget* TabSheet54 = nullptr; // "Produkt-lista"
    TStringGrid* sgSumProdTot = nullptr;
    TStringGrid* sgSumProdAntal = nullptr;
    TChart* ChartStockDim = nullptr;
    TStringGrid* sgSumProdVolym = nullptr;
    TStringGrid* sgFixMatrisVolym = nullptr;
    TStringGrid* sgFordelningsmatris = nullptr;
    TStringGrid* sgAvvikelsematris = nullptr;
    TStringGrid* sgFordelningsgrad = nullptr;
    TChart* chartFordelningsgrad = nullptr;
    TStringGrid* sgBegransningsmatris = nullptr;
    QLabel* lblBegransningsmark = nullptr;
    TStringGrid* sgPrismatris = nullptr;
    TStringGrid* sgProdDetaljer = nullptr;
    TStringGrid* sgVardematris = nullptr;
    TStringGrid* sgVardeDetaljer = nullptr;
    TStringGrid* sgProductList = nullptr;
    // "Stampris"
    TComboBox* ComboTrsl3 = nullptr;
    TComboBox* ComboProd2 = nullptr;
    TStringGrid* sgSumProdPris = nullptr;
    // "Toppdiameter"
    TChart* ChartToppdia = nullptr;
    TStringGrid* sgToppdia = nullptr;
    TComboBox* CombobToppdiaTrsl = nullptr;
    // "Barkandel"
    TComboBox* CombobBarkTrsl = nullptr;
    TRadioGroup* RadioGroup1 = nullptr;
    TChart* ChartBark = nullptr;
    TStringGrid* sgBark = nullptr;
    TMemo* memoLoggBark = nullptr;

    // ---- "Bränsle" ------------------------------------------------------------------
    TPageControl* PageControl10 = nullptr;
    QWidget* TabSheet7 = nullptr;      // "Grotprognos"
    QWidget* TabSheetStubbe = nullptr; // "Stubbprognos"
    // "Grotprognos"
    TComboBox* ComboGrotUrval = nullptr;
    TCheckBox* cbGrotProcent = nullptr;
    TCheckBox* cbGrotHa = nullptr;
    TCheckBox* cbInklFalldasGrot = nullptr;
    QLabel* lblGrotAreal = nullptr;
    TCheckBox* cbBarr = nullptr;
    TCheckBox* cbGrenar = nullptr;
    TCheckBox* cbToppar4 = nullptr;
    TCheckBox* cbToppar6 = nullptr;
    TCheckBox* cbInklProd = nullptr;
    TStringGrid* sgTrslStamredov = nullptr;
    TStringGrid* sgUttag = nullptr;
    TPageControl* PageControl11 = nullptr; // owner-drawn, tabs on the left
    QWidget* TabSheet40 = nullptr;         // "Karta"
    QWidget* TabSheet45 = nullptr;         // "Skotningsstöd"
    TMapCanvas* chartGrot = nullptr;
    TMapCanvas* chartGrotInt = nullptr;
    QLabel* imGrotInt = nullptr;
    // "Stubbprognos"
    TComboBox* ComboStubbUrval = nullptr;
    TCheckListBox* clbTrsl = nullptr;
    QGroupBox* GroupBox9 = nullptr;
    TEdit* edStubbdiam1 = nullptr;
    TCheckBox* cbStubbeHa = nullptr;
    QLabel* lblStubbAreal = nullptr;
    TCheckBox* cbStubbe = nullptr;
    TCheckBox* cbRotter = nullptr;
    TStringGrid* sgStubbe = nullptr;
    TPageControl* PageControl12 = nullptr; // owner-drawn, tabs on the left
    QWidget* TabSheet43 = nullptr;         // "Karta"
    QWidget* TabSheet44 = nullptr;         // "Fördelning"
    TMapCanvas* chartStubbe = nullptr;
    TChart* chartStubbeAntal = nullptr;
    TChart* chartStubbeVikt = nullptr;

    // ---- "Skogsdata" ----------------------------------------------------------------
    TPageControl* PageControl7 = nullptr;
    QWidget* TabSheet39 = nullptr; // "Uttag"
    QWidget* TabSheet2 = nullptr;  // "Prognos kvarvarande skog"
    QWidget* TabSheet61 = nullptr; // "Trädhöjder"
    QWidget* TabSheet62 = nullptr; // "Sammanslagna stammar"
    // "Uttag"
    TStringGrid* sgUttSum = nullptr;
    TChart* chartUttag = nullptr;
    QGroupBox* GroupBox12 = nullptr;
    TEdit* edStubbdiam2 = nullptr;
    QLabel* Label8 = nullptr;
    TComboBox* ComboUttEnhet = nullptr;
    TCheckBox* cbUttHa = nullptr;
    TCheckBox* cbUttProcent = nullptr;
    TComboBox* ComboUttTrsl = nullptr;
    TComboBox* ComboUttFig = nullptr;
    TComboBox* ComboUttProcessCat = nullptr;
    QWidget* CategoryPanelGroup1 = nullptr;
    QGroupBox* CategoryPanel1 = nullptr; // "Inställningar för stamfelsved"
    QWidget* FlowPanelUtt = nullptr;     // the defect-wood product boxes
    QGroupBox* GroupBox13 = nullptr;
    TEdit* edStamfel = nullptr;
    QLabel* Label9 = nullptr;
    QScrollArea* ScrollBox4 = nullptr;
    // "Sammanslagna stammar"
    TChart* ChartSammanslagna = nullptr;
    TStringGrid* sgSammanslagna = nullptr;
    // "Trädhöjder"
    TChart* ChartHeightCurve = nullptr;
    TStringGrid* sgTreeHeight = nullptr;
    // "Prognos kvarvarande skog"
    TPageControl* PageControl9 = nullptr;
    QWidget* TabSheet21 = nullptr; // "Inställningar för prognos"
    QWidget* TabSheet35 = nullptr; // "Sammanställning"
    QWidget* TabSheet9 = nullptr;  // "Stammar"
    QWidget* TabSheet24 = nullptr; // "Grundyta"
    QWidget* TabSheet26 = nullptr; // "Volym"
    QWidget* TabSheet27 = nullptr; // "Trädhöjd"
    QWidget* TabSheet30 = nullptr; // "H15/H25"
    QWidget* TabSheet28 = nullptr; // "Gallringsstyrka"
    QGroupBox* GroupBox14 = nullptr; // "Avverkningstyp"
    TRadioButton* rbGallring = nullptr;
    TRadioButton* rbSlutavv = nullptr;
    QLabel* lblAlder = nullptr;
    TComboBox* ComboAlder = nullptr;
    QLabel* lblUttKvot = nullptr;
    TComboBox* ComboUttKvot = nullptr;
    QLabel* lblUttProc = nullptr;
    TComboBox* ComboUttProc = nullptr;
    TCheckBox* cbAutoGallringskvot = nullptr;
    TComboBox* ComboKvarEnhet = nullptr;
    TMemo* Memo5 = nullptr;
    QWidget* CategoryPanelGroup2 = nullptr;
    QGroupBox* CategoryPanel2 = nullptr;
    QWidget* Panel8 = nullptr;
    TRadioButton* rbTallOH = nullptr;
    TRadioButton* rbGranOH = nullptr;
    TRadioButton* rbEgenOH = nullptr;
    TLabeledEdit* lblEdGym = nullptr;
    TLabeledEdit* lblEdGyk = nullptr;
    TLabeledEdit* lblEdGyIntervall = nullptr;
    TLabeledEdit* lblEdGyEfterMin = nullptr;
    TLabeledEdit* lblEdGyEfterMax = nullptr;
    QLabel* lblGyEfterMin = nullptr;
    QLabel* lblGyEfterMax = nullptr;
    TChart* chartGyEfter = nullptr;
    TStringGrid* sgKvar = nullptr;
    TStringGrid* sgKvarTrsl = nullptr;
    TChart* chartKvarSt = nullptr;
    TChart* chartKvarG = nullptr;
    TChart* chartKvarVol = nullptr;
    TChart* chartKvarH = nullptr;
    TChart* chartHojdkurva = nullptr;
    TStringGrid* sgHojdkurva = nullptr;
    TComboBox* ComboTrsl4 = nullptr;
    TChart* chartKlassUtt = nullptr;

    // ---- "Areal" --------------------------------------------------------------------
    QLabel* imAreal = nullptr;
    QGroupBox* GroupBox15 = nullptr; // "Alternativ"
    TCheckBox* cbInklFalldasAreal = nullptr;
    TCheckBox* cbImpediment = nullptr;
    QGroupBox* GroupBox11 = nullptr; // "Beräknad areal"
    QLabel* lblBerAreal = nullptr;
    QPushButton* btnBerAreal = nullptr;
    TCheckBox* cbAnvBerAreal = nullptr;
    TLabeledEdit* lblEdErsBerAreal = nullptr;
    QGroupBox* GroupBox7 = nullptr; // "Area runt avverkningspositioner"
    QLabel* Label3 = nullptr;
    QSlider* TrackBar1 = nullptr;
    QGroupBox* GroupBox10 = nullptr; // "Area mellan avverkningspositioner"
    TCheckBox* cbArealMellan = nullptr;
    QLabel* Label11 = nullptr;
    QSlider* TrackBar2 = nullptr;
    TLabeledEdit* lblEdAvst = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* lblArealNyckeltal = nullptr;
    QLabel* lblPrognosAreal = nullptr;
    QLabel* PaintBox1 = nullptr; // legend of the area colours

    // ---- "Kartor" ---------------------------------------------------------------------
    TPageControl* PageControl4 = nullptr;
    QWidget* TabSheet51 = nullptr; // "Avverkningsordning"
    QWidget* TabSheet23 = nullptr; // "Trädslag"
    QWidget* TabSheet31 = nullptr; // "Volym"
    QWidget* TabSheet32 = nullptr; // "Medelstam"
    QWidget* TabSheet25 = nullptr; // "Ståndortsindex"
    QWidget* TabSheet29 = nullptr; // "Rötskadad gran"
    QWidget* TabSheet58 = nullptr; // "Tracking"
    QWidget* TabSheet60 = nullptr; // "Stubb-behandling"
    // "Avverkningsordning"
    QScrollArea* ScrollBox23 = nullptr;
    TMapCanvas* chartAreal = nullptr;
    QSlider* TrackBar3 = nullptr; // felling-order slider
    TCheckBox* CheckBox1 = nullptr;
    TCheckBox* CheckBox2 = nullptr;
    TCheckBox* chkbxShowTracking = nullptr;
    QPushButton* btnLaddaKarta = nullptr;
    QLabel* lblRepeatedCoord = nullptr;
    QLabel* lblZoomTips = nullptr;
    TComboBox* cmbbxCoordCategory = nullptr;
    // "Trädslag", "Volym", "Medelstam", "Ståndortsindex"
    TMapCanvas* chartTrsl = nullptr;
    QLabel* imTrsl = nullptr;
    TMapCanvas* chartVolInt = nullptr;
    QLabel* imVolInt = nullptr;
    TMapCanvas* chartMedelInt = nullptr;
    QLabel* imMedelInt = nullptr;
    QGroupBox* GroupBox16 = nullptr;
    TComboBox* ComboAlderSI = nullptr;
    TMapCanvas* chartSIInt = nullptr;
    QLabel* imSIInt = nullptr;
    // "Rötskadad gran"
    QLabel* lblRot = nullptr;
    QWidget* FlowPanelRot = nullptr;
    QLabel* Label13 = nullptr;
    TMapCanvas* chartRot = nullptr;
    QLabel* imRot = nullptr;
    // "Tracking"
    TMapCanvas* chartTrack = nullptr;
    TStringGrid* sgTracking = nullptr;
    TCheckBox* chkbxAddStemsToTracking = nullptr;
    TSpinEdit* SpinEdt_XMin = nullptr;
    TSpinEdit* SpinEdt_XMax = nullptr;
    TSpinEdit* SpinEdt_YMin = nullptr;
    TSpinEdit* SpinEdt_YMax = nullptr;
    QLabel* lblXMin = nullptr;
    QLabel* lblXMax = nullptr;
    QLabel* lblYMin = nullptr;
    QLabel* lblYMax = nullptr;
    QPushButton* bttnUpdateChart = nullptr;
    // "Stubb-behandling"
    TMapCanvas* ChartStumpTreatm = nullptr;
    QLabel* IMStumptreatm = nullptr;
    TStringGrid* sgStumpTreatment = nullptr;

    // ---- "Filinformation" -------------------------------------------------------------
    TPageControl* PageControl5 = nullptr;
    QWidget* TabSheet11 = nullptr; // "Grundinfo"
    QWidget* TabSheet12 = nullptr; // "Trädslag"
    QWidget* TabSheet13 = nullptr; // "Produkter"
    QWidget* TabSheet50 = nullptr; // "Inställningsdokument för Xylocalc"
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    TMemo* Memo1 = nullptr;
    TMemo* Memo2 = nullptr;
    TMemo* Memo3 = nullptr;
    TMemo* Memo4 = nullptr;
    QLabel* imSverige = nullptr;     // overview map of Sweden
    QWidget* shapeObjMark = nullptr; // the object's marker on it
    TStringGrid* sgFileData = nullptr;
    TStringGrid* sgTraedslag = nullptr;
    TStringGrid* sgProd = nullptr;
    QTreeWidget* TreeView1 = nullptr;

    // ---- "Logg" -------------------------------------------------------------------------
    TMemo* Memo6 = nullptr;

    // ---- "Exportera data" ---------------------------------------------------------------
    TPageControl* PageControl8 = nullptr;
    QWidget* TabSheet34 = nullptr; // "Shape/text"
    QWidget* TabSheet38 = nullptr; // standard (GML)
    QWidget* TabSheet53 = nullptr; // "Inv"
    // "Shape/text"
    TRadioButton* rbTextfil = nullptr;
    TRadioButton* rbShape = nullptr;
    TLabeledEdit* lblEdShpName = nullptr;
    QLabel* lblShpExt = nullptr;
    QPushButton* btnExportera = nullptr;
    QLabel* Label17 = nullptr;
    QLabel* Label20 = nullptr;
    TCheckBox* cbInklFelledStems = nullptr;
    TCheckBox* cbInklStockdata = nullptr;
    TCheckBox* chkbxCopyToClipboard = nullptr;
    QGroupBox* GroupBox17 = nullptr; // fields to include
    QPushButton* btnKryssaSamtliga = nullptr;
    QLabel* Label18 = nullptr;
    QLabel* Label22 = nullptr;
    QLabel* Label19 = nullptr;
    TEdit* Edit1 = nullptr; // square size, m
    TCheckBox* cbInklBio = nullptr;
    TCheckBox* cbInklBioStubbe = nullptr;
    TCheckBox* cbInklDbh = nullptr;
    TCheckBox* cbInklGrot = nullptr;
    TComboBox* ComboShpGrotEnhet = nullptr;
    TCheckBox* cbInklGrotKv = nullptr;
    TComboBox* ComboShpGrotKvEnhet = nullptr;
    TCheckBox* cbInklGrotskotning = nullptr;
    TComboBox* ComboShpGrotskotningEnhet = nullptr;
    TCheckBox* cbInklHarvDate = nullptr;
    TCheckBox* cbInklBoomPos = nullptr;
    TCheckBox* cbInklStemCode = nullptr;
    TCheckBox* cbInklStumpTreatment = nullptr;
    TCheckBox* cbInklKoord = nullptr;
    TCheckBox* cbInklMedelstam = nullptr;
    TCheckBox* cbInklMTH = nullptr;
    TCheckBox* cbInklOvreHojd = nullptr;
    TCheckBox* cbInklRefDiam = nullptr;
    TCheckBox* cbInklRota = nullptr;
    TCheckBox* cbInklSammanslagen = nullptr;
    TCheckBox* cbInklSI = nullptr;
    TCheckBox* cbInklStamvolKv = nullptr;
    TComboBox* ComboShpStamKvEnhet = nullptr;
    TCheckBox* cbInklStamvolPkt = nullptr;
    TComboBox* ComboShpStamPktEnhet = nullptr;
    TCheckBox* cbInklStubbe = nullptr;
    TComboBox* ComboShpStubbeEnhet = nullptr;
    TCheckBox* cbInklToppDiam = nullptr;
    TCheckBox* CBInklToppHojd = nullptr;
    TCheckBox* cbInklTopplos = nullptr;
    TCheckBox* cbInklTradhojd = nullptr;
    TCheckBox* cbInklTrsl = nullptr;
    TCheckBox* cbInklRepeatedCoord = nullptr;
    TCheckBox* cbCoordAttr = nullptr;
    TCheckBox* cbDiamVector = nullptr;
    QGroupBox* gbStockdataFalt = nullptr; // log fields
    TCheckBox* cbLangd = nullptr;
    TCheckBox* cbM3fpb = nullptr;
    TCheckBox* cbM3fub = nullptr;
    TCheckBox* cbRotPb = nullptr;
    TCheckBox* cbRotUb = nullptr;
    TCheckBox* cbMittPb = nullptr;
    TCheckBox* cbMittUb = nullptr;
    TCheckBox* cbToppPb = nullptr;
    TCheckBox* cbToppUb = nullptr;
    TCheckBox* cbProdInfo = nullptr;
    TCheckBox* cbProdNamn = nullptr;
    TCheckBox* cbStemDef = nullptr;
    TCheckBox* cbTvangskap = nullptr;
    TCheckBox* CBUpprepaStamdata = nullptr;
    TCheckBox* cbLogCoord = nullptr;
    TRadioButton* rbRT90 = nullptr;
    TRadioButton* rbSWEREF99 = nullptr;
    TRadioButton* rbWGS84 = nullptr;
    TCheckBox* cbApl = nullptr;
    TCheckBox* cbGhd = nullptr;
    QGroupBox* GroupBox20 = nullptr; // "Tracking data"
    QPushButton* BtnExportTracking = nullptr;
    QLabel* Label34 = nullptr;
    QLabel* Label35 = nullptr;
    // standard (GML)
    TLabeledEdit* lblEdGmlName = nullptr;
    QLabel* lblGmlExt = nullptr;
    QPushButton* btnExporteraGml = nullptr;
    QGroupBox* GroupBox18 = nullptr; // "Inställningar"
    QLabel* lblGmlKoord = nullptr;
    TRadioButton* rbGmlRT90 = nullptr;
    TRadioButton* rbGmlSWEREF99 = nullptr;
    TRadioButton* rbGmlWGS84 = nullptr;
    QLabel* lblExportfakta = nullptr;
    QLabel* Label16 = nullptr;
    QGroupBox* GroupBox19 = nullptr; // "Logg"
    TMemo* Memo7 = nullptr;
    QLabel* Label21 = nullptr;
    // "Inv"
    TLabeledEdit* LblEdInvName = nullptr;
    QLabel* Label23 = nullptr;
    QPushButton* BtnExporteraInv = nullptr;
    QLabel* Label24 = nullptr;
    QLabel* Label25 = nullptr;
    QLabel* Label26 = nullptr;

    // ---- "Geografisk avgränsning" ---------------------------------------------------------
    QWidget* Panel1 = nullptr;
    QScrollArea* ScrollBox22 = nullptr;
    TMapCanvas* chartAvgr = nullptr;
    QPushButton* btnBekrAvgr = nullptr;
    QPushButton* btnAvbrAvgr = nullptr;
    QPushButton* btnAterstallVal = nullptr;
    QPushButton* btnLaddaKartaAvgr = nullptr;
    QPushButton* BtnLaddaGranser = nullptr;
    QPushButton* btnSaveExtractedHpr = nullptr;
    QPushButton* bttnSelectStem = nullptr;
    TCheckBox* cbInklMissingCoord = nullptr;
    TRadioGroup* rdgrpPolygons = nullptr;
    TCheckListBox* CheckListBox1 = nullptr;
    TMemo* Memo8 = nullptr;  // delimiting log
    TMemo* Memo9 = nullptr;  // files not merged
    TMemo* Memo10 = nullptr;
    TMemo* MemoIncludeStemKeys = nullptr;
    QLabel* lblColorSpecies1 = nullptr;
    QLabel* lblColorSpecies2 = nullptr;
    QLabel* lblColorSpecies3 = nullptr;
    QLabel* Label31 = nullptr;
    QLabel* Label33 = nullptr;
    QFrame* Shape1 = nullptr;
    QFrame* Shape2 = nullptr;
    QFrame* Shape3 = nullptr;
    QFrame* Shape5 = nullptr;

    // ---- "Control MultiTree data" ---------------------------------------------------------
    TStringGrid* sgMultiTreeControlData = nullptr;
    TStringGrid* sgMultiTreeControlReject = nullptr;

protected:
    bool formCloseQuery() override { return FormCloseQuery(); }
    void formClose() override { FormClose(); }
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void createPrognosisSettingsPage();
    // Creation from the version probe on (steps that read the first file).
    void readFirstFile();
    // Aggregates: the window before its first file's definitions.
    std::shared_ptr<const reading::TWindowSnapshot> beforeFirstFile_;
    void step(const char* name);
    bool activationHooked_ = false;
    QSet<QString> overflowNoted_; // species named in the log
public:
    // The document whose definitions are in machine already (aggregates: the
    // first file's, read by the creation).
    std::weak_ptr<xml::Document> definitionsDocument;
};

// Registers the analysis window with the frame: the child factory creates a
// TChildForm and runs its creation; an exception that ends the creation is
// shown once (the window stays open with what was filled), unless an
// aggregate is read (AggregateReading), whose frame reports it.
void RegisterChildWindow();
// Creates one analysis window and runs its creation as the frame does.
TChildForm* CreateChildWindow(QWidget* parent = nullptr);
// The same for a window that is shown next (the frame's): the long fills of
// pages not on screen wait until their page is shown.
TChildForm* CreateShownChildWindow(QWidget* parent = nullptr);

// The frame's reaction to the activation of an analysis window (select its
// tab); none by default.
void SetChildActivationHandler(std::function<void(QWidget* child)> handler);

// The map picture loaded last, while a window still holds it (null
// otherwise); loaders share it instead of loading the file again.
std::shared_ptr<QImage> SharedMapPicture();
void SetSharedMapPicture(const std::shared_ptr<QImage>& picture);

// One caption per line, one character a line (CR LF between characters), as
// the owner-drawn page controls show their tabs.
QString VerticalTabCaption(const QString& caption);

} // namespace stemlyx
