#include "KaDbDiffUndoSwitch.h"
#include "KaDbQuietOpen.h"

// Unsynchronised on purpose: it is set by the host before databases record undo.
static bool g_DiffUndoEnabled = false;

bool kadbIsDiffUndoEnabled()
{
  return g_DiffUndoEnabled;
}

void kadbSetDiffUndoEnabled(bool enabled)
{
  g_DiffUndoEnabled = enabled;
  kadbQuietConditionsChanged();
}
