/*
 * Turns a filled TGmlInput into the bytes of an indented UTF-8 GML document. GmlDocumentBytes
 * makes one TGmlWriter, whose build() runs place, occasion, harvestObservations and
 * remainingObservations in that order on a single pugixml tree. The order matters: occasion()
 * creates the activity and inventory nodes that the two observation passes fill with links, and
 * the remaining pass looks up ids gathered by the harvest pass. Observations are appended to the
 * root element, and the activities refer to them by id. Many values that are absent from the input
 * are left out and reported as a line in the memo list.
 */
#include "export/GmlExport.h"

#include "common/Numbers.h"
#include "export/ExportFiles.h"

#include <pugixml.hpp>

#include <cmath>
#include <sstream>
#include <string>

namespace stemlyx {

namespace {

std::string S(const QString& s) { return s.toStdString(); }
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

QString Num(double v) { return FloatToStr(v); }
QString Dec1(double v) { return FloatToStr(RoundTo(v, 1)); }
QString Whole(double v) { return QString::number(Round(v)); }
// round(a * 1000 / b) / 1000; nothing when b is 0 or a / b is not finite.
std::optional<double> Share(double a, double b)
{
    // Testing b first keeps the division from running with zero. The finite test also stops
    // overflow and NaN.
    if (b == 0 || !std::isfinite(a / b))
        return std::nullopt;
    // Works in whole thousandths: Share(1, 3) gives 333.33, rounded to 333, and returns 0.333.
    return RoundTo(ScaledQuotient(a, 1000, b), 0) / 1000;
}

// Serves one document: nothing resets the tree or the id lists, so a second build() would append a
// second Dataset. The input and the memo are held by reference and must outlive the writer.
class TGmlWriter {
public:
    TGmlWriter(const TGmlInput& in, QStringList& memo) : in_(in), memo_(memo) {}

    QByteArray build();

private:
    pugi::xml_node add(pugi::xml_node parent, const char* name)
    {
        return parent.append_child(name);
    }
    pugi::xml_node add(pugi::xml_node parent, const char* name, const QString& text)
    {
        pugi::xml_node n = parent.append_child(name);
        n.text().set(S(text).c_str());
        return n;
    }
    void comment(pugi::xml_node parent, const QString& text)
    {
        parent.append_child(pugi::node_comment).set_value(S(text).c_str());
    }
    void href(pugi::xml_node n, const QString& id) { n.append_attribute("xlink:href") = S(id).c_str(); }
    // Fills an observation just added; returns its id.
    QString observation(pugi::xml_node el, const QString& suffix, char method, char object,
                        const QString& spec = QString(), const QString& uom = QString(),
                        const QString& result = QString());
    // Appends a harvest observation to the root with its comment.
    pugi::xml_node harvestObs(const char* name, const QString& comment);
    pugi::xml_node remainObs(const char* name, const QString& comment);
    void log(const char* utf8) { memo_.append(U(utf8)); }
    // The code of a species; a name without one is left out, with one log
    // line the first time it is met holding trees (present).
    QString speciesCode(const QString& name, bool present)
    {
        // An empty return tells the caller to skip the species. The list of reported names spans
        // the whole document, so a name logged while the occasion is written is not logged again
        // by the later passes.
        const QString code = GmlSpeciesCode(name);
        if (code.isEmpty() && present && !unlisted_.contains(name)) {
            unlisted_.append(name);
            memo_.append(U("Trädslaget \"%1\" saknar trädslagskod och finns inte med i trädslagsfördelningen.")
                             .arg(name));
        }
        return code;
    }

    void place();
    void occasion();
    void harvestObservations();
    void remainingObservations();
    void speciesDistribution(pugi::xml_node obs, const std::vector<std::pair<QString, QString>>& amounts);

