// stemlyx-box-shots: the first boxes a user meets, as the program shows them,
// saved as pictures in both languages:
//
//   stemlyx-box-shots [--size WxH] [--screen] OUTDIR SAMPLE.hpr
//
// With the main window at 1366 x 768 (or the size given) and SAMPLE copied
// into a folder of made files: the two questions of a dropped file (with no
// calculation module in the program folder; Enter answers the first, Escape
// the second), the box of one file too far from the aggregate (SAMPLE moved
// 20 km north, as f_far20km.hpr) and the box of the files an aggregate could
// not read (cut short, no XML, a document type of its own, an unknown
// encoding, a stray "&", a control character), all in a folder of a long name. Each box is saved as OUTDIR/<sv|en>-<n>-<what>.png and printed
// as  shot=NAME size=WxH text=FIRST LINE. --screen saves the whole screen
// instead of the box alone (under a real display server).
#include "BigHprFile.h"
#include "core/StemlyxChild.h"
#include "frame/StemlyxMain.h"

#include "widgets/AppState.h"
#include "widgets/Platform.h"
#include "widgets/UserSettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <iostream>
#include <memory>
#include <utility>

using namespace stemlyx;

namespace {

bool wholeScreen = false;
QString outDir;
QString prefix;
int shotNumber = 0;

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

// The sample with every latitude moved `north` degrees.
QByteArray moved(QByteArray bytes, double north)
{
    bench::big::ReplaceValues(bytes, "Latitude", [north](const QByteArray& v) {
        return QByteArray::number(v.toDouble() + north, 'f', 7);
    });
    return bytes;
}

// The text a box or question shows first.
QString firstLine(QWidget* w)
{
    if (auto* box = qobject_cast<QMessageBox*>(w))
        return box->text().section(QLatin1Char('\n'), 0, 0);
    if (auto* label = w->findChild<QLabel*>())
        return label->text();
    return QString();
}

// Saves the modal window `w` shown, then answers it with `key`.
void shoot(QWidget* w, const QString& what, Qt::Key key)
{
    if (QApplication::activeModalWidget() != w) {
        QTimer::singleShot(50, [w, what, key] { shoot(w, what, key); });
        return;
    }
    for (int k = 0; k < 6; ++k)
        QApplication::processEvents();
    const QPixmap shot = wholeScreen ? w->screen()->grabWindow(0) : w->grab();
    const QString name = QStringLiteral("%1-%2-%3").arg(prefix).arg(++shotNumber).arg(what);
    if (!shot.save(QDir(outDir).filePath(name + QStringLiteral(".png"))))
        std::cerr << "could not write " << name.toStdString() << "\n";
    std::cout << "shot=" << name.toStdString() << " size=" << w->width() << "x" << w->height()
              << " text=" << firstLine(w).toStdString() << "\n";
    QWidget* target = w->focusWidget() ? w->focusWidget() : w;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    // A box the key did not close is closed.
    QTimer::singleShot(100, [w] {
        if (QApplication::activeModalWidget() == w)
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
    });
}

// Saves every dialog the call shows, answering the n-th with keys[n] (the
// last key for the ones after).
class TShooter : public QObject {
public:
    TShooter(QString what, QList<Qt::Key> keys) : what_(std::move(what)), keys_(std::move(keys))
    {
        qApp->installEventFilter(this);
    }
    ~TShooter() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show)
            if (auto* d = qobject_cast<QDialog*>(o); d && d->isWindow() && !seen(d)) {
                shown_ << QPointer<QDialog>(d);
                const Qt::Key key = keys_.value(std::min<qsizetype>(shown_.size(), keys_.size()) - 1);
                QPointer<QDialog> guard(d);
                const QString what = what_;
                QTimer::singleShot(50, [guard, what, key] {
                    if (guard)
                        shoot(guard, what, key);
                });
            }
        return false;
    }

