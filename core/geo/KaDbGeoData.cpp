/*
 * Implements the geographic data object as a layer over KaDbGeoDataImpl, which holds its fields,
 * matrices, mesh and transformers. Setters change stored fields, and the derived matrices follow
 * only when updateTransformationMatrix runs, so a series of edits should end with that call. The
 * object is filed in and found through the model-space block's extension dictionary. Conversions
 * to and from longitude and latitude are passed to an extension attached at run time and fail
 * cleanly without it. Loading the code also registers the function that supplies the drawing's
 * coordinate system identifier.
 */
#include "KaDbGeoData.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbGeoCoordinateSystem.h"
#include "KaDbGeoCoordinateSystemTransformer.h"
#include "KaDbGeoDataImpl.h"
#include "KaDbGeoDataPE.h"
#include "KaDbQuasiVariables.h"

#include <cmath>

namespace
{
const wchar_t* const kGeoDataKey = L"ACAD_GEOGRAPHICDATA";
constexpr KaResult kNullPtr = static_cast<KaResult>(420);

// Metres per unit of the drawing-unit values 0 to 24; unitless counts as metres.
double metresPer(KaDb::UnitsValue units)
{
  // The enum value is the index, so the order of the entries must match it: index 2 gives 0.3048
  // and index 6 gives 1.0. An entry inserted in the middle would shift the factors of all later
  // units.
  static const double kMetres[] = {1.0,     0.0254,  0.3048,    1609.344, 0.001,   0.01,
                                   1.0,     1000.0,  0.0254e-6, 0.0254e-3, 0.9144,  1e-10,
                                   1e-9,    1e-6,    0.1,       10.0,      100.0,   1e9,
                                   1.495978707e11, 9.4607304725808e15, 3.0856775814913673e16,
                                   1200.0 / 3937.0, 100.0 / 3937.0, 3600.0 / 3937.0, 6336000.0 / 3937.0};
  const int i = static_cast<int>(units);
  // The range test keeps a negative or unlisted value from reading outside the table; such units
  // count as metres.
  return i >= 0 && i < static_cast<int>(sizeof(kMetres) / sizeof(kMetres[0])) ? kMetres[i] : 1.0;
}

// CGEOCS: the identifier the geographic module gives the drawing's coordinate system; empty without geographic
// data, without the module, or when the module does not know the system.
KaString coordinateSystemIdOf(const KaDbDatabase* pDb)
{
  KaDbObjectId id;
  // The lookup takes a non-const drawing but opens what it needs for read, so the cast does not
  // lead to a change. Both the result and the id are tested because the lookup can assign a null
  // id.
  if (kadbGetGeoDataObjId(const_cast<KaDbDatabase*>(pDb), id) != eOk || id.isNull())
    return KaString();
  KaDbGeoDataPtr pGeo;
  try
  {
    // Opening through the id can throw, and this function reports a missing system as an empty
    // string, so the error stops here.
    pGeo = KaDbGeoData::cast(id.openObject(KaDb::kForRead).get());
  }
  catch (const KaError&)
  {
    return KaString();
  }
  KaSmartPtr<KaDbGeoCoordinateSystem> pSystem;
  KaString result;
  if (!pGeo.isNull() && KaDbGeoCoordinateSystem::create(pGeo->coordinateSystem(), pSystem) == eOk && !pSystem.isNull())
    pSystem->getId(result);
  return result;
}

// The comma expression runs the registration while static objects are initialised and then yields
// true, which gives the constant a value to hold.
[[maybe_unused]] const bool g_cgeocsInstalled = (KaDbQuasiVariables::setGeoSource(&coordinateSystemIdOf), true);
} // namespace

KA_RX_DEFINE_TABLE_MEMBERS(KaDbGeoData, KaDbObject,
                           return KaRxObjectPtr(static_cast<KaRxObject*>(new KaDbGeoData), kKaRxObjAttach););

// Both units go through metres, so one table serves all pairs. From value 2 to value 4 the factor
// is 0.3048 / 0.001 = 304.8.
double kadbGetUnitsConversion(KaDb::UnitsValue from, KaDb::UnitsValue to)
{
  return metresPer(from) / metresPer(to);
}

