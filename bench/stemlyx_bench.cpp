// stemlyx-bench: opens .hpr files in analysis windows offscreen, as the main
// window does (version probe, load into the current document of the schema
// family, window creation with reading, completion and refresh), and prints
// one line per file:
//
//   file=NAME version=V stems=N felled=N logs=N m3sub=X.XXX m3sob=X.XXX
//   felled_m3sub=X.XXX species=N products=N load_ms=T window_ms=T
//
// (window_ms: the window made as the frame makes it, shown at 1600 x 1000
// or the --size given, and its first page drawn.)
//
// A file that cannot be opened prints  file=NAME error="MESSAGE".
//
// Options:
//   --actions          time the user actions of the tabs instead (see
//                      ActionsBench.h; with --aggregate on the aggregate)
//   --aggregate        also open all files as one aggregate, through the
//                      main window's "Choose hpr files for presentation" with
//                      its boxes (each printed as  message: TEXT, and first
//                      opening open_ms=T boxes=N  on standard error), and print
//                      aggregate files=N stems=N felled=N m3sub=X.XXX window_ms=T
//                      caption="TEXT"
//                      (caption: the window's caption, a quote or backslash
//                      in it after a backslash; window_ms: every file loaded
//                      and read, completion, the delimiting tab with every
//                      point selected, and its confirmation with the
//                      refresh; the counts are those of the confirmed window)
//   --dump             write each window's machine as JSON to standard output
//   --grab PNG         save a picture of the first window, 1600 x 1000 or
//                      the --size given (and
//                      of the aggregate window as PNG with "-aggregate", and
//                      its delimiting tab before the confirmation with
//                      "-delimit")
//   --merge OUT.hpr    open the files as one aggregate, confirm every stem,
//                      save them through the delimiting tab's save action
//                      and print  merge=OUT stems=N felled=N ms=T
//                      (ms: the save), or  merge=OUT error="MESSAGE"
//   --grab-maps DIR    save a picture of every map tab and of the area tab
//                      of each window into DIR (NAME-TAB.png), at --size;
//                      the felling order half-way, and at its start and end
//                      (NAME-TabSheet51-start.png, -end.png)
//   --size WxH         the window size of --grab and --grab-maps (1600x1000)
//   --make-big OUT MB [SAMPLE]
//                      write a generated file of about MB megabytes (the
//                      stems of SAMPLE, by default a test file with felled
//                      stems, repeated with new keys and stem numbers, each
//                      copy on its own tile of a square grid) and stop
//   --border SHP N     open the files as the delimiting action does, read
//                      the border shapefile SHP on the delimiting tab, choose
//                      its border N (0-based) as a user would and print
//                      border=N selected=S of=T ms=M  (S the selected points
//                      on the delimiting map, T all of them, M the choice),
//                      or  border=N error="MESSAGE"
//   --area             open each file and print its harvested area as each
//                      way of counting gives it, with the time of the count:
//                      area file=NAME method=M m2=X ms=T cpu_ms=C
//                      (picture: the pixels of the area picture shown;
//                      tiles: the count of the tab; 1px: the same at one
//                      pixel a metre; fine: at 20 pixels a metre; C: the
//                      processor time of all threads),
//                      area file=NAME draw=D ms=T  (the picture's strips,
//                      discs and squares, and the whole picture), then
//                      (with --repeat N each of these the least of N runs)
//                      area file=NAME recount_ms=T  ("Beräkna på nytt"), and
//                      the same after treating the enclosed islands
//   --parse            first time a bare pugixml parse of each file and print
//                      file=NAME parse_ms=T
//   --export KIND DIR  export every file as KIND (inv, gml, tracking, text,
//                      diam, shape) into
//                      DIR/<base name>/ and print  export=KIND files=N ms=T
//                      (N files written, T ms of exporting) or
//                      export=KIND error="MESSAGE"
//   --set NAME=VALUE   (with --export, any number) before each export set the
//                      export tab's control NAME as a user would: check boxes
//                      0/1, radio buttons 1, edits and combo boxes their text;
//                      a name not found or a value refused prints
//                      export=KIND error="MESSAGE" and exits with 1
#include "ActionsBench.h"
#include "AggregateWindow.h"
#include "BigHprFile.h"
#include "ExportBench.h"
#include "ExportSettings.h"
#include "MapBenchSetup.h"
#include "StemExportBench.h"
#include "analyses/Delimiting.h"
#include "analyses/MapAnalyses.h"
#include "core/HprDocuments.h"
#include "core/HprVersion.h"
#include "core/MachineJson.h"
#include "core/StemlyxChild.h"
#include "frame/StemlyxMain.h"

