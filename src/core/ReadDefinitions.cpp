#include "core/StemlyxChild.h"

#include "common/Numbers.h"
#include "core/CoordTransform.h"
#include "core/HprDocuments.h"
#include "widgets/AppState.h"
#include "widgets/Controls.h"

namespace stemlyx {

using namespace hpr::v21;

namespace reading {
// ReadProductDefinitions.cpp
void AdjustCuttingWindows(const IXMLMachineHarvestedProductionType& mach);
void ReadProductDefinitions(TChildForm& f, const IXMLMachineHarvestedProductionType& mach);
} // namespace reading

namespace {

IXMLMachineHarvestedProductionType FirstMachine()
{
    return HprDocV2.Get_Machine().Get_Item(0);
}

void AddSpeciesChoice(TChildForm& f, const QString& name)
{
    for (TComboBox* box : {f.ComboTrsl1, f.ComboTrsl2, f.ComboTrsl3, f.ComboTrsl4, f.ComboUttTrsl, f.ComboProcCat,
                           f.CombobToppdiaTrsl, f.CombobBarkTrsl})
        if (box)
            box->addItem(name);
    if (f.clbTrsl) {
        const int i = f.clbTrsl->addItemText(name, true);
        f.clbTrsl->setItemEnabled(i, false);
    }
}

// A definition is read whole before anything is written, so that one that
// fails leaves neither an entry nor a key behind.
void ReadSpeciesGroups(TChildForm& f, const IXMLMachineHarvestedProductionType& mach)
{
    std::vector<TSpGrDef>& defs = f.machine.spGrDef;
    const IXMLSpeciesGroupDefinitionMachineTypeList list = mach.Get_SpeciesGroupDefinition();
    const int count = list.Count();
    for (int g = 0; g < count; ++g) {
        const IXMLSpeciesGroupDefinitionMachineType sg = list.Get_Item(g);
        const int key = static_cast<int>(sg.Get_SpeciesGroupKey());
        if (f.spGrIndexDict.contains(key))
            continue;

        TSpGrDef read;
        read.spGrUserID = sg.Get_SpeciesGroupUserID().Text();
        read.barkFunc = sg.Get_BarkFunction().Get_BarkFunctionCategory();
        read.spGrModDate = sg.Get_SpeciesGroupModificationDate().Text();
        read.spGrName = sg.Get_SpeciesGroupName();
        read.spGrInfo = sg.Get_SpeciesGroupInfo();
        read.dbhHeight = StrToInt(sg.Get_DBHHeight().Text());

        // Of several matching entries the last one is joined.
        int h = -1;
        for (int c = 0; c < static_cast<int>(defs.size()); ++c)
            if (defs[static_cast<size_t>(c)].spGrUserID == read.spGrUserID &&
                defs[static_cast<size_t>(c)].barkFunc == read.barkFunc)
                h = c;

        if (h < 0) {
            read.spGrKeyArr.push_back(key);
            defs.push_back(std::move(read));
            h = static_cast<int>(defs.size()) - 1;
            AddSpeciesChoice(f, defs.back().spGrName);
        } else {
            TSpGrDef& e = defs[static_cast<size_t>(h)];
            e.spGrKeyArr.push_back(key);
            e.spGrModDate = read.spGrModDate;
            e.spGrUserID = read.spGrUserID;
            e.spGrName = read.spGrName;
            e.spGrInfo = read.spGrInfo;
            e.dbhHeight = read.dbhHeight;
            e.barkFunc = read.barkFunc;
            e.barkFuncName.clear();
        }
        f.spGrIndexDict.insert(key, h);
    }
}

QString FullName(const IXMLContactInformationType& c)
{
    return c.Get_FirstName() + c.Get_LastName();
}

void ReadObjectInformation(TChildForm& f, const IXMLMachineHarvestedProductionType& mach)
{
    TOai oai;
    const IXMLObjectDefinitionMachineTypeList objects = mach.Get_ObjectDefinition();
    if (objects.Count() > 0) {
        const IXMLObjectDefinitionMachineType o = objects.Get_Item(0);
        oai.StartDate = o.Get_StartDate();
        oai.ObjectUserID = o.Get_ObjectUserID().Text();
        const IXMLForestCertificationTypeList certification = o.Get_ForestCertification();
        if (certification.Count() > 0)
            oai.ForestCertification = certification.Nodes(0).Text();
        oai.LoggingFormCode = o.Get_LoggingForm().Get_LoggingFormCode();
        oai.LoggingFormDescription = o.Get_LoggingForm().Get_LoggingFormDescription();
        oai.ObjectArea = o.Get_ObjectArea();
        const IXMLContactInformationType organisation = o.Get_LoggingOrganisation().Get_ContactInformation();
        oai.LoggingOrganisationName = FullName(organisation);
        oai.LoggingOrganisationBusinessId = organisation.Get_BusinessID();
        oai.ForestOwnerName = FullName(o.Get_ForestOwner());
        oai.ForestOwnerBusinessID = o.Get_ForestOwner().Get_BusinessID();
        oai.ContractNo = o.Get_ContractNumber().Text();
        oai.RealEstateIDObject = o.Get_RealEstateIDObject().Text();
    }
    f.machine.oaiInfo = oai;
}

bool IsTrackCoordinates(const xml::IXMLNode& n)
{
    return n.IsElement() && n.LocalName() == QLatin1String("TrackCoordinates");
}

// The "TrackCoordinates" elements of "Tracking" from its first one on.
void ReadTracking(TChildForm& f, const IXMLMachineHarvestedProductionType& mach)
{
    TMachine& m = f.machine;
    m.TrackMinX = TMachine::NoTrackMin;
    m.TrackMaxX = 0;
    m.TrackMinY = TMachine::NoTrackMin;
    m.TrackMaxY = 0;

    const xml::IXMLNode tracking = mach.FindChild("Tracking");
    if (!tracking)
        return;
    for (xml::IXMLNode p = tracking.FindChild("TrackCoordinates"); p; p = p.NextSibling()) {
        if (!IsTrackCoordinates(p))
            continue;
        TTrackData t;
        t.ReceiverPosition = QStringLiteral("BaseMachine");
        t.Latitude = StrToFloat(p.ChildNode("Latitude").Text());
        t.Longitude = StrToFloat(p.ChildNode("Longitude").Text());
        if (const xml::IXMLNode alt = p.FindChild("Altitude"))
            t.Altitude = StrToFloat(alt.Text());
        if (const xml::IXMLNode date = p.FindChild("CoordinateDate"))
            t.CoordinateDateStr = date.Text();
        t.TrackingKey = -1;
        if (const xml::IXMLNode key = p.FindChild("TrackingKey"))
            t.TrackingKey = StrToInt(key.Text());
        t.ObjectKey = -1;
        if (const xml::IXMLNode key = p.FindChild("ObjectKey"))
            t.ObjectKey = StrToInt(key.Text());
        GeodeticToGrid(t.Latitude, t.Longitude, t.X, t.Y, CoordSyst);
        if (t.X > m.TrackMaxX)
            m.TrackMaxX = static_cast<int>(Round(t.X));
        if (t.X < m.TrackMinX)
            m.TrackMinX = static_cast<int>(Round(t.X));
        if (t.Y > m.TrackMaxY)
            m.TrackMaxY = static_cast<int>(Round(t.Y));
        if (t.Y < m.TrackMinY)
            m.TrackMinY = static_cast<int>(Round(t.Y));
        m.TrackData.push_back(std::move(t));
    }
}

} // namespace

void TChildForm::ReadDefinitions()
{
    {
        const IXMLMachineHarvestedProductionType mach = FirstMachine();
        machine.machineKey = mach.Get_MachineKey();
        machine.MachAppl = mach.Get_MachineApplicationVersion();
    }
    reading::AdjustCuttingWindows(FirstMachine());
    ReadSpeciesGroups(*this, FirstMachine());
    reading::ReadProductDefinitions(*this, FirstMachine());
    ReadObjectInformation(*this, FirstMachine());
    ReadTracking(*this, FirstMachine());

    if (!machine.Xylocalc) {
        ReadXylocalcSettings();
        ReadStemDefaultValues();
        machine.minX = TMachine::NoExtentMin;
        machine.maxX = 0;
        machine.minY = TMachine::NoExtentMin;
        machine.maxY = 0;
    }
}

} // namespace stemlyx
