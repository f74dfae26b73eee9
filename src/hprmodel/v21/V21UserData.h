/*
 * Describes the user-defined data as macro tables: a type list naming each view with its base or
 * child tag, and one field table per type. Data nests as user data, group, table, row and
 * ColumnData cell. The groups directly under the user data use the harvested-production variant,
 * which takes its ID, name and tables from DataTableGroupType and must therefore be listed after
 * it.
 */
#pragma once
// Tables of the user-defined data: groups of tables of rows of cells.

// The group, table and user-data elements are collections of one child tag.
#define V21_TYPES_USERDATA(T)                                                  \
    T(COLL, UserDefinedDataHarvestedProductionType, DataTableGroupHarvestedProductionType, DataTableGroup) \
    T(COLL, DataTableGroupType, DataTableType, DataTable)                      \
    T(COLL, DataTableType, RowType, Row)                                       \
    T(NODE, RowType, IXMLNode)                                                 \
    T(NODE, ColumnDataType, IXMLNode)                                          \
    T(NODE, DataTableGroupHarvestedProductionType, IXMLDataTableGroupType)

// Empty because the element has no fields beyond its DataTableGroup children. The name stays
// defined so that each type in the list has a table.
#define V21_UserDefinedDataHarvestedProductionType(X, T)

#define V21_DataTableGroupType(X, T)                                           \
    X(T, ATTR, TableGroupID, "tableGroupID", Text)                             \
    X(T, ATTR, TableGroupName, "tableGroupName", Text)

#define V21_DataTableType(X, T)                                                \
    X(T, ATTR, TableID, "tableID", Text)                                       \
    X(T, ATTR, TableName, "tableName", Text)

// A row is a NODE and not a COLL because its ColumnData cells stand beside other children, such as
// the operator key and coordinates.
#define V21_RowType(X, T)                                                      \
    X(T, ATTR, RowID, "rowID", Text)                                           \
    X(T, ATTR, RowOrder, "rowOrder", Cardinal)                                 \
    X(T, ELEM, OperatorKey, "OperatorKey", Cardinal)                           \
    X(T, CHILD, ModificationDate, "ModificationDate", ModificationDateType)    \
    X(T, CHILD, Coordinates, "Coordinates", CoordinatesType)                   \
    X(T, LIST, ColumnData, "ColumnData", ColumnDataType)

// columnOrder is text, unlike the row's rowOrder.
#define V21_ColumnDataType(X, T)                                               \
    X(T, ATTR, ColumnID, "columnID", Text)                                     \
    X(T, ATTR, ColumnName, "columnName", Text)                                 \
    X(T, ATTR, ColumnOrder, "columnOrder", Text)                               \
    X(T, ATTR, CellID, "cellID", Text)

// Adds only the key of the object; the ID and name come from the base table.
#define V21_DataTableGroupHarvestedProductionType(X, T) X(T, ELEM, ObjectKey, "ObjectKey", Cardinal)
