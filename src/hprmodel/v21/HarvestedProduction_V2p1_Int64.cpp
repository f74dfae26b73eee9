/*
 * Wraps the root element of a harvested-production file or open document in its typed view, and
 * expands the type tables into run-time data.
 */
#include "hprmodel/v21/HarvestedProduction_V2p1_Int64.h"

namespace stemlyx::hpr::v21 {

IXMLHarvestedProductionType LoadHarvestedProduction(const QString& fileName)
{
    return IXMLHarvestedProductionType(xml::LoadRootElement(fileName, "HarvestedProduction"));
}

IXMLHarvestedProductionType BindHarvestedProduction(const xml::DocPtr& doc)
{
    return IXMLHarvestedProductionType(xml::BindRootElement(doc, "HarvestedProduction"));
}

#define V21_INFO(kind, ...) STEMLYX_INFO(V21_, kind, __VA_ARGS__)

const std::vector<xml::TypeInfo>& Types()
{
    // Built on the first call and then shared, so the returned reference stays valid between
    // calls.
    static const std::vector<xml::TypeInfo> types{V21_TYPES(V21_INFO)};
    return types;
}

} // namespace stemlyx::hpr::v21
