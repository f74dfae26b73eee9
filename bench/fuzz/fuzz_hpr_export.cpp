// libFuzzer target of the exports: the bytes are opened as the main window
// opens a file of its own, then every export kind is written into an empty
// folder (INV, GML, tracking, the stem text with the diameter vectors, the
// point, square and residue shapefile sets) and what was written is read back
// by other code: every XML document parses with pugixml, every shapefile set
// opens with shapelib with as many records in its table as shapes, and the
// point set holds one point for each stem with a grid position. A mismatch,
// crash, sanitizer report or hang is a finding; an export that cannot be
// written must end in a message and leave no part of its set.
//
//   build-fuzz/bench/fuzz/fuzz_hpr_export -max_len=32768 -timeout=20 -dict=bench/fuzz/hpr.dict \
//         work-corpus bench/fuzz/corpus
#include "FuzzWorld.h"

#include "widgets/Controls.h"
#include "widgets/Messages.h"

#include <QDirIterator>
#include <QPushButton>

#include <pugixml.hpp>
#include <shapefil.h>

using namespace stemlyx;
using namespace stemlyx::fuzz;

namespace {

int PlacedStems(const TMachine& m)
{
    int n = 0;
    for (const TStem& s : m.stem)
        n += HasGridPosition(s.stemCoord) ? 1 : 0;
    return n;
}

void ReadBack(const QString& folder, const TMachine& m)
{
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        if (file.endsWith(QLatin1String(".xml")) || file.endsWith(QLatin1String(".apl"))) {
            pugi::xml_document doc;
            const pugi::xml_parse_result r = doc.load_file(file.toLocal8Bit().constData());
            if (!r)
                Finding(file + QStringLiteral(": ") + QString::fromUtf8(r.description()));
        } else if (file.endsWith(QLatin1String(".shp"))) {
            const QByteArray base = file.left(file.size() - 4).toLocal8Bit();
            SHPHandle shp = SHPOpen(base.constData(), "rb");
            DBFHandle dbf = DBFOpen(base.constData(), "rb");
            if (!shp || !dbf)
                Finding(file + QStringLiteral(": the set does not open"));
            int shapes = 0, type = 0;
            SHPGetInfo(shp, &shapes, &type, nullptr, nullptr);
            const int records = DBFGetRecordCount(dbf);
            for (int i = 0; i < shapes; ++i) {
                SHPObject* o = SHPReadObject(shp, i);
                if (!o)
                    Finding(file + QStringLiteral(": shape %1 unreadable").arg(i));
                SHPDestroyObject(o);
            }
            SHPClose(shp);
            DBFClose(dbf);
            if (shapes != records)
                Finding(file + QStringLiteral(": %1 shapes, %2 records").arg(shapes).arg(records));
            if (file.endsWith(QLatin1String("_point.shp")) && shapes != PlacedStems(m))
                Finding(file + QStringLiteral(": %1 points for %2 placed stems").arg(shapes).arg(PlacedStems(m)));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!BeginRun(data, size))
        return 0;
    float version = 0;
    QString reason;
    if (LoadHprFile(World()->path, version, reason)) {
        CurrentFileText = World()->path;
        AggregateReading = false;
        std::unique_ptr<TChildForm> form(CreateChildWindow());
        if (form->creationError.isEmpty()) {
            const QString folder = FreshFolder(QStringLiteral("out"));
            form->machine.filePath = folder + QLatin1Char('/');
            form->BtnExporteraInv->click();
            form->btnExporteraGml->click();
            form->rbTextfil->setChecked(true);
            InvokeHandler([&] { form->BtnExportTrackingClick(); });
            form->cbDiamVector->setChecked(true);
            form->btnExportera->click();
            form->rbShape->setChecked(true);
            form->rbSWEREF99->setChecked(true);
            form->cbInklStamvolKv->setChecked(true);
            form->cbInklGrotskotning->setChecked(true);
            form->btnExportera->click();
            ReadBack(folder, form->machine);
        }
    }
    EndRun();
    return 0;
}