#include "common/Numbers.h"
#include "widgets/AppState.h"
#include "widgets/Controls.h"
#include "widgets/Messages.h"
#include "widgets/RecordingFakes.h"
#include "widgets/UserSettings.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QRegularExpression>
#include <QSlider>
#include <QTemporaryDir>

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <memory>

using namespace stemlyx;
using namespace stemlyx::bench;

namespace {

struct TOptions {
    QString exportKind, exportDir;
    std::vector<stemlyx::bench::TControlSetting> settings;
    bool actions = false;
    bool aggregate = false;
    bool dump = false;
    bool parse = false;
    QString grab;
    QString grabMaps;
    QSize size{1600, 1000};
    QStringList files;
    QString mergeOut;
    bool area = false;
    int repeat = 1;
    QString borderFile;
    int borderIndex = -1;
};

// "WxH" with both at least 200 pixels.
bool ParseSize(const QString& text, QSize& size)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{3,5})[xX](\\d{3,5})$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    const QSize s(m.captured(1).toInt(), m.captured(2).toInt());
    if (s.width() < 200 || s.height() < 200)
        return false;
    size = s;
    return true;
}

QString Fixed3(double v) { return QString::number(v, 'f', 3); }

void Print(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// A text inside "...": backslashes and quotes escaped, line ends as blanks.
QString EscapedMessage(QString m)
{
    return m.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\"")).replace(u'\r', u' ').replace(u'\n', u' ');
}

void PrintError(const QString& name, const QString& message)
{
    Print(QStringLiteral("file=%1 error=\"%2\"").arg(name, EscapedMessage(message)));
}

// Loads the file into the current document of its schema family; the
// version.
void ReportMessages(TRecordingMessages& messages)
{
    for (const QString& t : messages.texts())
        std::cerr << "message: " << t.toStdString() << "\n";
    messages.clear();
}

// Shows the window at the size, not maximised to the screen.
void ShowAt(TChildForm& form, QSize size)
{
    form.setWindowState(Qt::WindowNoState);
    form.show();
    form.resize(size);
}

// What the pages not yet shown left waiting, filled as if they were shown.
void FillWaitingPages(TChildForm& form)
{
    form.EnsureWaitingFills();
}

void Grab(TChildForm& form, const QString& png, QSize size)
{
    ShowAt(form, size);
    for (int k = 0; k < 5; ++k)
        QApplication::processEvents();
    if (!form.grab().save(png))
        std::cerr << "could not write " << png.toStdString() << "\n";
}

void GrabMaps(TChildForm& form, const QString& dir, const QString& name, QSize size)
{
    stemlyx::bench::EnsureMapSetup(form);
    stemlyx::bench::RunMapSteps(form);
    ShowAt(form, size);
    const std::pair<QWidget*, QWidget*> pages[] = {
        {form.TabSheet36, nullptr},        {form.TabSheet22, form.TabSheet51}, {form.TabSheet22, form.TabSheet23},
        {form.TabSheet22, form.TabSheet31}, {form.TabSheet22, form.TabSheet32}, {form.TabSheet22, form.TabSheet25},
        {form.TabSheet22, form.TabSheet29}, {form.TabSheet22, form.TabSheet60}, {form.TabSheet8, form.TabSheet7}};
    for (const auto& [outer, inner] : pages) {
        form.PageControl1->setActivePageIndex(form.PageControl1->indexOf(outer));
        if (inner == form.TabSheet7) {
            form.PageControl10->setActivePageIndex(form.PageControl10->indexOf(inner));
            form.PageControl11->setActivePageIndex(form.PageControl11->indexOf(form.TabSheet45));
        } else if (inner) {
            form.PageControl4->setActivePageIndex(form.PageControl4->indexOf(inner));
        }
        QWidget* shown = inner == form.TabSheet7 ? form.TabSheet45 : (inner ? inner : outer);
        const QString png = dir + "/" + name + "-" + shown->objectName();
        auto settle = [] {
            for (int k = 0; k < 5; ++k)
                QApplication::processEvents();
        };
        auto save = [&](const QString& file) {
            settle();
            if (!form.grab().save(file))
                std::cerr << "could not write " << file.toStdString() << "\n";
        };
        if (inner == form.TabSheet51) {
            // The map fills when its page shows: the slider is set after.
            settle();
            form.TrackBar3->setValue(0);
            save(png + "-start.png");
            form.TrackBar3->setValue(form.TrackBar3->maximum());
            save(png + "-end.png");
            form.TrackBar3->setValue(form.TrackBar3->maximum() / 2);
        }
        save(png + ".png");
    }
}

