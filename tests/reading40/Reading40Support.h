/*
 * Builds schema 4.0 harvest documents from small string functions and gives tests a fixture that
 * reads them. Volumes and diameters go into logs, logs into a stem body, and stems and definitions
 * side by side into the machine body that Hpr40 wraps. Bind40 parses the text into the global
 * HprDocV4, which the readers then use, so it must run before them. Definitions are read before
 * stems. Arguments are inserted as raw markup, so callers can nest elements but must pass
 * well-formed text. The default keys agree with each other: product 7, species 1 and object 5.
 */
#pragma once
// Set-up of the schema 4.0 reading tests: windows made as their creation
// makes them before reading, 4.0 documents written on the fly, and reading
// a document through either family's readers.
#include "core/ChildTestSupport.h"

#include "core/HprDocuments.h"
#include "core/StemlyxChild.h"
#include "hprmodel/XmlDocument.h"
#include "reading40/Reading40.h"
#include "reading40/Rewrite40.h"
#include "widgets/AppState.h"
#include "widgets/Controls.h"

#include <memory>
#include <string>

namespace stemlyx::testing {

// ---- 4.0 documents ------------------------------------------------------------------

inline std::string Hpr40(const std::string& machineBody)
{
    // There is one Machine element, which is why the fixture takes item 0 everywhere. The machine
    // body may be empty, which gives a document without stems.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<HarvestedProduction xmlns=\"urn:silvanor:stanford2010\" "
           "version=\"4.0\"><Machine>" +
           machineBody + "</Machine></HarvestedProduction>\n";
}

inline std::string Species40(const std::string& key, const std::string& userId, const std::string& name,
                             const std::string& barkCategory = "Swedish Zacco", const std::string& dbhHeight = "130",
                             const std::string& info = "1")
{
    // An empty barkCategory leaves the BarkFunction element out altogether, so a test can cover a
    // species without a bark function.
    return "<SpeciesGroupDefinition><SpeciesGroupModificationDate>2021-01-01T00:00:00</SpeciesGroupModificationDate>" +
           Tag("SpeciesGroupUserID", userId) + Tag("SpeciesGroupName", name) +
           Tag("SpeciesGroupInfo", info) + Tag("DBHHeight", dbhHeight) +
           (barkCategory.empty() ? std::string()
                                 : "<BarkFunction barkFunctionCategory=\"" + barkCategory +
                                       "\"><BarkFunctionName>Bark " + name + "</BarkFunctionName></BarkFunction>") +
           Tag("SpeciesGroupKey", key) + "</SpeciesGroupDefinition>";
}

// A matrix item: diameter and length class lower limits, distribution,
// limitation, price, bucking text.
inline std::string Item40(int d, int l, int distribution, int limitation = 0, int price = 100,
                          const std::string& bucking = "")
{
    // The two class limits are attributes and the other values child elements. To belong to a
    // class of the product, d and l should equal limits listed in TProduct40, such as 200 and 300
    // with its defaults.
    return "<ProductMatrixItem diameterClassLowerLimit=\"" + std::to_string(d) + "\" lengthClassLowerLimit=\"" +
           std::to_string(l) + "\">" + Tag("Price", std::to_string(price)) +
           Tag("Distribution", std::to_string(distribution)) + Tag("Limitation", std::to_string(limitation)) +
           Tag("BuckingCriteria", bucking) + "</ProductMatrixItem>";
}

// The defaults describe a complete product whose key 7 is also the default product key of Log40,
// so a test changes just the fields it is about.
struct TProduct40 {
    std::string key = "7";
    std::string userId = "P1";
    std::string name = "Timmer";
    std::string speciesKey = "1";
    // Lower limits in ascending order. Product40 adds the upper end itself, 600 for diameters and
    // 700 for lengths, so the values here should stay below those.
    std::vector<int> diameters{100, 200};
    std::vector<int> lengths{300, 400};
    std::string items;           // ProductMatrixItem elements
    std::string extra;           // further children of the classified definition
    std::string cuttingWindow;   // children of CuttingWindowDefinition ("" none)
    // One margin for the whole product: Product40 writes it into each length class.
    int margin = 0;
};

inline std::string Product40(const TProduct40& p)
{
    std::string classes = "<DiameterDefinition><DiameterClasses>";
    // One class element per lower limit: {100, 200} gives two classes, and the DiameterClassMAX
    // below closes the second at 600.
    for (int d : p.diameters)
        classes += "<DiameterClass>" + Tag("DiameterClassLowerLimit", std::to_string(d)) + "</DiameterClass>";
    classes += "<DiameterClassMAX>600</DiameterClassMAX></DiameterClasses></DiameterDefinition><LengthDefinition>";
    for (int l : p.lengths)
        classes += "<LengthClass>" + Tag("LengthClassLowerLimit", std::to_string(l)) +
                   Tag("LengthClassMargin", std::to_string(p.margin)) + "</LengthClass>";
    classes += "<LengthClassMAX>700</LengthClassMAX></LengthDefinition>";
    // The cutting window and the matrix are left out when their strings are empty, instead of
    // being written as empty elements. The group name is derived from the name: "Timmer" gives
    // "GTimmer".
    return "<ProductDefinition>" + Tag("ProductKey", p.key) + "<ClassifiedProductDefinition>" +
           Tag("ProductName", p.name) + Tag("ProductGroupName", "G" + p.name) + classes +
           (p.cuttingWindow.empty() ? std::string() : Tag("CuttingWindowDefinition", p.cuttingWindow)) + p.extra +
           (p.items.empty() ? std::string() : Tag("ProductMatrixes", p.items)) + Tag("ProductUserID", p.userId) +
           Tag("SpeciesGroupKey", p.speciesKey) + "</ClassifiedProductDefinition></ProductDefinition>";
}

inline std::string Unclassified40(const std::string& key)
{
    // This product has neither a species key nor classes, and its name is fixed, so several of
    // them differ by key alone.
    return "<ProductDefinition>" + Tag("ProductKey", key) +
           "<UnclassifiedProductDefinition><ProductName>Okl</ProductName></UnclassifiedProductDefinition>"
           "</ProductDefinition>";
}

inline std::string Object40(const std::string& inner = "")
{
    // Key 5 is the ObjectKey that Stem40 writes into its stems, so they refer to this object.
    return "<ObjectDefinition><ObjectUserID>OBJ-1</ObjectUserID>" + inner + "<ObjectKey>5</ObjectKey></ObjectDefinition>";
}

inline std::string Pos40(const std::string& receiver, const std::string& lat, const std::string& lon,
                         const std::string& attributes = "", const std::string& inner = "")
{
    // The attributes text follows the closing quote of receiverPosition directly, so it must start
    // with a space when it is not empty. The altitude is always 112.5.
    return "<StemCoordinates receiverPosition=\"" + receiver + "\"" + attributes + ">" + Tag("Latitude", lat) +
           Tag("Longitude", lon) + Tag("Altitude", "112.5") + inner + "</StemCoordinates>";
}

inline std::string Base40(const std::string& lat, const std::string& lon, const std::string& attributes = "",
                          const std::string& inner = "")
{
    return Pos40("Base machine position", lat, lon, attributes, inner);
}

inline std::string Vol40(const std::string& category, const std::string& value, const std::string& measurement = "Machine")
{
    // The value is text, not a number, so that a test can write an empty volume or an exact
    // decimal string.
    return "<LogVolume logVolumeCategory=\"" + category + "\" logMeasurementCategory=\"" + measurement + "\">" + value +
           "</LogVolume>";
}

inline std::string Dia40(const std::string& category, int value)
{
    return "<LogDiameter logDiameterCategory=\"" + category + "\">" + std::to_string(value) + "</LogDiameter>";
}

// A log: key, length text, volumes, diameters, further children (before
// LogMeasurement) and extension content.
inline std::string Log40(long long key, const std::string& length, const std::string& volumes,
                         const std::string& diameters = Dia40("Top ob", 150), const std::string& extra = "",
                         const std::string& ext = "", const std::string& productKey = "7")
{
    // The key is a long long so that values above the int range, such as 4294967295, can be
    // written, and the length is text so that "430.5" or " 250 " reaches the reader unchanged.
    // Without extension content there is no Extension element.
    return "<Log>" + Tag("LogKey", std::to_string(key)) + Tag("ProductKey", productKey) + volumes + extra +
           (ext.empty() ? std::string() : Tag("Extension", ext)) + "<LogMeasurement>" + diameters +
           Tag("LogLength", length) + "</LogMeasurement></Log>";
}

inline std::string SimpleLog40(int key, const std::string& length = "400", const std::string& sob = "0.1",
                               const std::string& sub = "0.09")
{
    // The diameters are left to the default of Log40, so such a log has a Top ob of 150 and no
    // other diameter.
    return Log40(key, length, Vol40("m3sob", sob) + Vol40("m3sub", sub));
}

inline std::string BodyTag(const std::string& category)
{
    // The last branch catches any other text too, so a misspelt category ends up in
    // MultiTreeFelledStem without an error.
    return category == "SingleTreeProcessing"  ? "SingleTreeProcessedStem"
           : category == "MultiTreeProcessing" ? "MultiTreeProcessedStem"
           : category == "SingleTreeFelling"   ? "SingleTreeFelledStem"
                                               : "MultiTreeFelledStem";
}

// A stem: key, category, positions, further stem children, body content.
inline std::string Stem40(const std::string& key, const std::string& category, const std::string& positions,
                          const std::string& extra, const std::string& body, const std::string& species = "1")
{
    const std::string tag = BodyTag(category);
    // The category text and the body tag come from the same argument, so they agree. A key of more
    // than nine characters, such as "4294967295", gets stem number 1, since it might not fit a
    // 32-bit integer; nine digits still do.
    return "<Stem>" + Tag("StemKey", key) + Tag("ObjectKey", "5") + Tag("SpeciesGroupKey", species) +
           Tag("HarvestDate", "2021-02-03T10:11:12") + Tag("BioEnergyAdaption", "Logging residues") +
           Tag("StemNumber", key.size() > 9 ? "1" : key) + Tag("ProcessingCategory", category) + positions + extra +
           "<" + tag + ">" + body + "</" + tag + "></Stem>";
}

// The DBH and the reference diameter differ, 200 against 210, so a test can tell which of them was
// read.
inline const std::string kDbhRef40 =
    "<DBH>200</DBH><ReferenceDiameter referenceDiameterHeight=\"130\">210</ReferenceDiameter>";

// Here extra comes before positions, while Stem40 takes positions first. Both are strings, so
// swapping them compiles and merely changes the order of the elements.
inline std::string Processed40(const std::string& key, const std::string& logs = SimpleLog40(1),
                               const std::string& extra = "", const std::string& positions = "")
{
    return Stem40(key, "SingleTreeProcessing", positions, extra, kDbhRef40 + logs);
}

// The body replaces the default diameters as a whole, so a caller that passes its own must include
// kDbhRef40 if it still wants them. As in Processed40, extra precedes positions.
inline std::string Felled40(const std::string& key, const std::string& category = "SingleTreeFelling",
                            const std::string& extra = "", const std::string& positions = "",
                            const std::string& body = kDbhRef40)
{
    return Stem40(key, category, positions, extra, body);
}

inline std::string Ext40(const std::string& inner)
{
    return Tag("Extension", inner);
}

// ---- fixture ------------------------------------------------------------------------

class Reading40Fixture : public ChildFixture {
protected:
    // A window as its creation leaves it before the file's definitions are
    // read: language, the first entries of its lists, the file's version.
    std::unique_ptr<TChildForm> NewWindow(float version = 4.0f)
    {
        auto f = std::make_unique<TChildForm>();
        f->ReadLanguageSetting();
        f->ApplyLanguage();
        f->InitComboBoxes();
        // The version is set before any reader gets the window; Read2x passes the version of the
        // older document instead of the default 4.0.
        f->HprVersion = version;
        return f;
    }

