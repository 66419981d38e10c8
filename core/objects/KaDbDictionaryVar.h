#ifndef KA_DB_DICTIONARY_VAR_H
#define KA_DB_DICTIONARY_VAR_H

#include "KaDbObject.h"
#include "KaGePoint2d.h"
#include "KaGePoint3d.h"

// A named variable of a drawing kept as an object; the value is text with typed accessors.
class KA_EXPORT KaDbDictionaryVar : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbDictionaryVar);

  KaDbDictionaryVar();

  KaInt16 getSchema() const;
  void setSchema(KaInt16 schema);
  KaString value() const;

  void setValue(const KaString& value);
  void setValue(const wchar_t* value) { setValue(KaString(value)); }
  void setValue(int value);
  void setValue(bool value);
  void setValue(double value);
  void setValue(const KaGePoint2d& value);
  void setValue(const KaGePoint3d& value);

  bool valueAs(int& value) const;
  bool valueAs(bool& value) const;
  bool valueAs(double& value) const;
  bool valueAs(KaGePoint2d& value) const;
  bool valueAs(KaGePoint3d& value) const;

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;

private:
  // Refuses a magnitude of 1e100 or more with the invalid-value error naming the variable.
  void checkValue(double value) const;
  KaString variableName() const;
};

using KaDbDictionaryVarPtr = KaSmartPtr<KaDbDictionaryVar>;

#endif
