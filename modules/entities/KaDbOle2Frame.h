#ifndef KA_DB_OLE2_FRAME_H
#define KA_DB_OLE2_FRAME_H

#include "KaDbOleFrame.h"
#include "KaGePoint3d.h"

// An OLE object of R14 and later drawings (OLE2FRAME): the frame's version and data (KaDbOleFrame), the
// application it comes from (2000 on), its corners, its kind (link, embedded, static) and the space it was
// made in. Older versions take it as their writer does newer entities (a proxy for R13, left out of R12,
// named). Its DWG file form waits: no drawing to pin its layout against (a DWG save leaves it out, named;
// a DWG file's frame stays carried).
class KaDbOle2Frame : public KaDbOleFrame
{
public:
  KA_DECLARE_MEMBERS(KaDbOle2Frame);

  enum Type
  {
    kLink = 1,
    kEmbedded = 2,
    kStatic = 3,
  };

  KaDbOle2Frame();

  KaString userType() const;
  void setUserType(const KaString& type);
  KaGePoint3d upperLeft() const;
  KaGePoint3d lowerRight() const;
  void setCorners(const KaGePoint3d& upperLeft, const KaGePoint3d& lowerRight);
  KaInt16 oleType() const;
  // Refused (invalid input) beyond link, embedded and static.
  KaResult setOleType(KaInt16 type);
  // 0: made in model space, 1: in paper space.
  KaInt16 tileMode() const;
  KaResult setTileMode(KaInt16 mode);

  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;

  KA_ENTITY_DECLARE_FILING;

protected:
  // Its frame, the rectangle of its corners (the object's own picture is not drawn).
  bool subWorldDraw(KaGiWorldDraw* pWd) const override;
};

using KaDbOle2FramePtr = KaSmartPtr<KaDbOle2Frame>;

#endif
