#ifndef ZEV_OUTPUT_CHECK_H
#define ZEV_OUTPUT_CHECK_H

#include <string>

// The check of a written DXF file before it takes its place: readers take the entities after a POLYLINE,
// or after an INSERT whose attributes follow, to run to a SEQEND, so a sequence that does not end so breaks
// every entity after it.
class ZevOutputCheck
{
public:
  // The first broken sequence of the ASCII DXF file, in words that follow "its structure is broken: ";
  // empty when every sequence ends in its SEQEND and no SEQEND stands alone.
  static std::string sequenceFault(const std::string& path);
};

#endif
