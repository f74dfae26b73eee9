// The real harvester files read through the readers below 4.0 and, rewritten
// into the 4.0 layout, through the 4.0 readers: the same machine, field by
// field, but for the fields that differ by design.
#include "reading40/Reading40Support.h"

#include "common/Numbers.h"
#include "core/MachineJson.h"
#include "core/SimpleXylocalc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <map>
#include <set>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

// Paths of the values that differ between two JSON trees, e.g.
// "stem[3].log[0].m3sob" (a missing or extra array element is a difference of
// the array's path).
void Diff(const QJsonValue& a, const QJsonValue& b, const QString& path, std::map<QString, QString>& out)
{
    // A key that one object lacks arrives here as an Undefined value, so it is recorded as "type"
    // under its own path and nothing below it is compared. Two objects or two arrays go on to the
    // branches below.
    if (a.type() != b.type()) {
        out.emplace(path, QStringLiteral("type"));
        return;
    }
    if (a.isObject()) {
        const QJsonObject oa = a.toObject(), ob = b.toObject();
        // The list becomes the union of both key sets: the keys of a first, then those found just
        // in b. Walking a alone would miss a field that only the second tree has.
        QStringList keys = oa.keys();
        for (const QString& k : ob.keys())
            if (!keys.contains(k))
                keys << k;
        for (const QString& k : keys)
            Diff(oa.value(k), ob.value(k), path.isEmpty() ? k : path + u'.' + k, out);
    } else if (a.isArray()) {
        const QJsonArray aa = a.toArray(), ab = b.toArray();
        // With 2 and 3 elements the entry reads "length 2 / 3" at the array's path. The elements
        // that both sides have are still compared below, so a missing one at the end does not hide
        // differences in the others.
        if (aa.size() != ab.size())
            out.emplace(path, QStringLiteral("length %1 / %2").arg(aa.size()).arg(ab.size()));
        for (qsizetype i = 0; i < std::min(aa.size(), ab.size()); ++i)
            Diff(aa.at(i), ab.at(i), path + u'[' + QString::number(i) + u']', out);
    } else if (a != b) {
        // Values are compared exactly, without a tolerance, so a number that differs in its last
        // place counts as a difference. Fields where that is accepted have to be listed in
        // ByDesign.
        out.emplace(path, a.toVariant().toString() + QStringLiteral(" / ") + b.toVariant().toString());
    }
}

// The differing fields with their array indexes taken out ("stem[].dbh").
std::set<QString> DifferingFields(const TMachine& older, const TMachine& v4)
{
    // Both machines go through MachineToJson and are parsed back into a tree, so a field which
    // that function does not write cannot show up in the result.
    std::map<QString, QString> diffs;
    Diff(QJsonDocument::fromJson(MachineToJson(older)).object(), QJsonDocument::fromJson(MachineToJson(v4)).object(),
         QString(), diffs);
    std::set<QString> fields;
    // "stem[3].log[0].m3sob" and "stem[7].log[2].m3sob" both become "stem[].log[].m3sob". The set
    // then holds one entry for the field, in the form that ByDesign uses. The replacement works on
    // a copy because the map's key is const.
    static const QRegularExpression index(QStringLiteral("\\[\\d+\\]"));
    for (const auto& [path, what] : diffs)
        fields.insert(QString(path).replace(index, QStringLiteral("[]")));
    return fields;
}

// What the bench tool prints of a window.
struct TSums {
    size_t stems = 0, felled = 0, logs = 0, species = 0, products = 0;
    double m3sub = 0, m3sob = 0, felledM3sub = 0;
    // The volumes are compared exactly too. That works because Sums adds them in stem order: equal
    // stems in equal order are rounded in the same way on both sides.
    bool operator==(const TSums&) const = default;
};

// Makes one pass over the processed stems and one over the felled stems. The two stay apart: a
// felled stem adds its volume to felledM3sub, and logs counts just those of m.stem, which is what
// TRealFile::logs is held against.
TSums Sums(const TMachine& m)
{
    TSums s;
    s.stems = m.stem.size();
    s.felled = m.felledStem.size();
    s.species = m.spGrDef.size();
    s.products = m.prodDef.size();
    for (const TStem& t : m.stem) {
        s.logs += t.log.size();
        s.m3sub += t.m3sub;
        s.m3sob += t.m3sob;
    }
    for (const TStem& t : m.felledStem)
        s.felledM3sub += t.m3sub;
    return s;
}

