/*
 * Keeps the data of a placed image in a KaDbRasterImageImpl record and gives checked access to it:
 * getters assert read access, and setters that can refuse a value test it before asking for write
 * access. dxfReadOwn fills the same record without those tests, so audit repeats them later and
 * can repair what fails. pixelToWorld turns pixel coordinates into world points from the origin,
 * the two pixel vectors and the size, and the extents are built by running the outline through it.
 * An empty clip list reads as the whole image.
 */
#include "KaDbRasterImage.h"
#include "KaDbRasterImageImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaDbRasterImageSteps.h"
#include "KaGeExtents3d.h"

// This specialization must stand ahead of the constructor and the filing methods, because they
// instantiate templates that look it up. The static_assert makes an unsound step list a compile
// error instead of a bad file.
template <>
struct KaDbClassDescription<KaDbRasterImage>
{
  using Base = KaDbEntity;
  using Impl = KaDbRasterImageImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr bool kDxfReadApart = true;
  static constexpr auto kSteps = kaRasterImageSteps<KaDbRasterImage>(L"AcDbRasterImage");
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbRasterImage, KaDbEntity, L"AcDbRasterImage", L"IMAGE", KaDb::kDHL_R14, 0, 2175, L"ISM", 0)

namespace
{
bool finite(const KaGeVector3d& v)
{
  return kaEntityFinite(v);
}

// Parallel vectors are caught by their cross product: (2, 0, 0) and (4, 0, 0) are both nonzero,
// but their product is zero and they span no plane. Finiteness is tested first, so the later tests
// work on finite components.
bool usableAxes(const KaGeVector3d& u, const KaGeVector3d& v)
{
  return finite(u) && finite(v) && !u.isZeroLength() && !v.isZeroLength() && !u.crossProduct(v).isZeroLength();
}

// The finite test is needed for infinity, which would pass the comparison with zero; NaN fails
// either one.
bool positive(const KaGeVector2d& v)
{
  return std::isfinite(v.x) && std::isfinite(v.y) && v.x > 0.0 && v.y > 0.0;
}
} // namespace

// The cast is unchecked. It holds because both constructors take or make a KaDbRasterImageImpl, so
// a derived class must pass a record derived from it. A const image still yields a writable
// record, which leaves the access asserts to the callers.
KaDbRasterImageImpl* KaDbRasterImageImpl::getImpl(const KaDbRasterImage* pImage)
{
  return static_cast<KaDbRasterImageImpl*>(KaDbObjectImpl::getImpl(pImage));
}

int KaDbRasterImageImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbRasterImage>(this, pFiler, groupCode, pData);
}

// Returns true once the group's value has been taken from the filer, and false with nothing read
// for a group that is not handled here. Values are stored as they come, even out of range ones.
bool KaDbRasterImageImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  switch (groupCode)
  {
  case 11:
    pFiler->rdVector3d(m_u);
    return true;
  case 12:
    pFiler->rdVector3d(m_v);
    return true;
  case 13:
    pFiler->rdVector2d(m_size);
    return true;
  case 71:
    m_clipType = pFiler->rdInt16();
    return true;
  // The count is read to move past it and then dropped, since the list grows by one for each group
  // 14. Clearing here makes the points that follow replace an earlier boundary: 91 with value 2
  // and two groups 14 leave exactly two points.
  case 91:
    pFiler->rdInt32();
    m_clip.clear();
    return true;
  case 14:
  {
    KaGePoint2d point;
    pFiler->rdPoint2d(point);
    m_clip.push_back(point);
    return true;
  }
  case 290:
    m_clipInverted = pFiler->rdBool();
    return true;
  default:
    return false;
  }
}

// Whole numbers are pixel centres, so the edges lie half a pixel outside the first and last ones:
// an image of 640 by 480 gives (-0.5, -0.5) and (639.5, 479.5). The result is two opposite
// corners, the form a kRect boundary has.
std::vector<KaGePoint2d> KaDbRasterImageImpl::wholeImage() const
{
  return {KaGePoint2d(-0.5, -0.5), KaGePoint2d(m_size.x - 0.5, m_size.y - 0.5)};
}