KaDbGeoData::KaDbGeoData() : KaDbObject(new KaDbGeoDataImpl)
{
}

KaDbObjectId KaDbGeoData::blockTableRecordId() const
{
  assertReadEnabled();
  return KaDbGeoDataImpl::getImpl(this)->m_blockRecord;
}

// The null test comes before the id is asked for its drawing, which gives the two failures
// different codes. The stored block is what postToDb and eraseFromDb work on later, so it must be
// set before either of them.
KaResult KaDbGeoData::setBlockTableRecordId(const KaDbObjectId& id)
{
  assertWriteEnabled();
  if (id.isNull())
    return eNoDatabase;
  KaDbDatabase* pDb = id.database();
  if (!pDb || pDb->getModelSpaceId() != id)
    return eInvalidInput;
  KaDbGeoDataImpl::getImpl(this)->m_blockRecord = id;
  return eOk;
}

KaResult KaDbGeoData::postToDb(KaDbObjectId& id)
{
  assertWriteEnabled();
  // The caller's id is cleared first, so each early return leaves it null instead of holding an
  // older value.
  id = KaDbObjectId();
  const KaDbObjectId block = KaDbGeoDataImpl::getImpl(this)->m_blockRecord;
  if (block.isNull())
    return eNullObjectId;
  KaDbObjectPtr pBlock;
  if (const KaResult res = block.openObject(pBlock, KaDb::kForWrite); res != eOk)
    return res;
  // The block is open for write because a missing dictionary is created on it. Its id is then read
  // again from the block, which covers both the old and the new dictionary.
  if (pBlock->extensionDictionary().isNull())
    pBlock->createExtensionDictionary();
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(pBlock->extensionDictionary().openObject(KaDb::kForWrite).get());
  if (pDict.isNull())
    return eInvalidInput;
  id = pDict->setAt(kGeoDataKey, this);
  return eOk;
}

KaResult KaDbGeoData::eraseFromDb()
{
  assertWriteEnabled();
  const KaDbObjectId block = KaDbGeoDataImpl::getImpl(this)->m_blockRecord;
  if (block.isNull())
    return eInvalidInput;
  KaDbObjectPtr pBlock;
  if (const KaResult res = block.openObject(pBlock, KaDb::kForWrite); res != eOk)
    return res;
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(pBlock->extensionDictionary().openObject(KaDb::kForWrite).get());
  if (pDict.isNull())
    return eInvalidInput;
  // The entry is removed by object id and not by key, so a different object stored under the same
  // key is not taken out by name.
  pDict->remove(objectId());
  // The dictionary pointer is let go before the block is asked to release its extension
  // dictionary, so this function no longer holds it open at that point.
  pDict.release();
  pBlock->releaseExtensionDictionary();
  return eOk;
}

KaResult kadbGetGeoDataObjId(KaDbDatabase* pDb, KaDbObjectId& id)
{
  if (!pDb)
    return eNoDatabase;
  KaDbObjectPtr pBlock;
  try
  {
    pBlock = pDb->getModelSpaceId().openObject(KaDb::kForRead);
  }
  catch (const KaError&)
  {
    return eKeyNotFound; // a drawing without its block table has no model space to hold one
  }
  if (pBlock.isNull() || pBlock->extensionDictionary().isNull())
    return eKeyNotFound;
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(pBlock->extensionDictionary().openObject(KaDb::kForRead).get());
  if (pDict.isNull())
    return eKeyNotFound;
  KaResult res = eOk;
  // The id is assigned whatever the lookup reports, so callers must check the result before they
  // use it. A missing key comes back through res.
  id = pDict->getAt(KaString(kGeoDataKey), &res);
  return res;
}

// Plain fields: getters check the read open, setters the write open, and nothing else.
#define KA_GEO_GET(Type, Getter, member)            \
  Type KaDbGeoData::Getter() const                  \
  {                                                 \
    assertReadEnabled();                            \
    return KaDbGeoDataImpl::getImpl(this)->member;  \
  }
// The Type argument is both the parameter type and, in the plain pairs, the return type.
#define KA_GEO_SET(Type, Setter, member)            \
  KaResult KaDbGeoData::Setter(Type value)          \
  {                                                 \
    assertWriteEnabled();                           \
    KaDbGeoDataImpl::getImpl(this)->member = value; \
    return eOk;                                     \
  }
