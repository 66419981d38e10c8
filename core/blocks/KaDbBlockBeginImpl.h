#ifndef KA_DB_BLOCK_BEGIN_IMPL_H
#define KA_DB_BLOCK_BEGIN_IMPL_H

#include "KaDbEntityImpl.h"
#include "KaGePoint3d.h"

class KaDbBlockBegin;
class KaDbBlockTableRecord;

// What a BLOCK of a file says of its block, kept until the block takes it (a file's BLOCK may come before
// its owner is known).
class KA_EXPORT KaDbBlockBeginImpl : public KaDbEntityImpl
{
public:
  static KaDbBlockBeginImpl* getImpl(const KaDbBlockBegin* pMarker);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  // The block takes the data read; false when nothing was read.
  bool applyTo(KaDbBlockTableRecord* pRecord, KaDb::DwgVersion version);

  KaString m_pendingName;
  KaString m_path;
  KaString m_comments;
  KaGePoint3d m_origin;
  KaInt16 m_flags = 0;
  KaInt16 m_unloaded = 0;
  bool m_inBlockData = false;
  bool m_read = false;
};

#endif
