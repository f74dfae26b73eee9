// Feeding a further file into an aggregated window, and the local completion
// of the aggregate.
#include "common/Numbers.h"
#include "core/HprDocuments.h"
#include "core/ReaderShared.h"
#include "core/SimpleXylocalc.h"
#include "core/StemlyxChild.h"

#include "widgets/AppState.h"
#include "widgets/Controls.h"

#include <QTreeWidget>

namespace stemlyx {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Everything a file may change in the window while it is read, so that a file
// that cannot be taken leaves nothing behind.
struct TAggregateSnapshot {
    TMachine machine; // definitions only (an aggregate keeps its stems elsewhere)
    TMachine aggrHead; // aggrMachine without its stems and felling order
    size_t stems = 0, felled = 0, order = 0;
    QHash<int, int> spGrIndexDict, prodIndexDict;
    QHash<std::int64_t, bool> stemKeyDict;
    int memo6Lines = 0;
    int treeItems = 0;
    QString inklProdText;
    bool inklProdHidden = true;
    std::vector<std::pair<TComboBox*, int>> combos;
    int clbTrslItems = 0;
    bool firstFileXylocalc = false;

    explicit TAggregateSnapshot(TChildForm& f)
        : machine(f.machine), spGrIndexDict(f.spGrIndexDict), prodIndexDict(f.prodIndexDict),
          stemKeyDict(f.stemKeyDict), memo6Lines(f.Memo6->lineCount()), treeItems(f.TreeView1->topLevelItemCount()),
          inklProdText(f.cbInklProd->text()), inklProdHidden(f.cbInklProd->isHidden()),
          clbTrslItems(f.clbTrsl->count()), firstFileXylocalc(f.firstFileXylocalc)
    {
        TMachine& a = f.aggrMachine;
        stems = a.stem.size();
        felled = a.felledStem.size();
        order = a.stemNumArr.size();
        std::vector<TStem> s = std::move(a.stem), fs = std::move(a.felledStem);
        std::vector<int> o = std::move(a.stemNumArr);
        aggrHead = a;
        a.stem = std::move(s);
        a.felledStem = std::move(fs);
        a.stemNumArr = std::move(o);
        for (TComboBox* c : {f.ComboTrsl1, f.ComboTrsl2, f.ComboTrsl3, f.ComboTrsl4, f.ComboUttTrsl, f.ComboProcCat,
                             f.CombobToppdiaTrsl, f.CombobBarkTrsl, f.ComboProd, f.ComboProd2, f.ComboProdGr})
            combos.emplace_back(c, c->count());
    }

    void restore(TChildForm& f) const
    {
        f.machine = machine;
        TMachine& a = f.aggrMachine;
        std::vector<TStem> s = std::move(a.stem), fs = std::move(a.felledStem);
        std::vector<int> o = std::move(a.stemNumArr);
        s.resize(std::min(s.size(), stems));
        fs.resize(std::min(fs.size(), felled));
        o.resize(std::min(o.size(), order));
        a = aggrHead;
        a.stem = std::move(s);
        a.felledStem = std::move(fs);
        a.stemNumArr = std::move(o);
        f.spGrIndexDict = spGrIndexDict;
        f.prodIndexDict = prodIndexDict;
        f.stemKeyDict = stemKeyDict;
        f.firstFileXylocalc = firstFileXylocalc;
        while (f.Memo6->lineCount() > memo6Lines)
            f.Memo6->deleteLine(f.Memo6->lineCount() - 1);
        while (f.TreeView1->topLevelItemCount() > treeItems)
            delete f.TreeView1->takeTopLevelItem(f.TreeView1->topLevelItemCount() - 1);
        f.cbInklProd->setText(inklProdText);
        f.cbInklProd->setHidden(inklProdHidden);
        for (const auto& [box, count] : combos)
            while (box->count() > count)
                box->removeItem(box->count() - 1);
        while (f.clbTrsl->count() > clbTrslItems)
            delete f.clbTrsl->takeItem(f.clbTrsl->count() - 1);
    }
};

// The state of the frame before the caller handled the file: the mask bit,
// the file's part of the accepted names and the two log lines it added.
void RollBackFrameState(TChildForm& f, int fileNo)
{
    if (fileNo >= 0 && fileNo <= 31)
        LoadedFilesMask &= ~(std::int32_t(1) << fileNo);
    const qsizetype comma = CurrentFileText.lastIndexOf(u',');
    CurrentFileText = comma < 0 ? QString() : CurrentFileText.left(comma);
    for (int k = 0; k < 2 && f.Memo6->lineCount() > 0; ++k)
        f.Memo6->deleteLine(f.Memo6->lineCount() - 1);
}

} // namespace

