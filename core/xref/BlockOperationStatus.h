#ifndef BLOCK_OPERATION_STATUS_H
#define BLOCK_OPERATION_STATUS_H

#include "KaDbBlockTableRecordImpl.h"

// Keeps one operation (a bit of the block's status word: 0x20 drawing, 0x40 extents, 0x80 an xref load or
// detach) from entering a block it is already working on, in the same thread; the bit goes with the guard.
class KA_EXPORT BlockOperationStatus
{
public:
  explicit BlockOperationStatus(KaUInt16 operationBit) : m_bit(operationBit) {}
  ~BlockOperationStatus()
  {
    if (m_pBlock)
      m_pBlock->setFlags(m_bit, 0);
  }
  BlockOperationStatus(const BlockOperationStatus&) = delete;
  BlockOperationStatus& operator=(const BlockOperationStatus&) = delete;

  // True (and nothing taken) when the block carries the bit already; else the bit is set until the end.
  bool isReentered(KaDbBlockTableRecordImpl* pBlock)
  {
    if (pBlock->getFlags(m_bit))
      return true;
    pBlock->setFlags(m_bit, m_bit);
    m_pBlock = pBlock;
    return false;
  }

private:
  KaDbBlockTableRecordImpl* m_pBlock = nullptr;
  KaUInt16 m_bit;
};

#endif
