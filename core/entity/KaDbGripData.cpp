/*
 * Holds the grip's optional base point, its flag bits and the guarded calls of its two callbacks.
 */
#include "KaDbGripData.h"

void KaDbGripData::setAlternateBasePoint(const KaGePoint3d* pPoint)
{
  // The point is copied, so the caller's need not outlive the call.
  if (pPoint)
    m_alternateBase = *pPoint;
  else
    m_alternateBase.reset();
}

void KaDbGripData::setFlag(GripFlags flag, bool on)
{
  m_flags = on ? (m_flags | flag) : (m_flags & ~unsigned(flag));
}

void KaDbGripData::notifyStatus(const KaDbObjectId& entityId, GripStatus status)
{
  if (m_pOpStatus)
    m_pOpStatus(this, entityId, status);
}

KaString KaDbGripData::toolTip()
{
  return m_pToolTip ? m_pToolTip(this) : KaString();
}
