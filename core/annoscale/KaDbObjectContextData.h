#ifndef KA_DB_OBJECT_CONTEXT_DATA_H
#define KA_DB_OBJECT_CONTEXT_DATA_H

#include "KaDbObject.h"
#include "KaDbObjectContext.h"

class KaDbObjectContextDataImpl;

// What an annotative object keeps for one context (one annotation scale): the base of the context data
// of every annotative kind. A working copy lives with its object's context data manager; the kinds that
// derive from it add their own values and their filing.
class KA_EXPORT KaDbObjectContextData : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbObjectContextData);

  bool fileToExtensionDictionary() const;
  void setFileToExtensionDictionary(bool on);
  bool isDefaultContextData() const;
  void setIsDefault(bool on);
  bool isModified() const;
  void setModified(bool on);

  // The data part alone (context data filed inline by its object's manager).
  virtual KaResult dwgInContextData(KaDbDwgFiler* pFiler);
  virtual void dwgOutContextData(KaDbDwgFiler* pFiler) const;
  virtual KaDbObjectContextPtr context() const;
  // False without a context; else whether the two contexts have one identifier.
  virtual bool matchesContext(const KaDbObjectContext* pContext) const;
  virtual void setContext(const KaDbObjectContext* pContext);
  virtual void setContextToNull();

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;

protected:
  explicit KaDbObjectContextData(KaDbObjectContextDataImpl* pImpl);
};

using KaDbObjectContextDataPtr = KaSmartPtr<KaDbObjectContextData>;

#endif
