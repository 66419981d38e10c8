/*
 * Moves a geographic data object between its KaDbGeoDataImpl fields and a DWG or DXF filer. On
 * reading, the version number stored with the object picks the layout; on writing, the filer's
 * target version picks it. DWG values carry no tags, so each reader must consume them in exactly
 * the order its writer emits them, even those it throws away. DXF values carry group codes, so the
 * readers loop until the object's data ends and dispatch on the code, whose meaning can differ
 * between the two forms. The public methods let the base class file its part first, then use the
 * helpers here.
 */
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaDbGeoData.h"
#include "KaDbGeoDataImpl.h"

#include <cmath>

// Three DWG layouts (object version 3 after 2010, 2 for 2010, the legacy 1 up to 2007) and two DXF
// forms (the old one up to 2007 with its Civil block between markers).
namespace
{
constexpr double kPi = 3.14159265358979323846;
const wchar_t* const kSubclass = L"AcDbGeoData";
constexpr int kTextChunk = 250;

// A target of exactly kDHL_2010 fails the first test and passes the second, which gives 2;
// kDHL_2007 fails both and gives 1. The readers choose their layout by this number.
KaInt32 objectVersionFor(KaDb::DwgVersion version)
{
  return version > KaDb::kDHL_2010 ? 3 : version > KaDb::kDHL_2007 ? 2 : 1;
}

// The angle from the north vector to the Y axis, counter-clockwise.
double northAngle(const KaGeVector2d& north)
{
  // x comes first, unlike the usual atan2(y, x), so zero lies on the Y axis: north (0, 1) gives 0
  // and north (1, 0) gives pi/2.
  return std::atan2(north.x, north.y);
}

// The Y axis turned clockwise by the angle.
KaGeVector2d northFromAngle(double angle)
{
  // Undoes northAngle up to length: pi/2 gives (1, 0). An angle carries no length, so a north
  // vector that passes through a legacy file comes back as a unit vector.
  return {std::sin(angle), std::cos(angle)};
}

// The point count covers source and destination pairs, stored alternately; each face is three
// indexes. Old content is dropped first, so a second read does not add to it. A count of zero is
// valid and leaves that array empty.
void readMesh(KaDbDwgFiler* pFiler, KaDbGeoDataImpl* pImpl)
{
  const KaInt32 points = pFiler->rdInt32();
  // The loop would silently skip a negative count and the values after it would be read out of
  // step, so reading stops with an exception.
  if (points < 0)
    throw KaError(eDwgObjectImproperlyRead, KaString().format(L"geographic mesh point count %d", points));
  pImpl->m_meshSources.resize(0);
  pImpl->m_meshDestinations.resize(0);
  for (KaInt32 i = 0; i < points; ++i)
  {
    pImpl->m_meshSources.append(pFiler->rdPoint2d());
    pImpl->m_meshDestinations.append(pFiler->rdPoint2d());
  }
  const KaInt32 faces = pFiler->rdInt32();
  if (faces < 0)
    throw KaError(eDwgObjectImproperlyRead, KaString().format(L"geographic mesh face count %d", faces));
  pImpl->m_meshFaces.resize(0);
  for (KaInt32 i = 0; i < faces; ++i)
  {
    KaGeoMeshFace f;
    f.a = pFiler->rdInt32();
    f.b = pFiler->rdInt32();
    f.c = pFiler->rdInt32();
    pImpl->m_meshFaces.append(f);
  }
}

// Mirror of readMesh. The layout has one count for both point lists, and the number of sources
// supplies it.
void writeMesh(KaDbDwgFiler* pFiler, const KaDbGeoDataImpl* pImpl)
{
  const unsigned n = pImpl->m_meshSources.length();
  pFiler->wrInt32(static_cast<KaInt32>(n));
  for (unsigned i = 0; i < n; ++i)
  {
    pFiler->wrPoint2d(pImpl->m_meshSources[i]);
    // With 3 sources and 2 destinations the third pair gets a default point, so the stream still
    // holds the three pairs the count promised and the faces start where readMesh looks for them.
    pFiler->wrPoint2d(i < pImpl->m_meshDestinations.length() ? pImpl->m_meshDestinations[i] : KaGePoint2d());
  }
  pFiler->wrInt32(static_cast<KaInt32>(pImpl->m_meshFaces.length()));
  for (const KaGeoMeshFace& f : pImpl->m_meshFaces)
  {
    pFiler->wrInt32(f.a);
    pFiler->wrInt32(f.b);
    pFiler->wrInt32(f.c);
  }
}

// Version 1 has one unit and one scale, each copied to the horizontal and the vertical field.
// Reads whose result is dropped stand for slots without a field; removing one would shift
// everything after it. The reference point precedes the design point here, the reverse of versions
// 2 and 3.
void readLegacyDwg(KaDbDwgFiler* pFiler, KaDbGeoDataImpl* pImpl)
{
  pImpl->m_referencePoint = pFiler->rdPoint3d();
  pImpl->m_horizontalUnits = pImpl->m_verticalUnits = static_cast<KaDb::UnitsValue>(pFiler->rdInt32());
  pImpl->m_designPoint = pFiler->rdPoint3d();
  pFiler->rdPoint3d();
  pImpl->m_up = pFiler->rdVector3d();
  pImpl->m_north = northFromAngle(pFiler->rdDouble());
  pFiler->rdPoint3d();
  pImpl->m_coordinateSystem = pFiler->rdString();
  pImpl->m_geoRSSTag = pFiler->rdString();
  pImpl->m_horizontalUnitScale = pImpl->m_verticalUnitScale = pFiler->rdDouble();
  pFiler->rdString();
  pFiler->rdString();
}

// Kept apart from readLegacyDwg because the observation texts and the mesh lie between them. If
// the leading flag is false no block follows, and the scale and sea-level fields keep the values
// they had.
void readLegacyDwgTrailer(KaDbDwgFiler* pFiler, KaDbGeoDataImpl* pImpl)
{
  if (!pFiler->rdBool())
    return;
  // Ten values are passed over. writeLegacyDwgTrailer fills them with constants or with copies of
  // the reference point and north angle, which readLegacyDwg has already read.
  pFiler->rdBool();
  pFiler->rdPoint2d();
  pFiler->rdPoint2d();
  pFiler->rdInt32();
  pFiler->rdInt32();
  pFiler->rdPoint2d();
  pFiler->rdPoint2d();
  pFiler->rdBool();
  pFiler->rdDouble();
  pFiler->rdDouble();
  pImpl->m_scaleEstimation = static_cast<KaDbGeoData::ScaleEstimationMethod>(pFiler->rdInt32());
  pImpl->m_userScale = pFiler->rdDouble();
  pImpl->m_seaLevelCorrection = pFiler->rdBool();
  pImpl->m_seaLevelElevation = pFiler->rdDouble();
  pImpl->m_projectionRadius = pFiler->rdDouble();
}

// Only the horizontal unit and scale go out, so differing vertical ones come back equal to the
// horizontal. The constant points and the strings at the end fill slots that readLegacyDwg skips.
void writeLegacyDwg(KaDbDwgFiler* pFiler, const KaDbGeoDataImpl* pImpl)
{
  const double angle = northAngle(pImpl->m_north);
  pFiler->wrPoint3d(pImpl->m_referencePoint);
  pFiler->wrInt32(pImpl->m_horizontalUnits);
  pFiler->wrPoint3d(pImpl->m_designPoint);
  pFiler->wrPoint3d(KaGePoint3d());
  pFiler->wrVector3d(pImpl->m_up);
  pFiler->wrDouble(angle);
  pFiler->wrPoint3d(KaGePoint3d(1.0, 1.0, 1.0));
  pFiler->wrString(pImpl->m_coordinateSystem);
  pFiler->wrString(pImpl->m_geoRSSTag);
  pFiler->wrDouble(pImpl->m_horizontalUnitScale);
  pFiler->wrString(KaString());
  pFiler->wrString(KaString());
}

// The opening true is the flag readLegacyDwgTrailer tests before it reads on. The order of the
// writes must match the reads there.
void writeLegacyDwgTrailer(KaDbDwgFiler* pFiler, const KaDbGeoDataImpl* pImpl)
{
  const double angle = northAngle(pImpl->m_north);
  // The block wants y before x: a reference point (10, 50, 0) is written as (50, 10).
  const KaGePoint2d swapped(pImpl->m_referencePoint.y, pImpl->m_referencePoint.x);
  pFiler->wrBool(true);
  pFiler->wrBool(false);
  pFiler->wrPoint2d(swapped);
  pFiler->wrPoint2d(swapped);
  pFiler->wrInt32(0);
  pFiler->wrInt32(0);
  pFiler->wrPoint2d(KaGePoint2d());
  pFiler->wrPoint2d(KaGePoint2d());
  pFiler->wrBool(false);
  // The same angle in degrees and then in radians: north (1, 0) gives 90, then about 1.5708.
  pFiler->wrDouble(angle / kPi * 180.0);
  pFiler->wrDouble(angle);
  pFiler->wrInt32(pImpl->m_scaleEstimation);
  pFiler->wrDouble(pImpl->m_userScale);
  pFiler->wrBool(pImpl->m_seaLevelCorrection);
  pFiler->wrDouble(pImpl->m_seaLevelElevation);
  pFiler->wrDouble(pImpl->m_projectionRadius);
}

// Up to 250 characters in one 301; a longer text in 250-character 303 pieces closed by a 301.
void writeChunkedText(KaDbDxfFiler* pFiler, const KaString& text)
{
  const std::wstring all = text.c_str();
  std::size_t at = 0;
  // The comparison is strict, so 250 characters go out as a single 301. A text of 600 gives two
  // 303 pieces of 250 and a 301 of 100; one of 500 gives a 303 and a 301 of 250 each.
  while (all.size() - at > static_cast<std::size_t>(kTextChunk))
  {
    pFiler->wrString(303, KaString(all.substr(at, kTextChunk).c_str()));
    at += kTextChunk;
  }
  pFiler->wrString(301, KaString(all.substr(at).c_str()));
}

double degrees(double radians)
{
  return radians * 180.0 / kPi;
}

double radians(double degrees)
{
  return degrees * kPi / 180.0;
}

// The groups both DXF forms share; false for a group of neither.
bool readSharedGroup(KaDbDxfFiler* pFiler, int code, KaDbGeoDataImpl* pImpl)
{
  // readNewForm calls this before its own switch, readOldForm only from its default case. A code
  // added here would therefore hide the same code in readNewForm's switch, but not in
  // readOldForm's.
  switch (code)
  {
  case 330:
    pImpl->m_blockRecord = pFiler->rdObjectId();
    return true;
  case 70:
    pImpl->m_coordinateType = static_cast<KaDbGeoData::TypeOfCoordinates>(pFiler->rdInt16());
    return true;
  case 10:
    pFiler->rdPoint3d(pImpl->m_designPoint);
    return true;
  case 210:
    pFiler->rdVector3d(pImpl->m_up);
    return true;
  case 302:
    pFiler->rdString(pImpl->m_geoRSSTag);
    return true;
  case 305:
    pFiler->rdString(pImpl->m_observationFrom);
    return true;
  case 306:
    pFiler->rdString(pImpl->m_observationTo);
    return true;
  case 307:
    pFiler->rdString(pImpl->m_observationCoverage);
    return true;
  case 93:
  {
    const KaInt32 n = pFiler->rdInt32();
    // The count only reserves memory; the lists grow by the points actually met. The cap of 1 <<
    // 20 (1,048,576) keeps a wrong count from requesting a huge block, and a larger mesh still
    // loads by appending.
    if (n > 0 && n < (1 << 20))
    {
      pImpl->m_meshSources.reserve(static_cast<unsigned>(n));
      pImpl->m_meshDestinations.reserve(static_cast<unsigned>(n));
    }
    return true;
  }
  case 96:
  {
    const KaInt32 n = pFiler->rdInt32();
    if (n > 0 && n < (1 << 20))
      pImpl->m_meshFaces.reserve(static_cast<unsigned>(n));
    return true;
  }
  // Group 97 opens a new face, and 98 and 99 fill the last one opened, so 97 has to come first in
  // each face.
  case 97:
  {
    KaGeoMeshFace f;
    f.a = pFiler->rdInt32();
    pImpl->m_meshFaces.append(f);
    return true;
  }
  case 98:
  case 99:
  {
    const KaInt32 index = pFiler->rdInt32();
    // A 98 or 99 ahead of the first 97 has no face to go to; its value is consumed and dropped.
    if (!pImpl->m_meshFaces.isEmpty())
    {
      KaGeoMeshFace& f = pImpl->m_meshFaces.at(pImpl->m_meshFaces.length() - 1);
      (code == 98 ? f.b : f.c) = index;
    }
    return true;
  }
  case 141:
    pImpl->m_userScale = pFiler->rdDouble();
    return true;
  case 142:
    pImpl->m_seaLevelElevation = pFiler->rdDouble();
    return true;
  case 143:
    pImpl->m_projectionRadius = pFiler->rdDouble();
    return true;
  case 95:
    pImpl->m_scaleEstimation = static_cast<KaDbGeoData::ScaleEstimationMethod>(pFiler->rdInt32());
    return true;
  case 294:
    pImpl->m_seaLevelCorrection = pFiler->rdBool();
    return true;
  default:
    return false;
  }
}

// The next group of this object's data, or 0 at its end (extended data included).
int nextOwnGroup(KaDbDxfFiler* pFiler)
{
  // The loops in both readers use 0 as their stop value.
  if (pFiler->atEOF())
    return 0;
  const int code = pFiler->nextItem();
  // 1001 starts the extended data. The item is pushed back so that whatever reads that data still
  // finds its first group.
  if (code == 1001)
  {
    pFiler->pushBackItem();
    return 0;
  }
  return code;
}

KaGePoint2d readPoint2d(KaDbDxfFiler* pFiler)
{
  KaGePoint2d p;
  pFiler->rdPoint2d(p);
  return p;
}

// Versions 2 and 3. Here 12 is the north vector, 13 a mesh source and 14 a mesh destination, while
// the old form uses 12 and 13 for source and destination. The two switches therefore cannot be
// merged.
void readNewForm(KaDbDxfFiler* pFiler, KaDbGeoDataImpl* pImpl)
{
  KaString chunks;
  while (const int code = nextOwnGroup(pFiler))
  {
    if (readSharedGroup(pFiler, code, pImpl))
      continue;
    switch (code)
    {
    case 11:
      pFiler->rdPoint3d(pImpl->m_referencePoint);
      break;
    case 40:
      pImpl->m_horizontalUnitScale = pFiler->rdDouble();
      break;
    case 91:
      pImpl->m_horizontalUnits = static_cast<KaDb::UnitsValue>(pFiler->rdInt32());
      break;
    case 41:
      pImpl->m_verticalUnitScale = pFiler->rdDouble();
      break;
    case 92:
      pImpl->m_verticalUnits = static_cast<KaDb::UnitsValue>(pFiler->rdInt32());
      break;
    case 42:
      // Replaces only z, so a 42 after group 11 overrides the height in that point.
      pImpl->m_referencePoint.z = pFiler->rdDouble();
      break;
    case 12:
    {
      KaGeVector2d north;
      pFiler->rdVector2d(north);
      pImpl->m_north = north;
      break;
    }
    // Pieces gather in chunks and the field is set when the closing 301 arrives: 250, 250 and 100
    // characters join into the 600 that writeChunkedText split.
    case 303:
    {
      KaString piece;
      pFiler->rdString(piece);
      chunks += piece;
      break;
    }
    case 301:
    {
      KaString piece;
      pFiler->rdString(piece);
      pImpl->m_coordinateSystem = chunks + piece;
      break;
    }
    case 13:
      pImpl->m_meshSources.append(readPoint2d(pFiler));
      break;
    case 14:
      pImpl->m_meshDestinations.append(readPoint2d(pFiler));
      break;
    default:
      break;
    }
  }
}

// Version 1. Groups 40, 41 and 42 are the reference point's coordinates, where the new form has
// unit scales in 40 and 41. The single unit (91) and single scale (46) each set the horizontal and
// the vertical field.
void readOldForm(KaDbDxfFiler* pFiler, KaDbGeoDataImpl* pImpl)
{
  while (const int code = nextOwnGroup(pFiler))
  {
    // The block needs its own loop because it repeats codes of the main part, such as 93, that
    // must not act there. The loop goes by the closing code 4 and does not compare the marker
    // texts.
    if (code == 3)
    {
      // The Civil block: only its scale and sea-level values are kept.
      int inner = 0;
      while ((inner = nextOwnGroup(pFiler)) != 0 && inner != 4)
      {
        if (inner == 95 || inner == 141 || inner == 142 || inner == 143 || inner == 294)
          readSharedGroup(pFiler, inner, pImpl);
      }
      // The data ended before the closing 4. This break is not inside a switch, so it leaves the
      // outer loop.
      if (inner == 0)
        break;
      continue;
    }
    switch (code)
    {
    case 40:
      pImpl->m_referencePoint.x = pFiler->rdDouble();
      break;
    case 41:
      pImpl->m_referencePoint.y = pFiler->rdDouble();
      break;
    case 42:
      pImpl->m_referencePoint.z = pFiler->rdDouble();
      break;
    case 91:
      pImpl->m_horizontalUnits = pImpl->m_verticalUnits = static_cast<KaDb::UnitsValue>(pFiler->rdInt32());
      break;
    case 46:
      pImpl->m_horizontalUnitScale = pImpl->m_verticalUnitScale = pFiler->rdDouble();
      break;
    case 52:
      // The value is taken as degrees, while northFromAngle wants radians: 90 becomes (1, 0).
      pImpl->m_north = northFromAngle(radians(pFiler->rdAngle()));
      break;
    case 12:
      pImpl->m_meshSources.append(readPoint2d(pFiler));
      break;
    case 13:
      pImpl->m_meshDestinations.append(readPoint2d(pFiler));
      break;
    case 301:
    case 303:
    {
      KaString piece;
      pFiler->rdString(piece);
      // Appending at once lets 301 and 303 be handled alike, with no closing group needed.
      pImpl->m_coordinateSystem += piece;
      break;
    }
    default:
      readSharedGroup(pFiler, code, pImpl);
      break;
    }
  }
}
} // namespace

