#pragma once
// Typed views of harvested-production documents of schema 4.0 and above.
#include "hprmodel/BindingMacros.h"
#include "hprmodel/XmlDocument.h"
#include "hprmodel/v40/V40Head.h"
#include "hprmodel/v40/V40Objects.h"
#include "hprmodel/v40/V40Products.h"
#include "hprmodel/v40/V40Shared.h"
#include "hprmodel/v40/V40Species.h"
#include "hprmodel/v40/V40Stems.h"
#include "hprmodel/v40/V40Tracking.h"
#include "hprmodel/v40/V40UserData.h"

// Every type, bases before the types that extend them.
#define V40_TYPES(T)                                                           \
    V40_TYPES_SHARED(T)                                                        \
    V40_TYPES_SPECIES(T)                                                       \
    V40_TYPES_PRODUCTS(T)                                                      \
    V40_TYPES_OBJECTS(T)                                                       \
    V40_TYPES_STEMS(T)                                                         \
    V40_TYPES_USERDATA(T)                                                      \
    V40_TYPES_TRACKING(T)                                                      \
    V40_TYPES_HEAD(T)

namespace stemlyx::hpr::v40 {

using xml::IXMLNode;
using IXMLNodeCollection = xml::NodeCollection;

// Lists of simple values.
using IXMLNonNegativeIntegerList = xml::ValueList<xml::VT::Cardinal>;
using IXMLPositiveIntegerList = xml::ValueList<xml::VT::Cardinal>;
using IXMLKeyTypeList = xml::ValueList<xml::VT::UInt64>;
using IXMLForestCertificationTypeList = xml::ValueList<xml::VT::Text, xml::NullText::Empty>;
using TXMLNonNegativeIntegerList = IXMLNonNegativeIntegerList;
using TXMLPositiveIntegerList = IXMLPositiveIntegerList;
using TXMLKeyTypeList = IXMLKeyTypeList;
using TXMLForestCertificationTypeList = IXMLForestCertificationTypeList;

#define V40_CLASS(kind, ...) STEMLYX_CLASS(V40_, kind, __VA_ARGS__)
#define V40_DEFS(kind, ...) STEMLYX_DEFS(V40_, kind, __VA_ARGS__)
V40_TYPES(STEMLYX_FWD)
V40_TYPES(V40_CLASS)
V40_TYPES(V40_DEFS)

// Loads an .hpr file of schema 4.0 and binds its root element
// "HarvestedProduction". Raises ERunError: the parse error, or "Interface
// not supported" for another root element.
IXMLHarvestedProductionType LoadHarvestedProduction(const QString& fileName);
IXMLHarvestedProductionType BindHarvestedProduction(const xml::DocPtr& doc);

// The tables of every type, as data.
const std::vector<xml::TypeInfo>& Types();

} // namespace stemlyx::hpr::v40
