// A drawing's external-reference symbol mapping as members of the drawing. The work is the xref layer's,
// which sits above the database, so the members live with the composition root.
#include "KaDbDatabase.h"

#include "KaDbXrefSymbols.h"

void KaDbDatabase::restoreOriginalXrefSymbols()
{
  KaDbXrefSymbols::restoreOriginalXrefSymbols(this);
}

void KaDbDatabase::restoreForwardingXrefSymbols()
{
  KaDbXrefSymbols::restoreForwardingXrefSymbols(this);
}