private:
    // A dialog gone may leave its address to the next.
    bool seen(const QDialog* d) const
    {
        return std::any_of(shown_.begin(), shown_.end(), [d](const QPointer<QDialog>& p) { return p == d; });
    }

    QString what_;
    QList<Qt::Key> keys_;
    QList<QPointer<QDialog>> shown_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QSize size(1366, 768);
    QStringList args = QApplication::arguments().mid(1);
    for (int i = 0; i < args.size();) {
        if (args[i] == QLatin1String("--size") && i + 1 < args.size()) {
            const QStringList wh = args[i + 1].split(QLatin1Char('x'));
            size = QSize(wh.value(0).toInt(), wh.value(1).toInt());
            args.remove(i, 2);
        } else if (args[i] == QLatin1String("--screen")) {
            wholeScreen = true;
            args.remove(i);
        } else {
            ++i;
        }
    }
    if (args.size() != 2 || !size.isValid()) {
        std::cerr << "usage: stemlyx-box-shots [--size WxH] [--screen] OUTDIR SAMPLE.hpr\n";
        return 2;
    }
    outDir = args[0];
    QDir().mkpath(outDir);
    const QByteArray sample = readAll(args[1]);
    if (sample.isEmpty()) {
        std::cerr << "cannot read " << args[1].toStdString() << "\n";
        return 2;
    }

    QTemporaryDir settings, program, data;
    SetUserSettingsFolder(settings.path());
    SetProgramFolder(program.path()); // no calculation module there
    // A folder of a name as long as a user's.
    const QDir folder(data.filePath(QStringLiteral("harvest_2024/contract_4711_north/stand_12")));
    QDir().mkpath(folder.path());
    auto made = [&](const char* name) { return folder.filePath(QString::fromLatin1(name)); };
    const QString good = made("stand.hpr"), far = made("f_far20km.hpr"), cut = made("f_cut_short.hpr"),
                  text = made("f_no_xml.hpr"), doctype = made("f_doctype.hpr"), koi = made("f_koi8.hpr"),
                  ampersand = made("f_ampersand.hpr"), control = made("f_control.hpr");
    const QByteArray plain = sample.startsWith("\xEF\xBB\xBF") ? sample.mid(3) : sample; // no byte-order mark
    QByteArray withDoctype = plain;
    withDoctype.insert(withDoctype.indexOf("<HarvestedProduction"),
                       "<!DOCTYPE HarvestedProduction [ <!ENTITY site \"Stand 12\"> ]>\n");
    QByteArray withKoi = plain;
    const qsizetype declared = withKoi.indexOf("encoding=\"");
    if (declared >= 0)
        withKoi.replace(declared, withKoi.indexOf('"', declared + 10) - declared + 1, "encoding=\"KOI8-R\"");
    QByteArray withAmpersand = plain;
    withAmpersand.replace(withAmpersand.indexOf("<StemKey>"), 9, "<StemKey>1 & 2");
    QByteArray withControl = plain;
    withControl.replace(withControl.indexOf("<StemKey>"), 9, "<StemKey>\x01");
    const bool written = writeAll(good, sample) && writeAll(far, moved(sample, 0.18)) &&
                         writeAll(cut, sample.left(sample.size() * 2 / 3)) &&
                         writeAll(text, "Stand 12, felled stems\n") && writeAll(doctype, withDoctype) &&
                         writeAll(koi, withKoi) && writeAll(ampersand, withAmpersand) &&
                         writeAll(control, withControl);
    if (!written) {
        std::cerr << "cannot write the made files\n";
        return 1;
    }

    RegisterChildWindow();
    for (const bool swedish : {true, false}) {
        prefix = swedish ? QStringLiteral("sv") : QStringLiteral("en");
        shotNumber = 0;
        ResetAppState();
        WriteSwedishSetting(swedish);
        auto form = std::make_unique<TMainForm>();
        form->setGeometry(QRect(QPoint(0, 0), size));
        form->show();
        // The pointer off the boxes, which a hover would mark.
        QCursor::setPos(form->screen(), QPoint(0, size.height() - 1));
        for (int k = 0; k < 6; ++k)
            QApplication::processEvents();

        // The questions of a dropped file: Enter takes the module question's
        // default, Escape ends the presentation question.
        {
            TShooter shooter(QStringLiteral("drop"), {Qt::Key_Return, Qt::Key_Escape});
            form->FormDropFiles({good});
        }
        {
            TShooter shooter(QStringLiteral("far"), {Qt::Key_Return});
            OpenFileList = {good, far};
            form->FileOpen2Accept();
        }
        form->CloseAllExecute();
        {
            TShooter shooter(QStringLiteral("refused"), {Qt::Key_Return});
            OpenFileList = {good, cut, text, doctype, koi, ampersand, control};
            form->FileOpen2Accept();
        }
        form->CloseAllExecute();
        form.reset();
        for (int k = 0; k < 6; ++k)
            QApplication::processEvents();
    }
    SetProgramFolder(QString());
    SetUserSettingsFolder(QString());
    return 0;
}