void OpenOne(const QString& path, TOptions& opt, TRecordingMessages& messages, bool& grabbed)
{
    const QString name = FileNamePart(path);
    QElapsedTimer timer;
    if (opt.parse) {
        timer.start();
        pugi::xml_document doc;
        doc.load_file(path.toLocal8Bit().constData());
        Print(QStringLiteral("file=%1 parse_ms=%2").arg(name).arg(timer.elapsed()));
    }
    timer.start();
    float version = 0;
    QString reason;
    if (!LoadHprFile(path, version, reason)) {
        PrintError(name, reason);
        return;
    }
    const qint64 loadMs = timer.elapsed();
    CurrentFileText = path;
    AggregateReading = false;
    timer.restart();
    std::unique_ptr<TChildForm> form(CreateShownChildWindow());
    if (!form->creationError.isEmpty()) {
        messages.clear();
        PrintError(name, form->creationError);
        return;
    }
    ShowAt(*form, opt.size);
    for (int k = 0; k < 3; ++k)
        QApplication::processEvents();
    const qint64 windowMs = timer.elapsed();
    ReportMessages(messages);
    const TMachine& m = form->machine;
    long long logs = 0;
    double m3sub = 0, m3sob = 0, felledSub = 0;
    for (const TStem& s : m.stem) {
        logs += static_cast<long long>(s.log.size());
        m3sub += s.m3sub;
        m3sob += s.m3sob;
    }
    for (const TStem& s : m.felledStem)
        felledSub += s.m3sub;
    Print(QStringLiteral("file=%1 version=%2 stems=%3 felled=%4 logs=%5 m3sub=%6 m3sob=%7 felled_m3sub=%8 "
                         "species=%9 products=%10 load_ms=%11 window_ms=%12")
              .arg(name, QString::number(version))
              .arg(m.stem.size())
              .arg(m.felledStem.size())
              .arg(logs)
              .arg(Fixed3(m3sub), Fixed3(m3sob), Fixed3(felledSub))
              .arg(m.spGrDef.size())
              .arg(m.prodDef.size())
              .arg(loadMs)
              .arg(windowMs));
    if (opt.dump) {
        FillWaitingPages(*form);
        const QByteArray json = MachineToJson(m);
        std::fwrite(json.constData(), 1, static_cast<size_t>(json.size()), stdout);
        std::fflush(stdout);
    }
    if (!opt.grabMaps.isEmpty())
        GrabMaps(*form, opt.grabMaps, name, opt.size);
    if (!opt.grab.isEmpty() && !grabbed) {
        Grab(*form, opt.grab, opt.size);
        grabbed = true;
    }
}