// GoogleTest finds this overload by argument-dependent lookup and prints both totals with it when
// EXPECT_EQ on two TSums fails. It has to stay in the namespace of TSums to be found; otherwise
// the message would show raw bytes.
void PrintTo(const TSums& s, std::ostream* os)
{
    *os << "stems=" << s.stems << " felled=" << s.felled << " logs=" << s.logs << " m3sub=" << s.m3sub
        << " m3sob=" << s.m3sob << " felled_m3sub=" << s.felledM3sub << " species=" << s.species
        << " products=" << s.products;
}

// What one input must give. The counts are held against the machine read through the 4.0 path, and
// the older machine is then compared with that one, so together the checks cover both paths.
struct TRealFile {
    const char* name;
    // Handed to Read2x along with the loaded document's file, to say which version below 4.0 is
    // being read.
    float version;
    // A felled stem is not counted under stems: the second file gives 29 entries in stem and 2
    // more in felledStem.
    size_t stems, felled, logs;
    // The two numbers part where several elements fold into one group. The third file has 6
    // elements but 4 groups, so KeyCount must give 6 while spGrDef has 4 entries.
    size_t speciesElements, speciesGroups; // definitions; distinct user id and bark function
    size_t productElements;
};

// Counts of the files themselves.
const TRealFile kRealFiles[] = {
    {"HPR_V0201_SampleA_0310_20170309.hpr", 2.1f, 9, 0, 40, 4, 4, 9},
    {"HPR_V0300_SampleB_020125_20210211.hpr", 3.0f, 29, 2, 57, 4, 4, 20},
    {"HPR_V0303_SampleA_031900_20200320_MTPS.hpr", 3.3f, 4, 0, 6, 6, 4, 16},
};

// A group keeps the keys of the elements folded into it, so adding up the key lists gives back the
// number of elements. If folding lost a key, this sum would drop while spGrDef.size() stayed
// right.
size_t KeyCount(const TMachine& m)
{
    size_t n = 0;
    for (const TSpGrDef& d : m.spGrDef)
        n += d.spGrKeyArr.size();
    return n;
}

// Products are counted through their keys in the same way. The size of prodDef has no expected
// number in the table; it is compared between the two families through Sums.
size_t ProductKeyCount(const TMachine& m)
{
    size_t n = 0;
    for (const TProdDef& d : m.prodDef)
        n += d.prodKeyArr.size();
    return n;
}

// Fields that differ by design: the 4.0 bark functions have a name (the
// older views read none); the 4.0 object area is a number ("0" when the file
// gives none); a longitude below 10 degrees is stored exactly as read (the
// older reader stores it after adding and taking off 10, a few units of the
// last place off).
const std::set<QString>& ByDesign()
{
    // The names must be spelled as DifferingFields builds them, with empty brackets and the key
    // names of the JSON ("long", not long_). A field added here drops out of the equality check
    // for all inputs, so it needs a check of its own in ExpectDesignedDifferences.
    static const std::set<QString> fields{QStringLiteral("spGrDef[].barkFuncName"), QStringLiteral("oaiInfo.ObjectArea"),
                                          QStringLiteral("stem[].stemCoord.long"), QStringLiteral("stem[].stemCoord.lat")};
    return fields;
}

