#ifndef KA_DB_ABSTRACT_VIEW_TABLE_RECORD_DESCRIPTION_H
#define KA_DB_ABSTRACT_VIEW_TABLE_RECORD_DESCRIPTION_H

// The view part that VIEW and VPORT records file after the record part and before their own fields:
// DWG only (each class writes its DXF groups in its own order). Include it in the record's source, after
// KaDbSymbolTableRecordDescription.h:
//
//   std::tuple_cat(kaSymbolRecordSteps<KaDbXRecord>(L"AcDbXRecord"), kaAbstractViewSteps<KaDbXRecord>(), ...)

#include "KaDbAbstractViewTableRecordImpl.h"
#include "KaDbSymbolTableRecordDescription.h"

template <class Object>
KaResult kadbAbstractViewDwgIn(Object* pRecord, KaDbDwgFiler* pFiler)
{
  KaDbAbstractViewTableRecordImpl* p = KaDbAbstractViewTableRecordImpl::getImpl(pRecord);
  p->m_height = pFiler->rdDouble();
  p->m_width = pFiler->rdDouble();
  p->KaViInfo::dwgInFields(pFiler);
  return eOk;
}

template <class Object>
void kadbAbstractViewDwgOut(const Object* pRecord, KaDbDwgFiler* pFiler)
{
  const KaDbAbstractViewTableRecordImpl* p = KaDbAbstractViewTableRecordImpl::getImpl(pRecord);
  pFiler->wrDouble(p->m_height);
  pFiler->wrDouble(p->m_width);
  p->KaViInfo::dwgOutFields(pFiler);
}

template <class Object>
constexpr auto kaAbstractViewSteps()
{
  return std::tuple(kaCustom<Object>("view", &kadbAbstractViewDwgIn<Object>, &kadbAbstractViewDwgOut<Object>,
                                     nullptr, nullptr));
}

#endif