// Fits types passed by value in both directions. Points and strings are returned by value but
// taken by const reference, so they use the two macros separately.
#define KA_GEO_PLAIN(Type, Getter, Setter, member) KA_GEO_GET(Type, Getter, member) KA_GEO_SET(Type, Setter, member)

KA_GEO_PLAIN(KaDbGeoData::TypeOfCoordinates, coordinateType, setCoordinateType, m_coordinateType)
KA_GEO_GET(KaGePoint3d, designPoint, m_designPoint)
KA_GEO_SET(const KaGePoint3d&, setDesignPoint, m_designPoint)
KA_GEO_GET(KaGePoint3d, referencePoint, m_referencePoint)
KA_GEO_SET(const KaGePoint3d&, setReferencePoint, m_referencePoint)
KA_GEO_GET(double, horizontalUnitScale, m_horizontalUnitScale)
KA_GEO_GET(KaDb::UnitsValue, horizontalUnits, m_horizontalUnits)
KA_GEO_GET(double, verticalUnitScale, m_verticalUnitScale)
KA_GEO_GET(KaDb::UnitsValue, verticalUnits, m_verticalUnits)
KA_GEO_GET(KaGeVector3d, upDirection, m_up)
KA_GEO_GET(KaGeVector2d, northDirectionVector, m_north)
KA_GEO_PLAIN(KaDbGeoData::ScaleEstimationMethod, scaleEstimationMethod, setScaleEstimationMethod, m_scaleEstimation)
KA_GEO_PLAIN(double, scaleFactor, setScaleFactor, m_userScale)
KA_GEO_PLAIN(bool, doSeaLevelCorrection, setDoSeaLevelCorrection, m_seaLevelCorrection)
KA_GEO_PLAIN(double, seaLevelElevation, setSeaLevelElevation, m_seaLevelElevation)
KA_GEO_PLAIN(double, coordinateProjectionRadius, setCoordinateProjectionRadius, m_projectionRadius)
KA_GEO_GET(KaString, coordinateSystem, m_coordinateSystem)
KA_GEO_GET(KaString, geoRSSTag, m_geoRSSTag)
KA_GEO_SET(const KaString&, setGeoRSSTag, m_geoRSSTag)
KA_GEO_GET(KaString, observationFrom, m_observationFrom)
KA_GEO_SET(const KaString&, setObservationFrom, m_observationFrom)
KA_GEO_GET(KaString, observationTo, m_observationTo)
KA_GEO_SET(const KaString&, setObservationTo, m_observationTo)
KA_GEO_GET(KaString, observationCoverage, m_observationCoverage)
KA_GEO_SET(const KaString&, setObservationCoverage, m_observationCoverage)
KA_GEO_GET(KaGeMatrix3d, getMatrixToLLA, m_toLLA)
KA_GEO_GET(KaGeMatrix3d, getMatrixFromLLA, m_fromLLA)
KA_GEO_GET(KaGeMatrix3d, getMatrixLocalToLLA, m_localToLLA)
KA_GEO_GET(KaGeMatrix3d, getMatrixLocalFromLLA, m_localFromLLA)
#undef KA_GEO_PLAIN
#undef KA_GEO_SET
#undef KA_GEO_GET

KaResult KaDbGeoData::setHorizontalUnitScale(double scale)
{
  assertWriteEnabled();
  KaDbGeoDataImpl* pImpl = KaDbGeoDataImpl::getImpl(this);
  pImpl->m_horizontalUnitScale = scale;
  // The undefined mark records that the scale stands on its own; copyFrom reads it to decide
  // whether to carry the units or the raw scale.
  pImpl->m_horizontalUnits = KaDb::kUnitsUndefined;
  return eOk;
}

KaResult KaDbGeoData::setHorizontalUnits(KaDb::UnitsValue units)
{
  assertWriteEnabled();
  KaDbGeoDataImpl* pImpl = KaDbGeoDataImpl::getImpl(this);
  pImpl->m_horizontalUnits = units;
  // Value 6 has the factor 1.0 in the table, so the result is metres per drawing unit: units of
  // value 2 store a scale of 0.3048.
  pImpl->m_horizontalUnitScale = kadbGetUnitsConversion(units, static_cast<KaDb::UnitsValue>(6));
  return eOk;
}

