#ifndef KA_DB_DICTIONARY_WITH_DEFAULT_H
#define KA_DB_DICTIONARY_WITH_DEFAULT_H

#include "KaDbDictionary.h"

// A dictionary that also names one of its entries as the default; the default is not kept in step
// with the entries.
class KA_EXPORT KaDbDictionaryWithDefault : public KaDbDictionary
{
public:
  KA_DECLARE_MEMBERS(KaDbDictionaryWithDefault);

  KaDbDictionaryWithDefault();

  KaDbObjectId defaultId() const;
  void setDefaultId(const KaDbObjectId& id);

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbDictionaryWithDefaultPtr = KaSmartPtr<KaDbDictionaryWithDefault>;

#endif