// --aggregate: the files opened as the main window's "Choose hpr files for
// presentation" opens them, with the same boxes.
void OpenAggregate(TOptions& opt, TRecordingMessages& messages, bool& grabbed)
{
    // The main window keeps its settings away from the user's.
    QTemporaryDir settings;
    SetUserSettingsFolder(settings.path());
    TMainForm main;
    OpenFileList = opt.files;
    QElapsedTimer timer;
    timer.start();
    main.FileOpen2Accept();
    std::cerr << "opening open_ms=" << timer.elapsed() << " boxes=" << messages.entries.size() << "\n";
    ReportMessages(messages);
    TChildForm* form = nullptr;
    for (QWidget* w : main.ChildForms())
        if (auto* child = qobject_cast<TChildForm*>(w))
            form = child;
    if (!form) {
        Print(QStringLiteral("aggregate files=0 stems=0 felled=0 m3sub=0.000 window_ms=%1 caption=\"\"").arg(timer.elapsed()));
        return;
    }
    struct {
        qsizetype accepted;
    } w{form->aggrSourceFiles.size()};
    // The delimiting tab with every point selected, confirmed: the full
    // refresh runs over the confirmed selection.
    try {
        form->PrepAggrSplit();
        if (!opt.grab.isEmpty()) {
            QString png = opt.grab;
            png.insert(png.endsWith(QLatin1String(".png")) ? png.size() - 4 : png.size(), QLatin1String("-delimit"));
            Grab(*form, png, opt.size);
        }
        if (form->delimitSelection.selectedCount() > 0)
            form->btnBekrAvgrClick();
    } catch (...) {
        std::cerr << "refresh: " << ExceptionText(std::current_exception()).toStdString() << "\n";
    }
    const qint64 elapsed = timer.elapsed();
    ReportMessages(messages);
    const TMachine& m = form->machine;
    double m3sub = 0;
    for (const TStem& s : m.stem)
        m3sub += s.m3sub;
    Print(QStringLiteral("aggregate files=%1 stems=%2 felled=%3 m3sub=%4 window_ms=%5 caption=\"%6\"")
              .arg(w.accepted)
              .arg(m.stem.size())
              .arg(m.felledStem.size())
              .arg(Fixed3(m3sub))
              .arg(elapsed)
              .arg(EscapedMessage(form->windowTitle())));
    if (opt.dump) {
        FillWaitingPages(*form);
        const QByteArray json = MachineToJson(form->machine);
        std::fwrite(json.constData(), 1, static_cast<size_t>(json.size()), stdout);
    }
    if (!opt.grabMaps.isEmpty())
        GrabMaps(*form, opt.grabMaps, QStringLiteral("aggregate"), opt.size);
    if (!opt.grab.isEmpty()) {
        QString png = opt.grab;
        if (grabbed)
            png.insert(png.endsWith(QLatin1String(".png")) ? png.size() - 4 : png.size(), QLatin1String("-aggregate"));
        Grab(*form, png, opt.size);
        grabbed = true;
    }
}

// --merge: the aggregate of every file, every stem confirmed, saved as one.
int MergeAggregate(const TOptions& opt, TRecordingMessages& messages)
{
    auto fail = [&](const QString& why) {
        QString m = why;
        m.replace(u'"', QStringLiteral("\\\"")).replace(u'\r', u' ').replace(u'\n', u' ');
        Print(QStringLiteral("merge=%1 error=\"%2\"").arg(opt.mergeOut, m));
        return 1;
    };
    TAggregateWindow w = BeginAggregate(opt.files);
    if (const QString why = ReadEveryAggregateFile(w); !why.isEmpty())
        return fail(why);
    auto rss = [](const char* at) {
        QFile f(QStringLiteral("/proc/self/status"));
        if (qEnvironmentVariableIsSet("STEMLYX_BENCH_STEPS") && f.open(QIODevice::ReadOnly))
            for (const QByteArray& l : f.readAll().split('\n'))
                if (l.startsWith("VmRSS") || l.startsWith("VmHWM"))
                    std::cerr << at << " " << l.simplified().toStdString() << "\n";
    };
    rss("read");
    FinishAggregateReading(w);
    rss("finished");
    const std::unique_ptr<TChildForm>& form = w.form;
    ConfirmWholeAggregate(*form);
    ReportMessages(messages);
    rss("confirmed");

    messages.saveFileAnswers.push_back(opt.mergeOut);
    QElapsedTimer timer;
    timer.start();
    form->btnSaveExtractedHprClick();
    const qint64 ms = timer.elapsed();
    rss("saved");
    for (const TRecordingMessages::Entry& e : messages.entries)
        if (e.kind == TRecordingMessages::Kind::Dialog && e.type == TMsgDlgType::Error)
            return fail(e.text);
    ReportMessages(messages);
    // The counts the save action logged.
    const auto [processed, felled] = SavedStemCounts(*form);
    if (processed.isEmpty())
        return fail(form->Memo8->lines().join(u' '));
    Print(QStringLiteral("merge=%1 stems=%2 felled=%3 ms=%4").arg(opt.mergeOut, processed, felled).arg(ms));
    return 0;
}

