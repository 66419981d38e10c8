#ifndef KA_DB_GEO_DATA_IMPL_H
#define KA_DB_GEO_DATA_IMPL_H

#include "KaDbGeoData.h"
#include "KaDbObjectImpl.h"
#include "KaDbObservationMesh.h"

class KaDbGeoCoordinateSystemTransformer;

// The state of a geographic data object. The matrices, the interpolation mesh and the transformers
// are derived from the rest by updateTransformationMatrix and never filed.
class KA_EXPORT KaDbGeoDataImpl : public KaDbObjectImpl
{
public:
  // The newest object version of the filing.
  static constexpr KaInt32 kCurrentVersion = 3;

  KaDbGeoDataImpl();
  ~KaDbGeoDataImpl() override;
  static KaDbGeoDataImpl* getImpl(const KaDbGeoData* pGeo);

  KaResult updateTransformationMatrix();
  // The common DXF reading stops at the subclass marker: the object's own groups follow it.
  int dxfReadData(void*, int groupCode, void*) override { return groupCode == 100 ? kDxfStopReading : 0; }
  // Left out, named in the log, up to R12; with the geographic module the coordinate-system text is
  // downgraded for files up to 2010.
  bool decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  // With the geographic module: the text upgraded, the coordinate type taken from a round-trip record,
  // old position values taken from the header; then the derived data recomputed.
  void composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;

  KaDbObjectId m_blockRecord;
  KaDbGeoData::TypeOfCoordinates m_coordinateType = KaDbGeoData::kCoordTypUnknown;
  KaGePoint3d m_designPoint;
  KaGePoint3d m_referencePoint;
  double m_horizontalUnitScale = 1.0;
  KaDb::UnitsValue m_horizontalUnits = static_cast<KaDb::UnitsValue>(6);
  double m_verticalUnitScale = 1.0;
  KaDb::UnitsValue m_verticalUnits = static_cast<KaDb::UnitsValue>(6);
  KaGeVector3d m_up = KaGeVector3d::kZAxis;
  KaGeVector2d m_north{0.0, 1.0};
  KaDbGeoData::ScaleEstimationMethod m_scaleEstimation = KaDbGeoData::kScaleEstMethodReferencePoint;
  double m_userScale = 1.0;
  bool m_seaLevelCorrection = false;
  double m_seaLevelElevation = 0.0;
  double m_projectionRadius = 0.0;
  KaString m_coordinateSystem;
  KaString m_geoRSSTag;
  KaString m_observationFrom;
  KaString m_observationTo;
  KaString m_observationCoverage;
  KaArray<KaGePoint2d> m_meshSources;
  KaArray<KaGePoint2d> m_meshDestinations;
  KaArray<KaGeoMeshFace> m_meshFaces;
  KaInt32 m_fileMaintenance = 55;
  KaGeMatrix3d m_toLLA;
  KaGeMatrix3d m_fromLLA;
  KaGeMatrix3d m_localToLLA;
  KaGeMatrix3d m_localFromLLA;
  KaDbObservationMesh m_mesh;
  KaSmartPtr<KaDbGeoCoordinateSystemTransformer> m_transformerToLLA;
  KaSmartPtr<KaDbGeoCoordinateSystemTransformer> m_transformerFromLLA;
};

#endif
