#ifndef KA_DM_UTIL_H
#define KA_DM_UTIL_H

#include "KaDbObjectId.h"
#include "KaRootExport.h"
#include "KaString.h"

class KaDbDatabase;
class KaResBuf;

// Conversions between the legacy dimension variables DIMFIT and DIMUNIT, which older drawings
// store, and the pairs that replaced them (DIMATFIT/DIMTMOVE, DIMLUNIT/DIMFRAC). Values outside
// the known ranges give the fallbacks 3 (DIMFIT, DIMATFIT), 0 (DIMTMOVE) and 2 (DIMUNIT, DIMLUNIT,
// DIMFRAC).
class KA_EXPORT KaDmUtil
{
public:
  KaDmUtil() = delete;

  static int dimfit(int dimatfit, int dimtmove);
  static int dimatfit(int dimfit);
  static int dimtmove(int dimfit);
  static int dimunit(int dimlunit, int dimfrac);
  static int dimlunit(int dimunit);
  static int dimfrac(int dimunit);

  // Arrow blocks by name. A name is looked up as it is and, without a leading underscore, with one
  // added; "." and the empty name name no block. 122 without a database.
  static KaDbObjectId findArrowId(const KaString& name, const KaDbDatabase* pDb);
  // The block found, else the built-in arrow block the entity module makes for the name (null for
  // another name the drawing has no block of); the module's load error when it cannot be loaded.
  static KaDbObjectId getArrowId(const KaString& name, KaDbDatabase* pDb);
  // One of the 19 built-in arrow names, with or without its underscore, in any case.
  static bool isBuiltInArrow(const KaString& name);
  // An arrow of no length (None, Oblique, ArchTick, DotSmall, Integral, Small), also behind an
  // external-reference prefix.
  static bool isZeroLengthArrow(const KaString& name);
  // The block's name without one leading underscore; empty for a null id.
  static KaString arrowName(const KaDbObjectId& id);

  // How names find blocks, and who makes a missing one: the symbol tables install it when the core
  // library loads (the blocks are made by the entity module, loaded by name).
  struct ArrowLookup
  {
    KaDbObjectId (*blockId)(const KaString& name, const KaDbDatabase* pDb);
    KaString (*recordName)(const KaDbObjectId& id);
    KaDbObjectId (*makeBlock)(const KaString& name, KaDbDatabase* pDb);
  };
  static void setArrowLookup(const ArrowLookup& lookup);
};

// The arrow block named by the text of a buffer (68 for a buffer without text).
KA_EXPORT KaDbHardPointerId _getArrowIdFromResBuf(const KaResBuf* pValue, KaDbDatabase* pDb);

#endif
