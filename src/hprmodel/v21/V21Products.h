#pragma once
// Tables of the Products area.

#define V21_TYPES_PRODUCTS(T)