    static void Bind40(const std::string& xml)
    {
        // The document is shared by all readers, so a second call replaces it, and later reads see
        // the new one. A joined stem is tested that way, by binding the upper part after the
        // lower.
        HprDocV4 = hpr::v40::BindHarvestedProduction(xml::Document::LoadFromString(xml));
    }

    // Counts the stems of the first machine, so a document must be bound before the call.
    static int StemCount40() { return HprDocV4.Get_Machine().Get_Item(0).Get_Stem().Count(); }

    // Reads the current 4.0 document into a window of one file: definitions,
    // then every stem (no completion, no refresh).
    std::unique_ptr<TChildForm> Read40()
    {
        auto f = NewWindow(4.0f);
        // The definitions go first because the lines below copy from f->machine and ReadStems_v4
        // receives it.
        ReadDefinitions_v4(*f);
        f->definitionsDocument = HprDocV4.OwnerDocument();
        f->firstFileXylocalc = f->machine.Xylocalc;
        const int n = StemCount40();
        // The last argument is an inclusive index: three stems give 0 to 2. Without stems the
        // range would be 0 to -1, so the call is skipped.
        if (n > 0)
            ReadStems_v4(*f, f->machine, 0, n - 1);
        return f;
    }

    std::unique_ptr<TChildForm> Read40(const std::string& xml)
    {
        // Binding replaces the current document and leaves it bound afterwards, so a test can go
        // on to call StemCount40 or Read40 without text.
        Bind40(xml);
        return Read40();
    }

    // The same through the readers of the older family (HprDocV2).
    std::unique_ptr<TChildForm> Read2x(float version)
    {
        // Nothing in this fixture fills HprDocV2, so the test has to bind the older document
        // itself before calling this. The steps and their order match Read40, but the readers are
        // methods of the window.
        auto f = NewWindow(version);
        f->ReadDefinitions();
        f->definitionsDocument = HprDocV2.OwnerDocument();
        f->firstFileXylocalc = f->machine.Xylocalc;
        const int n = HprDocV2.Get_Machine().Get_Item(0).Get_Stem().Count();
        if (n > 0)
            f->ReadStems(f->machine, 0, n - 1);
        return f;
    }

    // Writes a document into the test folder.
    QString Write40(const QString& name, const std::string& xml) { return Write(name, xml); }
};

} // namespace stemlyx::testing
