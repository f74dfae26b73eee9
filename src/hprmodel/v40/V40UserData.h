/*
 * Describes user-defined data as nested collections: the outer node collects table groups, a group
 * collects tables and a table collects rows. A row is a plain node whose cells are the ColumnData
 * list. As in the other tables of this model, the macros declare nothing until they are expanded
 * with a T and an X.
 */
#pragma once
// Tables of the user-defined data of a machine: table groups, tables, rows
// and cells.

#define V40_TYPES_USERDATA(T)                                                  \
    T(COLL, UserDefinedDataHarvestedProductionType, DataTableGroupHarvestedProductionType, DataTableGroup) \
    T(COLL, DataTableGroupType, DataTableType, DataTable)                      \
    T(COLL, DataTableType, RowType, Row)                                       \
    T(NODE, RowType, IXMLNode)                                                 \
    T(NODE, ColumnDataType, IXMLNode)                                          \
    T(NODE, DataTableGroupHarvestedProductionType, IXMLDataTableGroupType)

// Expands to nothing, as the node has no members besides its items. The table must still exist for
// an expansion that goes through the type list.
#define V40_UserDefinedDataHarvestedProductionType(X, T)

// Also serves the harvested variant, which names this type's interface as its base.
#define V40_DataTableGroupType(X, T)                                           \
    X(T, ATTR, TableGroupID, "tableGroupID", Text)                             \
    X(T, ATTR, TableGroupName, "tableGroupName", Text)

// The rows are the collection's items, so they have no member here.
#define V40_DataTableType(X, T)                                                \
    X(T, ATTR, TableID, "tableID", Text)                                       \
    X(T, ATTR, TableName, "tableName", Text)

// Who changed the row, when and where are optional-looking side data; the cell values are in
// ColumnData.
#define V40_RowType(X, T)                                                      \
    X(T, ATTR, RowID, "rowID", Text)                                           \
    X(T, ATTR, RowOrder, "rowOrder", Cardinal)                                 \
    X(T, ELEM, OperatorKey, "OperatorKey", UInt64)                             \
    X(T, CHILD, ModificationDate, "ModificationDate", ModificationDateType)    \
    X(T, CHILD, Coordinates, "Coordinates", CoordinatesType)                   \
    X(T, LIST, ColumnData, "ColumnData", ColumnDataType)

// A cell's own text is the generic node text.
#define V40_ColumnDataType(X, T)                                               \
    X(T, ATTR, ColumnID, "columnID", Text)                                     \
    X(T, ATTR, ColumnName, "columnName", Text)                                 \
    X(T, ATTR, ColumnOrder, "columnOrder", Cardinal)                           \
    X(T, ATTR, CellID, "cellID", Text)

// The key stands beside the DataTable items and is no item itself.
#define V40_DataTableGroupHarvestedProductionType(X, T) X(T, ELEM, ObjectKey, "ObjectKey", UInt64)