    const TGmlInput& in_;
    QStringList& memo_;
    QStringList unlisted_;
    pugi::xml_document doc_;
    // Light handles into doc_, empty until build(), place() and occasion() set them. pugixml
    // ignores appends to an empty handle without an error, so using one too early would lose
    // content silently.
    pugi::xml_node root_, place_, activityAB_, inventory_;
    // Ids in the order the observations are written. Each pass turns its own list into links as
    // its last step.
    QStringList harvestIds_, inventoryIds_;
};

// Writes the children in the fixed order method, object, spec, result. Callers that need
// structured content add it afterwards, below the result element made here.
QString TGmlWriter::observation(pugi::xml_node el, const QString& suffix, char method, char object,
                                const QString& spec, const QString& uom, const QString& result)
{
    // The id comes from the element name: "Obs_025b" with the suffix "_kvar" gives
    // "obs_025b_kvar", and without a suffix "obs_025b". Two elements of the same name and suffix
    // would therefore share an id.
    const QString id = QString::fromUtf8(el.name()).toLower() + suffix;
    el.append_attribute("gml:id") = S(id).c_str();
    add(el, "method", QString(QLatin1Char(method)));
    // These targets must match the ids that occasion() gives to Object_Population and Object_Site.
    // Any other letter writes no object element.
    if (object == 'P')
        href(add(el, "object"), U("bestånd"));
    else if (object == 'S')
        href(add(el, "object"), U("ståndort"));
    if (!spec.isEmpty())
        add(el, "spec", spec);
    // The element is made even when there is no text, because callers fetch it by name to hang
    // lists and distributions below it.
    pugi::xml_node r = add(el, "result");
    if (!uom.isEmpty())
        r.append_attribute("uom") = S(uom).c_str();
    if (!result.isEmpty())
        r.text().set(S(result).c_str());
    return id;
}

// The comment goes in before observation() fills the element, so it stands ahead of the data it
// explains.
pugi::xml_node TGmlWriter::harvestObs(const char* name, const QString& text)
{
    pugi::xml_node el = add(root_, name);
    comment(el, text);
    return el;
}

// Builds the same element as harvestObs. What marks the remaining stand is the suffix that the
// caller passes to observation().
pugi::xml_node TGmlWriter::remainObs(const char* name, const QString& text)
{
    return harvestObs(name, text);
}

void TGmlWriter::place()
{
    const TAreal& a = in_.areal;
    // The compartment form needs both the option and a total that differs from areal. When the two
    // figures are equal, Place_Shape is written even with the option on.
    if (in_.useEstimatedArea && a.areal != a.totAreal) {
        place_ = add(root_, "Place_Compartment");
        place_.append_attribute("gml:id") = "objekt";
        comment(place_, U("objekt med beräknad areal och särredovisning av summa impediment som avvikande ägoslag "
                          "samt hänsynsytor under eget place"));
        add(place_, "area", Num(a.totAreal)).append_attribute("uom") = "ha";
    } else {
        place_ = add(root_, "Place_Shape");
        place_.append_attribute("gml:id") = "objekt";
        comment(place_, U("objekt med manuellt angiven areal"));
        add(place_, "area", Num(a.areal)).append_attribute("uom") = "ha";
    }
    // Without an extent the place still gets its area; only the polygon is dropped.
    if (!in_.hasExtent) {
        log("Positioner saknas för stammarna; objektets polygon har utelämnats.");
    } else {
        pugi::xml_node poly = add(add(place_, "surface"), "gml:Polygon");
        poly.append_attribute("gml:id") = S(U("objektsgränser")).c_str();
        const QString srs = GmlSrsUri(in_.srs);
        // With no reference system chosen the attribute is left off instead of being written
        // empty.
        if (!srs.isEmpty())
            poly.append_attribute("srsName") = S(srs).c_str();
        pugi::xml_node ring = add(add(poly, "gml:exterior"), "gml:LinearRing");
        double xmin = in_.minX, xmax = in_.maxX, ymin = in_.minY, ymax = in_.maxY;
        // Only the lower corner is known in RT90, so the upper corner is that corner plus the
        // width and height of the stand. With minX 100, maxX 350 and minRT90X 1000, xmax becomes
        // 1250.
        if (in_.srs == TGmlSrs::RT90) {
            xmin = in_.minRT90X;
            ymin = in_.minRT90Y;
            xmax = xmin + in_.maxX - in_.minX;
            ymax = ymin + in_.maxY - in_.minY;
        }
        // A GML ring has to close, so the first corner is repeated as the fifth point. With x to
        // the right and y upwards the corners run counter-clockwise.
        const double pts[5][2] = {{xmax, ymin}, {xmax, ymax}, {xmin, ymax}, {xmin, ymin}, {xmax, ymin}};
        for (const auto& p : pts)
            add(ring, "gml:pos", Num(p[0]) + u' ' + Num(p[1]));
    }
    // Land-use shares are written only when the total exceeds areal, meaning there is some area to
    // set apart.
    if (in_.useEstimatedArea && a.totAreal > a.areal) {
        if (a.impAreal > 0) {
            pugi::xml_node lu = add(add(add(add(place_, "dominant"), "LandUseSet"), "landUse"), "LandUse");
            comment(lu, U("ägoslag produktiv skogsmark (hänsynsytor redovisade som separat place)"));
            add(lu, "codeTrad", U("1"));
            // The share is rounded to whole percent before it becomes a fraction. With areal 8,
            // impAreal 1.5 and totAreal 10 the two shares are 0.8 and 0.15. They need not add up
            // to 1, since naturAreal is reported as a place of its own.
            add(lu, "share", Num(static_cast<double>(Round(a.areal * 100 / a.totAreal)) / 100));
            pugi::xml_node lu2 = add(add(add(add(place_, "divergent"), "LandUseSet"), "landUse"), "LandUse");
            comment(lu2, U("ägoslag impediment – ospecificerat"));
            add(lu2, "codeTrad", U("2.0"));
            comment(lu2, U("areal för hänsynsytor redovisas under egen place"));
            add(lu2, "share", Num(static_cast<double>(Round(a.impAreal * 100 / a.totAreal)) / 100));
        }
        if (a.naturAreal > 0) {
            // A separate place at the root, tied back to the main one through "within".
            pugi::xml_node p = add(root_, "Place_Shape");
            p.append_attribute("gml:id") = S(U("hänsynsytor")).c_str();
            add(p, "area", Num(a.naturAreal)).append_attribute("uom") = "ha";
            pugi::xml_node f = add(add(p, "factors"), "Factors");
            add(f, "cause", U("4"));
            add(f, "description",
                U("orsakerna kan vara både naturvärden och kulturvärden eftersom ingen information finns"));
            href(add(p, "within"), U("objekt"));
        }
    }
}

// Writes the harvest event with its two activities, then the population and site that the
// observations point at. The links from the activities to the observations come later, when the
// ids exist.
void TGmlWriter::occasion()
{
    pugi::xml_node occ = add(root_, "Occasion");
    occ.append_attribute("gml:id") = "avverkning";
    add(occ, "status", U("done"));
    href(add(occ, "place"), U("objekt"));
    if (!in_.endDate.isEmpty()) {
        comment(occ, U("slutdatum för avverkning"));
        add(occ, "date", in_.endDate);
    } else {
        comment(occ, U("datum för export då slutdatum för avverkning saknas"));
        add(occ, "date", in_.today.toString(QStringLiteral("yyyy-MM-dd")));
    }
    // Kept in a member because harvestObservations() adds its "tree" links here at its end.
    activityAB_ = add(add(occ, "activity"), "Activity_AB");
    comment(activityAB_, U("avverkningen läggs in som ospecificerad gallring; information om uttagna träd kan endast "
                           "skickas med vid gallring"));
    add(activityAB_, "type", U("ABZ"));
    pugi::xml_node harvest = add(add(activityAB_, "harvest"), "Harvest");
    // counted holds the species whose stems round to at least 1, coded those of them that also
    // have a code. With three such species and one unknown name the comment reads "2 av 3"; when
    // both numbers agree no comment is written.
    int counted = 0, coded = 0;
    for (const TGmlSpecies& s : in_.harvestSpecies) {
        if (Round(s.stems) <= 0)
            continue;
        ++counted;
        const QString code = speciesCode(s.name, true);
        if (!code.isEmpty()) {
            add(harvest, "species", code);
            ++coded;
        }
    }
    if (coded < counted)
        comment(harvest, QStringLiteral("%1 av %2").arg(coded).arg(counted) +
                             U(" trädslag har kunnat identifieras med trädslagskod"));
    if (const auto& p = in_.prognosis) {
        // The values as the prognosis tables round them.
        const double h = Round(in_.harvestStems), r = Round(p->stemsAfter);
        if (auto v = Share(h, r + h))
            add(harvest, "shareStems", Num(*v));
        // In these arrays index 0 is the whole stand, 1 the removed part and 2 what remains. Both
        // figures are rounded to one decimal before dividing, so the share agrees with the
        // displayed numbers.
        if (auto v = Share(RoundTo(p->basal[1], 1), RoundTo(p->basal[0], 1)))
            add(harvest, "shareArea", Num(*v));
        if (auto v = Share(RoundTo(p->volume[1], 1), RoundTo(p->volume[0], 1))) {
            comment(harvest, U("beståndsvolym i ") + p->unit);
            add(harvest, "shareVolume", Num(*v));
        }
        if (p->thinning) {
            comment(harvest, U("i prototypprogrammet inställd gallringskvot; faktisk gallringskvot kan skilja något"));
            // The quotient is passed on as the text it came in, with no parsing or rounding.
            add(harvest, "shareDiameter", p->thinningQuotient);
        }
        comment(harvest, U("beståndsvolym i ") + p->unit);
        add(harvest, "totalVolume", Dec1(p->volume[1])).append_attribute("uom") = S(p->unit).c_str();
    }
    pugi::xml_node inv = add(add(occ, "activity"), "Activity_Inventory");
    comment(inv, U("syfte: tillståndsbeskrivning efter gallring"));
    add(inv, "aim", U("14"));
    pugi::xml_node invRef = add(inv, "inventory");
    href(invRef, U("prognos"));
    // The handle is kept because remainingObservations() puts its links in here.
    inventory_ = add(invRef, "Inventory");
    inventory_.append_attribute("gml:id") = "prognos";
    pugi::xml_node m = add(add(inventory_, "methodology"), "Methodology_Field");
    comment(m, U("metod: utnyttjande av skördarens data om uttagna träd"));
    add(m, "method", U("5"));

    // Observations with object 'P' refer to this population and those with 'S' to the site below,
    // so the two id texts have to stay in step with observation().
    pugi::xml_node pop = add(root_, "Object_Population");
    pop.append_attribute("gml:id") = S(U("bestånd")).c_str();
    href(add(pop, "location"), U("objekt"));
    add(pop, "treeLayer", U("huvudskikt"));
    pugi::xml_node site = add(root_, "Object_Site");
    site.append_attribute("gml:id") = S(U("ståndort")).c_str();
    href(add(site, "location"), U("objekt"));
}

// Needs observation() to have run on obs first, since that call creates the result element.
// Without it child() returns an empty node and the distribution would vanish without an error. The
// amounts are written as given.
void TGmlWriter::speciesDistribution(pugi::xml_node obs, const std::vector<std::pair<QString, QString>>& amounts)
{
    pugi::xml_node dist = obs.child("result").append_child("SpeciesDistribution");
    add(dist, "uom", U("%"));
    for (const auto& [code, amount] : amounts) {
        pugi::xml_node sa = add(add(dist, "value"), "SpeciesAmount");
        add(sa, "species", code);
        add(sa, "amount", amount);
    }
}

// Writes one observation for each known figure of the harvested trees and collects the ids. Values
// that need the prognosis are skipped without one, each with its own memo line.
void TGmlWriter::harvestObservations()
{
    const auto& p = in_.prognosis;
    const QString unit = p ? p->unit : in_.volumeUnit;
    auto keep = [this](const QString& id) { harvestIds_.append(id); };
    if (p) {
        keep(observation(harvestObs("Obs_025b", U("beståndsgrundyta")), {}, 'C', 'P', {}, U("m2/ha"),
                         Dec1(p->basalHa[1])));
        keep(observation(harvestObs("Obs_026a", U("beståndsvolym i ") + unit), {}, 'C', 'P', {}, U("m3"),
                         Dec1(p->volume[1])));
        keep(observation(harvestObs("Obs_026b", U("beståndsvolym per ytenhet i ") + unit + U("/ha")), {}, 'C', 'P',
                         {}, U("m3/ha"), Dec1(p->volumeHa[1])));
    } else {
        log("Kunde inte lokalisera grundyta för uttagna träd.");
        log("Kunde inte lokalisera volym för uttagna träd.");
        log("Kunde inte lokalisera volym per hektar för uttagna träd.");
    }
    if (in_.xylocalc) {
        // The forecast shows the loose volume to one decimal.
        const double v = RoundTo(in_.residueVolume.value_or(0), 1);
        keep(observation(harvestObs("Obs_027a", U("grotvolym i m3s")), {}, 'C', 'P', {}, U("m3"), Num(v)));
        // Guards the division below.
        if (in_.areal.areal > 0) {
            // Starts from the volume already rounded to one decimal, then rounds to tenths: 123.4
            // on 5 ha gives 246.8, rounded to 247, which is written as 24.7.
            keep(observation(harvestObs("Obs_027b", U("grotvolym per ytenhet i m3s/ha (utslagen på hela objektets "
                                                      "areal)")),
                             {}, 'C', 'P', {}, U("m3/ha"),
                             Num(RoundTo(ScaledQuotient(v, 10, in_.areal.areal), 0) / 10)));
        } else {
            log("Ingen areal beräknad/angiven.");
        }
    }
    keep(observation(harvestObs("Obs_028a", U("stamantal")), {}, 'M', 'P', {}, {}, QString::number(in_.stemCount)));
    if (in_.areal.areal > 0)
        keep(observation(harvestObs("Obs_028b", U("stamantal per ytenhet")), {}, 'C', 'P', {}, {},
                         Whole(in_.stemCount / in_.areal.areal)));

    std::vector<std::pair<QString, QString>> byVolume, byStems;
    double best = 0;
    QString dominant;
    for (const TGmlSpecies& s : in_.harvestSpecies) {
        // Unlike in occasion(), a coded species without trees is kept in the lists. The present
        // flag only decides whether a name without a code is worth a memo line.
        const QString code = speciesCode(s.name, Round(s.stems) > 0 || s.volume > 0);
        if (code.isEmpty())
            continue;
        const double vol = RoundTo(s.volume, 1), total = RoundTo(in_.harvestVolume, 1);
        // When the total is 0, Share returns nothing and the amount becomes 0.
        byVolume.emplace_back(code, Num(Share(vol, total).value_or(0)));
        byStems.emplace_back(code, Num(Share(Round(s.stems), Round(in_.harvestStems)).value_or(0)));
        // Strictly greater, so on a tie the species listed first stays dominant. If no volume is
        // above 0, dominant stays empty and Obs_032 gets a result without text.
        if (vol > best) {
            best = vol;
            dominant = code;
        }
    }
    pugi::xml_node o = harvestObs("Obs_031a", U("trädslagsfördelning, virkesvolym"));
    // Has to come before speciesDistribution(), which looks for the result element.
    keep(observation(o, {}, 'C', 'P'));
    speciesDistribution(o, byVolume);
    o = harvestObs("Obs_031c", U("trädslagsfördelning, stamantal"));
    keep(observation(o, {}, 'E', 'P'));
    speciesDistribution(o, byStems);
    keep(observation(harvestObs("Obs_032", U("dominerande trädslag med avseende på volym")), {}, 'C', 'P', {}, {},
                     dominant));
    if (in_.harvestHgv)
        keep(observation(harvestObs("Obs_035", U("grundytevägd medelhöjd")), {}, 'C', 'P', {}, U("m"),
                         Dec1(*in_.harvestHgv)));
    else
        log("Kunde inte lokalisera HGV för uttagna träd.");
    if (in_.upperHeight)
        keep(observation(harvestObs("Obs_036", U("övre höjd")), {}, 'C', 'P', {}, U("m"), Dec1(*in_.upperHeight)));
    else
        log("Kunde inte lokalisera övre höjd för uttagna träd.");
    // A single point makes no curve, so at least two are required. The x value is written as it is
    // and the y value with one decimal.
    if (in_.heightCurve.size() > 1) {
        o = harvestObs("Obs_039", U("höjdkurva"));
        keep(observation(o, {}, 'C', 'P'));
        pugi::xml_node list = o.child("result").append_child("LengthDiameterList");
        add(list, "uoHight", U("m"));
        add(list, "uoDiameter", U("cm"));
        for (const QPointF& pt : in_.heightCurve) {
            pugi::xml_node e = add(list, "entry");
            add(e, "c", Num(pt.x()));
            add(e, "v", Num(RoundTo(pt.y(), 1)));
        }
    }
    // The pair is written together or not at all; one height alone counts as missing.
    if (in_.h15 && in_.h25) {
        const double hk[2] = {*in_.h15, *in_.h25};
        for (int k = 1; k <= 2; ++k) {
            o = harvestObs("Obs_040", QStringLiteral("H%1").arg(k == 1 ? 15 : 25));
            observation(o, {}, 'C', 'P', QStringLiteral("H%1").arg(k == 1 ? 15 : 25), U("m"), Dec1(hk[k - 1]));
            // Both elements are called Obs_040 and would get the same id, but ids must be unique
            // in an XML document. H15 becomes obs_040_1 and H25 obs_040_2, the names that the
            // remaining pass looks for.
            const QString id = QStringLiteral("obs_040_%1").arg(k);
            o.attribute("gml:id").set_value(S(id).c_str());
            keep(id);
        }
    } else {
        log("Kunde inte lokalisera H15 och H25 för uttagna träd.");
    }
    if (p) {
        keep(observation(harvestObs("Obs_041", U("DBH")), {}, 'C', 'P', {}, U("mm"), Whole(p->dbh[1])));
        keep(observation(harvestObs("Obs_042", U("DGV")), {}, 'C', 'P', {}, U("mm"), Whole(p->dgv[1])));
    } else {
        log("Kunde inte lokalisera DBH för uttagna träd.");
        log("Kunde inte lokalisera DGV för uttagna träd.");
    }
    o = harvestObs("Obs_044", U("diameterfördelning"));
    keep(observation(o, {}, 'C', 'P'));
    pugi::xml_node dist = o.child("result").append_child("Distribution");
    add(dist, "uoInterval", U("cm"));
    // Each entry is named by the lower bound of its 2 cm class, so index 7 is written as 14. Empty
    // classes are written too, which keeps the series unbroken.
    for (size_t c = 0; c < in_.harvestDistribution.size(); ++c) {
        pugi::xml_node e = add(dist, "entry");
        add(e, "c", QString::number(2 * c));
        add(e, "v", Num(in_.harvestDistribution[c]));
    }
    // The text is split from both ends: "T24" gives the species T and the result 24. Shorter texts
    // than two characters count as no site index.
    const bool siKnown = in_.SI.size() >= 2;
    if (siKnown) {
        o = harvestObs("Obs_053b", U("ståndortsindex, SIH"));
        keep(observation(o, {}, 'C', 'S', {}, U("m"), in_.SI.right(2)));
        // spec holds the site-index kind, before result.
        pugi::xml_node spec = o.insert_child_before("spec", o.child("result"));
        pugi::xml_node sis = add(spec, "SiteIndexSpec");
        add(sis, "height", U("H100"));
        add(sis, "species", in_.SI.left(1));
    } else {
        log("SI är ej beräknad då ålder inte är angiven.");
    }
    // Done last, when the list is complete, so each harvest observation kept above is linked once.
    for (const QString& id : harvestIds_)
        href(add(activityAB_, "tree"), id);
}

// Mirrors the harvest pass for the trees left standing, reading index 2 of the prognosis arrays.
// The "_kvar" suffix keeps these ids apart from those of the harvest.
void TGmlWriter::remainingObservations()
{
    const QString kvar = QStringLiteral("_kvar");
    auto keep = [this](const QString& id) { inventoryIds_.append(id); };
    const auto& p = in_.prognosis;
    if (p) {
        keep(observation(remainObs("Obs_025b", U("beståndsgrundyta")), kvar, 'C', 'P', {}, U("m2/ha"),
                         Dec1(p->basalHa[2])));
        keep(observation(remainObs("Obs_026a", U("beståndsvolym i ") + p->unit), kvar, 'C', 'P', {}, U("m3"),
                         Dec1(p->volume[2])));
        keep(observation(remainObs("Obs_026b", U("beståndsvolym per ytenhet i ") + p->unit + U("/ha")), kvar, 'C',
                         'P', {}, U("m3/ha"), Dec1(p->volumeHa[2])));
        // Rounded once and used for both tests: 0.4 stems count as none, and then the stem count
        // and the species breakdown are left out.
        const double stems = Round(p->stemsAfter);
        if (stems != 0) {
            keep(observation(remainObs("Obs_028a", U("stamantal")), kvar, 'C', 'P', {}, {}, Whole(stems)));
        }
        // Tested separately, because a small count can vanish per hectare: 3 stems on 10 ha are
        // 0.3, which rounds to 0.
        if (Round(p->stemsAfterHa) != 0)
            keep(observation(remainObs("Obs_028b", U("stamantal per ytenhet")), kvar, 'C', 'P', {}, {},
                             Whole(p->stemsAfterHa)));
        if (stems != 0) {
            std::vector<std::pair<QString, QString>> byVolume, byStems;
            double best = 0;
            QString dominant;
            for (const auto& s : p->species) {
                // When the shares are unknown no code is looked up, so no species is listed and no
                // memo line is added. The distributions are then written without species and the
                // dominant one is empty.
                const QString code = p->sharesKnown
                    ? speciesCode(s.name, Round(s.stems) > 0 || Round(s.shareVolume) > 0) : QString();
                if (code.isEmpty())
                    continue;
                byVolume.emplace_back(code, Whole(s.shareVolume));
                byStems.emplace_back(code, Whole(s.shareStems));
                // Compares the rounded shares, as they are written out. With 40.4 and 39.6 both
                // become 40, and the species listed first stays dominant.
                if (Round(s.shareVolume) > best) {
                    best = static_cast<double>(Round(s.shareVolume));
                    dominant = code;
                }
            }
            pugi::xml_node o = remainObs("Obs_031a", U("trädslagsfördelning, virkesvolym"));
            keep(observation(o, kvar, 'C', 'P'));
            speciesDistribution(o, byVolume);
            o = remainObs("Obs_031c", U("trädslagsfördelning, stamantal"));
            keep(observation(o, kvar, 'C', 'P'));
            speciesDistribution(o, byStems);
            keep(observation(remainObs("Obs_032", U("dominerande trädslag med avseende på volym")), kvar, 'C', 'P', {},
                             {}, dominant));
        }
        keep(observation(remainObs("Obs_035", U("grundytevägd medelhöjd")), kvar, 'C', 'P', {}, U("m"),
                         Dec1(p->hgv[2])));
    } else {
        log("Kunde inte lokalisera grundyta för kvarvarande träd.");
        log("Kunde inte lokalisera volym för kvarvarande träd.");
        log("Kunde inte lokalisera volym per hektar för kvarvarande träd.");
        log("Kunde inte lokalisera HGV för kvarvarande träd.");
    }
    // Harvest observations that also describe the remaining stand.
    for (const char* id : {"obs_036", "obs_039", "obs_040_1", "obs_040_2"})
        if (harvestIds_.contains(QLatin1String(id)))
            keep(QLatin1String(id));
    if (p) {
        keep(observation(remainObs("Obs_041", U("DBH")), kvar, 'C', 'P', {}, U("mm"), Whole(p->dbh[2])));
        keep(observation(remainObs("Obs_042", U("DGV")), kvar, 'C', 'P', {}, U("mm"), Whole(p->dgv[2])));
    } else {
        log("Kunde inte lokalisera DBH för kvarvarande träd.");
        log("Kunde inte lokalisera DGV för kvarvarande träd.");
    }
    pugi::xml_node o = remainObs("Obs_044", U("diameterfördelning"));
    keep(observation(o, kvar, 'C', 'P'));
    pugi::xml_node dist = o.child("result").append_child("Distribution");
    add(dist, "uoInterval", U("cm"));
    // Without a prognosis the distribution keeps its unit but has no entries.
    if (p)
        for (size_t c = 0; c < p->distribution.size(); ++c) {
            pugi::xml_node e = add(dist, "entry");
            add(e, "c", QString::number(2 * c));
            add(e, "v", Whole(p->distribution[c]));
        }
    // The site index describes the ground and not the trees, so the harvest observation is linked
    // again instead of being written twice.
    if (harvestIds_.contains(QLatin1String("obs_053b")))
        keep(QStringLiteral("obs_053b"));
    // Fetched once, before the loop. Inserting each link ahead of this same node keeps the list
    // order and puts the links before the methodology; fetching the first child anew each time
    // would reverse them.
    pugi::xml_node first = inventory_.first_child();
    for (const QString& id : inventoryIds_) {
        pugi::xml_node n = inventory_.insert_child_before("observation", first);
        href(n, id);
    }
}

QByteArray TGmlWriter::build()
{
    // Drops lines from an earlier export, so the caller sees only the notes of this document.
    memo_.clear();
    // pugixml adds a default declaration only when the document has none. This one also names the
    // encoding, which has to match the one passed to save().
    pugi::xml_node decl = doc_.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    doc_.append_child(pugi::node_comment)
        .set_value(S(U("Test att exportera data enligt standarden för data om skog och brukande av skog. "
                       "Silvanor 2012.")).c_str());
    root_ = doc_.append_child("Dataset");
    root_.append_attribute("xmlns") = kGmlNsSS637009;
    root_.append_attribute("xmlns:xsi") = kGmlNsXsi;
    root_.append_attribute("xsi:schemaLocation") = (std::string(kGmlNsSS637009) + " ss637009.xsd").c_str();
    root_.append_attribute("xmlns:xlink") = kGmlNsXlink;
    root_.append_attribute("xmlns:gml") = kGmlNsGml;
    root_.append_attribute("xmlns:gmd") = kGmlNsGmd;
    root_.append_attribute("gml:id") = "hpr_export";
    // Keep this order: the later steps use nodes and ids left behind by the earlier ones.
    place();
    occasion();
    harvestObservations();
    remainingObservations();
    std::ostringstream out;
    doc_.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    // The named copy keeps the characters alive while QByteArray copies them.
    const std::string s = out.str();
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

QString GmlSrsUri(TGmlSrs srs)
{
    switch (srs) {
    case TGmlSrs::RT90: return QStringLiteral("http://www.opengis.net/def/crs/EPSG/0/3021");
    case TGmlSrs::Sweref99: return QStringLiteral("http://www.opengis.net/def/crs/EPSG/0/3006");
    case TGmlSrs::Lks92: return QStringLiteral("http://www.opengis.net/def/crs/EPSG/0/3059");
    case TGmlSrs::None: break;
    }
    return QString();
}

// Matches parts of names without regard to case, so "Contortatall" gives 11 and "Glasbjörk" 31.
// The tests run from top to bottom and the first hit wins: a name holding both "tall" and "gran"
// gets 11. An empty result means that the species has no code here.
QString GmlSpeciesCode(const QString& name)
{
    const QString spGrName = SwedishSpelling(name);
    if (spGrName.contains(QLatin1String("tall"), Qt::CaseInsensitive))
        return QStringLiteral("11");
    if (spGrName.contains(QLatin1String("gran"), Qt::CaseInsensitive))
        return QStringLiteral("12");
    if (spGrName.contains(QString::fromUtf8("björk"), Qt::CaseInsensitive) ||
        spGrName.contains(QLatin1String("bjork"), Qt::CaseInsensitive))
        return QStringLiteral("31");
    return QString();
}

QByteArray GmlDocumentBytes(const TGmlInput& in, QStringList& memo)
{
    return TGmlWriter(in, memo).build();
}

} // namespace stemlyx