KaResult KaDbGeoData::setVerticalUnitScale(double scale)
{
  assertWriteEnabled();
  KaDbGeoDataImpl* pImpl = KaDbGeoDataImpl::getImpl(this);
  pImpl->m_verticalUnitScale = scale;
  pImpl->m_verticalUnits = KaDb::kUnitsUndefined;
  return eOk;
}

KaResult KaDbGeoData::setVerticalUnits(KaDb::UnitsValue units)
{
  assertWriteEnabled();
  KaDbGeoDataImpl* pImpl = KaDbGeoDataImpl::getImpl(this);
  pImpl->m_verticalUnits = units;
  // The vertical pair is kept apart from the horizontal one, so heights may use another unit than
  // plan coordinates.
  pImpl->m_verticalUnitScale = kadbGetUnitsConversion(units, static_cast<KaDb::UnitsValue>(6));
  return eOk;
}

KaResult KaDbGeoData::setUpDirection(const KaGeVector3d& up)
{
  // The length test comes first: a zero vector is refused even when the object is not open for write.
  if (up.isZeroLength())
    return eInvalidInput;
  assertWriteEnabled();
  KaDbGeoDataImpl::getImpl(this)->m_up = up.normal();
  return eOk;
}

KaResult KaDbGeoData::setNorthDirectionVector(const KaGeVector2d& north)
{
  assertWriteEnabled();
  const double length = north.length();
  // The tolerance test also protects the division below. A vector (3, 4) has length 5 and is
  // stored as (0.6, 0.8); one that is too short leaves the old direction in place.
  if (length <= KaGeContext::gTol.equalVector())
    return eInvalidInput;
  KaDbGeoDataImpl::getImpl(this)->m_north = KaGeVector2d(north.x / length, north.y / length);
  return eOk;
}

double KaDbGeoData::northDirection() const
{
  assertReadEnabled();
  const KaGeVector2d& north = KaDbGeoDataImpl::getImpl(this)->m_north;
  // The arguments are x then y, the reverse of the usual order, so the angle is measured from the
  // Y axis. North (0, 1) gives 0, (1, 0) gives pi/2 and (-1, 0) gives -pi/2.
  return std::atan2(north.x, north.y);
}

int KaDbGeoData::numMeshPoints() const
{
  assertReadEnabled();
  return static_cast<int>(KaDbGeoDataImpl::getImpl(this)->m_meshSources.length());
}

KaResult KaDbGeoData::getMeshPointMap(int index, KaGePoint2d& source, KaGePoint2d& destination) const
{
  assertReadEnabled();
  const KaDbGeoDataImpl* pImpl = KaDbGeoDataImpl::getImpl(this);
  const int n = static_cast<int>(pImpl->m_meshSources.length());
  // The two arrays are parallel, so one index is valid for both only while their lengths agree.
  // The out arguments stay untouched on failure.
  if (index < 0 || index >= n || pImpl->m_meshDestinations.length() != pImpl->m_meshSources.length())
    return eInvalidInput;
  source = pImpl->m_meshSources[index];
  destination = pImpl->m_meshDestinations[index];
  return eOk;
}

KaResult KaDbGeoData::getMeshPointMaps(KaArray<KaGePoint2d>& sources, KaArray<KaGePoint2d>& destinations) const
{
  assertReadEnabled();
  sources = KaDbGeoDataImpl::getImpl(this)->m_meshSources;
  destinations = KaDbGeoDataImpl::getImpl(this)->m_meshDestinations;
  return eOk;
}

KaResult KaDbGeoData::addMeshPointMap(int index, const KaGePoint2d& source, const KaGePoint2d& destination)
{
  assertWriteEnabled();
  KaDbGeoDataImpl* pImpl = KaDbGeoDataImpl::getImpl(this);
  if (pImpl->m_meshSources.length() != pImpl->m_meshDestinations.length())
    return eInvalidInput;
  // The array's insert rule: an index past the end (a negative one too) throws KaError 28 before any change.
  const auto at = static_cast<KaArray<KaGePoint2d>::size_type>(index);
  // Sources go first: when the index is refused by the throw, the destinations have not been
  // touched either and the pairs stay aligned.
  pImpl->m_meshSources.insertAt(at, source);
  pImpl->m_meshDestinations.insertAt(at, destination);
  return eOk;
}

