#ifndef KA_TEST_GRIPS_TEXT_H
#define KA_TEST_GRIPS_TEXT_H

#include "KaDbEntity.h"
#include "KaDbGripData.h"

#include <string>

// The answer to asking the part's grips, then each grip as "x,y,z"; the grips too where pGrips is given.
inline std::string kaTestGripsText(const KaDbEntity* p, const KaDbFullSubentPath& path,
                                   KaDbGripDataPtrArray* pGrips = nullptr)
{
  KaDbGripDataPtrArray grips;
  std::string text = std::to_string(int(p->getGripPointsAtSubentPath(path, grips, 1.0, 3, KaGeVector3d::kZAxis, 0)));
  for (const KaDbGripDataPtr& grip : grips)
  {
    const KaGePoint3d& q = grip->gripPoint();
    text += " " + std::to_string(int(q.x)) + "," + std::to_string(int(q.y)) + "," + std::to_string(int(q.z));
  }
  if (pGrips)
    *pGrips = grips;
  return text;
}

#endif
