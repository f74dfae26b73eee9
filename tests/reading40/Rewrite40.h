#pragma once
// Test tool: rewrites a harvested-production document of schema 2.x or 3.x
// into the layout of schema 4.0, so that the same harvest can be read through
// both readers. What moves or changes:
// - root "version" 4.0; the coordinate system of the positions becomes the
//   root's "coordinateReferenceSystem";
// - user ids lose their "agency" attribute (plain texts in 4.0);
// - the harvester head becomes the machine's attachment;
// - bark functions get a "BarkFunctionName" and a "BarkFunctionKey"; the
//   German deduction table becomes "MatrixDiameter", the Silvanor 2004 pine
//   function "NonLinearLatitude" (the Zacco constants have no 4.0 form);
// - diameter-section definitions move under the first object definition;
// - "DiameterValue" items become "DiameterVector" elements of "DIA" items;
// - a log's "LogCoordinates" leaves its "Extension" for the log itself (a
//   "BearingAsDecimal" of it becomes its "LogBearing"); cutting-reason
//   specifications are dropped;
// - the maker's GNSS values of a stem become attributes of its crane-tip
//   position, when it has one;
// - tracking points leave "Tracking" for the machine itself.
#include <QString>

#include <cstdint>
#include <string>

namespace stemlyx::testing {

struct TRewriteOptions {
    // Added to every stem key (a file with the same stems under new keys).
    std::uint64_t stemKeyOffset = 0;
    // Added to every species-group and product key, where defined and where
    // referred to (a multiple of 2^32 keeps the low 32 bits).
    std::uint64_t definitionKeyOffset = 0;
    // Added to every latitude (moves the stems).
    double latitudeOffset = 0.0;
};

// The 4.0 text of a document; raises std::runtime_error when it does not
// parse.
std::string RewriteTo40(const std::string& xml, const TRewriteOptions& options = {});
std::string RewriteFileTo40(const QString& path, const TRewriteOptions& options = {});

} // namespace stemlyx::testing