void TChildForm::ReadUniqueStems(int fileNo, QString& ErrorStr)
{
    // The checks and readers below read the document of this file, whatever
    // schema the window's first file had.
    const QVariant version = HprDocV2.GetAttribute("version");
    reading::TVersionScope scope(*this, version.isValid() ? static_cast<float>(StrToFloatDef(version.toString(), 0)) : 0.0f);
    const QString name = FileNamePart(OpenFileList.value(fileNo));
    const auto machineNode = HprDocV2.Get_Machine()[0];
    const int count = machineNode.Get_Stem().Count();
    if (count < 1) {
        ErrorStr += name + QStringLiteral(", ");
        RollBackFrameState(*this, fileNo);
        return;
    }

    int distance = 0;
    if (!CheckMergeDistance(distance)) {
        Messages().showMessage(U("För stort avstånd mellan stammar i filer som ska slås samman.") +
                               QStringLiteral("\r\nFilen ") + name + U(" läses inte in."));
        if (distance <= 500000)
            Memo9->addLine(name + QStringLiteral("(") + QString::number(count) + U(" stammar, avstånd:") +
                           QString::number(distance) + QStringLiteral(" m)"));
        else
            Memo9->addLine(name + QStringLiteral("(") + QString::number(count) +
                           U(" stammar, troligen 0-värden på koordinater"));
        RollBackFrameState(*this, fileNo);
        return;
    }

    // A reader that fails leaves the window as it was before the file.
    const TAggregateSnapshot before(*this);
    const std::int32_t stemTotalBefore = StemTotal;
    try {
        // Every further file's definitions are read (also after files that
        // held only felled stems), the first file's once, at the creation.
        const std::shared_ptr<xml::Document> doc = HprDocV2.OwnerDocument();
        if (doc != definitionsDocument.lock()) {
            ReadDefinitions();
            definitionsDocument = doc;
        }
        StemTotal += count;
        ReadStems(aggrMachine, 0, count - 1);
    } catch (...) {
        before.restore(*this);
        StemTotal = stemTotalBefore;
        RollBackFrameState(*this, fileNo);
        throw;
    }

    const auto objectDef = machineNode.FindChild("ObjectDefinition");
    const auto extension = objectDef ? objectDef.FindChild("Extension") : xml::IXMLNode();
    const bool processed = extension && extension.FindChild("Xylocalc");
    QString reported;
    if (firstFileXylocalc && !processed)
        reported = name;
    else if (!firstFileXylocalc && processed)
        reported = CurrentFileText.left(CurrentFileText.indexOf(u',') < 0 ? CurrentFileText.size()
                                                                          : CurrentFileText.indexOf(u','));
    if (!reported.isNull()) {
        const QString text = SelLang(U("Filen ") + reported + U(" är inte bearbetad med beräkningsmodulen.") +
                                         QStringLiteral("\r\n") +
                                         U("Redovisningen blir felaktig om inte samtliga filer är bearbetade."),
                                     U("File ") + reported + U(" not processed."));
        Messages().showMessage(text);
        Memo6->addLine(text);
    }
}

void TChildForm::Run_SimpleXylocalc_Child()
{
    try {
        Run_SimpleXylocalc(aggrMachine, machine.spGrDef, spGrIndexDict);
    } catch (...) {
        Messages().showMessage(SelLang(U("Fel vid bearbetning i SimpleXylocalc-funktion! Kontrollera för fil-fel!"),
                                       U("Error when processing in SimpleXylocalc function. Check for file error!")));
    }
    QStringList corrected, joined;
    for (size_t k = 0; k < aggrMachine.stem.size(); ++k) {
        const TStem& s = aggrMachine.stem[k];
        if (s.oldDbh >= 1)
            corrected << QString::number(k + 1);
        if (s.joinHeight > 0)
            joined << QString::number(k + 1);
    }
    if (!corrected.isEmpty())
        Memo6->addLine(QString::number(corrected.size()) +
                       SelLang(U(" DBH-värde(n) har korrigerats. "), U(" DBH-values have been corrected.")) +
                       SelLang(U("DBH-värde har korrigerats för stam med index "), U(" DBH corrected for stems with index ")) +
                       corrected.join(QStringLiteral(", ")) + QStringLiteral("."));
    if (!joined.isEmpty())
        Memo6->addLine(QString::number(joined.size()) +
                       SelLang(U(" sammanslagning(ar) av stammar har gjorts. "), U(" stems have been merged. ")) +
                       SelLang(U("Sammanslagning har skett för stam med index "), U("Stem indexes have been merged ")) +
                       joined.join(QStringLiteral(", ")) + QStringLiteral("."));
}

} // namespace stemlyx