// Problems are reported in either mode, but the record changes only when fixErrors() is true. The
// size is handled before the clip boundary because the boundary's repair is computed from the
// size.
void KaDbRasterImageImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbEntityImpl::audit(pAudit);
  const wchar_t* name = dxfTypeName();
  kaEntityAuditPoint(pAudit, m_id, name, L"origin", m_origin, KaGePoint3d::kOrigin);
  // The vectors are judged and replaced as a pair, since one that is fine alone can still be
  // parallel to the other.
  if (!usableAxes(m_u, m_v))
  {
    kaEntityAuditFinding(pAudit, m_id, name, L"pixel vectors " + kaEntityText(m_u) + L" " + kaEntityText(m_v),
                         KaString(L"not two finite directions"), KaString(L"set to the X and Y axes"));
    if (pAudit->fixErrors())
    {
      m_u = KaGeVector3d(1.0, 0.0, 0.0);
      m_v = KaGeVector3d(0.0, 1.0, 0.0);
    }
  }
  if (!positive(m_size))
  {
    kaEntityAuditFinding(pAudit, m_id, name, KaString().format(L"size (%g, %g)", m_size.x, m_size.y),
                         KaString(L"not positive"), KaString(L"set to (1, 1)"));
    if (pAudit->fixErrors())
      m_size = KaGeVector2d(1.0, 1.0);
  }
  // The stored byte is signed, so both ends of the range need testing. A brightness of 120 is
  // reported and becomes 50, while a fade of -1 becomes 0.
  const auto percent = [&](const wchar_t* what, KaInt8& value, KaInt8 fixed) {
    if (value >= 0 && value <= 100)
      return;
    kaEntityAuditFinding(pAudit, m_id, name, KaString(what) + KaString().format(L" %d", value),
                         KaString(L"not in [0, 100]"), KaString().format(L"set to %d", fixed));
    if (pAudit->fixErrors())
      value = fixed;
  };
  percent(L"brightness", m_brightness, 50);
  percent(L"contrast", m_contrast, 50);
  percent(L"fade", m_fade, 0);
  // An empty list is sound for a rectangle, because readers of the boundary take it as the whole
  // image, but not for a polygon. A type that is neither kRect nor kPoly fails whatever its points
  // are, and so does a kRect with three points.
  bool clipSound = m_clipType == KaDbRasterImage::kRect   ? m_clip.size() == 2 || m_clip.empty()
                   : m_clipType == KaDbRasterImage::kPoly ? m_clip.size() >= 3
                                                          : false;
  // One point that is not finite condemns the whole boundary; points are not dropped singly, which
  // could leave too few for the type.
  for (const KaGePoint2d& point : m_clip)
    clipSound = clipSound && std::isfinite(point.x) && std::isfinite(point.y);
  if (!clipSound)
  {
    kaEntityAuditFinding(pAudit, m_id, name,
                         KaString().format(L"clip boundary of type %d with %d points", m_clipType,
                                           static_cast<int>(m_clip.size())),
                         KaString(L"not a rectangle of two corners or a polygon of three finite points or more"),
                         KaString(L"set to the whole image"));
    if (pAudit->fixErrors())
    {
      // Type and points are replaced together because they must agree: wholeImage() returns two
      // corners, which would be unsound under kPoly.
      m_clipType = KaDbRasterImage::kRect;
      m_clip = wholeImage();
    }
  }
}

KaDbRasterImage::KaDbRasterImage() : KaDbRasterImage(new KaDbRasterImageImpl) {}

// The defaults of this class's description are written into the record handed in, so a derived
// class that passes its own record gets them too, before its own constructor body runs.
KaDbRasterImage::KaDbRasterImage(KaDbRasterImageImpl* pImpl) : KaDbEntity(pImpl)
{
  kadbDescribedDefaults<KaDbRasterImage>(*pImpl);
}

KaDbObjectId KaDbRasterImage::imageDefId() const
{
  assertReadEnabled();
  return KaDbRasterImageImpl::getImpl(this)->m_defId;
}

void KaDbRasterImage::setImageDefId(const KaDbObjectId& id)
{
  assertWriteEnabled();
  KaDbRasterImageImpl::getImpl(this)->m_defId = id;
}

KaDbObjectId KaDbRasterImage::reactorId() const
{
  assertReadEnabled();
  return KaDbRasterImageImpl::getImpl(this)->m_reactorId;
}

