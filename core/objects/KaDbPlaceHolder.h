#ifndef KA_DB_PLACE_HOLDER_H
#define KA_DB_PLACE_HOLDER_H

#include "KaDbObject.h"

// An object with no data: it only gives a dictionary entry an id that others can point to.
class KA_EXPORT KaDbPlaceHolder : public KaDbObject
{
public:
  // A fixed DWG type: the descriptor lives in the DWG class map's table.
  static KaRxClass* desc();
  KaRxClass* isA() const override;
  KaRxObject* queryX(const KaRxClass* pClass) const override;
  static KaRxObjectPtr pseudoConstructor();
  static KaSmartPtr<KaDbPlaceHolder> cast(const KaRxObject* pObject);
  static KaSmartPtr<KaDbPlaceHolder> createObject();

  KaDbPlaceHolder();

  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbPlaceHolderPtr = KaSmartPtr<KaDbPlaceHolder>;

#endif
