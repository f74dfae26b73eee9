// Test double of the calculation module's runner: <runner> <settings> <hpr>.
// The first word of the settings document chooses what it does:
//   ok        appends a comment to the .hpr, Status "Bearbetad: ", Error ""
//   error     Status "Avbruten: ", Error "Felaktigt inställningsdokument"
//   crash     aborts without a report
//   exit3     Status "Klar: ", exit code 3
//   nostatus  exits with code 0 and writes nothing
// The report goes to the ini file named by STEMLYX_TEST_RUNNER_STORE (else
// the native store "Silvanor"/"Run_Xylocalc"). Each call appends its
// arguments, one per line, to the file named by STEMLYX_TEST_RUNNER_LOG.
#include <QCoreApplication>
#include <QFile>
#include <QSettings>

#include <cstdlib>
#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);

    const QString log = qEnvironmentVariable("STEMLYX_TEST_RUNNER_LOG");
    if (!log.isEmpty()) {
        QFile f(log);
        if (f.open(QIODevice::Append)) {
            for (const QString& a : args)
                f.write(a.toUtf8() + "\n");
            f.write("--\n");
        }
    }
    if (args.size() != 2)
        return 2;

    QString mode = QStringLiteral("ok");
    QFile settings(args[0]);
    if (settings.open(QIODevice::ReadOnly))
        mode = QString::fromUtf8(settings.readAll()).section(QLatin1Char(' '), 0, 0).trimmed();

    const QString storePath = qEnvironmentVariable("STEMLYX_TEST_RUNNER_STORE");
    std::unique_ptr<QSettings> store =
        storePath.isEmpty() ? std::make_unique<QSettings>(QStringLiteral("Silvanor"), QStringLiteral("Run_Xylocalc"))
                            : std::make_unique<QSettings>(storePath, QSettings::IniFormat);
    auto report = [&](const QString& status, const QString& error) {
        store->setValue(QStringLiteral("Status"), status);
        store->setValue(QStringLiteral("Error"), error);
        store->sync();
    };

    if (mode == QLatin1String("crash"))
        std::abort();
    if (mode == QLatin1String("nostatus"))
        return 0;
    if (mode == QLatin1String("exit3")) {
        report(QStringLiteral("Klar: "), QString());
        return 3;
    }
    if (mode == QLatin1String("error")) {
        report(QStringLiteral("Avbruten: "), QStringLiteral("Felaktigt inställningsdokument"));
        return 0;
    }
    QFile hpr(args[1]);
    if (!hpr.open(QIODevice::Append))
        return 4;
    hpr.write("\n<!-- processed by the test runner -->\n");
    hpr.close();
    report(QStringLiteral("Bearbetad: "), QString());
    return 0;
}