void KaDbRasterImage::setReactorId(const KaDbObjectId& id)
{
  assertWriteEnabled();
  KaDbRasterImageImpl::getImpl(this)->m_reactorId = id;
}

KaGePoint3d KaDbRasterImage::origin() const
{
  assertReadEnabled();
  return KaDbRasterImageImpl::getImpl(this)->m_origin;
}

KaGeVector3d KaDbRasterImage::uVector() const
{
  assertReadEnabled();
  return KaDbRasterImageImpl::getImpl(this)->m_u;
}

KaGeVector3d KaDbRasterImage::vVector() const
{
  assertReadEnabled();
  return KaDbRasterImageImpl::getImpl(this)->m_v;
}

// The arguments are tested before assertWriteEnabled, so a refused call leaves the record as it
// was. Origin and vectors are set in one call so that no half-changed placement is seen.
KaResult KaDbRasterImage::setOrientation(const KaGePoint3d& origin, const KaGeVector3d& u, const KaGeVector3d& v)
{
  if (!kaEntityFinite(origin) || !usableAxes(u, v))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbRasterImageImpl* p = KaDbRasterImageImpl::getImpl(this);
  p->m_origin = origin;
  p->m_u = u;
  p->m_v = v;
  return eOk;
}

KaGeVector2d KaDbRasterImage::imageSize() const
{
  assertReadEnabled();
  return KaDbRasterImageImpl::getImpl(this)->m_size;
}

KaResult KaDbRasterImage::setImageSize(const KaGeVector2d& pixels)
{
  if (!positive(pixels))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbRasterImageImpl::getImpl(this)->m_size = pixels;
  return eOk;
}

int KaDbRasterImage::displayOptions() const
{
  assertReadEnabled();
  return KaDbRasterImageImpl::getImpl(this)->m_display;
}

// The value is narrowed to 16 bits and not compared with DisplayFlags. The kClip bit is stored
// apart from m_clipping, so setting it here does not change what isClipped() returns.
void KaDbRasterImage::setDisplayOptions(int flags)
{
  assertWriteEnabled();
  KaDbRasterImageImpl::getImpl(this)->m_display = static_cast<KaInt16>(flags);
}

bool KaDbRasterImage::isClipped() const
{
  assertReadEnabled();
  return KaDbRasterImageImpl::getImpl(this)->m_clipping != 0;
}

void KaDbRasterImage::setClipped(bool clipped)
{
  assertWriteEnabled();
  KaDbRasterImageImpl::getImpl(this)->m_clipping = clipped ? 1 : 0;
}

// The range is tested on the int, before the cast to KaInt8. Tested afterwards, 300 would
// typically have wrapped to 44 and been accepted.
#define KA_RASTER_IMAGE_PERCENT(Get, Set, Member)                                                            \
  int KaDbRasterImage::Get() const                                                                             \
  {                                                                                                            \
    assertReadEnabled();                                                                                       \
    return KaDbRasterImageImpl::getImpl(this)->Member;                                                         \
  }                                                                                                            \
  KaResult KaDbRasterImage::Set(int value)                                                                     \
  {                                                                                                            \
    if (value < 0 || value > 100)                                                                              \
      return eInvalidInput;                                                                                    \
    assertWriteEnabled();                                                                                      \
    KaDbRasterImageImpl::getImpl(this)->Member = static_cast<KaInt8>(value);                                   \
    return eOk;                                                                                                \
  }
KA_RASTER_IMAGE_PERCENT(brightness, setBrightness, m_brightness)
KA_RASTER_IMAGE_PERCENT(contrast, setContrast, m_contrast)
KA_RASTER_IMAGE_PERCENT(fade, setFade, m_fade)
#undef KA_RASTER_IMAGE_PERCENT

KaDbRasterImage::ClipBoundaryType KaDbRasterImage::clipBoundaryType() const
{
  assertReadEnabled();
  // The record keeps the raw number a file gave, which may be none of the enumerators, so anything
  // but kRect and kPoly is reported as kInvalid.
  const KaInt16 type = KaDbRasterImageImpl::getImpl(this)->m_clipType;
  return type == kRect || type == kPoly ? static_cast<ClipBoundaryType>(type) : kInvalid;
}