KaResult KaDbGeoData::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  if (const KaResult res = KaDbObject::dwgInFields(pFiler); res != eOk)
    return res;
  KaDbGeoDataImpl* pImpl = KaDbGeoDataImpl::getImpl(this);
  KaDb::MaintReleaseVer maint = KaDb::kMRelease0;
  pFiler->dwgVersion(&maint);
  // composeForLoad needs this later to tell early 2007 files from the rest.
  pImpl->m_fileMaintenance = maint;
  const KaInt32 version = pFiler->rdInt32();
  pImpl->m_blockRecord = pFiler->rdSoftPointerId();
  pImpl->m_coordinateType = static_cast<TypeOfCoordinates>(pFiler->rdInt16());
  // A version other than 1, 2 or 3 has a layout this code cannot follow, so eMakeMeProxy is
  // returned; the block record and coordinate type have been assigned by then.
  if (version == 1)
    readLegacyDwg(pFiler, pImpl);
  else if (version == 2 || version == 3)
  {
    pImpl->m_designPoint = pFiler->rdPoint3d();
    pImpl->m_referencePoint = pFiler->rdPoint3d();
    pImpl->m_horizontalUnitScale = pFiler->rdDouble();
    pImpl->m_horizontalUnits = static_cast<KaDb::UnitsValue>(pFiler->rdInt32());
    pImpl->m_verticalUnitScale = pFiler->rdDouble();
    pImpl->m_verticalUnits = static_cast<KaDb::UnitsValue>(pFiler->rdInt32());
    pImpl->m_up = pFiler->rdVector3d();
    pImpl->m_north = pFiler->rdVector2d();
    pImpl->m_scaleEstimation = static_cast<ScaleEstimationMethod>(pFiler->rdInt32());
    pImpl->m_userScale = pFiler->rdDouble();
    pImpl->m_seaLevelCorrection = pFiler->rdBool();
    pImpl->m_seaLevelElevation = pFiler->rdDouble();
    pImpl->m_projectionRadius = pFiler->rdDouble();
    pImpl->m_coordinateSystem = pFiler->rdString();
    pImpl->m_geoRSSTag = pFiler->rdString();
  }
  else
    return eMakeMeProxy;
  pImpl->m_observationFrom = pFiler->rdString();
  pImpl->m_observationTo = pFiler->rdString();
  pImpl->m_observationCoverage = pFiler->rdString();
  readMesh(pFiler, pImpl);
  // The rest of the legacy data lies behind the mesh, so the version is tested a second time.
  if (version == 1)
    readLegacyDwgTrailer(pFiler, pImpl);
  return eOk;
}

