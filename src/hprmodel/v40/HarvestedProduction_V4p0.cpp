/*
 * Loads v40 documents, binds their root element to its typed view, and offers the type tables as
 * static data built on the first call.
 */
#include "hprmodel/v40/HarvestedProduction_V4p0.h"

namespace stemlyx::hpr::v40 {

IXMLHarvestedProductionType LoadHarvestedProduction(const QString& fileName)
{
    return BindHarvestedProduction(xml::Document::LoadFromFile(fileName));
}

IXMLHarvestedProductionType BindHarvestedProduction(const xml::DocPtr& doc)
{
    // Set before binding, so the rules are in place when the first view exists.
    xml::SchemaRules rules;
    rules.insertMinusOneAppends = false;
    doc->SetRules(rules);
    return IXMLHarvestedProductionType(xml::BindRootElement(doc, "HarvestedProduction"));
}

#define V40_INFO(kind, ...) STEMLYX_INFO(V40_, kind, __VA_ARGS__)

const std::vector<xml::TypeInfo>& Types()
{
    static const std::vector<xml::TypeInfo> types{V40_TYPES(V40_INFO)};
    return types;
}

} // namespace stemlyx::hpr::v40