int CountFiles(const QString& dir)
{
    int n = 0;
    for (QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++n;
    return n;
}

// --area: the harvested area of a window counted each way.
void CountAreas(const QString& path, int repeat, TRecordingMessages& messages)
{
    const QString name = FileNamePart(path);
    float version = 0;
    QString reason;
    if (!LoadHprFile(path, version, reason)) {
        PrintError(name, reason);
        return;
    }
    CurrentFileText = path;
    AggregateReading = false;
    std::unique_ptr<TChildForm> form(CreateShownChildWindow());
    if (!form->creationError.isEmpty()) {
        messages.clear();
        PrintError(name, form->creationError);
        return;
    }
    const TAreaGeometry g = form->AreaGeometry();
    const TAreaOptions o = form->AreaOptions();
    // The least time of `repeat` runs, and the least processor time of all
    // threads together.
    auto cpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
    };
    double cpu = 0;
    auto least = [&](auto run) {
        qint64 ms = -1;
        cpu = -1;
        for (int k = 0; k < repeat; ++k) {
            QElapsedTimer timer;
            timer.start();
            const double c0 = cpuMs();
            run();
            const double c = cpuMs() - c0;
            ms = ms < 0 ? timer.elapsed() : std::min(ms, timer.elapsed());
            cpu = cpu < 0 ? c : std::min(cpu, c);
        }
        return ms;
    };
    auto line = [&](const char* method, auto count) {
        double m2 = 0;
        const qint64 ms = least([&] { m2 = count(); });
        Print(QStringLiteral("area file=%1 method=%2 m2=%3 ms=%4 cpu_ms=%5")
                  .arg(name, QLatin1String(method), QString::number(m2, 'f', 0))
                  .arg(ms)
                  .arg(qRound64(cpu)));
    };
    line("picture", [&] {
        return AreaFromCounts(CountAreaPixels(form->areaPicture), form->areaPicture.size(), g, false, true).harvestedM2;
    });
    line("tiles", [&] { return HarvestedAreaOnTiles(form->machine, o, AreaCountScale(o)); });
    line("1px", [&] { return HarvestedAreaOnTiles(form->machine, o, 1); });
    line("fine", [&] { return HarvestedAreaOnTiles(form->machine, o, 20); });
    // The picture of the tab: strips, discs and squares, and both together.
    auto drawing = [&](const char* what, auto draw) {
        Print(QStringLiteral("area file=%1 draw=%2 ms=%3").arg(name, QLatin1String(what)).arg(least(draw)));
    };
    QImage picture = NewAreaPicture(g);
    drawing("strips", [&] { DrawAreaStrips(picture, form->machine, g, o); });
    drawing("discs", [&] { DrawAreaDiscs(picture, form->machine, g, o); });
    drawing("picture", [&] { picture = DrawAreaPicture(form->machine, g, o); });
    QElapsedTimer timer;
    timer.start();
    form->btnBerArealClick();
    Print(QStringLiteral("area file=%1 recount_ms=%2").arg(name).arg(timer.elapsed()));
    // Enclosed islands treated, then counted again.
    timer.restart();
    form->cbImpediment->setChecked(true);
    const qint64 markMs = timer.elapsed();
    timer.restart();
    form->btnBerArealClick();
    Print(QStringLiteral("area file=%1 islands_ms=%2 islands_recount_ms=%3 harvested_ha=%4 treated_ha=%5")
              .arg(name)
              .arg(markMs)
              .arg(timer.elapsed())
              .arg(HectareText(AreaHectares(form->areaHarvestedM2)))
              .arg(form->machine.areal.berAreal - AreaHectares(form->areaHarvestedM2)));
    ReportMessages(messages);
}