void KaDbGeoData::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  KaDbObject::dwgOutFields(pFiler);
  const KaDbGeoDataImpl* pImpl = KaDbGeoDataImpl::getImpl(this);
  // Follows the target and not the version the object was read with: one read as version 3 and
  // saved for 2007 goes out as version 1.
  const KaInt32 version = objectVersionFor(pFiler->dwgVersion());
  pFiler->wrInt32(version);
  pFiler->wrSoftPointerId(pImpl->m_blockRecord);
  pFiler->wrInt16(pImpl->m_coordinateType);
  if (version == 1)
    writeLegacyDwg(pFiler, pImpl);
  else
  {
    // The same fifteen values in the same order as the version 2 and 3 branch of dwgInFields; a
    // change to one needs the same change in the other.
    pFiler->wrPoint3d(pImpl->m_designPoint);
    pFiler->wrPoint3d(pImpl->m_referencePoint);
    pFiler->wrDouble(pImpl->m_horizontalUnitScale);
    pFiler->wrInt32(pImpl->m_horizontalUnits);
    pFiler->wrDouble(pImpl->m_verticalUnitScale);
    pFiler->wrInt32(pImpl->m_verticalUnits);
    pFiler->wrVector3d(pImpl->m_up);
    pFiler->wrVector2d(pImpl->m_north);
    pFiler->wrInt32(pImpl->m_scaleEstimation);
    pFiler->wrDouble(pImpl->m_userScale);
    pFiler->wrBool(pImpl->m_seaLevelCorrection);
    pFiler->wrDouble(pImpl->m_seaLevelElevation);
    pFiler->wrDouble(pImpl->m_projectionRadius);
    pFiler->wrString(pImpl->m_coordinateSystem);
    pFiler->wrString(pImpl->m_geoRSSTag);
  }
  pFiler->wrString(pImpl->m_observationFrom);
  pFiler->wrString(pImpl->m_observationTo);
  pFiler->wrString(pImpl->m_observationCoverage);
  writeMesh(pFiler, pImpl);
  if (version == 1)
    writeLegacyDwgTrailer(pFiler, pImpl);
}

