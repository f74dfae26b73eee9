#pragma once
// Typed views of harvested-production documents of schema 3.5, the schema
// of merged and extracted files.
#include "hprmodel/BindingMacros.h"
#include "hprmodel/XmlDocument.h"
#include "hprmodel/v35/V35Head.h"
#include "hprmodel/v35/V35Objects.h"
#include "hprmodel/v35/V35Products.h"
#include "hprmodel/v35/V35Shared.h"
#include "hprmodel/v35/V35Species.h"
#include "hprmodel/v35/V35Stems.h"
#include "hprmodel/v35/V35UserData.h"

// Every type, bases before the types that extend them.
#define V35_TYPES(T)                                                           \
    V35_TYPES_SHARED(T)                                                        \
    V35_TYPES_SPECIES(T)                                                       \
    V35_TYPES_PRODUCTS(T)                                                      \
    V35_TYPES_OBJECTS(T)                                                       \
    V35_TYPES_STEMS(T)                                                         \
    V35_TYPES_USERDATA(T)                                                      \
    V35_TYPES_HEAD(T)

namespace stemlyx::hpr::v35 {

using xml::IXMLNode;
using IXMLNodeCollection = xml::NodeCollection;

// Lists of simple values.
using IXMLNonNegativeIntegerList = xml::ValueList<xml::VT::Cardinal>;
using IXMLPositiveIntegerList = xml::ValueList<xml::VT::Cardinal>;
using IXMLForestCertificationTypeList = xml::ValueList<xml::VT::Text>;
using TXMLNonNegativeIntegerList = IXMLNonNegativeIntegerList;
using TXMLPositiveIntegerList = IXMLPositiveIntegerList;
using TXMLForestCertificationTypeList = IXMLForestCertificationTypeList;

#define V35_CLASS(kind, ...) STEMLYX_CLASS(V35_, kind, __VA_ARGS__)
#define V35_DEFS(kind, ...) STEMLYX_DEFS(V35_, kind, __VA_ARGS__)
V35_TYPES(STEMLYX_FWD)
V35_TYPES(V35_CLASS)
V35_TYPES(V35_DEFS)

// Loads an .hpr file and binds its root element "HarvestedProduction".
// Raises ERunError: the parse error, or "Interface not supported" for
// another root element.
IXMLHarvestedProductionType LoadHarvestedProduction(const QString& fileName);
IXMLHarvestedProductionType BindHarvestedProduction(const xml::DocPtr& doc);

// The tables of every type, as data.
const std::vector<xml::TypeInfo>& Types();

} // namespace stemlyx::hpr::v35