// --border: the delimiting tab of the files' aggregate, one border chosen.
int ChooseBorder(const TOptions& opt, TRecordingMessages& messages)
{
    const QString n = QString::number(opt.borderIndex);
    auto fail = [&](const QString& why) {
        Print(QStringLiteral("border=%1 error=\"%2\"").arg(n, EscapedMessage(why)));
        return 1;
    };
    // As "Delimit hpr": the files read into one window, no completion, the
    // delimiting tab alone.
    TAggregateWindow w = BeginAggregate(opt.files);
    if (const QString why = ReadEveryAggregateFile(w); !why.isEmpty())
        return fail(why);
    AggregateReading = false;
    ReleaseHprDocuments();
    if (!w.form)
        return fail(QStringLiteral("no window"));
    TChildForm& form = *w.form;
    form.TakeFileInfo();
    form.btnBekrAvgr->hide();
    form.PrepAggrSplit();
    messages.clear();
    messages.openFileAnswers.push_back({opt.borderFile});
    form.BtnLaddaGranser->click();
    if (!messages.texts().isEmpty())
        return fail(messages.texts().join(QStringLiteral("; ")));
    if (opt.borderIndex < 0 || opt.borderIndex >= form.rdgrpPolygons->items().size())
        return fail(QStringLiteral("the file holds %1 borders").arg(form.rdgrpPolygons->items().size()));
    QElapsedTimer timer;
    timer.start();
    form.rdgrpPolygons->setItemIndex(opt.borderIndex);
    QApplication::processEvents();
    const qint64 ms = timer.elapsed();
    const TMapBubbleSeries& points = form.chartAvgr->bubbles(QStringLiteral("serAvgr"));
    int selected = 0;
    for (int i = 0; i < points.count(); ++i)
        selected += points.colorAt(i) != kDelimitSilver;
    Print(QStringLiteral("border=%1 selected=%2 of=%3 ms=%4").arg(n).arg(selected).arg(points.count()).arg(ms));
    return 0;
}