KaResult KaDbGeoData::setMeshPointMaps(const KaArray<KaGePoint2d>& sources, const KaArray<KaGePoint2d>& destinations)
{
  assertWriteEnabled();
  // Empty input is refused, so this cannot be used to clear the mesh; resetMeshPointMaps does
  // that.
  if (sources.length() != destinations.length() || sources.isEmpty())
    return eInvalidInput;
  KaDbGeoDataImpl* pImpl = KaDbGeoDataImpl::getImpl(this);
  pImpl->m_meshSources = sources;
  pImpl->m_meshDestinations = destinations;
  return eOk;
}

KaResult KaDbGeoData::resetMeshPointMaps()
{
  assertWriteEnabled();
  KaDbGeoDataImpl* pImpl = KaDbGeoDataImpl::getImpl(this);
  pImpl->m_meshSources.resize(0);
  pImpl->m_meshDestinations.resize(0);
  // Faces go together with the points, so no old face is left behind when new pairs are stored.
  pImpl->m_meshFaces.resize(0);
  return eOk;
}

int KaDbGeoData::numMeshFaces() const
{
  assertReadEnabled();
  return static_cast<int>(KaDbGeoDataImpl::getImpl(this)->m_meshFaces.length());
}

KaResult KaDbGeoData::getMeshFace(int index, KaInt32& a, KaInt32& b, KaInt32& c) const
{
  assertReadEnabled();
  const KaDbGeoDataImpl* pImpl = KaDbGeoDataImpl::getImpl(this);
  if (index < 0 || index >= static_cast<int>(pImpl->m_meshFaces.length()))
    return eInvalidInput;
  const KaGeoMeshFace& f = pImpl->m_meshFaces[index];
  a = f.a;
  b = f.b;
  c = f.c;
  return eOk;
}

KaResult KaDbGeoData::addMeshFace(int index, KaInt32 a, KaInt32 b, KaInt32 c)
{
  assertWriteEnabled();
  if (index < 0)
    return eOutOfRange;
  KaDbGeoDataImpl* pImpl = KaDbGeoDataImpl::getImpl(this);
  const KaGeoMeshFace face{a, b, c};
  // An index inside the list shifts the later faces up by one. With two faces stored, index 7
  // simply adds the new one at position 2.
  if (index < static_cast<int>(pImpl->m_meshFaces.length()))
    pImpl->m_meshFaces.insertAt(static_cast<unsigned>(index), face);
  else
    pImpl->m_meshFaces.append(face);
  return eOk;
}

KaResult KaDbGeoData::updateTransformationMatrix()
{
  assertWriteEnabled();
  return KaDbGeoDataImpl::getImpl(this)->updateTransformationMatrix();
}

KaResult KaDbGeoData::meshTransformToLLA(const KaGePoint2d& point, KaGePoint2d& result) const
{
  return KaDbGeoDataImpl::getImpl(this)->m_mesh.transformToLLA(point, result);
}

KaResult KaDbGeoData::meshTransformFromLLA(const KaGePoint2d& point, KaGePoint2d& result) const
{
  return KaDbGeoDataImpl::getImpl(this)->m_mesh.transformFromLLA(point, result);
}

KaResult KaDbGeoData::getSimpleTransformerToLLA(KaSmartPtr<KaDbGeoCoordinateSystemTransformer>& transformer) const
{
  const KaDbGeoDataImpl* pImpl = KaDbGeoDataImpl::getImpl(this);
  // On failure the caller's pointer keeps what it held; on success it shares the transformer held
  // by this object.
  if (pImpl->m_transformerToLLA.isNull())
    return kNullPtr;
  transformer = pImpl->m_transformerToLLA;
  return eOk;
}

