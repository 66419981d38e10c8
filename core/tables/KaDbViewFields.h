#ifndef KA_DB_VIEW_FIELDS_H
#define KA_DB_VIEW_FIELDS_H

// What a view table record and a viewport entity keep alike, for both their sources: the accessors of
// the fields of the same names and the setting of a UCS. Impl is the record with those fields.

#include "KaDbObjectId.h"
#include "KaDb.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

// GET(Type, name, expr) and SET(Type, name, stmt) make one accessor each, with p the record.
#define KA_VIEW_SHARED_ACCESSORS(GET, SET)                                      \
  GET(KaDbObjectId, visualStyle, p->m_visualStyleId)                            \
  SET(const KaDbObjectId&, setVisualStyle, p->m_visualStyleId = value)          \
  GET(KaDbObjectId, background, p->m_backgroundId)                              \
  SET(const KaDbObjectId&, setBackground, p->m_backgroundId = value)            \
  GET(bool, isDefaultLightingOn, p->m_defaultLightingOn)                        \
  SET(bool, setDefaultLightingOn, p->m_defaultLightingOn = value)               \
  GET(KaUInt8, defaultLightingType, p->m_defaultLightingType)                   \
  SET(KaUInt8, setDefaultLightingType, p->m_defaultLightingType = value)        \
  GET(double, brightness, p->m_brightness)                                      \
  SET(double, setBrightness, p->m_brightness = value)                           \
  GET(double, contrast, p->m_contrast)                                          \
  SET(double, setContrast, p->m_contrast = value)                               \
  GET(KaCmColor, ambientLightColor, p->m_ambientColor)                          \
  SET(const KaCmColor&, setAmbientLightColor, p->m_ambientColor = value)        \
  GET(KaDbObjectId, sunId, p->m_sunId)                                          \
  GET(KaDbObjectId, ucsName, p->m_namedUcsId)                                   \
  GET(double, elevation, p->m_elevation)                                        \
  SET(double, setElevation, p->m_elevation = value)

template <class Impl>
void kadbViewGetUcs(const Impl* p, KaGePoint3d& origin, KaGeVector3d& xAxis, KaGeVector3d& yAxis)
{
  origin = p->m_origin;
  xAxis = p->m_xAxis;
  yAxis = p->m_yAxis;
}

// A UCS of its own: no longer named nor orthographic.
template <class Impl>
void kadbViewSetUcs(Impl* p, const KaGePoint3d& origin, const KaGeVector3d& xAxis, const KaGeVector3d& yAxis)
{
  p->m_origin = origin;
  p->m_xAxis = xAxis;
  p->m_yAxis = yAxis;
  p->m_namedUcsId = KaDbObjectId();
  p->m_baseUcsId = KaDbObjectId();
  p->m_orthoView = KaDb::kNonOrthoView;
}

#endif
