#ifndef KA_DB_LAYOUT_PAPER_P_E_H
#define KA_DB_LAYOUT_PAPER_P_E_H

#include "KaGePoint3d.h"
#include "KaRxMembers.h"

class KaDbLayout;
class KaGiWorldDraw;

// Lets a module draw a layout's sheet its own way. Attached to the layout class by that module; each
// operation gets the four corners of its rectangle and answers true when it drew that part itself, so
// the layout leaves its own drawing of it out.
class KA_EXPORT KaDbLayoutPaperPE : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbLayoutPaperPE);

  virtual bool drawPaperBackground(const KaDbLayout* pLayout, KaGiWorldDraw* pWd, const KaGePoint3d paper[4]) = 0;
  virtual bool drawPaperOutline(const KaDbLayout* pLayout, KaGiWorldDraw* pWd, const KaGePoint3d paper[4]) = 0;
  virtual bool drawMarginOutline(const KaDbLayout* pLayout, KaGiWorldDraw* pWd, const KaGePoint3d margin[4]) = 0;
};

#endif
