#ifndef KA_DB_CURRENT_SPACE_VARIABLES_H
#define KA_DB_CURRENT_SPACE_VARIABLES_H

#include "KaDbObjectId.h"
#include "KaResBuf.h"

class KaDbDatabase;
class KaDbVisualStyle;

// The system variables of the current space: CTAB (the current layout), CVPORT (the number of the active
// viewport), ANNOALLVISIBLE of a layout, the value of the current annotation scale, DIMANNO and the 28 VS*
// variables of the active viewport's visual style. The database asks for them through the space source
// of its quasi variables, which install hands over, together with the visual styles' check of what shows
// them.
class KA_EXPORT KaDbCurrentSpaceVariables
{
public:
  static KaResBufPtr getVariable(const KaDbDatabase* pDb, const wchar_t* name);
  static void applyVariable(KaDbDatabase* pDb, const wchar_t* name, const KaResBuf* pValue);

  // Model space: 2 plus the place of the active record among the "*Active" records by handle; a layout:
  // its active viewport's number (1 the sheet).
  static KaInt16 cvport(const KaDbDatabase* pDb);

  // The visual style the active viewport shows ("2dWireframe" when it names none), open for read; 20 when
  // there is none at all.
  static KaSmartPtr<KaDbVisualStyle> currentVisualStyle(const KaDbDatabase* pDb);
  // A named style is never edited: the active viewport first gets an anonymous copy of it.
  static KaSmartPtr<KaDbVisualStyle> visualStyleForEdit(KaDbDatabase* pDb);
  static bool isAnonimousVisualStyle(const KaDbVisualStyle* pStyle);
  // Whether a viewport record, view, layout viewport or a layout's shade plot names the style.
  static bool doesVisualStyleHaveReferences(const KaDbDatabase* pDb, const KaDbObjectId& styleId);

  static void install();
  static void uninstall();
};

#endif