// The caller gets a copy, and gets it whether or not clipping is switched on. An empty list is
// replaced by the two corners of the whole image, so the result is not empty.
std::vector<KaGePoint2d> KaDbRasterImage::clipBoundary() const
{
  assertReadEnabled();
  const KaDbRasterImageImpl* p = KaDbRasterImageImpl::getImpl(this);
  return p->m_clip.empty() ? p->wholeImage() : p->m_clip;
}

// The number of points must fit the type, so kInvalid is refused with any list. Points may lie
// outside the image, and storing a boundary does not switch clipping on; setClipped does that.
KaResult KaDbRasterImage::setClipBoundary(ClipBoundaryType type, const std::vector<KaGePoint2d>& points)
{
  if (!(type == kRect && points.size() == 2) && !(type == kPoly && points.size() >= 3))
    return eInvalidInput;
  for (const KaGePoint2d& point : points)
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
      return eInvalidInput;
  assertWriteEnabled();
  KaDbRasterImageImpl* p = KaDbRasterImageImpl::getImpl(this);
  p->m_clipType = static_cast<KaInt16>(type);
  p->m_clip = points;
  return eOk;
}

bool KaDbRasterImage::isClipInverted() const
{
  assertReadEnabled();
  return KaDbRasterImageImpl::getImpl(this)->m_clipInverted;
}

void KaDbRasterImage::setClipInverted(bool inverted)
{
  assertWriteEnabled();
  KaDbRasterImageImpl::getImpl(this)->m_clipInverted = inverted;
}

// With a size of 640 by 480, pixel (-0.5, 479.5) has factors 0 and 480 - 0.5 - 479.5 = 0 and lands
// on the origin, while (-0.5, -0.5) has factors 0 and 480 and lands a full image height along the
// v vector.
KaGePoint3d KaDbRasterImage::pixelToWorld(const KaGePoint2d& pixel) const
{
  assertReadEnabled();
  const KaDbRasterImageImpl* p = KaDbRasterImageImpl::getImpl(this);
  // Rows count down from the top: the origin is the lower-left corner of the last row.
  return p->m_origin + p->m_u * (pixel.x + 0.5) + p->m_v * (p->m_size.y - 0.5 - pixel.y);
}

// Copies of the vectors are transformed and tested first, so a transform that would flatten the
// image is refused with the record unchanged. The usableAxes test is made besides isSingular()
// because it judges the resulting vectors themselves.
KaResult KaDbRasterImage::subTransformBy(const KaGeMatrix3d& xform)
{
  KaDbRasterImageImpl* p = KaDbRasterImageImpl::getImpl(this);
  KaGeVector3d u = p->m_u, v = p->m_v;
  u.transformBy(xform);
  v.transformBy(xform);
  if (xform.isSingular() || !usableAxes(u, v))
    return eInvalidInput;
  assertWriteEnabled();
  p->m_origin.transformBy(xform);
  p->m_u = u;
  p->m_v = v;
  return eOk;
}

KaResult KaDbRasterImage::subGetGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  const KaDbRasterImageImpl* p = KaDbRasterImageImpl::getImpl(this);
  std::vector<KaGePoint2d> outline = p->wholeImage();
  // An inverted clip shows what lies outside the boundary, so the boundary would not bound the
  // visible part and the whole outline is kept.
  if (p->m_clipping && !p->m_clipInverted && !p->m_clip.empty())
    outline = p->m_clip;
  // Two opposite corners do not bound a rotated rectangle. With origin (0, 0), one pixel, u = (1,
  // 1) and v = (-1, 1), one pair of opposite corners is (0, 0) and (0, 2), a box of no width; the
  // other two, (1, 1) and (-1, 1), give it its true width. The braces copy the old points before
  // the assignment replaces them.
  if (outline.size() == 2)
    outline = {outline[0], KaGePoint2d(outline[1].x, outline[0].y), outline[1], KaGePoint2d(outline[0].x, outline[1].y)};
  KaGeExtents3d box;
  for (const KaGePoint2d& pixel : outline)
    box.addPoint(pixelToWorld(pixel));
  // The box is gathered in a local, so it replaces what the caller's extents held instead of being
  // merged with it.
  extents = box;
  return eOk;
}

// This and the three filing methods below assert access and leave the work to the shared
// templates, so a change of field order belongs in the class description and not here.
KaResult KaDbRasterImage::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbRasterImage::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbRasterImage::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbRasterImage::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}
