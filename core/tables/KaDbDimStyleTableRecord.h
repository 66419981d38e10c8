#ifndef KA_DB_DIM_STYLE_TABLE_RECORD_H
#define KA_DB_DIM_STYLE_TABLE_RECORD_H

#include "KaDbFixedClassMembers.h"
#include "KaDbSymbolTableRecord.h"
#include "KaDimensionInfo.h"

// A dimension style: a named set of the 78 dimension variables. Older files name the arrow blocks
// (groups 5, 6, 7) where newer ones point at their block records; a name that finds no block is kept
// as read.
class KA_EXPORT KaDbDimStyleTableRecord : public KaDbSymbolTableRecord
{
public:
  KA_DB_DECLARE_FIXED_MEMBERS(KaDbDimStyleTableRecord);

  KaDbDimStyleTableRecord();

  // One getter and one setter per variable, in the table's order. The setters store what they are
  // given: the audit judges the values.
#define KA_DIM_STYLE_ACCESSORS(Name, name, Type, ...) \
  virtual Type name() const;                         \
  virtual void set##Name(Type value);
  KA_DIMENSION_VARIABLES(KA_DIM_STYLE_ACCESSORS)
#undef KA_DIM_STYLE_ACCESSORS

  // The legacy forms, derived from the pairs that replaced them.
  int dimfit() const;
  void setDimfit(int value);
  int dimunit() const;
  void setDimunit(int value);

  // The arrow block name of DIMBLK (0), DIMBLK1 (1) or DIMBLK2 (2) as an older file gave it, while
  // no block record stands for it; empty otherwise.
  KaString arrowBlockName(int which) const;

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
  KaResult dxfInFields_R12(KaDbDxfFiler* pFiler) override;
  void dxfOutFields_R12(KaDbDxfFiler* pFiler) const override;

protected:
  explicit KaDbDimStyleTableRecord(KaDbSymbolTableRecordImpl* pImpl);
};

using KaDbDimStyleTableRecordPtr = KaSmartPtr<KaDbDimStyleTableRecord>;

#endif