// The fields of ByDesign hold what the design says.
void ExpectDesignedDifferences(const TMachine& a, const TMachine& b, const xml::IXMLNode& machine4)
{
    // Here and in the stem loop, a is indexed up to b's count, so both machines must have the same
    // number of groups and stems, in the same order.
    for (size_t k = 0; k < b.spGrDef.size(); ++k) {
        EXPECT_EQ(a.spGrDef[k].barkFuncName, QString());
        // RewriteBarkFunctions fills BarkFunctionName from the barkFunctionCategory attribute, so
        // in a rewritten document the name has to equal barkFunc. A 4.0 file from elsewhere need
        // not keep this.
        EXPECT_EQ(b.spGrDef[k].barkFuncName, b.spGrDef[k].barkFunc);
    }
    // The older text is taken through a number and back: "12.50" becomes 12.5 and then "12.5".
    // Text that is no number falls back to 0.0 and so gives "0".
    EXPECT_EQ(b.oaiInfo.ObjectArea, FloatToStr(StrToFloatDef(a.oaiInfo.ObjectArea, 0.0)));
    const hpr::v40::IXMLStemHarvestedProductionTypeList stems = hpr::v40::IXMLMachineHarvestedProductionType(machine4).Get_Stem();
    std::map<std::int64_t, xml::IXMLNode> byKey;
    // The stems are looked up by key and not by position, because b.stem leaves out the felled
    // stems: entry i there need not be the i-th Stem element of the document.
    for (int e = 0; e < stems.Count(); ++e)
        byKey[static_cast<std::int64_t>(stems.Get_Item(e).Get_StemKey())] = stems.Get_Item(e);
    for (size_t i = 0; i < b.stem.size(); ++i) {
        const TStemCoord& ca = a.stem[i].stemCoord;
        const TStemCoord& cb = b.stem[i].stemCoord;
        // 1e-9 degrees of latitude is about a tenth of a millimetre on the ground. That is far
        // above the rounding of a double near 10 (about 2e-15) and far too small to let a real
        // shift pass.
        EXPECT_NEAR(ca.long_, cb.long_, 1e-9);
        EXPECT_NEAR(ca.lat, cb.lat, 1e-9);
        // Stops before the lookup below, where operator[] would add an empty node for an unknown
        // key. ASSERT leaves just this function; the calling test goes on with its next file.
        ASSERT_TRUE(byKey.count(b.stem[i].stemKey));
        const xml::IXMLNode item = byKey[b.stem[i].stemKey].FindChild("StemCoordinates");
        // Exact equality this time: the 4.0 value must be the very double that StrToFloat gives
        // for the element's text, with no arithmetic in between.
        EXPECT_EQ(cb.long_, StrToFloat(item.FindChild("Longitude").Text()));
        EXPECT_EQ(cb.lat, StrToFloat(item.FindChild("Latitude").Text()));
    }
}

// Loads one input through both reader families and keeps the two results side by side. GoogleTest
// builds a new fixture object for each test, so the forms do not carry over from one test to the
// next.
class ReadingPaths : public Reading40Fixture {
protected:
    // The file through both families; the 4.0 copy carries every species-group
    // and product key 2^32 higher (the same low 32 bits) and every stem key
    // unchanged.
    void ReadBoth(const TRealFile& file)
    {
        const QString path = DataFile(file.name);
        // Read2x is given just a version, so the document has to be in HprDocV2 before the call.
        HprDocV2 = hpr::v21::LoadHarvestedProduction(path);
        older = Read2x(file.version);
        TRewriteOptions options;
        // Key 1 becomes 4294967297. The rewriter shifts the references in stems, logs and products
        // by the same amount, so they still match their definitions. A shifted key that reached
        // the JSON would be listed by DifferingFields, and no key field is in ByDesign.
        options.definitionKeyOffset = std::uint64_t{1} << 32;
        v4 = Read40(RewriteFileTo40(path, options));
    }

    // The forms own the machines that the tests refer to. Another ReadBoth replaces them, so a
    // reference to a machine must not be kept beyond that call.
    std::unique_ptr<TChildForm> older, v4;
};

TEST_F(ReadingPaths, RewrittenFilesReadAsTheirOriginals)
{
    for (const bool diameterVectors : {false, true})
        for (const TRealFile& file : kRealFiles) {
            SCOPED_TRACE(std::string(file.name) + (diameterVectors ? " with diameter vectors" : ""));
            // Has to be set before ReadBoth, since that is where the stems are read, by both
            // families with the same setting.
            ParseDiameterVector = diameterVectors;
            ReadBoth(file);
            const TMachine& a = older->machine;
            const TMachine& b = v4->machine;

            // These counts tie the 4.0 result to the file itself. Without them two readers that
            // both dropped the same stem would still agree with each other.
            EXPECT_EQ(b.stem.size(), file.stems);
            EXPECT_EQ(b.felledStem.size(), file.felled);
            EXPECT_EQ(Sums(b).logs, file.logs);
            EXPECT_EQ(b.spGrDef.size(), file.speciesGroups);
            EXPECT_EQ(KeyCount(b), file.speciesElements);
            EXPECT_EQ(ProductKeyCount(b), file.productElements);
            // Comes ahead of the field comparison because a failure here prints short totals,
            // which show at once whether stems, logs or volumes went astray.
            EXPECT_EQ(Sums(a), Sums(b));
            // Two machines without positions would be equal as well, so this makes sure that
            // coordinates were turned into grid values at all.
            EXPECT_GT(b.maxX, 0) << "no stem has a grid position";

            const std::set<QString> fields = DifferingFields(a, b);
            for (const QString& field : fields)
                EXPECT_TRUE(ByDesign().count(field)) << "differs: " << field.toStdString();
            // This difference must be present: it shows that the comparison can see a difference
            // and that the 4.0 names were read. The other designed fields may agree in a given
            // file, for example an area whose text is already in the form FloatToStr gives, so
            // they are not demanded.
            EXPECT_TRUE(fields.count(QStringLiteral("spGrDef[].barkFuncName")));
            // Takes the first machine of the document now in HprDocV4, so the call belongs in the
            // same round as the ReadBoth that read it.
            ExpectDesignedDifferences(a, b, HprDocV4.Get_Machine().Get_Item(0));
        }
}

