/*
 * Copies a view's camera and later tells whether the view still has it. Both methods go through
 * the same values, so one added to set() must also be added to isUpToDate(). The two-dimensional
 * flag takes no part in the comparison.
 */
#include "KaGsViewUpdateParameters.h"
#include "KaGsView.h"

void KaGsViewUpdateParameters::set(const KaGsView* pView)
{
  m_position = pView->position();
  m_target = pView->target();
  m_up = pView->upVector();
  m_fieldWidth = pView->fieldWidth();
  m_fieldHeight = pView->fieldHeight();
  m_perspective = pView->isPerspective();
}

bool KaGsViewUpdateParameters::isUpToDate(const KaGsView* pView) const
{
  const KaGePoint3d position = pView->position();
  const KaGePoint3d target = pView->target();
  const KaGeVector3d up = pView->upVector();
  return position.x == m_position.x && position.y == m_position.y && position.z == m_position.z &&
         target.x == m_target.x && target.y == m_target.y && target.z == m_target.z && up.x == m_up.x &&
         up.y == m_up.y && up.z == m_up.z && pView->fieldWidth() == m_fieldWidth &&
         pView->fieldHeight() == m_fieldHeight && pView->isPerspective() == m_perspective;
}
