#ifndef KA_DB_M_INSERT_BLOCK_IMPL_H
#define KA_DB_M_INSERT_BLOCK_IMPL_H

#include "KaDbBlockReferenceImpl.h"

class KaDbMInsertBlock;

// The rows and columns of a multiple insert, on top of the insert's state.
class KA_EXPORT KaDbMInsertBlockImpl : public KaDbBlockReferenceImpl
{
public:
  static KaDbMInsertBlockImpl* getImpl(const KaDbMInsertBlock* pInsert);

  const wchar_t* dxfMarker() const override { return L"AcDbMInsertBlock"; }
  bool readOwnGroup(KaDbDxfFiler* pFiler, int groupCode) override;
  void writeOwnGroups(KaDbDxfFiler* pFiler, bool r12) const override;
  void dwgInOwn(KaDbDwgFiler* pFiler) override;
  void dwgOutOwn(KaDbDwgFiler* pFiler) const override;

  // As files give them (a count below 1 is kept, not made up).
  KaInt16 m_columns = 1;
  KaInt16 m_rows = 1;
  double m_columnSpacing = 0.0;
  double m_rowSpacing = 0.0;
};

#endif
