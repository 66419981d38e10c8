#ifndef KA_DB_SH_SWEEP_IMPL_H
#define KA_DB_SH_SWEEP_IMPL_H

#include "KaBinaryData.h"
#include "KaDbObjectImpl.h"
#include "KaDbShNodeData.h"
#include "KaGePoint3d.h"

class KaDbShSweep;

// The record of a history's sweep, filed as KaDbClassDescription<KaDbShSweep> says.
class KaDbShSweepImpl : public KaDbObjectImpl
{
public:
  static KaDbShSweepImpl* getImpl(const KaDbShSweep* pObject);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;

  // An entity's DWG data: its type, the count of bits and the bytes as the file gave them (a DXF file
  // gives a byte more than the bits take).
  struct Swept
  {
    KaInt32 type = 0;
    KaInt32 bits = 0;
    KaBinaryData bytes;
  };

  KaDbShNodeData m_node;
  KaInt32 m_major = 33;
  KaInt32 m_minor = 29;
  KaGePoint3d m_basePoint;
  Swept m_swept[2]; // profile, path
  // 42 draft angle, 43 start draft distance, 44 end draft distance, 45 twist angle, 48 scale, 49 align angle
  double m_reals[6] = {0, 0, 0, 0, 1, 0};
  double m_profileTransform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  double m_pathTransform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  bool m_solid = true;
  KaInt16 m_alignment = 0;
  KaInt16 m_misc = 0;
  bool m_flags[5] = {}; // 292..296
  KaGePoint3d m_referenceVector;
};

#endif
