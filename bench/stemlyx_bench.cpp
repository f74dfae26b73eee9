// stemlyx-bench: opens .hpr files in analysis windows offscreen, as the main
// window does (version probe, load into the current document of the schema
// family, window creation with reading, completion and refresh), and prints
// one line per file:
//
//   file=NAME version=V stems=N felled=N logs=N m3sub=X.XXX m3sob=X.XXX
//   felled_m3sub=X.XXX species=N products=N load_ms=T window_ms=T
//
// A file that cannot be opened prints  file=NAME error="MESSAGE".
//
// Options:
//   --aggregate        also open all files as one aggregate and print
//                      aggregate files=N stems=N felled=N m3sub=X.XXX window_ms=T
//                      (window_ms: creation, every file read, completion, and
//                      the refresh over all stems as a confirmed selection)
//   --dump             write each window's machine as JSON to standard output
//   --grab PNG         save a picture of the first window, 1600 x 1000 (and
//                      of the aggregate window as PNG with "-aggregate")
//   --grab-maps DIR    save a picture of every map tab and of the area tab
//                      of each window into DIR (NAME-TAB.png)
//   --make-big OUT MB  write a generated file of about MB megabytes (the
//                      stems of a sample file repeated with new keys) and stop
#include "BigHprFile.h"
#include "MapBenchSetup.h"
#include "core/HprDocuments.h"
#include "core/HprVersion.h"
#include "core/MachineJson.h"
#include "core/StemlyxChild.h"

#include "common/Numbers.h"
#include "widgets/AppState.h"
#include "widgets/Controls.h"
#include "widgets/Messages.h"
#include "widgets/RecordingFakes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QSlider>

#include <cstdio>
#include <iostream>
#include <memory>

using namespace stemlyx;

namespace {

struct TOptions {
    bool aggregate = false;
    bool dump = false;
    QString grab;
    QString grabMaps;
    QStringList files;
};

QString Fixed3(double v) { return QString::number(v, 'f', 3); }

void Print(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void PrintError(const QString& name, const QString& message)
{
    QString m = message;
    m.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\"")).replace(u'\r', u' ').replace(u'\n', u' ');
    Print(QStringLiteral("file=%1 error=\"%2\"").arg(name, m));
}

// Loads the file into the current document of its schema family; the
// version.
float LoadDocument(const QString& path)
{
    const float version = GetHprVersion(path);
    if (version < 4.0f)
        HprDocV2 = hpr::v21::LoadHarvestedProduction(path);
    else
        HprDocV4 = hpr::v40::LoadHarvestedProduction(path);
    return version;
}

void ReportMessages(TRecordingMessages& messages)
{
    for (const QString& t : messages.texts())
        std::cerr << "message: " << t.toStdString() << "\n";
    messages.clear();
}

void Grab(TChildForm& form, const QString& png)
{
    form.resize(1600, 1000);
    form.show();
    for (int k = 0; k < 5; ++k)
        QApplication::processEvents();
    if (!form.grab().save(png))
        std::cerr << "could not write " << png.toStdString() << "\n";
}

void GrabMaps(TChildForm& form, const QString& dir, const QString& name)
{
    stemlyx::bench::EnsureMapSetup(form);
    stemlyx::bench::RunMapSteps(form);
    form.resize(1600, 1000);
    form.show();
    // The route half-way through the felling order.
    form.TrackBar3->setValue(form.TrackBar3->maximum() / 2);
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
        for (int k = 0; k < 5; ++k)
            QApplication::processEvents();
        QWidget* shown = inner == form.TabSheet7 ? form.TabSheet45 : (inner ? inner : outer);
        const QString png = dir + "/" + name + "-" + shown->objectName() + ".png";
        if (!form.grab().save(png))
            std::cerr << "could not write " << png.toStdString() << "\n";
    }
}

void OpenOne(const QString& path, TOptions& opt, TRecordingMessages& messages, bool& grabbed)
{
    const QString name = FileNamePart(path);
    QElapsedTimer timer;
    timer.start();
    float version = 0;
    try {
        version = LoadDocument(path);
    } catch (...) {
        PrintError(name, ExceptionText(std::current_exception()));
        return;
    }
    const qint64 loadMs = timer.elapsed();
    CurrentFileText = path;
    AggregateReading = false;
    timer.restart();
    std::unique_ptr<TChildForm> form(CreateChildWindow());
    const qint64 windowMs = timer.elapsed();
    if (!form->creationError.isEmpty()) {
        messages.clear();
        PrintError(name, form->creationError);
        return;
    }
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
        const QByteArray json = MachineToJson(m);
        std::fwrite(json.constData(), 1, static_cast<size_t>(json.size()), stdout);
        std::fflush(stdout);
    }
    if (!opt.grabMaps.isEmpty())
        GrabMaps(*form, opt.grabMaps, name);
    if (!opt.grab.isEmpty() && !grabbed) {
        Grab(*form, opt.grab);
        grabbed = true;
    }
}

