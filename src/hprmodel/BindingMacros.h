#pragma once
// Declarative view types.
//
// A schema lists its types in one table macro, base types before the types
// that extend them:
//
//   #define MY_TYPES(T)
//       T(NODE, CoordinatesType, IXMLNode)
//       T(NODE, StemHarvestedProductionType, IXMLStemType)
//       T(COLL, GermanType, BarkDeductionType, BarkDeduction)
//
// NODE names the type and its base class (IXMLNode, or the IXML class of a
// type listed before); COLL a collection type, its item type and its item
// tag (the item getter is Get_<ItemTag>). Each type's members are one more
// table macro, MY_<Type>(X, T), whose rows are, in the order of the getters:
//
//   X(T, ATTR,  Name, "xmlName", ValueType)   attribute, get and set
//   X(T, ATTRR, Name, "xmlName", ValueType)   attribute, get only
//   X(T, ELEM,  Name, "xmlName", ValueType)   simple element, get and set
//   X(T, ELEMR, Name, "xmlName", ValueType)   simple element, get only
//   X(T, CHILD, Name, "xmlName", ChildType)   complex child, get only
//   X(T, LIST,  Name, "xmlName", ItemType)    repeated complex child
//   X(T, VLIST, Name, "xmlName", ListType)    repeated simple value
//
// ValueType is one of Text, Cardinal, Integer, Int64, UInt64, Boolean,
// Double. Types are referred to without the IXML prefix. A type with no
// members has the table `#define MY_<Type>(X, T)` (empty).
//
// The schema header (see the end of this file) declares, in its own
// namespace, IXML<Type> (alias TXML<Type>), the list types IXML<Type>List
// (alias TXML<Type>List) and every accessor; its source returns the tables
// as data.
#include "hprmodel/XmlCollection.h"

#include <vector>

namespace stemlyx::xml {

// One row of a type's table, as data.
struct MemberInfo {
    const char* kind;    // ATTR, ATTRR, ELEM, ELEMR, CHILD, LIST, VLIST
    const char* getter;  // Get_<Name>
    const char* xmlName;
    const char* type;    // value type, child type, item type or list type
};

struct TypeInfo {
    const char* kind;     // NODE or COLL
    const char* name;     // IXML<Type>
    const char* base;     // IXMLNode, IXML<Base> or CollectionOf
    const char* itemType; // collection types: IXML<Item>
    const char* itemTag;
    std::vector<MemberInfo> members;
};

} // namespace stemlyx::xml

#define STEMLYX_MEMBERS(P, T) P##T

// ---- step 1: names -------------------------------------------------------
#define STEMLYX_FWD_NODE(T, Base)                                                    \
    class IXML##T;                                                                   \
    using TXML##T = IXML##T;                                                         \
    using IXML##T##List = ::stemlyx::xml::NodeListOf<IXML##T>;                       \
    using TXML##T##List = IXML##T##List;
#define STEMLYX_FWD_COLL(T, Item, Tag) STEMLYX_FWD_NODE(T, Node)
#define STEMLYX_FWD(kind, ...) STEMLYX_FWD_##kind(__VA_ARGS__)

// ---- step 2: classes -----------------------------------------------------
#define STEMLYX_VTYPE(V) typename ::stemlyx::xml::ValueTraits<::stemlyx::xml::VT::V>::type

#define STEMLYX_DECL_ATTR(T, Name, Xml, V)                                           \
    STEMLYX_VTYPE(V) Get_##Name() const { return ReadAttr<::stemlyx::xml::VT::V>(Xml); } \
    void Set_##Name(const STEMLYX_VTYPE(V) & value) const                            \
    {                                                                                \
        WriteAttr<::stemlyx::xml::VT::V>(Xml, value);                                \
    }
#define STEMLYX_DECL_ATTRR(T, Name, Xml, V)                                          \
    STEMLYX_VTYPE(V) Get_##Name() const { return ReadAttr<::stemlyx::xml::VT::V>(Xml); }
#define STEMLYX_DECL_ELEM(T, Name, Xml, V)                                           \
    STEMLYX_VTYPE(V) Get_##Name() const { return ReadElem<::stemlyx::xml::VT::V>(Xml); } \
    void Set_##Name(const STEMLYX_VTYPE(V) & value) const                            \
    {                                                                                \
        WriteElem<::stemlyx::xml::VT::V>(Xml, value);                                \
    }
#define STEMLYX_DECL_ELEMR(T, Name, Xml, V)                                          \
    STEMLYX_VTYPE(V) Get_##Name() const { return ReadElem<::stemlyx::xml::VT::V>(Xml); }
