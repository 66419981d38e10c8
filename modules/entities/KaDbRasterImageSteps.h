#ifndef KA_DB_RASTER_IMAGE_STEPS_H
#define KA_DB_RASTER_IMAGE_STEPS_H

// The filed form raster images and wipeouts share (each under its own marker): included by their
// sources after KaDbEntityFilingSteps.h.

#include "KaDbRasterImageImpl.h"

#include <string>

// Exactly: a closing point is the first one again.
inline bool kaImageSamePixel(const KaGePoint2d& a, const KaGePoint2d& b)
{
  return a.x == b.x && a.y == b.y;
}

// The file version name of a version from R13 on, for the warnings.
inline const wchar_t* kaImageVersionName(int version)
{
  return version <= KaDb::kDHL_R13    ? L"AC1012"
         : version <= KaDb::kDHL_R14  ? L"AC1014"
         : version <= KaDb::kDHL_2000 ? L"AC1015"
         : version <= KaDb::kDHL_2004 ? L"AC1018"
         : version <= KaDb::kDHL_2007 ? L"AC1021"
         : version <= KaDb::kDHL_2010 ? L"AC1024"
         : version <= KaDb::kDHL_2013 ? L"AC1027"
                                      : L"AC1032";
}

// The inverted clip is held from 2010 on: a file of an older version is told it is left out.
template <class Object>
void kaImageWarnInvertedClip(const Object* pObject, const KaDbRasterImageImpl* p, int version, int filerType,
                             const wchar_t* form)
{
  if (p->m_clipInverted && version < KaDb::kDHL_2010 && filerType == KaDb::kFileFiler)
    kaEntityWarnKind(pObject, p->dxfTypeName(),
                     KaString(L"group 290 (clipped to the outside of its boundary) left out, ") + form + L" " +
                         kaImageVersionName(version) + L" cannot hold it");
}

template <class Object>
KaDbRasterImageImpl* kaImageRecord(const Object* pObject)
{
  return static_cast<KaDbRasterImageImpl*>(KaDbObjectImpl::getImpl(pObject));
}

// DWG: class version, origin, u and v, size, display flags, clipping, brightness, contrast, fade, (2010 on)
// inverted clip, the boundary (a rectangle as two corners, else a count and the points), then the
// definition and the reactor.
template <class Object>
KaResult kaImageDwgIn(Object* pObject, KaDbDwgFiler* pFiler)
{
  KaDbRasterImageImpl* p = kaImageRecord(pObject);
  p->m_classVersion = pFiler->rdInt32();
  p->m_origin = pFiler->rdPoint3d();
  p->m_u = pFiler->rdVector3d();
  p->m_v = pFiler->rdVector3d();
  p->m_size = pFiler->rdVector2d();
  p->m_display = pFiler->rdInt16();
  p->m_clipping = pFiler->rdBool() ? 1 : 0;
  p->m_brightness = static_cast<KaInt8>(pFiler->rdUInt8());
  p->m_contrast = static_cast<KaInt8>(pFiler->rdUInt8());
  p->m_fade = static_cast<KaInt8>(pFiler->rdUInt8());
  p->m_clipInverted = pFiler->dwgVersion() >= KaDb::kDHL_2010 && pFiler->rdBool();
  p->m_clipType = pFiler->rdInt16();
  p->m_clip.clear();
  if (p->m_clipType == KaDbRasterImage::kRect)
  {
    p->m_clip.push_back(pFiler->rdPoint2d());
    p->m_clip.push_back(pFiler->rdPoint2d());
  }
  else
  {
    const KaInt32 count = pFiler->rdInt32();
    if (count < 0 || count > 0xFFFFFF)
      return eMakeMeProxy;
    for (KaInt32 i = 0; i < count; ++i)
      p->m_clip.push_back(pFiler->rdPoint2d());
    // DWG leaves a polygon open; the record keeps it closed, as DXF gives it.
    if (p->m_clipType == KaDbRasterImage::kPoly && p->m_clip.size() >= 3 && !kaImageSamePixel(p->m_clip.front(), p->m_clip.back()))
      p->m_clip.push_back(p->m_clip.front());
  }
  p->m_defId = pFiler->rdHardPointerId();
  p->m_reactorId = pFiler->rdHardOwnershipId();
  return eOk;
}

