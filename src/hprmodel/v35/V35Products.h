#pragma once
// Tables of the Products area.

#define V35_TYPES_PRODUCTS(T)
