#pragma once
// Tables of the Products area.

#define V40_TYPES_PRODUCTS(T)
