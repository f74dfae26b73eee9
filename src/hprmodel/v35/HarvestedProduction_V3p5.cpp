/*
 * Turns a file or an already parsed document into the typed root view, and exposes the type tables
 * as data. Loading goes through the same bind function, so both routes set the document rules
 * before the root is bound.
 */
#include "hprmodel/v35/HarvestedProduction_V3p5.h"

namespace stemlyx::hpr::v35 {

IXMLHarvestedProductionType LoadHarvestedProduction(const QString& fileName)
{
    return BindHarvestedProduction(xml::Document::LoadFromFile(fileName));
}

IXMLHarvestedProductionType BindHarvestedProduction(const xml::DocPtr& doc)
{
    // Insert at -1 appends, also in a document another schema bound before.
    xml::SchemaRules rules;
    rules.insertMinusOneAppends = true;
    doc->SetRules(rules);
    return IXMLHarvestedProductionType(xml::BindRootElement(doc, "HarvestedProduction"));
}

#define V35_INFO(kind, ...) STEMLYX_INFO(V35_, kind, __VA_ARGS__)

const std::vector<xml::TypeInfo>& Types()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<xml::TypeInfo> types{V35_TYPES(V35_INFO)};
    return types;
}

} // namespace stemlyx::hpr::v35
