#pragma once
// Tables of the user-defined data: groups of tables of rows of cells.
//
// The user-data, group and table elements are each the collection of their
// one repeated child. The lists of simple values (whole numbers and forest
// certifications) are declared with the schema header.

#define V35_TYPES_USERDATA(T)                                                  \
    T(COLL, UserDefinedDataHarvestedProductionType, DataTableGroupHarvestedProductionType, DataTableGroup) \
    T(COLL, DataTableGroupType, DataTableType, DataTable)                      \
    T(COLL, DataTableType, RowType, Row)                                       \
    T(NODE, RowType, IXMLNode)                                                 \
    T(NODE, ColumnDataType, IXMLNode)                                          \
    T(NODE, DataTableGroupHarvestedProductionType, IXMLDataTableGroupType)

#define V35_UserDefinedDataHarvestedProductionType(X, T)

#define V35_DataTableGroupType(X, T)                                           \
    X(T, ATTR, TableGroupID, "tableGroupID", Text)                             \
    X(T, ATTR, TableGroupName, "tableGroupName", Text)

#define V35_DataTableType(X, T)                                                \
    X(T, ATTR, TableID, "tableID", Text)                                       \
    X(T, ATTR, TableName, "tableName", Text)

#define V35_RowType(X, T)                                                      \
    X(T, ATTR, RowID, "rowID", Text)                                           \
    X(T, ATTR, RowOrder, "rowOrder", Cardinal)                                 \
    X(T, ELEM, OperatorKey, "OperatorKey", Cardinal)                           \
    X(T, CHILD, ModificationDate, "ModificationDate", ModificationDateType)    \
    X(T, CHILD, Coordinates, "Coordinates", CoordinatesType)                   \
    X(T, LIST, ColumnData, "ColumnData", ColumnDataType)

// columnOrder is text, unlike the row's rowOrder; the cell's value is the
// element's own text.
#define V35_ColumnDataType(X, T)                                               \
    X(T, ATTR, ColumnID, "columnID", Text)                                     \
    X(T, ATTR, ColumnName, "columnName", Text)                                 \
    X(T, ATTR, ColumnOrder, "columnOrder", Text)                               \
    X(T, ATTR, CellID, "cellID", Text)

// The key stands beside the DataTable items and is no item itself.
#define V35_DataTableGroupHarvestedProductionType(X, T) X(T, ELEM, ObjectKey, "ObjectKey", Cardinal)
