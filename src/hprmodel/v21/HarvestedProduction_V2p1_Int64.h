#pragma once
// Typed views of harvested-production documents below schema 4.0 (schema
// 2.1 with 64-bit stem key and stem number).
#include "hprmodel/BindingMacros.h"
#include "hprmodel/XmlDocument.h"
#include "hprmodel/v21/V21Head.h"
#include "hprmodel/v21/V21Objects.h"
#include "hprmodel/v21/V21Products.h"
#include "hprmodel/v21/V21Species.h"
#include "hprmodel/v21/V21Stems.h"
#include "hprmodel/v21/V21UserData.h"

// Every type, bases before the types that extend them.
#define V21_TYPES(T)                                                           \
    V21_TYPES_SHARED(T)                                                        \
    V21_TYPES_SPECIES(T)                                                       \
    V21_TYPES_PRODUCTS(T)                                                      \
    V21_TYPES_OBJECTS(T)                                                       \
    V21_TYPES_STEMS(T)                                                         \
    V21_TYPES_USERDATA(T)                                                      \
    V21_TYPES_HEAD(T)

namespace stemlyx::hpr::v21 {

using xml::IXMLNode;
using IXMLNodeCollection = xml::NodeCollection;

// Lists of simple values.
using IXMLPositiveIntegerList = xml::ValueList<xml::VT::Cardinal>;
using IXMLCuttingReasonSpecificationTypeList = xml::ValueList<xml::VT::Text>;
using IXMLForestCertificationTypeList = xml::ValueList<xml::VT::Text>;
using TXMLPositiveIntegerList = IXMLPositiveIntegerList;
using TXMLCuttingReasonSpecificationTypeList = IXMLCuttingReasonSpecificationTypeList;
using TXMLForestCertificationTypeList = IXMLForestCertificationTypeList;

#define V21_CLASS(kind, ...) STEMLYX_CLASS(V21_, kind, __VA_ARGS__)
#define V21_DEFS(kind, ...) STEMLYX_DEFS(V21_, kind, __VA_ARGS__)
V21_TYPES(STEMLYX_FWD)
V21_TYPES(V21_CLASS)
V21_TYPES(V21_DEFS)

// Loads an .hpr file and binds its root element "HarvestedProduction".
// Raises ERunError: the parse error, or "Interface not supported" for
// another root element.
IXMLHarvestedProductionType LoadHarvestedProduction(const QString& fileName);
IXMLHarvestedProductionType BindHarvestedProduction(const xml::DocPtr& doc);

// The tables of every type, as data.
const std::vector<xml::TypeInfo>& Types();

} // namespace stemlyx::hpr::v21
