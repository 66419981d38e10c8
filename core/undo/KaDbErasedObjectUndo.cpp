/*
 * Does nothing with either argument, so a null one is accepted too.
 */
#include "KaDbErasedObjectUndo.h"

void saveErasedObjectForUndo(KaDbObject*, KaDbUndoFiler*)
{
}
