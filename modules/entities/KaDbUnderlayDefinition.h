#ifndef KA_DB_UNDERLAY_DEFINITION_H
#define KA_DB_UNDERLAY_DEFINITION_H

#include "KaDbObject.h"

// What an underlay shows: a sheet, page or model (its name) of a file outside the drawing (its path:
// data only, the file is never opened). The kinds (PDF, DWF, DGN) are the classes derived from it, each
// kept in its own dictionary of the named-objects dictionary.
class KaDbUnderlayDefinition : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbUnderlayDefinition);

  KaDbUnderlayDefinition();

  KaString sourceFileName() const;
  void setSourceFileName(const KaString& path);
  KaString itemName() const;
  void setItemName(const KaString& name);

  // The dictionary of the named-objects dictionary a definition of this class is kept in, made when
  // missing; a null database fails with eNoDatabase, a class that is no kind of definition with eInvalidInput.
  static KaDbObjectId dictionaryOf(KaDbDatabase* pDb, const KaRxClass* pKind, bool create);

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbUnderlayDefinitionPtr = KaSmartPtr<KaDbUnderlayDefinition>;

#endif