KaResult KaDbGeoData::dxfInFields(KaDbDxfFiler* pFiler)
{
  if (const KaResult res = KaDbObject::dxfInFields(pFiler); res != eOk)
    return res;
  if (!pFiler->atSubclassData(kSubclass))
    return eMakeMeProxy;
  KaDbGeoDataImpl* pImpl = KaDbGeoDataImpl::getImpl(this);
  KaDb::MaintReleaseVer maint = KaDb::kMRelease0;
  pFiler->dwgVersion(&maint);
  pImpl->m_fileMaintenance = maint;
  // The group readers only append, so the old mesh has to go before they start.
  pImpl->m_meshSources.resize(0);
  pImpl->m_meshDestinations.resize(0);
  pImpl->m_meshFaces.resize(0);
  // The version must be the first group, because the meaning of later codes depends on it.
  if (pFiler->atEOF() || pFiler->nextItem() != 90)
    return eInvalidGroupCode;
  const KaInt32 version = pFiler->rdInt32();
  if (version == 1)
    readOldForm(pFiler, pImpl);
  else if (version == 2 || version == 3)
    readNewForm(pFiler, pImpl);
  else
    return eMakeMeProxy;
  // Sources and destinations arrive as separate groups, so a lost one leaves, say, 4 against 3 and
  // the pairs can no longer be matched. The faces index those points, so the whole mesh is dropped
  // while the other fields stay.
  if (pImpl->m_meshSources.length() != pImpl->m_meshDestinations.length())
  {
    pImpl->m_meshSources.resize(0);
    pImpl->m_meshDestinations.resize(0);
    pImpl->m_meshFaces.resize(0);
  }
  return eOk;
}