#define STEMLYX_DECL_CHILD(T, Name, Xml, C) IXML##C Get_##Name() const;
#define STEMLYX_DECL_LIST(T, Name, Xml, I) IXML##I##List Get_##Name() const;
#define STEMLYX_DECL_VLIST(T, Name, Xml, L)                                          \
    IXML##L Get_##Name() const { return IXML##L(*this, Xml); }
#define STEMLYX_DECL(T, kind, ...) STEMLYX_DECL_##kind(T, __VA_ARGS__)

// Base is a class name: IXMLNode or IXML<Type> of a type listed before.
#define STEMLYX_CLASS_NODE(P, T, Base)                                               \
    class IXML##T : public Base {                                                    \
    public:                                                                          \
        IXML##T() = default;                                                         \
        explicit IXML##T(const ::stemlyx::xml::IXMLNode& n) : Base(n) {}             \
        STEMLYX_MEMBERS(P, T)(STEMLYX_DECL, T)                                       \
    };
#define STEMLYX_CLASS_COLL(P, T, Item, Tag)                                          \
    class IXML##T : public ::stemlyx::xml::CollectionOf<IXML##Item> {                \
    public:                                                                          \
        IXML##T() = default;                                                         \
        explicit IXML##T(const ::stemlyx::xml::IXMLNode& n)                          \
            : ::stemlyx::xml::CollectionOf<IXML##Item>(n, #Tag) {}                   \
        IXML##Item Get_##Tag(int index) const;                                       \
        STEMLYX_MEMBERS(P, T)(STEMLYX_DECL, T)                                       \
    };
#define STEMLYX_CLASS(P, kind, ...) STEMLYX_CLASS_##kind(P, __VA_ARGS__)

// ---- step 3: accessors that return other view types ----------------------
#define STEMLYX_DEF_ATTR(T, Name, Xml, V)
#define STEMLYX_DEF_ATTRR(T, Name, Xml, V)
#define STEMLYX_DEF_ELEM(T, Name, Xml, V)
#define STEMLYX_DEF_ELEMR(T, Name, Xml, V)
#define STEMLYX_DEF_VLIST(T, Name, Xml, L)
#define STEMLYX_DEF_CHILD(T, Name, Xml, C)                                           \
    inline IXML##C IXML##T::Get_##Name() const { return ReadChild<IXML##C>(Xml); }
#define STEMLYX_DEF_LIST(T, Name, Xml, I)                                            \
    inline IXML##I##List IXML##T::Get_##Name() const { return IXML##I##List(*this, Xml); }
#define STEMLYX_DEF(T, kind, ...) STEMLYX_DEF_##kind(T, __VA_ARGS__)

#define STEMLYX_DEFS_NODE(P, T, Base) STEMLYX_MEMBERS(P, T)(STEMLYX_DEF, T)
#define STEMLYX_DEFS_COLL(P, T, Item, Tag)                                           \
    inline IXML##Item IXML##T::Get_##Tag(int index) const                           \
    {                                                                                \
        return ::stemlyx::xml::CollectionOf<IXML##Item>::Get_Item(index);            \
    } \
    STEMLYX_MEMBERS(P, T)(STEMLYX_DEF, T)
#define STEMLYX_DEFS(P, kind, ...) STEMLYX_DEFS_##kind(P, __VA_ARGS__)

// ---- tables as data ---------------------------------------------------------
#define STEMLYX_INFO_MEMBER(T, kind, Name, Xml, Type) {#kind, "Get_" #Name, Xml, #Type},
#define STEMLYX_INFO_NODE(P, T, Base)                                                \
    {"NODE", "IXML" #T, #Base, "", "", {STEMLYX_MEMBERS(P, T)(STEMLYX_INFO_MEMBER, T)}},
#define STEMLYX_INFO_COLL(P, T, Item, Tag)                                           \
    {"COLL", "IXML" #T, "CollectionOf", "IXML" #Item, #Tag,                          \
     {STEMLYX_MEMBERS(P, T)(STEMLYX_INFO_MEMBER, T)}},
#define STEMLYX_INFO(P, kind, ...) STEMLYX_INFO_##kind(P, __VA_ARGS__)

// A schema header then reads:
//
//   #define MY_CLASS(kind, ...) STEMLYX_CLASS(MY_, kind, __VA_ARGS__)
//   #define MY_DEFS(kind, ...) STEMLYX_DEFS(MY_, kind, __VA_ARGS__)
//   MY_TYPES(STEMLYX_FWD)
//   MY_TYPES(MY_CLASS)
//   MY_TYPES(MY_DEFS)
//
// and its source, for the tables as data:
//
//   #define MY_INFO(kind, ...) STEMLYX_INFO(MY_, kind, __VA_ARGS__)
//   const std::vector<TypeInfo>& MyTypes()
//   { static const std::vector<TypeInfo> t{MY_TYPES(MY_INFO)}; return t; }