template <class Object>
void kaImageDwgOut(const Object* pObject, KaDbDwgFiler* pFiler)
{
  const KaDbRasterImageImpl* p = kaImageRecord(pObject);
  pFiler->wrInt32(p->m_classVersion);
  pFiler->wrPoint3d(p->m_origin);
  pFiler->wrVector3d(p->m_u);
  pFiler->wrVector3d(p->m_v);
  pFiler->wrVector2d(p->m_size);
  pFiler->wrInt16(p->m_display);
  pFiler->wrBool(p->m_clipping != 0);
  pFiler->wrUInt8(static_cast<KaUInt8>(p->m_brightness));
  pFiler->wrUInt8(static_cast<KaUInt8>(p->m_contrast));
  pFiler->wrUInt8(static_cast<KaUInt8>(p->m_fade));
  if (pFiler->dwgVersion() >= KaDb::kDHL_2010)
    pFiler->wrBool(p->m_clipInverted);
  kaImageWarnInvertedClip(pObject, p, pFiler->dwgVersion(), pFiler->filerType(), L"DWG");
  std::vector<KaGePoint2d> clip = p->m_clip.empty() ? p->wholeImage() : p->m_clip;
  if (p->m_clipType == KaDbRasterImage::kPoly && clip.size() >= 4 && kaImageSamePixel(clip.front(), clip.back()))
    clip.pop_back();
  if (p->m_clipType == KaDbRasterImage::kRect && clip.size() == 2)
  {
    pFiler->wrInt16(p->m_clipType);
    pFiler->wrPoint2d(clip[0]);
    pFiler->wrPoint2d(clip[1]);
  }
  else
  {
    // A rectangle the record holds in another count than two corners travels as the polygon it is.
    pFiler->wrInt16(p->m_clipType == KaDbRasterImage::kRect ? KaInt16(KaDbRasterImage::kPoly) : p->m_clipType);
    pFiler->wrInt32(static_cast<KaInt32>(clip.size()));
    for (const KaGePoint2d& point : clip)
      pFiler->wrPoint2d(point);
  }
  pFiler->wrHardPointerId(p->m_defId);
  pFiler->wrHardOwnershipId(p->m_reactorId);
}

template <class Object>
void kaImageDxfOutOrientation(const Object* pObject, KaDbDxfFiler* pFiler)
{
  const KaDbRasterImageImpl* p = kaImageRecord(pObject);
  pFiler->wrVector3d(11, p->m_u);
  pFiler->wrVector3d(12, p->m_v);
  pFiler->wrVector2d(13, p->m_size);
}

template <class Object>
void kaImageDxfOutClip(const Object* pObject, KaDbDxfFiler* pFiler)
{
  const KaDbRasterImageImpl* p = kaImageRecord(pObject);
  const std::vector<KaGePoint2d> clip = p->m_clip.empty() ? p->wholeImage() : p->m_clip;
  pFiler->wrInt16(71, p->m_clipType);
  pFiler->wrInt32(91, static_cast<KaInt32>(clip.size()));
  for (const KaGePoint2d& point : clip)
    pFiler->wrPoint2d(14, point);
  if (pFiler->dwgVersion() >= KaDb::kDHL_2010)
    pFiler->wrBool(290, p->m_clipInverted);
  kaImageWarnInvertedClip(pObject, p, pFiler->dwgVersion(), pFiler->filerType(), L"DXF");
}

template <class Object>
constexpr auto kaRasterImageSteps(const wchar_t* marker)
{
  using Impl = KaDbRasterImageImpl;
  return std::tuple(kaMarker(marker), kaCustom<Object>("body", kaImageDwgIn<Object>, kaImageDwgOut<Object>, nullptr, nullptr),
                    kaField<&Impl::m_classVersion, 90, KaDbDwgOp::kNone>("class version", 0),
                    kaField<&Impl::m_origin, 10, KaDbDwgOp::kNone>("origin"),
                    kaCustom<Object>("orientation", nullptr, nullptr, nullptr, kaImageDxfOutOrientation<Object>),
                    kaField<&Impl::m_defId, 340, KaDbDwgOp::kNone>("definition"),
                    kaField<&Impl::m_display, 70, KaDbDwgOp::kNone>("display flags", 7),
                    kaField<&Impl::m_clipping, 280, KaDbDwgOp::kNone>("clipping", 0),
                    kaField<&Impl::m_brightness, 281, KaDbDwgOp::kNone>("brightness", 50),
                    kaField<&Impl::m_contrast, 282, KaDbDwgOp::kNone>("contrast", 50),
                    kaField<&Impl::m_fade, 283, KaDbDwgOp::kNone>("fade", 0),
                    kaField<&Impl::m_reactorId, 360, KaDbDwgOp::kNone>("reactor"),
                    kaCustom<Object>("clip boundary", nullptr, nullptr, nullptr, kaImageDxfOutClip<Object>));
}

#endif
