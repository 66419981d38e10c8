#ifndef KA_DB_FIELD_OBJECT_H
#define KA_DB_FIELD_OBJECT_H

#include "KaDbField.h"
#include "KaDbFieldValue.h"

#include <utility>
#include <vector>

// A field (class "AcDbField", DXF FIELD): the code of an evaluator (a date, a variable, a text made of
// child fields), the fields it owns and the objects it names, its flags and state, the data its evaluator
// keeps by key and the value it was last evaluated to with that value's text. Nothing is evaluated
// here: what the file holds is kept. Drawings before 2004 cannot hold it (a proxy, or left out for R12).
class KaDbFieldObject : public KaDbField
{
public:
  KA_DECLARE_MEMBERS(KaDbFieldObject);

  KaDbFieldObject();

  KaResult postInDatabase(KaDbDatabase* pDb) override;

  KaString evaluatorId() const;
  void setEvaluatorId(const KaString& id);
  KaString fieldCode() const;
  void setFieldCode(const KaString& code);
  // Owned by this field (hard ownership).
  std::vector<KaDbObjectId> childIds() const;
  void setChildIds(const std::vector<KaDbObjectId>& ids);
  std::vector<KaDbObjectId> objectIds() const;
  void setObjectIds(const std::vector<KaDbObjectId>& ids);
  // Evaluation option, filing option, state and evaluation status flags, evaluation error code.
  KaInt32 evaluationOptions() const;
  void setEvaluationOptions(KaInt32 flags);
  KaInt32 state() const;
  void setState(KaInt32 state);
  KaInt32 evaluationStatus() const;
  KaString evaluationErrorMessage() const;
  void setEvaluationStatus(KaInt32 status, KaInt32 errorCode, const KaString& message);
  const KaDbFieldValue& value() const;
  // The value and the text it was formatted to.
  void setValue(const KaDbFieldValue& value, const KaString& text);
  KaString valueText() const;
  std::vector<std::pair<KaString, KaDbFieldValue>> data() const;
  void setData(const std::vector<std::pair<KaString, KaDbFieldValue>>& data);

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbFieldObjectPtr = KaSmartPtr<KaDbFieldObject>;

#endif
