#include "KaGsRecordingView.h"

#include <algorithm>

void KaGsRecordingView::setView(const KaGePoint3d& position, const KaGePoint3d& target, const KaGeVector3d& upVector,
                                double fieldWidth, double fieldHeight, Projection projection)
{
  m_position = position;
  m_target = target;
  m_up = upVector;
  m_fieldWidth = fieldWidth;
  m_fieldHeight = fieldHeight;
  m_perspective = projection == kPerspective;
}

void KaGsRecordingView::setViewport(const KaGePoint2d& lowerLeft, const KaGePoint2d& upperRight)
{
  m_lowerLeft = lowerLeft;
  m_upperRight = upperRight;
}

void KaGsRecordingView::getViewport(KaGePoint2d& lowerLeft, KaGePoint2d& upperRight) const
{
  lowerLeft = m_lowerLeft;
  upperRight = m_upperRight;
}

bool KaGsRecordingView::add(KaGiDrawable* pDrawable, KaGsModel* pModel)
{
  if (!pDrawable)
    return false;
  m_drawables.push_back({pDrawable, pModel});
  return true;
}

bool KaGsRecordingView::erase(KaGiDrawable* pDrawable)
{
  auto it = std::find_if(m_drawables.begin(), m_drawables.end(),
                         [pDrawable](const RootDrawable& d) { return d.pDrawable == pDrawable; });
  if (it == m_drawables.end())
    return false;
  m_drawables.erase(it);
  return true;
}

void KaGsRecordingView::setLineweightEnum(int count, const std::uint8_t* pWidths)
{
  m_lineweights.assign(pWidths, pWidths + std::max(count, 0));
  m_lineweightScale = 0.0;
  ++m_lineweightChanges;
}

void KaGsRecordingView::setLineweightToDcScale(double scale)
{
  m_lineweights.clear();
  m_lineweightScale = scale;
  ++m_lineweightChanges;
}