// Runs the local completion on both machines and compares them afterwards, so the fields it fills
// in have to agree as well as those that were read.
TEST_F(ReadingPaths, LocalCompletionGivesTheSameStemsForBoth)
{
    for (const TRealFile& file : kRealFiles) {
        SCOPED_TRACE(file.name);
        ReadBoth(file);
        // The real files must come without the module's results, unlike kFeatureFile, for which
        // the flag is set. Otherwise the stems would not depend on the local completion that is
        // tested here.
        ASSERT_FALSE(older->machine.Xylocalc);
        ASSERT_FALSE(v4->machine.Xylocalc);
        // Each machine is completed with its own definitions and index dictionary, because the
        // species-group keys of the two documents lie 2^32 apart.
        Run_SimpleXylocalc(older->machine, older->machine.spGrDef, older->spGrIndexDict);
        Run_SimpleXylocalc(v4->machine, v4->machine.spGrDef, v4->spGrIndexDict);
        for (const QString& field : DifferingFields(older->machine, v4->machine))
            EXPECT_TRUE(ByDesign().count(field)) << field.toStdString();
        // Had the completion done nothing, both machines would still be alike and the loop above
        // would pass. A height sum above zero rules that out.
        double height = 0;
        for (const TStem& t : v4->machine.stem)
            height += t.forestFuel.tradhojd;
        EXPECT_GT(height, 0.0) << "completion estimated no tree height";
    }
}

