#include "ActionsBench.h"

#include "AggregateWindow.h"
#include "MapBenchSetup.h"
#include "core/HprDocuments.h"
#include "core/HprVersion.h"
#include "core/StemlyxChild.h"

#include "common/Numbers.h"
#include "maps/MapCanvas.h"
#include "widgets/AppState.h"
#include "widgets/Controls.h"
#include "widgets/Messages.h"
#include "widgets/RecordingFakes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include <pugixml.hpp>
#include <shapefil.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <memory>

namespace stemlyx::bench {

namespace {

void Print(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void ReportMessages(TRecordingMessages& messages)
{
    for (const QString& t : messages.texts())
        std::cerr << "message: " << t.toStdString() << "\n";
    messages.clear();
}

qint64 BareParseMs(const QStringList& files)
{
    QElapsedTimer t;
    t.start();
    for (const QString& f : files) {
        pugi::xml_document doc;
        doc.load_file(f.toLocal8Bit().constData());
    }
    return t.elapsed();
}

void Settle()
{
    for (int k = 0; k < 3; ++k)
        QApplication::processEvents();
}

// Makes every page between w and the window current.
void Reveal(QWidget* w)
{
    for (QWidget* c = w; c && c->parentWidget(); c = c->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(c->parentWidget()))
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                if (tabs->currentWidget() != c)
                    tabs->setCurrentWidget(c);
}

// The top-level page shown now (what an action repaints at most).
QWidget* ShownPage(TChildForm& f)
{
    return f.PageControl1->currentWidget() ? f.PageControl1->currentWidget() : &f;
}

class TActionTimer {
public:
    TActionTimer(TChildForm& f, TRecordingMessages& m) : form_(f), messages_(m)
    {
        // STEMLYX_BENCH_STEPS=1: the time of each handler step as well.
        if (qEnvironmentVariableIsSet("STEMLYX_BENCH_STEPS")) {
            steps_.start();
            form_.stepObserver = [this](const QString& step) {
                Print(QStringLiteral("  step=%1 ms=%2").arg(lastStep_).arg(steps_.restart()));
                lastStep_ = step;
            };
        }
    }

    // The action, the events it posts and one picture of the page shown.
    void operator()(const QString& name, const std::function<void()>& action)
    {
        Settle();
        QElapsedTimer t;
        t.start();
        if (steps_.isValid()) {
            steps_.restart();
            lastStep_ = QStringLiteral("start");
        }
        InvokeHandler(action);
        if (steps_.isValid()) {
            Print(QStringLiteral("  step=%1 ms=%2").arg(lastStep_).arg(steps_.restart()));
            lastStep_ = QStringLiteral("(events)");
        }
        QApplication::processEvents();
        if (steps_.isValid())
            Print(QStringLiteral("  step=%1 ms=%2").arg(lastStep_).arg(steps_.restart()));
        const QImage picture = ShownPage(form_)->grab().toImage();
        const qint64 ms = t.elapsed();
        if (steps_.isValid())
            Print(QStringLiteral("  step=(picture) ms=%1").arg(steps_.restart()));
        Print(QStringLiteral("action=%1 ms=%2").arg(name).arg(ms));
        if (picture.isNull())
            std::cerr << "no picture after " << name.toStdString() << "\n";
        ReportMessages(messages_);
    }

private:
    TChildForm& form_;
    TRecordingMessages& messages_;
    QElapsedTimer steps_;
    QString lastStep_;
};

void SendMouse(QWidget* w, QEvent::Type type, const QPoint& at, Qt::MouseButton button)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A drag: press, one move, release.
void Drag(QWidget* w, const QPoint& from, const QPoint& to, Qt::MouseButton button)
{
    SendMouse(w, QEvent::MouseButtonPress, from, button);
    SendMouse(w, QEvent::MouseMove, (from + to) / 2, button);
    SendMouse(w, QEvent::MouseMove, to, button);
    SendMouse(w, QEvent::MouseButtonRelease, to, button);
}

QPoint At(const TMapCanvas* c, double fx, double fy)
{
    const QRect r = c->plotRect();
    return QPoint(r.left() + int(r.width() * fx), r.top() + int(r.height() * fy));
}

// Zoom, undo zoom and pan with the mouse, as on every map.
// A switch to the page, timed as "page:NAME".
void RevealPage(TActionTimer& time, QWidget* page)
{
    time("page:" + page->objectName(), [&] { Reveal(page); });
}

void MapGestures(TActionTimer& time, TMapCanvas* c, const QString& name)
{
    time("tab:" + name, [&] { Reveal(c); });
    if (c->zoomEnabled) {
        time("zoom:" + name, [&] { Drag(c, At(c, 0.25, 0.25), At(c, 0.75, 0.75), Qt::LeftButton); });
        if (c->panEnabled)
            time("pan:" + name, [&] { Drag(c, At(c, 0.5, 0.5), At(c, 0.6, 0.55), Qt::RightButton); });
        time("undo_zoom:" + name, [&] { Drag(c, At(c, 0.75, 0.75), At(c, 0.25, 0.25), Qt::LeftButton); });
    }
}

// A grey JPEG with its world file covering the machine's extent and a
// margin, as a background map of the harvest-order map.
QString WriteMapPicture(const QTemporaryDir& dir, const TMachine& m)
{
    const double margin = 200, metresPerPixel = 2;
    const double west = m.minY - margin, north = m.maxX + margin;
    const int w = std::max(16, int((m.maxY - m.minY + 2 * margin) / metresPerPixel));
    const int h = std::max(16, int((m.maxX - m.minX + 2 * margin) / metresPerPixel));
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(230, 236, 220));
    {
        QPainter p(&img);
        p.setPen(QColor(170, 190, 160));
        for (int x = 0; x < w; x += 50)
            p.drawLine(x, 0, x, h - 1);
        for (int y = 0; y < h; y += 50)
            p.drawLine(0, y, w - 1, y);
    }
    const QString path = dir.filePath(QStringLiteral("background.jpg"));
    if (!img.save(path, "JPG"))
        return QString();
    QFile world(dir.filePath(QStringLiteral("background.jgw")));
    if (!world.open(QIODevice::WriteOnly | QIODevice::Text))
        return QString();
    QTextStream(&world) << metresPerPixel << "\n0\n0\n" << -metresPerPixel << "\n"
                        << QString::number(west, 'f', 1) << "\n"
                        << QString::number(north, 'f', 1) << "\n";
    return path;
}

// A border shapefile (grid metres) holding the western half of the extent.
QString WriteBorderFile(const QTemporaryDir& dir, const TMachine& m)
{
    const QString base = dir.filePath(QStringLiteral("border"));
    SHPHandle h = SHPCreate(QFile::encodeName(base).constData(), SHPT_POLYGON);
    if (!h)
        return QString();
    const double e0 = m.minY - 10, e1 = (m.minY + m.maxY) / 2.0, n0 = m.minX - 10, n1 = m.maxX + 10;
    double xs[5] = {e0, e0, e1, e1, e0};
    double ys[5] = {n0, n1, n1, n0, n0};
    SHPObject* o = SHPCreateSimpleObject(SHPT_POLYGON, 5, xs, ys, nullptr);
    SHPWriteObject(h, -1, o);
    SHPDestroyObject(o);
    SHPClose(h);
    DBFHandle d = DBFCreate(QFile::encodeName(base + QStringLiteral(".dbf")).constData());
    if (d) {
        DBFAddField(d, "ID", FTInteger, 6, 0);
        DBFWriteIntegerAttribute(d, 0, 0, 1);
        DBFClose(d);
    }
    return base + QStringLiteral(".shp");
}

void HarvestOrderActions(TActionTimer& time, TChildForm& f, TRecordingMessages& messages, const QTemporaryDir& dir)
{
    if (!f.chartAreal || !f.TrackBar3)
        return;
    time(QStringLiteral("tab:chartAreal"), [&] { Reveal(f.chartAreal); });
    const int last = f.TrackBar3->maximum();
    for (int v : {1, 2, last / 2, last / 2 + 1, last})
        if (v <= last)
            time(QStringLiteral("slider_step"), [&] { f.TrackBar3->setValue(v); });
    if (f.cmbbxCoordCategory) {
        for (int k : {1, 0})
            time(QStringLiteral("category_change"), [&] {
                f.cmbbxCoordCategory->setItemIndex(k);
                f.cmbbxCoordCategory->onChange();
            });
    }
    for (TCheckBox* b : {f.chkbxShowTracking, f.CheckBox1, f.CheckBox2})
        if (b)
            time("toggle:" + b->objectName(), [&] { b->click(); });
    // With a background map the map zooms and pans.
    const QString picture = WriteMapPicture(dir, f.machine);
    if (!picture.isEmpty()) {
        messages.openFileAnswers.push_back({picture});
        InvokeHandler([&] { f.btnLaddaKartaClick(); });
        ReportMessages(messages);
        MapGestures(time, f.chartAreal, QStringLiteral("chartAreal"));
        time(QStringLiteral("slider_step"), [&] { f.TrackBar3->setValue(std::min(last, 3)); });
    }
}

void AreaActions(TActionTimer& time, TChildForm& f)
{
    if (!f.imAreal)
        return;
    time(QStringLiteral("tab:area"), [&] { Reveal(f.imAreal); });
    if (f.TrackBar1)
        for (int v : {6, 5})
            time(QStringLiteral("radius_change"), [&] { f.TrackBar1->setValue(v); });
    if (f.btnBerAreal)
        time(QStringLiteral("recount"), [&] { f.btnBerAreal->click(); });
    if (f.lblEdAvst)
        time(QStringLiteral("distance_change"), [&] {
            f.lblEdAvst->setText(QStringLiteral("26"));
            QChar enter = u'\r';
            f.lblEdAvstKeyPress(enter);
        });
    for (TCheckBox* b : {f.cbInklFalldasAreal, f.cbImpediment, f.cbArealMellan})
        if (b)
            for (int k = 0; k < 2; ++k)
                time("toggle:" + b->objectName(), [&] { b->click(); });
    const QSize s = f.imAreal->size();
    time(QStringLiteral("area_click"), [&] { f.imArealMouseUp(QPoint(s.width() / 2, s.height() / 2)); });
}

void FuelActions(TActionTimer& time, TChildForm& f)
{
    if (f.TabSheet8) {
        // The page switch is timed: the fuel forecasts wait for it.
        time(QStringLiteral("tab:fuel"), [&] { Reveal(f.TabSheet8); });
    }
    if (f.ComboGrotUrval)
        for (int k = 1; k < f.ComboGrotUrval->count(); ++k)
            time(QStringLiteral("fuel_selection"), [&] {
                f.ComboGrotUrval->setItemIndex(k);
                f.ComboGrotUrval->onChange();
            });
    for (TCheckBox* b : {f.cbGrotProcent, f.cbGrotHa, f.cbInklFalldasGrot, f.cbStubbeHa})
        if (b)
            for (int k = 0; k < 2; ++k)
                time("toggle:" + b->objectName(), [&] { b->click(); });
    if (f.ComboStubbUrval)
        for (int k = 1; k < f.ComboStubbUrval->count(); ++k)
            time(QStringLiteral("stump_selection"), [&] {
                f.ComboStubbUrval->setItemIndex(k);
                f.ComboStubbUrval->onChange();
            });
    if (f.clbTrsl && f.clbTrsl->count() > 0)
        for (int k = 0; k < 2; ++k)
            time(QStringLiteral("stump_species"), [&] {
                f.clbTrsl->setItemIndex(0);
                f.clbTrsl->setChecked(0, !f.clbTrsl->checked(0));
                f.clbTrslClickCheck();
            });
    if (f.edStubbdiam1)
        time(QStringLiteral("stump_diameter"), [&] {
            f.edStubbdiam1->setText(QStringLiteral("300"));
            QChar enter = QChar(13);
            f.edStubbdiam1KeyPress(f.edStubbdiam1, enter);
        });
    for (TMapCanvas* c : {f.chartGrot, f.chartGrotInt, f.chartStubbe})
        if (c)
            MapGestures(time, c, c->objectName());
}

void ChooseItems(TActionTimer& time, TComboBox* box, const QString& name, const std::vector<int>& items)
{
    if (!box)
        return;
    Reveal(box);
    for (int k : items)
        if (k >= 0 && k < box->count())
            time(name, [&] {
                box->setItemIndex(k);
                if (box->onChange)
                    box->onChange();
            });
}

std::vector<int> AllItems(const TComboBox* box, int first = 0)
{
    std::vector<int> v;
    for (int k = first; box && k < box->count(); ++k)
        v.push_back(k);
    return v;
}

// The product group with the most logs, and the products of it.
QString LargestProductGroup(const TChildForm& f)
{
    std::map<QString, long long> logs;
    for (const TStem& s : f.machine.stem)
        for (const TLog& l : s.log) {
            const int p = f.prodIndexDict.value(l.prodKey, -1);
            if (p >= 0 && p < int(f.machine.prodDef.size()))
                ++logs[f.machine.prodDef[size_t(p)].prodGrName];
        }
    QString best;
    long long most = -1;
    for (const auto& [g, n] : logs)
        if (n > most)
            best = g, most = n;
    return best;
}

void RoundwoodActions(TActionTimer& time, TChildForm& f)
{
    // Every page switch is timed: a page fills on its first show.
    time(QStringLiteral("tab:roundwood"), [&] { Reveal(f.TabSheet1); });
    // Per species.
    RevealPage(time, f.TabSheet4);
    ChooseItems(time, f.ComboRundvirkeEnhet, QStringLiteral("roundwood_unit"), {1, 0});
    ChooseItems(time, f.ComboRundvirkeProcCat, QStringLiteral("roundwood_category"), {1, 0});
    ChooseItems(time, f.ComboTrslCirkel, QStringLiteral("species_pie"), AllItems(f.ComboTrslCirkel));
    ChooseItems(time, f.ComboProcCat, QStringLiteral("category_chart"), AllItems(f.ComboProcCat));

    // Per product group: every species, every group, both radio buttons.
    RevealPage(time, f.TabSheet15);
    ChooseItems(time, f.ComboTrsl1, QStringLiteral("group_species"), AllItems(f.ComboTrsl1));
    ChooseItems(time, f.ComboTrsl1, QStringLiteral("group_species"), {0});
    ChooseItems(time, f.ComboProdGr, QStringLiteral("product_group"), AllItems(f.ComboProdGr));
    Reveal(f.rbRel1);
    time(QStringLiteral("group_relative"), [&] { f.rbRel1->click(); });
    time(QStringLiteral("group_absolute"), [&] { f.rbAbs1->click(); });

    // Per product: every species, then every product of the largest group
    // on the count page (with its log-dimension chart), the radio buttons,
    // and the pages of the product's matrices.
    RevealPage(time, f.TabSheet18);
    ChooseItems(time, f.ComboTrsl2, QStringLiteral("product_species"), AllItems(f.ComboTrsl2));
    ChooseItems(time, f.ComboTrsl2, QStringLiteral("product_species"), {0});
    // Each product of the largest group under its own species, as the user
    // picks it: the species, then the product.
    const QString group = LargestProductGroup(f);
    std::vector<std::pair<int, int>> products; // species item, product definition
    for (int p = 0; p < int(f.machine.prodDef.size()); ++p)
        if (f.machine.prodDef[size_t(p)].prodGrName == group)
            products.push_back({f.machine.prodDef[size_t(p)].spGrIndex, p});
    std::cerr << "largest product group: " << group.toStdString() << ", " << products.size() << " products\n";
    auto productItem = [&](int p) {
        for (int k = 1; k < f.ComboProd->count(); ++k)
            if (f.ComboProd->itemObject(k, -1) == p)
                return k;
        return -1;
    };
    for (const auto& [species, p] : products) {
        if (f.ComboTrsl2->itemIndex() != species)
            ChooseItems(time, f.ComboTrsl2, QStringLiteral("product_species"), {species});
        ChooseItems(time, f.ComboProd, "product:" + f.machine.prodDef[size_t(p)].prodName.simplified().replace(u' ', u'_'),
                    {productItem(p)});
    }
    Reveal(f.rbRel2);
    time(QStringLiteral("product_relative"), [&] { f.rbRel2->click(); });
    time(QStringLiteral("product_absolute"), [&] { f.rbAbs2->click(); });
    // The product's other pages, each with a product of the group chosen.
    for (QWidget* page : {f.TabSheet47, f.TabSheet33, f.TabSheet46, f.TabSheet19, f.TabSheet55, f.TabSheet56, f.TabSheet59})
        if (page && !products.empty()) {
            const int p = products[products.size() / 2].second;
            RevealPage(time, page);
            ChooseItems(time, f.ComboProd, "product_on:" + page->objectName(), {0, productItem(p)});
        }

    // Stem price, top diameter, bark share.
    RevealPage(time, f.TabSheet20);
    ChooseItems(time, f.ComboTrsl3, QStringLiteral("price_species"), AllItems(f.ComboTrsl3));
    ChooseItems(time, f.ComboTrsl3, QStringLiteral("price_species"), {0});
    ChooseItems(time, f.ComboProd2, QStringLiteral("price_product"), {1, 0});
    RevealPage(time, f.TabSheet52);
    ChooseItems(time, f.CombobToppdiaTrsl, QStringLiteral("top_species"), AllItems(f.CombobToppdiaTrsl));
    RevealPage(time, f.TabSheet57);
    ChooseItems(time, f.CombobBarkTrsl, QStringLiteral("bark_species"), AllItems(f.CombobBarkTrsl));
    if (f.RadioGroup1)
        for (int k = 0; k < int(f.RadioGroup1->items().size()); ++k)
            time(QStringLiteral("bark_choice"), [&] { f.RadioGroup1->setItemIndex(k); });
}

void WindowActions(TActionTimer& time, TChildForm& f, TRecordingMessages& messages, const QTemporaryDir& dir)
{
    EnsureMapSetup(f);
    RunMapSteps(f);
    Settle();
    ReportMessages(messages);
    RoundwoodActions(time, f);
    FuelActions(time, f);
    AreaActions(time, f);
    HarvestOrderActions(time, f, messages, dir);
    time(QStringLiteral("tab:maps"), [&] { Reveal(f.TabSheet22); });
    for (TMapCanvas* c : {f.chartTrsl, f.chartVolInt, f.chartMedelInt, f.chartSIInt, f.chartRot, f.ChartStumpTreatm})
        if (c)
            MapGestures(time, c, c->objectName());
    // The forest data's pages, each filled on its first show.
    time(QStringLiteral("tab:forest_data"), [&] { Reveal(f.TabSheet10); });
    for (QWidget* page : {f.TabSheet39, f.TabSheet62, f.TabSheet2, f.TabSheet61})
        if (page)
            RevealPage(time, page);
}

// The window at 1600 x 1000: a window shown maximized would take the size
// of the offscreen screen instead.
void ShowForm(TChildForm& f)
{
    f.setWindowState(Qt::WindowNoState);
    f.show();
    f.resize(1600, 1000);
    Settle();
    if (f.size() != QSize(1600, 1000))
        std::cerr << "window of " << f.width() << " x " << f.height() << ", not 1600 x 1000\n";
}

int RunSingle(const QString& path, TRecordingMessages& messages)
{
    Print(QStringLiteral("parse_ms=%1").arg(BareParseMs({path})));
    QElapsedTimer t;
    t.start();
    float version = 0;
    QString reason;
    if (!LoadHprFile(path, version, reason)) {
        Print(QStringLiteral("file=%1 error=\"%2\"").arg(FileNamePart(path), reason));
        return 1;
    }
    CurrentFileText = path;
    AggregateReading = false;
    std::unique_ptr<TChildForm> form(CreateShownChildWindow());
    ShowForm(*form);
    Print(QStringLiteral("open_ms=%1").arg(t.elapsed()));
    if (!form->creationError.isEmpty()) {
        Print(QStringLiteral("file=%1 error=\"%2\"").arg(FileNamePart(path), form->creationError));
        return 1;
    }
    ReportMessages(messages);
    QTemporaryDir dir;
    TActionTimer time(*form, messages);
    WindowActions(time, *form, messages, dir);
    return 0;
}

int RunAggregate(const QStringList& files, TRecordingMessages& messages)
{
    Print(QStringLiteral("parse_ms=%1").arg(BareParseMs(files)));
    QElapsedTimer t;
    t.start();
    TAggregateWindow w = BeginAggregate(files);
    for (int i = 0; i < w.files.size(); ++i) {
        const QString why = ReadAggregateFile(w, i);
        if (!why.isEmpty()) {
            Print(QStringLiteral("file=%1 error=\"%2\"").arg(FileNamePart(w.files[i]), why));
            return 1;
        }
    }
    FinishAggregateReading(w);
    TChildForm& f = *w.form;
    ShowForm(f);
    Print(QStringLiteral("open_ms=%1").arg(t.elapsed()));
    ReportMessages(messages);

    QTemporaryDir dir;
    TActionTimer time(f, messages);
    time(QStringLiteral("PrepAggrSplit"), [&] { f.PrepAggrSplit(); });
    TMapCanvas* c = f.chartAvgr;
    time(QStringLiteral("rubber_band"), [&] { Drag(c, At(c, 0.1, 0.1), At(c, 0.3, 0.3), Qt::LeftButton); });
    time(QStringLiteral("rubber_band"), [&] { Drag(c, At(c, 0.6, 0.5), At(c, 0.9, 0.9), Qt::LeftButton); });
    time(QStringLiteral("reset"), [&] { f.btnAterstallVal->click(); });
    const QString border = WriteBorderFile(dir, f.aggrMachine);
    if (!border.isEmpty()) {
        messages.openFileAnswers.push_back({border});
        InvokeHandler([&] { f.BtnLaddaGranserAvgrClick(); });
        ReportMessages(messages);
        time(QStringLiteral("border_choice"), [&] { f.rdgrpPolygons->setItemIndex(0); });
        time(QStringLiteral("reset"), [&] { f.btnAterstallVal->click(); });
    }
    time(QStringLiteral("confirmation"), [&] { f.btnBekrAvgr->click(); });
    messages.saveFileAnswers.push_back(dir.filePath(QStringLiteral("delimited.hpr")));
    time(QStringLiteral("save"), [&] { f.btnSaveExtractedHprClick(); });
    WindowActions(time, f, messages, dir);
    return 0;
}

} // namespace

int RunActions(const QStringList& files, bool aggregate, TRecordingMessages& messages)
{
    int rc = 0;
    if (aggregate)
        rc = RunAggregate(files, messages);
    else
        for (const QString& f : files)
            rc = std::max(rc, RunSingle(f, messages));
    ReleaseHprDocuments();
    return rc;
}

} // namespace stemlyx::bench
