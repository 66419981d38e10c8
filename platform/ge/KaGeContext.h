#ifndef KA_GE_CONTEXT_H
#define KA_GE_CONTEXT_H

#include "KaGeTol.h"

// Settings shared by all geometry: the tolerance used where a caller gives none.
class KA_EXPORT KaGeContext
{
public:
  static KaGeTol gTol;
  // The tolerance below which a length counts as zero (normalising, points at the origin).
  static KaGeTol gZeroTol;
  // Told of every error the geometry detects before it is thrown; a host may log or ignore it.
  static void (*gErrorFunc)(const char* description);
};

#endif