// An older file with what the real files lack: the module's settings and
// results, a crane tip with the maker's GNSS values, log positions, stem
// diameters, defects, a special diameter vector, maker values of a
// multi-tree bunch, tracking points, object texts.
const char* const kFeatureFile = R"hpr(<?xml version="1.0" encoding="utf-8"?>
<HarvestedProduction xmlns="urn:silvanor:stanford2010" xmlns:hm="urn:harvester-maker:stanford2010:extension" version="3.0">
<Machine machineCategory="Harvester">
 <MachineKey>M-7</MachineKey><MachineApplicationVersion>App 7</MachineApplicationVersion>
 <MachineHeadManufacturer>Head Co</MachineHeadManufacturer><MachineHeadModel headModelYear="2019">H1</MachineHeadModel>
 <SpeciesGroupDefinition>
  <SpeciesGroupModificationDate>2021-01-01T00:00:00</SpeciesGroupModificationDate>
  <SpeciesGroupUserID agency="Other">PINE</SpeciesGroupUserID><SpeciesGroupName>Tall</SpeciesGroupName>
  <SpeciesGroupInfo>1</SpeciesGroupInfo><SpeciesGroupVersion>v1</SpeciesGroupVersion><DBHHeight>130</DBHHeight>
  <BarkFunction barkFunctionCategory="German"><German><BarkDeduction lowerDiameterLimit="0">12</BarkDeduction></German></BarkFunction>
  <SpeciesGroupKey>1</SpeciesGroupKey>
 </SpeciesGroupDefinition>
 <ProductDefinition><ProductKey>7</ProductKey><ClassifiedProductDefinition>
  <ProductName>Timmer</ProductName><ModificationDate>2021-01-02</ModificationDate><ProductInfo>info</ProductInfo>
  <ProductVersion>3</ProductVersion><ProductDestination><BusinessID>SAW-1</BusinessID></ProductDestination>
  <ProductGroupName>Sawlogs</ProductGroupName>
  <ProductUserID agency="Other">P-1</ProductUserID><SpeciesGroupKey>1</SpeciesGroupKey>
  <DiameterDefinition><DiameterClasses><DiameterClass><DiameterClassLowerLimit>100</DiameterClassLowerLimit></DiameterClass>
   <DiameterClass><DiameterClassLowerLimit>200</DiameterClassLowerLimit></DiameterClass><DiameterClassMAX>500</DiameterClassMAX></DiameterClasses></DiameterDefinition>
  <LengthDefinition><LengthClass><LengthClassLowerLimit>300</LengthClassLowerLimit><LengthClassMargin>10</LengthClassMargin></LengthClass>
   <LengthClass><LengthClassLowerLimit>400</LengthClassLowerLimit><LengthClassMargin>10</LengthClassMargin></LengthClass><LengthClassMAX>600</LengthClassMAX></LengthDefinition>
  <CuttingWindowDefinition><LowerLengthLimit>-30</LowerLengthLimit><UpperLengthLimit>20</UpperLengthLimit></CuttingWindowDefinition>
  <PermittedGradesDefinition><PermittedGradeNumber>2</PermittedGradeNumber><PermittedGradeNumber>1</PermittedGradeNumber></PermittedGradesDefinition>
  <PriceDefinition><VolumeDiameterAdjustment>Rounded</VolumeDiameterAdjustment><VolumeDiameterCategory>Top</VolumeDiameterCategory>
   <VolumeLengthCategory>Nominal</VolumeLengthCategory><VolumeUnderBark>true</VolumeUnderBark></PriceDefinition>
  <LengthDistributionDefinition><DistributionCategory>Volume of logs</DistributionCategory></LengthDistributionDefinition>
  <LimitationDefinition><LimitationCategory>Volume</LimitationCategory><LimitationResult>Stop</LimitationResult></LimitationDefinition>
  <ProductMatrixes>
   <ProductMatrixItem diameterClassLowerLimit="100" lengthClassLowerLimit="280"><Price>310</Price><Distribution>25</Distribution><Limitation>0</Limitation><BuckingCriteria>Only logs bucked manually allowed</BuckingCriteria></ProductMatrixItem>
   <ProductMatrixItem diameterClassLowerLimit="100" lengthClassLowerLimit="380"><Price>320</Price><Distribution>25</Distribution><Limitation>1</Limitation><BuckingCriteria></BuckingCriteria></ProductMatrixItem>
   <ProductMatrixItem diameterClassLowerLimit="200" lengthClassLowerLimit="280"><Price>330</Price><Distribution>1</Distribution><Limitation>0</Limitation><BuckingCriteria>Forbidden to buck the log even manually</BuckingCriteria></ProductMatrixItem>
   <ProductMatrixItem diameterClassLowerLimit="200" lengthClassLowerLimit="380"><Price>340</Price><Distribution>2</Distribution><Limitation>0</Limitation><BuckingCriteria></BuckingCriteria></ProductMatrixItem>
  </ProductMatrixes>
 </ClassifiedProductDefinition></ProductDefinition>
 <ProductDefinition><ProductKey>8</ProductKey><UnclassifiedProductDefinition><ProductName>Rest</ProductName></UnclassifiedProductDefinition></ProductDefinition>
 <ObjectDefinition><ObjectKey>5</ObjectKey><ObjectUserID agency="Other">OBJ-5</ObjectUserID><StartDate>2021-02-01</StartDate>
  <ForestCertification>FSC</ForestCertification><LoggingForm><LoggingFormCode>1</LoggingFormCode><LoggingFormDescription>Thinning</LoggingFormDescription></LoggingForm>
  <ObjectArea>12.50</ObjectArea><ContractNumber>C-9</ContractNumber><RealEstateIDObject agency="Other">RE 1:2</RealEstateIDObject>
  <ForestOwner><FirstName>Anna</FirstName><LastName>Berg</LastName><BusinessID>556</BusinessID></ForestOwner>
  <Extension><Xylocalc><XylocalcSettings><ResultRequest>
   <StemBiomass><Name>b</Name><Trees>Harvested</Trees><Components><N>true</N><B>false</B><T4>false</T4><T6>true</T6><P>false</P></Components><Quantity>Dry weight</Quantity></StemBiomass>
   <StemInfo><TreeHeight/><DominantHeight/><StemJoined/><DBHCorrected/><EstimatedTop Quantity="Solid volume on bark"/></StemInfo>
  </ResultRequest></XylocalcSettings></Xylocalc></Extension>
 </ObjectDefinition>
 <Stem><StemKey>101</StemKey><ObjectKey>5</ObjectKey><SpeciesGroupKey>1</SpeciesGroupKey><HarvestDate>2021-02-03T10:00:00</HarvestDate>
  <BioEnergyAdaption>Stumps</BioEnergyAdaption><StemNumber>1</StemNumber><ProcessingCategory>SingleTreeProcessing</ProcessingCategory>
  <StemCoordinates receiverPosition="Base machine position" coordinateReferenceSystem="WGS84"><Latitude>60.1</Latitude><Longitude>9.5</Longitude><Altitude>101</Altitude><CoordinateDate>2021-02-03T10:00:00</CoordinateDate></StemCoordinates>
  <StemCoordinates receiverPosition="Crane tip position when felling the tree" coordinateReferenceSystem="WGS84"><Latitude>60.10005</Latitude><Longitude>9.50005</Longitude><Altitude>102</Altitude></StemCoordinates>
  <StemCode>K</StemCode><StumpTreatment>true</StumpTreatment>
  <BoomPositioning boomPositioningCategory="Felling"><BoomAngle>40</BoomAngle><BoomExtension>7</BoomExtension><MachineBearing>180</MachineBearing></BoomPositioning>
  <Extension><CabinBoomDistance>145</CabinBoomDistance>
   <FellCutInfo><FellCutCoordinates/><A>123.6</A><B>45.5</B></FellCutInfo>
   <QualityIndicatorGNSS>RTK</QualityIndicatorGNSS><NoOfSatellitesInUseGNSS>11</NoOfSatellitesInUseGNSS><AccuracyCoordinateHorizontal>0.7</AccuracyCoordinateHorizontal>
   <StandIn_UserDefinedDefect defectStartPosition="50" defectEndPosition="90">3</StandIn_UserDefinedDefect>
   <hm:RejectReason>2</hm:RejectReason><hm:StemCountInBunch>1</hm:StemCountInBunch>
   <XylocalcResults><Biomass><DryWeight>12.5</DryWeight></Biomass>
    <StemInfo><TreeHeight>2345</TreeHeight><DominantHeight>T24</DominantHeight><StemJoined>false</StemJoined><DBHCorrected>215</DBHCorrected><EstimatedTop>0.002</EstimatedTop></StemInfo></XylocalcResults>
  </Extension>
  <SingleTreeProcessedStem><DBH>200</DBH><ReferenceDiameter referenceDiameterHeight="130">210</ReferenceDiameter>
   <StemGrade><GradeValue gradeStartPosition="0">2</GradeValue></StemGrade>
   <StemDiameters diameterCategory="Over bark"><DiameterValue diameterPosition="0" diameterMeasurementCategory="Average">300</DiameterValue>
    <DiameterValue diameterPosition="5" diameterMeasurementCategory="Average">298</DiameterValue><DiameterValue diameterPosition="10" diameterMeasurementCategory="Average">295</DiameterValue>
    <DiameterValue diameterPosition="10" diameterMeasurementCategory="First">290</DiameterValue><DiameterValue diameterPosition="20" diameterMeasurementCategory="Average">291</DiameterValue></StemDiameters>
   <Log><LogKey>1</LogKey><ProductKey>7</ProductKey>
    <LogVolume logVolumeCategory="m3sob" logMeasurementCategory="Machine">0.31</LogVolume><LogVolume logVolumeCategory="m3sub" logMeasurementCategory="Machine">0.27</LogVolume>
    <LogVolume logVolumeCategory="m3 (price)" logMeasurementCategory="Machine">0.28</LogVolume>
    <CuttingCategory><CuttingReason>Manual</CuttingReason><CuttingReasonSpecification>Rot</CuttingReasonSpecification></CuttingCategory>
    <Extension><LogPrice>88.5</LogPrice><CuttingStartTime>10:00:01</CuttingStartTime><CuttingEndTime>10:00:03</CuttingEndTime>
     <LogCoordinates receiverPosition="Product position" qualityIndicatorGNSS="DGPS" noOfSatellitesInUseGNSS="8" accuracyCoordinate="1.25">
      <Latitude>60.1001</Latitude><Longitude>9.5001</Longitude><Altitude>100</Altitude><CoordinateDate>2021-02-03T10:00:02</CoordinateDate>
      <Extension><QualityIndicatorBearing>good</QualityIndicatorBearing><BearingAsDecimal>181.5</BearingAsDecimal></Extension></LogCoordinates></Extension>
    <LogMeasurement logMeasurementCategory="Machine"><LogDiameter logDiameterCategory="Top ob">240</LogDiameter><LogDiameter logDiameterCategory="Mid ob">260</LogDiameter>
     <LogLength>430</LogLength></LogMeasurement></Log>
   <Log><LogKey>2</LogKey><ProductKey>8</ProductKey>
    <LogVolume logVolumeCategory="m3sobEstimated" logMeasurementCategory="Machine">0.05</LogVolume><LogVolume logVolumeCategory="m3sub" logMeasurementCategory="Operator">0.9</LogVolume>
    <LogMeasurement logMeasurementCategory="Machine"><LogDiameter logDiameterCategory="Top ob">0</LogDiameter><LogDiameter logDiameterCategory="Mid ob">120</LogDiameter>
     <LogLength>250</LogLength></LogMeasurement></Log>
  </SingleTreeProcessedStem></Stem>
 <Stem><StemKey>102</StemKey><ObjectKey>5</ObjectKey><SpeciesGroupKey>1</SpeciesGroupKey><StemNumber>2</StemNumber><ProcessingCategory>MultiTreeFelling</ProcessingCategory>
  <StemCoordinates receiverPosition="Base machine position" coordinateReferenceSystem="WGS84"><Latitude>60.1002</Latitude><Longitude>9.5002</Longitude><Altitude>99</Altitude></StemCoordinates>
  <Extension><hm:StemCountInBunch>3</hm:StemCountInBunch><hm:RejectReason>4</hm:RejectReason></Extension>
  <MultiTreeFelledStem><StemBunchKey>1</StemBunchKey><DBH>120</DBH><ReferenceDiameter referenceDiameterHeight="130">125</ReferenceDiameter>
   <StemVolume stemVolumeCategory="m3sobEstimated">0.04</StemVolume><StemVolume stemVolumeCategory="m3subEstimated">0.035</StemVolume></MultiTreeFelledStem></Stem>
 <Stem><StemKey>103</StemKey><ObjectKey>5</ObjectKey><SpeciesGroupKey>1</SpeciesGroupKey><StemNumber>3</StemNumber><ProcessingCategory>SingleTreeProcessing</ProcessingCategory>
  <StemCoordinates receiverPosition="Base machine position" coordinateReferenceSystem="WGS84"><Latitude>60.1003</Latitude><Longitude>9.5003</Longitude><Altitude>98</Altitude></StemCoordinates>
  <Extension><DiameterVectorSpecial>250 245 </DiameterVectorSpecial></Extension>
  <SingleTreeProcessedStem><DBH>180</DBH><ReferenceDiameter referenceDiameterHeight="130">190</ReferenceDiameter>
   <Log><LogKey>1</LogKey><ProductKey>7</ProductKey><LogVolume logVolumeCategory="m3sob" logMeasurementCategory="Machine">0.2</LogVolume>
    <LogMeasurement logMeasurementCategory="Machine"><LogDiameter logDiameterCategory="Top ob">150</LogDiameter><LogLength>370</LogLength></LogMeasurement></Log>
  </SingleTreeProcessedStem></Stem>
 <Tracking><TrackCoordinates><Latitude>60.2</Latitude><Longitude>9.6</Longitude><Altitude>90</Altitude><CoordinateDate>2021-02-03T09:00:00</CoordinateDate><TrackingKey>4</TrackingKey></TrackCoordinates>
  <TrackCoordinates><Latitude>60.21</Latitude><Longitude>9.61</Longitude></TrackCoordinates></Tracking>
