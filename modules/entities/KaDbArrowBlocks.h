#ifndef KA_DB_ARROW_BLOCKS_H
#define KA_DB_ARROW_BLOCKS_H

#include "KaDbObjectId.h"
#include "KaString.h"

class KaDbDatabase;

// The block of an arrow by name, as dimension styles and their variables name them: found with or without
// its underscore, else, for one of the 19 built-in arrows, made as "_" and the arrow's name, drawn a unit
// long with its tip at the origin pointing along +x, its lines on layer 0 by block. Null for "." and the
// empty name and for any other name the drawing has no block of.
KaDbObjectId kadbArrowBlock(KaDbDatabase* pDb, const KaString& name);

#endif
