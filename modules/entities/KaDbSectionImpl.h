/*
 * Holds the stored state of a section plane, with starting values that stand until a setter or a
 * filer replaces them.
 */
#ifndef KA_DB_SECTION_IMPL_H
#define KA_DB_SECTION_IMPL_H

#include "KaCmColor.h"
#include "KaDbDxfReadState.h"
#include "KaDbEntityImpl.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

#include <vector>

class KaDbSection;

// The record of a SECTIONOBJECT, filed as KaDbClassDescription<KaDbSection> says (KaDbSection.cpp).
class KaDbSectionImpl : public KaDbEntityImpl
{
public:
  static KaDbSectionImpl* getImpl(const KaDbSection* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  KaInt32 m_state = 1;
  KaInt32 m_flags = 0;
  KaString m_name;
  // Starts as the unit Z axis, so it is a unit vector, as the setter keeps it, before anything is
  // set.
  KaGeVector3d m_verticalDir{0.0, 0.0, 1.0};
  double m_topHeight = 0.0;
  double m_bottomHeight = 0.0;
  // A percentage, within the 0..100 that the setter accepts.
  KaInt16 m_transparency = 70;
  KaCmColor m_color;
  std::vector<KaGePoint3d> m_vertices;
  std::vector<KaGePoint3d> m_backVertices;
  KaDbHardOwnershipId m_settingsId;
};

#endif