</Machine></HarvestedProduction>
)hpr";

// Reads the made-up document through both families, compares the machines as for the real files,
// and then checks single values of the 4.0 machine. Since the two machines are already known to
// agree outside the designed fields, a value checked in b holds for a too.
TEST_F(ReadingPaths, FeaturesTheRealFilesLackReadAlikeThroughBothFamilies)
{
    // Needed for the checks of diaVector further down, and set before either reader runs.
    ParseDiameterVector = true;
    const QString path = Write(QStringLiteral("features.hpr"), kFeatureFile);
    HprDocV2 = hpr::v21::LoadHarvestedProduction(path);
    // Matches the version="3.0" that kFeatureFile states in its root element.
    older = Read2x(3.0f);
    v4 = Read40(RewriteFileTo40(path));
    const TMachine& a = older->machine;
    const TMachine& b = v4->machine;

    // By design as for the real files, and the date of a stem position,
    // which the older reader does not read.
    std::set<QString> byDesign = ByDesign();
    // Added to a local copy, so the tests on the real files still report a difference in this
    // field.
    byDesign.insert(QStringLiteral("stem[].stemCoord.coordDate"));
    const std::set<QString> fields = DifferingFields(a, b);
    for (const QString& field : fields)
        EXPECT_TRUE(byDesign.count(field)) << "differs: " << field.toStdString();
    // The older reader keeps the text as written; the 4.0 side shows the number without the
    // trailing zero, as ExpectDesignedDifferences demands for the real files.
    EXPECT_EQ(a.oaiInfo.ObjectArea, "12.50");
    EXPECT_EQ(b.oaiInfo.ObjectArea, "12.5");
    EXPECT_EQ(b.spGrDef.at(0).barkFuncName, "German");
    // The document has three stems, but 102 is a MultiTreeFelling stem and goes to felledStem. So
    // stem[0] is key 101 and stem[1] is key 103. The check is an ASSERT because the lines below
    // index both.
    ASSERT_EQ(b.stem.size(), 2u);
    EXPECT_EQ(a.stem[0].stemCoord.coordDate, QString());
    EXPECT_EQ(b.stem[0].stemCoord.coordDate, "2021-02-03T10:00:00");

    // The features were read at all (not merely alike).
    ASSERT_TRUE(b.Xylocalc);
    const TStem& s = b.stem[0];
    // In the older layout these three values stand in the stem's Extension; RewriteStemGnss makes
    // them attributes of the crane tip coordinates. Both readers must end up with them in the same
    // fields.
    EXPECT_EQ(s.stemCoordCraneTip.QualityIndicator, "RTK");
    EXPECT_EQ(s.stemCoordCraneTip.NoOfSatellites, 11);
    EXPECT_FLOAT_EQ(s.stemCoordCraneTip.AccuracyCoordinate, 0.7f);
    EXPECT_EQ(s.log.at(0).logCoord.QualityIndicator, "DGPS");
    EXPECT_EQ(s.log.at(0).logCoord.coordDate, "2021-02-03T10:00:02");
    // The older layout has the bearing in an Extension inside LogCoordinates, while RewriteLogs
    // turns it into a LogBearing element. Equal machines show that both places are read.
    EXPECT_FLOAT_EQ(s.log.at(0).logCoord.BearingAsDecimal, 181.5f);
    EXPECT_GT(s.log.at(0).logCoord.SW99X, 0.0);
    // The Average values stand at positions 0, 5, 10 and 20. Those at 0, 10 and 20 are kept, the
    // 298 at position 5 is left out, and the 290 at position 10 is not taken because its category
    // is First.
    EXPECT_EQ(s.diaVector, (std::vector<int>{300, 295, 291}));
    // The text "250 245 " ends in a blank, and the part after that blank is read as a third entry
    // of 0. Both families have to keep this, so a reader that trims the text would change the
    // result.
    EXPECT_EQ(b.stem[1].diaVector, (std::vector<int>{250, 245, 0}));
    EXPECT_EQ(s.MTPControlRejectReason, 2);
    // These come from stem 102, whose two maker elements stand in the opposite order to those of
    // stem 101, so the order of the elements must not matter.
    EXPECT_EQ(b.felledStem.at(0).StemCountInBunch, 3);
    EXPECT_EQ(b.felledStem.at(0).MTPControlRejectReason, 4);
    // DBH holds 200 and DBHCorrected in the module's results holds 215. The corrected value
    // becomes dbh, and the measured one is kept in oldDbh.
    EXPECT_EQ(s.oldDbh, 200);
    EXPECT_EQ(s.dbh, 215);
    // The DryWeight of the Biomass result, taken over as it stands.
    EXPECT_DOUBLE_EQ(s.forestFuel.grotKgTS, 12.5);
    // The second point has no altitude, date or key and still counts. In the 4.0 copy both points
    // stand directly under Machine, where RewriteTracking puts them.
    EXPECT_EQ(b.TrackData.size(), 2u);
    // These are the length limits of the product matrix items, 280 and 380, and not the limits 300
    // and 400 given by the length classes.
    EXPECT_EQ(b.prodDef.at(0).lengthDef.lengthCl, (std::vector<int>{280, 380}));
    // One row for each diameter class, rescaled to percent of its own sum: 25 and 25 become 50 and
    // 50, while 1 and 2 become 33 and 67 (33.3 and 66.7, rounded).
    EXPECT_EQ(b.prodDef.at(0).distribution, (T2dIntArray{{50, 50}, {33, 67}}));
}

} // namespace