// --export: every file in a window of its own, exported into the folder.
int RunExports(const TOptions& opt, TRecordingMessages& messages)
{
    const QString kind = opt.exportKind;
    stemlyx::bench::PrepareStemExport(kind);
    QDir().mkpath(opt.exportDir);
    const QString dir = QDir(opt.exportDir).absolutePath();
    const int before = CountFiles(dir);
    qint64 ms = 0;
    for (const QString& path : opt.files) {
        float version = 0;
        QString reason;
        if (!LoadHprFile(path, version, reason)) {
            Print(QStringLiteral("export=%1 error=\"%2\"").arg(kind, EscapedMessage(reason)));
            return 1;
        }
        CurrentFileText = path;
        AggregateReading = false;
        std::unique_ptr<TChildForm> form(CreateChildWindow());
        messages.clear();
        form->machine.filePath = dir + QLatin1Char('/');
        QElapsedTimer timer;
        timer.start();
        QString refused;
        const auto ready = [&] {
            refused = stemlyx::bench::ApplyControlSettings(*form, opt.settings);
            return refused.isEmpty();
        };
        const bool known = stemlyx::bench::RunClassicExport(kind, *form, ready) ||
                           stemlyx::bench::RunStemExport(kind, *form, ready);
        ms += timer.elapsed();
        if (!known) {
            Print(QStringLiteral("export=%1 error=\"unknown kind\"").arg(kind));
            return 2;
        }
        if (!refused.isEmpty()) {
            Print(QStringLiteral("export=%1 error=\"%2\"").arg(kind, EscapedMessage(refused)));
            return 1;
        }
        if (!messages.texts().isEmpty()) {
            Print(QStringLiteral("export=%1 error=\"%2\"").arg(kind, EscapedMessage(messages.texts().join(QStringLiteral("; ")))));
            return 1;
        }
    }
    Print(QStringLiteral("export=%1 files=%2 ms=%3").arg(kind).arg(CountFiles(dir) - before).arg(ms));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ApplyDotDecimalSeparator();

    TOptions opt;
    const QStringList args = QApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--aggregate"))
            opt.aggregate = true;
        else if (a == QLatin1String("--actions"))
            opt.actions = true;
        else if (a == QLatin1String("--dump"))
            opt.dump = true;
        else if (a == QLatin1String("--area"))
            opt.area = true;
        else if (a == QLatin1String("--parse"))
            opt.parse = true;
        else if (a == QLatin1String("--repeat") && i + 1 < args.size()) {
            opt.repeat = args[++i].toInt();
            if (opt.repeat < 1) {
                std::cerr << "--repeat takes N, at least 1\n";
                return 2;
            }
        }
        else if (a == QLatin1String("--grab") && i + 1 < args.size())
            opt.grab = args[++i];
        else if (a == QLatin1String("--border") && i + 2 < args.size()) {
            opt.borderFile = args[++i];
            bool ok = false;
            opt.borderIndex = args[++i].toInt(&ok);
            if (!ok || opt.borderIndex < 0) {
                std::cerr << "--border takes SHP N, N from 0\n";
                return 2;
            }
        } else if (a == QLatin1String("--merge") && i + 1 < args.size())
            opt.mergeOut = args[++i];
        else if (a == QLatin1String("--grab-maps") && i + 1 < args.size())
            opt.grabMaps = args[++i];
        else if (a == QLatin1String("--size") && i + 1 < args.size()) {
            if (!ParseSize(args[++i], opt.size)) {
                std::cerr << "--size takes WxH, e.g. 1366x768\n";
                return 2;
            }
        }
        else if (a == QLatin1String("--export") && i + 2 < args.size()) {
            opt.exportKind = args[++i];
            opt.exportDir = args[++i];
        } else if (a == QLatin1String("--set") && i + 1 < args.size()) {
            stemlyx::bench::TControlSetting s;
            if (!stemlyx::bench::ParseControlSetting(args[++i], s)) {
                std::cerr << "--set takes NAME=VALUE\n";
                return 2;
            }
            opt.settings.push_back(s);
        } else if (a == QLatin1String("--make-big") && i + 2 < args.size())
            return stemlyx::bench::WriteBigHprFile(args[i + 1], args[i + 2].toInt(), 1000000,
                                                   i + 3 < args.size() ? args[i + 3] : QString())
                       ? 0
                       : 1;
        else if (a.startsWith(QLatin1String("--"))) {
            std::cerr << "unknown option " << a.toStdString() << "\n";
            return 2;
        } else
            opt.files << a;
    }
    if (opt.files.isEmpty()) {
        std::cerr << "usage: stemlyx-bench [--aggregate] [--dump] [--grab PNG] FILE.hpr...\n"
                     "       stemlyx-bench --merge OUT.hpr FILE.hpr...\n"
                     "       stemlyx-bench --border SHP N FILE.hpr...\n"
                     "       stemlyx-bench --area [--repeat N] FILE.hpr...\n"
                     "       stemlyx-bench --make-big OUT.hpr MB [SAMPLE.hpr]\n"
                     "       stemlyx-bench --export KIND DIR FILE.hpr...\n";
        return 2;
    }

    TRecordingMessages messages;
    TScopedMessages scope(messages);
    RegisterChildWindow();
    if (opt.actions) {
        const int rc = stemlyx::bench::RunActions(opt.files, opt.aggregate, messages);
        ReleaseHprDocuments();
        return rc;
    }
    if (opt.area) {
        for (const QString& f : opt.files)
            CountAreas(f, opt.repeat, messages);
        ReleaseHprDocuments();
        return 0;
    }
    if (!opt.borderFile.isEmpty()) {
        const int rc = ChooseBorder(opt, messages);
        ReleaseHprDocuments();
        return rc;
    }
    if (!opt.mergeOut.isEmpty()) {
        const int rc = MergeAggregate(opt, messages);
        ReleaseHprDocuments();
        return rc;
    }
    if (!opt.exportKind.isEmpty()) {
        const int rc = RunExports(opt, messages);
        ReleaseHprDocuments();
        return rc;
    }
    bool grabbed = false;
    for (const QString& f : opt.files)
        OpenOne(f, opt, messages, grabbed);
    if (opt.aggregate)
        OpenAggregate(opt, messages, grabbed);
    ReleaseHprDocuments();
    return 0;
}
