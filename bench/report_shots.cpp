// stemlyx-report-shots: opens .hpr files as the main window does and saves a
// picture of every report tab and of every page of the analysis and export
// tabs, 1600 x 1000 or the size given, in both languages:
//
//   stemlyx-report-shots [--size WxH] [--aggregate] OUTDIR FILE.hpr...
//
// With --aggregate the files are read into one aggregate window, in the order
// given, and the whole of it confirmed; its pictures are named after the first
// file with "-aggregate".
// Writes OUTDIR/<file>-<sv|en>-<tab>.png and prints  page=<file>-<sv|en>-<tab>
// ms=T  for each (T: since the picture before, the page switch and its
// drawing), then the peak memory  max_rss_mb=M. On the product tabs the product
// with the most logs of the first species is chosen, as a user would.
#include "core/HprDocuments.h"
#include "core/HprVersion.h"
#include "core/StemlyxChild.h"

#include "AggregateWindow.h"

#include "common/Numbers.h"
#include "widgets/AppState.h"
#include "widgets/Controls.h"
#include "widgets/Messages.h"
#include "widgets/RecordingFakes.h"
#include "widgets/StringGrid.h"
#include "widgets/UserSettings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QPixmap>

#include <iostream>
#include <sys/resource.h>
#include <memory>

using namespace stemlyx;