void KaDbGeoData::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  KaDbObject::dxfOutFields(pFiler);
  const KaDbGeoDataImpl* pImpl = KaDbGeoDataImpl::getImpl(this);
  pFiler->wrSubclassMarker(kSubclass);
  const KaDb::DwgVersion fileVersion = pFiler->dwgVersion();
  // The loops below index both lists with one counter, so the length is used only when the two
  // agree.
  const unsigned n = pImpl->m_meshSources.length() == pImpl->m_meshDestinations.length()
                         ? pImpl->m_meshSources.length()
                         : 0;
  // Used by both forms. 97 leads each face because readSharedGroup opens a face on it.
  const auto writeFaces = [&] {
    pFiler->wrInt32(96, static_cast<KaInt32>(pImpl->m_meshFaces.length()));
    for (const KaGeoMeshFace& f : pImpl->m_meshFaces)
    {
      pFiler->wrInt32(97, f.a);
      pFiler->wrInt32(98, f.b);
      pFiler->wrInt32(99, f.c);
    }
  };
  // The same cut as in objectVersionFor, so group 90 gets 2 or 3 in this branch and the old form
  // below can store a fixed 1.
  if (fileVersion >= KaDb::kDHL_2007 + 1)
  {
    pFiler->wrInt32(90, objectVersionFor(fileVersion));
    pFiler->wrObjectId(330, pImpl->m_blockRecord);
    pFiler->wrInt16(70, pImpl->m_coordinateType);
    pFiler->wrPoint3d(10, pImpl->m_designPoint);
    pFiler->wrPoint3d(11, pImpl->m_referencePoint);
    pFiler->wrDouble(40, pImpl->m_horizontalUnitScale);
    pFiler->wrInt32(91, pImpl->m_horizontalUnits);
    pFiler->wrDouble(41, pImpl->m_verticalUnitScale);
    pFiler->wrInt32(92, pImpl->m_verticalUnits);
    pFiler->wrVector3d(210, pImpl->m_up);
    pFiler->wrVector2d(12, pImpl->m_north);
    pFiler->wrInt32(95, pImpl->m_scaleEstimation);
    pFiler->wrDouble(141, pImpl->m_userScale);
    pFiler->wrBool(294, pImpl->m_seaLevelCorrection);
    pFiler->wrDouble(142, pImpl->m_seaLevelElevation);
    pFiler->wrDouble(143, pImpl->m_projectionRadius);
    writeChunkedText(pFiler, pImpl->m_coordinateSystem);
    pFiler->wrString(302, pImpl->m_geoRSSTag);
    pFiler->wrString(305, pImpl->m_observationFrom);
    pFiler->wrString(306, pImpl->m_observationTo);
    pFiler->wrString(307, pImpl->m_observationCoverage);
    pFiler->wrInt32(93, static_cast<KaInt32>(n));
    for (unsigned i = 0; i < n; ++i)
    {
      pFiler->wrPoint2d(13, pImpl->m_meshSources[i]);
      pFiler->wrPoint2d(14, pImpl->m_meshDestinations[i]);
    }
    writeFaces();
    return;
  }
  const double angle = northAngle(pImpl->m_north);
  const KaGePoint2d swapped(pImpl->m_referencePoint.y, pImpl->m_referencePoint.x);
  pFiler->wrInt32(90, 1);
  pFiler->wrInt16(70, pImpl->m_coordinateType);
  pFiler->wrObjectId(330, pImpl->m_blockRecord);
  pFiler->wrDouble(40, pImpl->m_referencePoint.x);
  pFiler->wrDouble(41, pImpl->m_referencePoint.y);
  pFiler->wrDouble(42, pImpl->m_referencePoint.z);
  pFiler->wrInt32(91, pImpl->m_horizontalUnits);
  pFiler->wrPoint3d(10, pImpl->m_designPoint);
  pFiler->wrPoint3d(11, KaGePoint3d());
  pFiler->wrVector3d(210, pImpl->m_up);
  pFiler->wrAngle(52, degrees(angle));
  pFiler->wrDouble(43, 1.0);
  pFiler->wrDouble(44, 1.0);
  pFiler->wrDouble(45, 1.0);
  writeChunkedText(pFiler, pImpl->m_coordinateSystem);
  pFiler->wrString(302, pImpl->m_geoRSSTag);
  pFiler->wrDouble(46, pImpl->m_horizontalUnitScale);
  pFiler->wrString(303, KaString());
  pFiler->wrString(304, KaString());
  pFiler->wrString(305, pImpl->m_observationFrom);
  pFiler->wrString(306, pImpl->m_observationTo);
  pFiler->wrString(307, pImpl->m_observationCoverage);
  pFiler->wrInt32(93, static_cast<KaInt32>(n));
  for (unsigned i = 0; i < n; ++i)
  {
    // 12 and 13 here, against 13 and 14 in the new form, to suit readOldForm.
    pFiler->wrPoint2d(12, pImpl->m_meshSources[i]);
    pFiler->wrPoint2d(13, pImpl->m_meshDestinations[i]);
  }
  writeFaces();
  // Group 3 makes readOldForm enter its inner loop, and group 4 ends it. This form writes the
  // scale and sea-level groups only inside the block, so they would be lost without it.
  pFiler->wrString(3, KaString(L"CIVIL3D_DATA_BEGIN"));
  pFiler->wrBool(292, false);
  pFiler->wrPoint2d(14, swapped);
  pFiler->wrPoint2d(15, swapped);
  pFiler->wrInt32(93, 0);
  pFiler->wrInt32(94, 0);
  pFiler->wrBool(293, false);
  pFiler->wrPoint2d(16, KaGePoint2d());
  pFiler->wrPoint2d(17, KaGePoint2d());
  pFiler->wrAngle(54, degrees(angle));
  pFiler->wrDouble(140, angle);
  pFiler->wrInt32(95, pImpl->m_scaleEstimation);
  pFiler->wrDouble(141, pImpl->m_userScale);
  pFiler->wrBool(294, pImpl->m_seaLevelCorrection);
  pFiler->wrDouble(142, pImpl->m_seaLevelElevation);
  pFiler->wrDouble(143, pImpl->m_projectionRadius);
  pFiler->wrString(4, KaString(L"CIVIL3D_DATA_END"));
}
