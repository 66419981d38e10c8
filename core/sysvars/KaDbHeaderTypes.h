#ifndef KA_DB_HEADER_TYPES_H
#define KA_DB_HEADER_TYPES_H

// Enumerations the header variables are stored in. Every one is held as a 32-bit integer; the
// values between the named ones are meaningful to the operations that use them and are kept as
// read. Only the values the core itself names are spelled out here.

#include "KaDb.h"

namespace KaDb
{
enum LineWeight : int
{
  kLnWtByLwDefault = -3,
  kLnWtByBlock = -2,
  kLnWtByLayer = -1
};

// 0 to 3.
enum EndCaps : int
{
  kEndCapNone = 0
};

// 0 to 3.
enum JoinStyle : int
{
  kJnStylNone = 0
};

// Drawing units, 0 (unitless) to 24.
enum UnitsValue : int
{
  kUnitsUndefined = 0,
  kUnitsInches = 1,
  kUnitsMillimeters = 4
};

enum PlotStyleNameType : int
{
  kPlotStyleNameByLayer = 0,
  kPlotStyleNameByBlock = 1,
  kPlotStyleNameIsDictDefault = 2,
  kPlotStyleNameById = 3
};

// Bit flags of the loft options, 0 to 15.
enum LoftParamType : int
{
};

// 0 to 6.
enum LoftNormalsType : int
{
};

// Hours from universal time times 1000, -12000 to 13000.
enum TimeZone : int
{
};
} // namespace KaDb

// Code page numbers of the run-time library.
enum KaCodePageId : int
{
};

// TEMPORARY stand-in for KaGiSubEntityTraits::ShadowFlags until the graphics interface declares it:
// 0 casts and receives shadows, 1 does not cast, 2 does not receive, 3 neither.
enum KaDbShadowFlagsStandIn : int
{
};

#endif
