#ifndef KA_GS_BLOCK_CONTENTS_DRAWABLE_H
#define KA_GS_BLOCK_CONTENTS_DRAWABLE_H

#include "KaDbObjectId.h"
#include "KaGiDrawable.h"

// The entities of a block record drawn one after another in stored order, for a device that is handed a
// space to show (the record itself draws in draw order).
class KA_EXPORT KaGsBlockContentsDrawable : public KaGiDrawable
{
public:
  explicit KaGsBlockContentsDrawable(const KaDbObjectId& blockId) : m_blockId(blockId) {}

  bool worldDraw(KaGiWorldDraw* pWd) const override;

private:
  KaDbObjectId m_blockId;
};

#endif
