#pragma once
// Tables of the machine's tracking points, standing directly under Machine.

#define V40_TYPES_TRACKING(T)                                                  \
    T(NODE, TrackCoordinatesType, IXMLCoordinatesType)                         \
    T(NODE, TrackCoordinatesWithStemKeyType, IXMLTrackCoordinatesType)

#define V40_TrackCoordinatesType(X, T)                                         \
    X(T, ELEM, TrackingKey, "TrackingKey", UInt64)                             \
    X(T, ELEM, ObjectKey, "ObjectKey", UInt64)                                 \
    X(T, ELEM, SubObjectKey, "SubObjectKey", UInt64)                           \
    X(T, ELEM, CableTractionAssist, "CableTractionAssist", Boolean)

// The StemKey items are plain nodes holding the keys.
#define V40_TrackCoordinatesWithStemKeyType(X, T) X(T, VLIST, StemKey, "StemKey", KeyTypeList)