namespace {

void Settle()
{
    for (int k = 0; k < 6; ++k)
        QApplication::processEvents();
}

// Since the last picture was saved: the page switch and the drawing of the
// page shown.
QElapsedTimer sinceSaved;

void Save(TChildForm& f, const QString& dir, const QString& stem, const QString& tab)
{
    Settle();
    const QPixmap shot = f.grab();
    std::cout << "page=" << stem.toStdString() << "-" << tab.toStdString() << " ms=" << sinceSaved.elapsed() << "\n";
    const QString path = QDir(dir).filePath(stem + "-" + tab + ".png");
    if (!shot.save(path))
        std::cerr << "could not write " << path.toStdString() << "\n";
    sinceSaved.restart();
}

// Makes every page between w and the window the active one of its control.
void ShowPage(QWidget* w)
{
    for (; w; w = w->parentWidget())
        for (QWidget* up = w->parentWidget(); up; up = up->parentWidget())
            if (auto* pc = qobject_cast<TPageControl*>(up)) {
                if (pc->indexOf(w) >= 0)
                    pc->setActivePageIndex(pc->indexOf(w));
                break;
            }
}

// Saves the window once per visible page of every page control under root.
void WalkPages(TChildForm& f, QWidget* root, const QString& dir, const QString& stem, int& n)
{
    const QList<TPageControl*> pcs = root->findChildren<TPageControl*>();
    if (pcs.isEmpty())
        Save(f, dir, stem, QStringLiteral("%1-%2").arg(n++).arg(root->objectName()));
    for (TPageControl* pc : pcs)
        for (int i = 0; i < pc->count(); ++i)
            if (pc->isTabVisible(i)) {
                ShowPage(pc->widget(i));
                Save(f, dir, stem, QStringLiteral("%1-%2").arg(n++).arg(pc->widget(i)->objectName()));
            }
}

// The window of one file, as the main window opens it.
std::unique_ptr<TChildForm> SingleWindow(const QString& file)
{
    const float version = GetHprVersion(file);
    if (version < 4.0f)
        HprDocV2 = hpr::v21::LoadHarvestedProduction(file);
    else
        HprDocV4 = hpr::v40::LoadHarvestedProduction(file);
    CurrentFileText = file;
    AggregateReading = false;
    return std::unique_ptr<TChildForm>(CreateShownChildWindow());
}

// The aggregate window of the files, the whole of it confirmed on the
// delimiting tab; files left out are named on stderr.
std::unique_ptr<TChildForm> AggregateOf(const QStringList& files)
{
    bench::TAggregateWindow w = bench::BeginAggregate(files);
    for (int i = 0; i < files.size(); ++i) {
        const QString why = bench::ReadAggregateFile(w, i);
        if (!why.isEmpty())
            std::cerr << "left out " << files[i].toStdString() << ": " << why.toStdString() << "\n";
    }
    bench::FinishAggregateReading(w);
    if (w.form)
        bench::ConfirmWholeAggregate(*w.form);
    return std::move(w.form);
}

void Shots(const QString& dir, const QStringList& files, bool aggregate, bool swedish, QSize size)
{
    WriteSwedishSetting(swedish);
    sinceSaved.start();
    std::unique_ptr<TChildForm> f = aggregate ? AggregateOf(files) : SingleWindow(files.first());
    if (!f) {
        std::cerr << "no window for " << files.join(u' ').toStdString() << "\n";
        return;
    }
    f->setWindowState(Qt::WindowNoState);
    f->resize(size);
    f->show();
    QString stem = FileNamePart(files.first());
    stem.chop(4);
    if (aggregate)
        stem += "-aggregate";
    stem += swedish ? "-sv" : "-en";
    auto page = [&](QWidget* p) { f->PageControl1->setActivePageIndex(f->PageControl1->indexOf(p)); };
    auto sub = [&](TPageControl* pc, QWidget* p) { pc->setActivePageIndex(pc->indexOf(p)); };

    page(f->TabSheet49);
    Save(*f, dir, stem, "01-felled");
    page(f->TabSheet3);
    Save(*f, dir, stem, "02-stemreport");
    if (f->PageControl1->isTabVisible(f->PageControl1->indexOf(f->TabSheet63))) {
        page(f->TabSheet63);
        Save(*f, dir, stem, "03-multitree");
    }
    page(f->TabSheet41);
    for (auto [p, name] : {std::pair{f->TabSheet11, "04-fileinfo"}, {f->TabSheet12, "05-fileinfo-species"},
                           {f->TabSheet13, "06-fileinfo-products"}}) {
        sub(f->PageControl5, p);
        Save(*f, dir, stem, name);
    }

    // Roundwood: the species with the most stems and its product with the
    // most logs.
    page(f->TabSheet1);
    QHash<int, int> stems;
    for (const TStem& s : f->machine.stem)
        ++stems[f->spGrIndexDict.value(s.spGrKey, -1) + 1];
    int species = 1;
    for (int i = 1; i < f->ComboTrsl2->count(); ++i)
        if (stems.value(i) > stems.value(species))
            species = i;
    f->ComboTrsl2->setItemIndex(species);
    f->ComboTrsl2Change();
    QHash<int, int> logs;
    for (const TStem& s : f->machine.stem)
        for (const TLog& l : s.log)
            ++logs[f->prodIndexDict.value(l.prodKey, -1)];
    int best = 0, most = -1;
    for (int i = 1; i < f->ComboProd->count(); ++i) {
        const int n = logs.value(f->ComboProd->itemObject(i, -1));
        if (n > most) {
            most = n;
            best = i;
        }
    }
    f->ComboProd->setItemIndex(best);
    f->ComboProdChange();
    if (f->ComboProdGr->count() > 1) {
        f->ComboProdGr->setItemIndex(1);
        f->ComboProdGrChange();
    }
    f->CombobBarkTrsl->setItemIndex(0);
    f->CombobBarkTrslChange();
    sub(f->PageControl2, f->TabSheet4);
    Save(*f, dir, stem, "10-species");
    sub(f->PageControl2, f->TabSheet5);
    for (auto [p, name] : {std::pair{f->TabSheet14, "11-group-total"}, {f->TabSheet15, "12-group-count"},
                           {f->TabSheet16, "13-group-volume"}}) {
        sub(f->PageControl3, p);
        Save(*f, dir, stem, name);
    }
    sub(f->PageControl2, f->TabSheet6);
    for (int i = 0; i < f->PageControl6->count(); ++i) {
        f->PageControl6->setActivePageIndex(i);
        Save(*f, dir, stem, QStringLiteral("2%1-product").arg(i, 2, 10, QLatin1Char('0')));
    }
    for (auto [p, name] : {std::pair{f->TabSheet20, "30-stemprice"}, {f->TabSheet52, "31-topdiameter"},
                           {f->TabSheet57, "32-bark"}}) {
        sub(f->PageControl2, p);
        Save(*f, dir, stem, name);
    }
    // The analysis and export tabs, every page of their page controls.
    int n = 40;
    for (QWidget* tab : {f->TabSheet8, f->TabSheet10, f->TabSheet36, f->TabSheet22, f->TabSheet37}) {
        page(tab);
        WalkPages(*f, tab, dir, stem, n);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ApplyDotDecimalSeparator();
    QStringList args = QApplication::arguments().mid(1);
    QSize size(1600, 1000);
    if (args.size() >= 2 && args[0] == QLatin1String("--size")) {
        const QStringList wh = args[1].split(u'x');
        const int w = wh.size() == 2 ? wh[0].toInt() : 0;
        const int h = wh.size() == 2 ? wh[1].toInt() : 0;
        if (w < 200 || h < 200) {
            std::cerr << "--size takes WxH, e.g. 1366x768\n";
            return 2;
        }
        size = QSize(w, h);
        args = args.mid(2);
    }
    const bool aggregate = !args.isEmpty() && args[0] == QLatin1String("--aggregate");
    if (aggregate)
        args = args.mid(1);
    if (args.size() < 2) {
        std::cerr << "usage: stemlyx-report-shots [--size WxH] [--aggregate] OUTDIR FILE.hpr...\n";
        return 2;
    }
    QDir().mkpath(args[0]);
    TRecordingMessages messages;
    TScopedMessages scope(messages);
    RegisterChildWindow();
    const bool wasSwedish = ReadSwedishSetting();
    for (bool swedish : {true, false})
        if (aggregate)
            Shots(args[0], args.mid(1), true, swedish, size);
        else
            for (const QString& file : args.mid(1))
                Shots(args[0], {file}, false, swedish, size);
    WriteSwedishSetting(wasSwedish);
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    std::cout << "max_rss_mb=" << use.ru_maxrss / 1024 << "\n";
    return 0;
}
