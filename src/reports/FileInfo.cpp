// The file information tab: the four memos, taken from the loaded document
// while the window reads it, and the species-group and product grids.
#include "core/HprDocuments.h"
#include "core/StemlyxChild.h"

#include "widgets/AppState.h"
#include "widgets/Controls.h"
#include "widgets/PopupMenu.h"
#include "widgets/StringGrid.h"

#include <QTextCursor>

namespace stemlyx {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Element text of a view, or the text itself.
QString Txt(const QString& s) { return s; }
// A null node reads as an empty string, so an element absent from the document leaves its label
// standing with nothing after it. The two overloads let FillMemos pass either a node or plain text
// without knowing which one a getter returns.
QString Txt(const xml::IXMLNode& n) { return n.IsNull() ? QString() : n.Text(); }

// A key read as a number; absent or unreadable keys read as 0.
template <class F>
QString Key(F read)
{
    // Whatever the getter throws ends here, so one bad key costs a 0 on its own line and the rest
    // of the memos are still built.
    try {
        return QString::number(read());
    } catch (...) {
        return QStringLiteral("0");
    }
}

QString NamePart(const QString& path)
{
    // The later of the two separators wins, so paths in either style, or a mix of both, are cut at
    // the last one. With neither present both searches give -1, cut + 1 is 0 and the whole text is
    // kept.
    const int cut = int(std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')));
    return path.mid(cut + 1);
}

// Replaces the memo's text and puts the text cursor back at the start, so that a long list is read
// from its first line.
void Show(TMemo* memo, const QStringList& lines)
{
    memo->setLines(lines);
    QTextCursor c = memo->textCursor();
    c.movePosition(QTextCursor::Start);
    memo->setTextCursor(c);
}

// One body serves both document versions, since it needs only that the two root types offer the
// same getters. It touches no widget: all text goes to out, and the form is used just for the
// language choice and the aggregate's file list.
template <class Root>
void FillMemos(TChildForm& f, const Root& root, TChildForm::TFileInfoTexts& out)
{
    const auto head = root.Get_HarvestedProductionHeader();
    const auto machines = root.Get_Machine();
    // Each list begins with one empty line, which gives every memo a blank top line and leaves a
    // memo without data holding just that line.
    QStringList m1{QString()}, m2{QString()}, m3{QString()}, m4{QString()};

    // An aggregate's files from its own list, each name whole, one a line
    // (", " after all but the last).
    QStringList names;
    // Without an aggregate the current file is the only name. Either way names has at least one
    // entry for the label line below.
    if (f.aggrSourceFiles.isEmpty())
        names << NamePart(CurrentFileText);
    // Three files a, b and c become "a, ", "b, " and "c". The first joins the label on its line
    // and the others follow on lines of their own.
    for (qsizetype i = 0; i < f.aggrSourceFiles.size(); ++i)
        names << NamePart(f.aggrSourceFiles[i]) + (i + 1 < f.aggrSourceFiles.size() ? QStringLiteral(", ") : QString());
    m1 << f.SelLang(U("Filnamn: "), U("File name: ")) + names.value(0);
    for (int i = 1; i < names.size(); ++i)
        m1 << names[i];
    m1 << QString();
    m1 << f.SelLang(U("Skapad: "), U("Created: ")) + Txt(head.Get_CreationDate()) << QString();
    m1 << f.SelLang(U("Modifierad: "), U("Modified: ")) + Txt(head.Get_ModificationDate()) << QString();
    m1 << f.SelLang(U("Skapad med: "), U("Created with: ")) + Txt(head.Get_ApplicationVersionCreated())
       << QString();
    m1 << f.SelLang(U("Modifierad med: "), U("Modified with: ")) + Txt(head.Get_ApplicationVersionModified());

    // Only the first machine in the document is described, and its operators and objects fill the
    // third and fourth memos.
    if (machines.Count() > 0) {
        const auto mach = machines.Get_Item(0);
        m2 << f.SelLang(U("Maskintyp: "), U("Machine type: ")) + Txt(mach.Get_MachineCategory()) << QString();
        m2 << f.SelLang(U("Maskinnyckel: "), U("Machine key: ")) + Txt(mach.Get_MachineKey()) << QString();
        m2 << f.SelLang(U("Maskin-ID: "), U("Machine ID: ")) + Txt(mach.Get_MachineUserID()) << QString();
        m2 << f.SelLang(U("Tillverkare: "), U("Manufacturer: ")) + Txt(mach.Get_MachineBaseManufacturer())
           << QString();
        const auto model = mach.Get_MachineBaseModel();
        m2 << f.SelLang(U("Modell: "), U("Model: ")) + Txt(model) << QString();
        // The year is read through the model node, so the node is tested for null before it is
        // asked for the year.
        m2 << f.SelLang(U("Årsmodell: "), U("Year: ")) + (model.IsNull() ? QString() : Txt(model.Get_BaseModelYear()))
           << QString();
        m2 << f.SelLang(U("Programversion: "), U("Program version: ")) + Txt(mach.Get_MachineApplicationVersion())
           << QString();
        const auto owner = mach.Get_MachineOwner();
        m2 << f.SelLang(U("Ägare: "), U("Owner: ")) + Txt(owner.Get_FirstName()) + u' ' + Txt(owner.Get_LastName());

        const auto ops = mach.Get_OperatorDefinition();
        // The count line is written on the first pass through the loop, so a machine without
        // operators gets no "0 operators" line and memo 3 stays blank.
        for (int i = 0; i < ops.Count(); ++i) {
            const auto op = ops.Get_Item(i);
            if (i == 0)
                m3 << f.SelLang(U("Antal förare: "), U("Number of operators: ")) + QString::number(ops.Count())
                   << QString();
            m3 << f.SelLang(U("Förare: "), U("Operator: ")) + Key([&] { return op.Get_OperatorKey(); });
            m3 << f.SelLang(U("Förar-ID: "), U("Operator ID: ")) + Txt(op.Get_OperatorUserID());
            const auto c = op.Get_ContactInformation();
            m3 << f.SelLang(U("Namn: "), U("Name: ")) + Txt(c.Get_FirstName()) + u' ' + Txt(c.Get_LastName());
            // Blank lines separate the operators; the last one gets none after it.
            if (i < ops.Count() - 1)
                m3 << QString();
        }

        const auto objs = mach.Get_ObjectDefinition();
        for (int i = 0; i < objs.Count(); ++i) {
            const auto o = objs.Get_Item(i);
            if (i == 0)
                m4 << f.SelLang(U("Antal objekt: "), U("No of objects: ")) + QString::number(objs.Count())
                   << QString();
            // The getter runs inside Key, where its exception can be caught. Calling it first and
            // passing the result would let the exception leave FillMemos.
            m4 << f.SelLang(U("Objekt: "), U("Object: ")) + Key([&] { return o.Get_ObjectKey(); });
            m4 << f.SelLang(U("Objekts-ID: "), U("Object ID: ")) + Txt(o.Get_ObjectUserID());
            const auto certs = o.Get_ForestCertification();
            // An object may carry several certifications, and each gets a line of its own; with
            // none the label is left out too.
            for (int k = 0; k < certs.Count(); ++k)
                m4 << f.SelLang(U("Certifiering: "), U("Certification: ")) + certs.Nodes(k).Text();
            const QString contract = Txt(o.Get_ContractNumber());
            // The contract number and the end date appear only when the file gives them, while the
            // start date keeps its label even when empty.
            if (!contract.isEmpty())
                m4 << f.SelLang(U("Kontraktnummer: "), U("Contract number: ")) + contract;
            m4 << f.SelLang(U("Startdatum: "), U("Start date: ")) + Txt(o.Get_StartDate());
            const QString end = Txt(o.Get_EndDate());
            if (!end.isEmpty()) {
                m4 << f.SelLang(U("Slutdatum: "), U("End date: ")) + end;
                // Kept apart from the memo text because ShowFileInfo passes it on to the machine
                // data. With several objects the last one that has an end date decides.
                out.endDate = end;
            }
            const auto subs = o.Get_SubObject();
            // The subobjects follow the same pattern as the objects: a count line before the
            // first, nothing at all when there are none.
            for (int j = 0; j < subs.Count(); ++j) {
                const auto sub = subs.Get_Item(j);
                if (j == 0)
                    m4 << QString()
                       << f.SelLang(U("Antal delobjekt: "), U("No of subobjects: ")) + QString::number(subs.Count())
                       << QString();
                m4 << f.SelLang(U("Delobjekt: "), U("Subobject: ")) + Key([&] { return sub.Get_SubObjectKey(); });
                m4 << f.SelLang(U("Delobjekts-ID: "), U("Subobject ID: ")) + Txt(sub.Get_SubObjectUserID())
                   << QString();
            }
            m4 << QString() << QString();
        }
    } else {
        // With no machine in the document the second memo still shows its labels, in the same
        // order and with the same spacing as the filled form. Memos 3 and 4 keep just their
        // opening blank line.
        for (const QString& label : {f.SelLang(U("Maskintyp: "), U("Machine type: ")),
                                     f.SelLang(U("Maskinnyckel: "), U("Machine key: ")),
                                     f.SelLang(U("Maskin-ID: "), U("Machine ID: ")),
                                     f.SelLang(U("Tillverkare: "), U("Manufacturer: ")),
                                     f.SelLang(U("Modell: "), U("Model: ")), f.SelLang(U("Årsmodell: "), U("Year: ")),
                                     f.SelLang(U("Programversion: "), U("Program version: "))})
            m2 << label << QString();
        // The trailing space matches the filled form, where it stands between first and last name.
        m2 << f.SelLang(U("Ägare: "), U("Owner: ")) + u' ';
    }
    out.memos[0] = m1;
    out.memos[1] = m2;
    out.memos[2] = m3;
    out.memos[3] = m4;
}

} // namespace

void TChildForm::TakeFileInfo()
{
    // The file's version decides which of the two documents is read: 4.0 and above use HprDocV4,
    // anything lower HprDocV2. The other one is not consulted even if it is loaded.
    const bool v4 = HprVersion >= 4.0f;
    // With no document to read, texts taken earlier stay as they are and the taken flag is left
    // alone, so a later call can still succeed.
    if (v4 ? HprDocV4.IsNull() : HprDocV2.IsNull())
        return;
    // The texts are built in a local and moved over when complete. If a getter throws halfway,
    // fileInfoTexts keeps its former content instead of a mixture.
    TFileInfoTexts texts;
    if (v4)
        FillMemos(*this, HprDocV4, texts);
    else
        FillMemos(*this, HprDocV2, texts);
    texts.taken = true;
    fileInfoTexts = std::move(texts);
}

void TChildForm::ShowFileInfo()
{
    // Texts already taken are shown again without going back to the document, so this works after
    // the document has been released. A new file therefore needs a fresh TakeFileInfo or a cleared
    // flag before its own texts appear.
    if (!fileInfoTexts.taken)
        TakeFileInfo();
    // The flag is tested again because TakeFileInfo may have found no document. The memos then
    // keep what they show.
    if (!fileInfoTexts.taken)
        return;
    Show(Memo1, fileInfoTexts.memos[0]);
    Show(Memo2, fileInfoTexts.memos[1]);
    Show(Memo3, fileInfoTexts.memos[2]);
    Show(Memo4, fileInfoTexts.memos[3]);
    // An empty date must not wipe out an end date that the machine data already holds.
    if (!fileInfoTexts.endDate.isEmpty())
        machine.endDate = fileInfoTexts.endDate;
}

void TChildForm::FillSpeciesAndProductGrids()
{
    WireReportTabs();
    ShowFileInfo();

    // Both grids have the same layout: headings in row 0, a running number in column 0, and
    // definition k of the machine data on row k + 1.
    TStringGrid& sg = *sgTraedslag;
    const int ns = static_cast<int>(machine.spGrDef.size());
    sg.setColCount(7);
    sg.setRowCount(ns + 1);
    // The heading row and the body are cleared separately, which leaves the top left cell
    // untouched by either call.
    sg.clearCells(1, 0, 6, 0);
    sg.clearCells(0, 1, 6, ns);
    const QStringList spHead{U("Namn"), U("Info"), U("Höjd för DBH"), U("Barkfunktion"), U("Antal versioner"),
                             U("Senast ändrad")};
    for (int c = 0; c < spHead.size(); ++c)
        sg.setCell(c + 1, 0, spHead[c]);
    for (int k = 0; k < ns; ++k) {
        const TSpGrDef& d = machine.spGrDef[static_cast<size_t>(k)];
        sg.setCell(0, k + 1, QString::number(k + 1));
        sg.setCell(1, k + 1, d.spGrName);
        sg.setCell(2, k + 1, d.spGrInfo);
        sg.setCell(3, k + 1, QString::number(d.dbhHeight));
        // The bark function is followed by its name in parentheses when it has one; otherwise it
        // stands alone, without an empty pair.
        sg.setCell(4, k + 1, d.barkFuncName.isEmpty() ? d.barkFunc : d.barkFunc + " (" + d.barkFuncName + ")");
        // The number of versions is the number of file keys gathered under this one definition.
        sg.setCell(5, k + 1, QString::number(d.spGrKeyArr.size()));
        sg.setCell(6, k + 1, d.spGrModDate);
    }

    TStringGrid& pg = *sgProd;
    const int np = static_cast<int>(machine.prodDef.size());
    pg.setColCount(8);
    pg.setRowCount(np + 1);
    pg.clearCells(1, 0, 7, 0);
    pg.clearCells(0, 1, 7, np);
    const QStringList prHead{U("Trädslag"), U("Namn"), U("Produktgrupp"), U("Antal versioner"), U("Senast ändrad"),
                             U("PrdGrpInfo"), U("Destination")};
    for (int c = 0; c < prHead.size(); ++c)
        pg.setCell(c + 1, 0, prHead[c]);
    for (int k = 0; k < np; ++k) {
        const TProdDef& d = machine.prodDef[static_cast<size_t>(k)];
        pg.setCell(0, k + 1, QString::number(k + 1));
        // spGrIndex counts from 1, and 0 means no species group: index 3 reads spGrDef[2]. A
        // product without a group, or with an index past the last definition, keeps the blank cell
        // left by the clearing above.
        const int sp = d.spGrIndex;
        if (sp != 0 && sp <= ns)
            pg.setCell(1, k + 1, machine.spGrDef[static_cast<size_t>(sp - 1)].spGrName);
        pg.setCell(2, k + 1, d.prodName);
        pg.setCell(3, k + 1, d.prodGrName);
        pg.setCell(4, k + 1, QString::number(d.prodKeyArr.size()));
        pg.setCell(5, k + 1, d.modDate);
        pg.setCell(6, k + 1, d.prodInfo);
        pg.setCell(7, k + 1, d.prodDestination);
    }
}

} // namespace stemlyx