void OpenAggregate(TOptions& opt, TRecordingMessages& messages, bool& grabbed)
{
    OpenFileList = opt.files;
    CurrentFileText.clear();
    LoadedFilesMask = 0;
    StemTotal = 0;
    QString errorStr;
    std::unique_ptr<TChildForm> form;
    int accepted = 0;
    QElapsedTimer timer;
    qint64 elapsed = 0;
    for (int i = 0; i < OpenFileList.size(); ++i) {
        const QString path = OpenFileList[i];
        const QString name = FileNamePart(path);
        float version = 0;
        try {
            version = LoadDocument(path);
        } catch (...) {
            PrintError(name, ExceptionText(std::current_exception()));
            continue;
        }
        timer.restart();
        try {
            if (CurrentFileText.isEmpty()) {
                CurrentFileText = path;
                AggregateReading = true;
                form.reset(CreateChildWindow());
                if (!form->creationError.isEmpty()) {
                    PrintError(name, form->creationError);
                    form.reset();
                    CurrentFileText.clear();
                    continue;
                }
                CurrentFileText = name;
            } else {
                if (i <= 31)
                    LoadedFilesMask |= std::int32_t(1) << i;
                CurrentFileText += QStringLiteral(", \r\n") + name;
            }
            form->Memo6->addLine(QString());
            form->Memo6->addLine(name + QStringLiteral(":"));
            const QString before = CurrentFileText;
            if (version < 4.0f)
                form->ReadUniqueStems(i, errorStr);
            else
                form->ReadUniqueStems_v4(i, errorStr);
            if (CurrentFileText == before)
                ++accepted;
        } catch (...) {
            PrintError(name, ExceptionText(std::current_exception()));
        }
        elapsed += timer.elapsed();
        ReportMessages(messages);
    }
    if (!form) {
        AggregateReading = false;
        Print(QStringLiteral("aggregate files=0 stems=0 felled=0 m3sub=0.000 window_ms=%1").arg(elapsed));
        return;
    }
    timer.restart();
    bool allProcessed = true;
    for (const QString& f : OpenFileList)
        allProcessed = allProcessed && f.contains(QLatin1String("Xylocalc"));
    if (!allProcessed)
        form->Run_SimpleXylocalc_Child();
    AggregateReading = false;
    // Every stem confirmed as the selection, then the full refresh.
    const TMachine& a = form->aggrMachine;
    form->machine.stem = a.stem;
    form->machine.felledStem = a.felledStem;
    form->machine.stemNumArr = a.stemNumArr;
    form->machine.minX = a.minX;
    form->machine.maxX = a.maxX;
    form->machine.minY = a.minY;
    form->machine.maxY = a.maxY;
    form->machine.missingCoord = a.missingCoord;
    form->machine.refDiamHeight = a.refDiamHeight;
    try {
        form->RefreshAll();
    } catch (...) {
        std::cerr << "refresh: " << ExceptionText(std::current_exception()).toStdString() << "\n";
    }
    elapsed += timer.elapsed();
    ReportMessages(messages);
    double m3sub = 0;
    for (const TStem& s : a.stem)
        m3sub += s.m3sub;
    Print(QStringLiteral("aggregate files=%1 stems=%2 felled=%3 m3sub=%4 window_ms=%5")
              .arg(accepted)
              .arg(a.stem.size())
              .arg(a.felledStem.size())
              .arg(Fixed3(m3sub))
              .arg(elapsed));
    if (opt.dump) {
        const QByteArray json = MachineToJson(form->machine);
        std::fwrite(json.constData(), 1, static_cast<size_t>(json.size()), stdout);
    }
    if (!opt.grabMaps.isEmpty())
        GrabMaps(*form, opt.grabMaps, QStringLiteral("aggregate"));
    if (!opt.grab.isEmpty()) {
        QString png = opt.grab;
        if (grabbed)
            png.insert(png.endsWith(QLatin1String(".png")) ? png.size() - 4 : png.size(), QLatin1String("-aggregate"));
        Grab(*form, png);
        grabbed = true;
    }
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
        else if (a == QLatin1String("--dump"))
            opt.dump = true;
        else if (a == QLatin1String("--grab") && i + 1 < args.size())
            opt.grab = args[++i];
        else if (a == QLatin1String("--grab-maps") && i + 1 < args.size())
            opt.grabMaps = args[++i];
        else if (a == QLatin1String("--make-big") && i + 2 < args.size())
            return stemlyx::bench::WriteBigHprFile(args[i + 1], args[i + 2].toInt()) ? 0 : 1;
        else if (a.startsWith(QLatin1String("--"))) {
            std::cerr << "unknown option " << a.toStdString() << "\n";
            return 2;
        } else
            opt.files << a;
    }
    if (opt.files.isEmpty()) {
        std::cerr << "usage: stemlyx-bench [--aggregate] [--dump] [--grab PNG] FILE.hpr...\n"
                     "       stemlyx-bench --make-big OUT.hpr MB\n";
        return 2;
    }

    TRecordingMessages messages;
    TScopedMessages scope(messages);
    RegisterChildWindow();
    bool grabbed = false;
    for (const QString& f : opt.files)
        OpenOne(f, opt, messages, grabbed);
    if (opt.aggregate)
        OpenAggregate(opt, messages, grabbed);
    ReleaseHprDocuments();
    return 0;
}