KaResult KaDbGeoData::getSimpleTransformerFromLLA(KaSmartPtr<KaDbGeoCoordinateSystemTransformer>& transformer) const
{
  const KaDbGeoDataImpl* pImpl = KaDbGeoDataImpl::getImpl(this);
  if (pImpl->m_transformerFromLLA.isNull())
    return kNullPtr;
  transformer = pImpl->m_transformerFromLLA;
  return eOk;
}

KaResult KaDbGeoData::transformToLonLatAlt(const KaGePoint3d& point, KaGePoint3d& lla) const
{
  // The input coordinates are passed by value, so the same point may serve as both input and
  // output.
  return transformToLonLatAlt(point.x, point.y, point.z, lla.x, lla.y, lla.z);
}

KaResult KaDbGeoData::transformToLonLatAlt(double x, double y, double z, double& lon, double& lat, double& alt) const
{
  // The extension is looked up on each call, so a module that attaches or detaches between calls
  // is noticed.
  KaSmartPtr<KaDbGeoDataPE> pPE = KaDbGeoDataPE::attached();
  if (pPE.isNull())
    return eNotImplementedYet;
  return pPE->transformToLonLatAlt(this, x, y, z, lon, lat, alt);
}

KaResult KaDbGeoData::transformFromLonLatAlt(const KaGePoint3d& lla, KaGePoint3d& point) const
{
  return transformFromLonLatAlt(lla.x, lla.y, lla.z, point.x, point.y, point.z);
}

KaResult KaDbGeoData::transformFromLonLatAlt(double lon, double lat, double alt, double& x, double& y, double& z) const
{
  KaSmartPtr<KaDbGeoDataPE> pPE = KaDbGeoDataPE::attached();
  if (pPE.isNull())
    return eNotImplementedYet;
  return pPE->transformFromLonLatAlt(this, lon, lat, alt, x, y, z);
}

void KaDbGeoData::copyFrom(const KaRxObject* pSource)
{
  KaDbGeoDataPtr pOther = KaDbGeoData::cast(pSource);
  if (pOther.isNull())
    throw KaError(eNotApplicable);
  const KaDbGeoDataImpl* pFrom = KaDbGeoDataImpl::getImpl(pOther.get());
  // This must come first: changing the system also overwrites the type, points, units, directions
  // and mesh with defaults for that system. The setters below then put the source's own values
  // over them.
  setCoordinateSystem(pFrom->m_coordinateSystem); // its result does not stop the copy
  setCoordinateType(pFrom->m_coordinateType);
  // Setting units derives the scale, and setting a scale forgets the units, so only one of the two
  // may be called. The choice keeps a source with a free scale from gaining units it never had.
  if (pFrom->m_horizontalUnits != KaDb::kUnitsUndefined)
    setHorizontalUnits(pFrom->m_horizontalUnits);
  else
    setHorizontalUnitScale(pFrom->m_horizontalUnitScale);
  if (pFrom->m_verticalUnits != KaDb::kUnitsUndefined)
    setVerticalUnits(pFrom->m_verticalUnits);
  else
    setVerticalUnitScale(pFrom->m_verticalUnitScale);
  setDesignPoint(pFrom->m_designPoint);
  setUpDirection(pFrom->m_up);
  setNorthDirectionVector(pFrom->m_north);
  setReferencePoint(pFrom->m_referencePoint);
  setDoSeaLevelCorrection(pFrom->m_seaLevelCorrection);
  setScaleEstimationMethod(pFrom->m_scaleEstimation);
  setCoordinateProjectionRadius(pFrom->m_projectionRadius);
  setGeoRSSTag(pFrom->m_geoRSSTag);
  // The reset is needed because setMeshPointMaps refuses empty arrays. Without it, a source with
  // no mesh would leave this object's earlier pairs in place.
  resetMeshPointMaps();
  setMeshPointMaps(pFrom->m_meshSources, pFrom->m_meshDestinations);
  // The faces were cleared above, so index i equals the current length on each pass, and the faces
  // are appended in the source's order.
  for (unsigned i = 0; i < pFrom->m_meshFaces.length(); ++i)
    addMeshFace(static_cast<int>(i), pFrom->m_meshFaces[i].a, pFrom->m_meshFaces[i].b, pFrom->m_meshFaces[i].c);
  // Runs last, because the field setters above do not refresh the matrices derived from their
  // values.
  updateTransformationMatrix();
}
