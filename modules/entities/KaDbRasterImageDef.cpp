/*
 * Stores an image file's path, size, pixel size, units and loaded flag in a KaDbRasterImageDefImpl
 * record, and keeps the drawing's file dependency entry in step with the path. DWG and DXF order
 * the fields differently, so the class description splits some of them into separate steps, and
 * dxfReadOwn reads the two vectors for DXF. Setting the path, reading a DWG file, closing after a
 * change and unerasing lead to updateFileDependency, which does nothing when the entry already
 * matches. The static functions find or make the dictionary that holds the definitions.
 */
#include "KaDbRasterImageDef.h"
#include "KaDbRasterImageDefImpl.h"

#include "KaDbDictionary.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

#include <cmath>

namespace
{
// Size and pixel size stand at different places in DWG and DXF, so one field step cannot serve
// both formats. These small functions are entered in kSteps separately, at the place each format
// needs, with null for the directions a step leaves out.
KaResult dwgInSize(KaDbRasterImageDef* pDef, KaDbDwgFiler* pFiler)
{
  KaDbRasterImageDefImpl::getImpl(pDef)->m_size = pFiler->rdVector2d();
  return eOk;
}
void dwgOutSize(const KaDbRasterImageDef* pDef, KaDbDwgFiler* pFiler)
{
  pFiler->wrVector2d(KaDbRasterImageDefImpl::getImpl(pDef)->m_size);
}
void dxfOutSize(const KaDbRasterImageDef* pDef, KaDbDxfFiler* pFiler)
{
  pFiler->wrVector2d(10, KaDbRasterImageDefImpl::getImpl(pDef)->m_size);
}
KaResult dwgInPixel(KaDbRasterImageDef* pDef, KaDbDwgFiler* pFiler)
{
  KaDbRasterImageDefImpl::getImpl(pDef)->m_pixelSize = pFiler->rdVector2d();
  return eOk;
}
void dwgOutPixel(const KaDbRasterImageDef* pDef, KaDbDwgFiler* pFiler)
{
  pFiler->wrVector2d(KaDbRasterImageDefImpl::getImpl(pDef)->m_pixelSize);
}
void dxfOutPixel(const KaDbRasterImageDef* pDef, KaDbDxfFiler* pFiler)
{
  pFiler->wrVector2d(11, KaDbRasterImageDefImpl::getImpl(pDef)->m_pixelSize);
}

// DWG holds this flag as a boolean while the record holds a number, so reading yields 0 or 1 and
// writing turns any nonzero value into true. The number itself goes to DXF through group 280.
KaResult dwgInLoaded(KaDbRasterImageDef* pDef, KaDbDwgFiler* pFiler)
{
  KaDbRasterImageDefImpl::getImpl(pDef)->m_loaded = pFiler->rdBool() ? 1 : 0;
  return eOk;
}
void dwgOutLoaded(const KaDbRasterImageDef* pDef, KaDbDwgFiler* pFiler)
{
  pFiler->wrBool(KaDbRasterImageDefImpl::getImpl(pDef)->m_loaded != 0);
}

// Used by the setters and by audit, so both accept the same vectors. Infinity passes the
// comparisons and is stopped by the finite test.
bool positive(const KaGeVector2d& v)
{
  return std::isfinite(v.x) && std::isfinite(v.y) && v.x > 0.0 && v.y > 0.0;
}
} // namespace

// DXF: class version, path, size in pixels, pixel size, loaded, units. DWG: class version, size, path,
// loaded, units, pixel size.
template <>
struct KaDbClassDescription<KaDbRasterImageDef>
{
  using Base = KaDbObject;
  using Impl = KaDbRasterImageDefImpl;
  using ImplBase = KaDbObjectImpl;
  // The DXF steps for size and pixel size have a writer but no reader, so groups 10 and 11 rely on
  // dxfReadOwn to be read.
  static constexpr bool kDxfReadApart = true;
  // The order of the entries is the order in the file. "size" appears twice, before the file name
  // for DWG and after it for DXF, and "loaded" is split into a DWG step and a field with kNone
  // that leaves DWG alone. Moving an entry changes the layout of one or both formats.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbRasterImageDef"),
                 kaField<&Impl::m_classVersion, 90, KaDbDwgOp::kInt32>("class version", 0),
                 kaCustom<KaDbRasterImageDef>("size", dwgInSize, dwgOutSize, nullptr, nullptr),
                 kaField<&Impl::m_fileName, 1, KaDbDwgOp::kString>("file name"),
                 kaCustom<KaDbRasterImageDef>("size", nullptr, nullptr, nullptr, dxfOutSize),
                 kaCustom<KaDbRasterImageDef>("pixel size", nullptr, nullptr, nullptr, dxfOutPixel),
                 kaCustom<KaDbRasterImageDef>("loaded", dwgInLoaded, dwgOutLoaded, nullptr, nullptr),
                 kaField<&Impl::m_loaded, 280, KaDbDwgOp::kNone>("loaded", 0),
                 kaField<&Impl::m_units, 281, KaDbDwgOp::kUInt8>("resolution units", 0),
                 kaCustom<KaDbRasterImageDef>("pixel size", dwgInPixel, dwgOutPixel, nullptr, nullptr));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbRasterImageDef, KaDbObject, L"AcDbRasterImageDef", L"IMAGEDEF", KaDb::kDHL_R14, 0, 0, L"ISM", 0)

KaDbRasterImageDefImpl* KaDbRasterImageDefImpl::getImpl(const KaDbRasterImageDef* pObject)
{
  return static_cast<KaDbRasterImageDefImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbRasterImageDefImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbRasterImageDef>(this, pFiler, groupCode, pData);
}

// Other groups are refused before anything is read, so their value is still waiting in the filer
// for whoever handles them.
bool KaDbRasterImageDefImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  if (groupCode != 10 && groupCode != 11)
    return false;
  KaGeVector2d v;
  pFiler->rdVector2d(v);
  (groupCode == 10 ? m_size : m_pixelSize) = v;
  return true;
}

void KaDbRasterImageDefImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbObjectImpl::audit(pAudit);
  // A vector is repaired as a whole: (0, 480) is reported and becomes (1, 1), losing the good
  // height as well.
  const auto check = [&](const wchar_t* what, KaGeVector2d& v) {
    if (positive(v))
      return;
    kaEntityAuditFinding(pAudit, m_id, L"IMAGEDEF", KaString(what) + KaString().format(L" (%g, %g)", v.x, v.y),
                         KaString(L"not positive"), KaString(L"set to (1, 1)"));
    if (pAudit->fixErrors())
      v = KaGeVector2d(1.0, 1.0);
  };
  check(L"size", m_size);
  check(L"pixel size", m_pixelSize);
  // These are the values setResolutionUnits accepts, so units of 1 are reported although the enum
  // has a name for them. The two lists must be changed together.
  if (m_units != 0 && m_units != 2 && m_units != 5)
  {
    kaEntityAuditFinding(pAudit, m_id, L"IMAGEDEF", KaString().format(L"resolution units %d", m_units),
                         KaString(L"not 0, 2 or 5"), KaString(L"set to 0"));
    if (pAudit->fixErrors())
      m_units = 0;
  }
}

// A definition outside a database has no list to be entered in, so a null pDb is ignored. The
// entry is set when it was never created or its name differs from m_fileName; this makes repeated
// calls cheap, as when a close follows a file read with the same path.
void KaDbRasterImageDefImpl::updateFileDependency(KaDbDatabase* pDb)
{
  if (!pDb)
    return;
  if (!m_fileDependency.isDependencyCreated() || static_cast<const KaString&>(m_fileDependency) != m_fileName)
    m_fileDependency.setFileName(m_fileName, pDb, true);
}

KaDbRasterImageDef::KaDbRasterImageDef() : KaDbObject(new KaDbRasterImageDefImpl)
{
  kadbDescribedDefaults<KaDbRasterImageDef>(*KaDbRasterImageDefImpl::getImpl(this));
}

// Opens the named-objects dictionary for reading and creates nothing. If it cannot be had as a
// dictionary the result is a null id, the same answer as for a drawing without the image
// dictionary.
KaDbObjectId KaDbRasterImageDef::imageDictionary(KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  KaDbDictionaryPtr pNamed = KaDbDictionary::cast(pDb->getNamedObjectsDictionaryId().openObject(KaDb::kForRead).get());
  return pNamed.isNull() ? KaDbObjectId() : pNamed->getAt(KaString(kDictionaryKey));
}

// The lookup comes first, so an existing dictionary is returned without opening its parent for
// writing, and a second call gives the same id. A null database is refused by imageDictionary,
// before it is used here.
KaDbObjectId KaDbRasterImageDef::createImageDictionary(KaDbDatabase* pDb)
{
  const KaDbObjectId id = imageDictionary(pDb);
  if (!id.isNull())
    return id;
  KaDbDictionaryPtr pNamed = KaDbDictionary::cast(pDb->getNamedObjectsDictionaryId().openObject(KaDb::kForWrite).get());
  if (pNamed.isNull())
    throw KaError(eNullObjectId, KaString(L"the drawing has no named-objects dictionary"));
  KaDbDictionaryPtr pImages = KaDbDictionary::createObject();
  return pNamed->setAt(KaString(kDictionaryKey), pImages.get());
}

KaString KaDbRasterImageDef::sourceFileName() const
{
  assertReadEnabled();
  return KaDbRasterImageDefImpl::getImpl(this)->m_fileName;
}

// The path is stored before the update because updateFileDependency compares the entry with
// m_fileName. An erased definition takes the new path without an entry; subErase(false) enters it
// when the definition comes back.
void KaDbRasterImageDef::setSourceFileName(const KaString& path)
{
  assertWriteEnabled();
  KaDbRasterImageDefImpl* pImpl = KaDbRasterImageDefImpl::getImpl(this);
  pImpl->m_fileName = path;
  if (!isErased())
    pImpl->updateFileDependency(database());
}

KaGeVector2d KaDbRasterImageDef::size() const
{
  assertReadEnabled();
  return KaDbRasterImageDefImpl::getImpl(this)->m_size;
}

KaResult KaDbRasterImageDef::setSize(const KaGeVector2d& pixels)
{
  if (!positive(pixels))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbRasterImageDefImpl::getImpl(this)->m_size = pixels;
  return eOk;
}

KaGeVector2d KaDbRasterImageDef::resolutionMMPerPixel() const
{
  assertReadEnabled();
  return KaDbRasterImageDefImpl::getImpl(this)->m_pixelSize;
}

KaResult KaDbRasterImageDef::setResolutionMMPerPixel(const KaGeVector2d& size)
{
  if (!positive(size))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbRasterImageDefImpl::getImpl(this)->m_pixelSize = size;
  return eOk;
}

int KaDbRasterImageDef::resolutionUnits() const
{
  assertReadEnabled();
  return KaDbRasterImageDefImpl::getImpl(this)->m_units;
}

// The enum names nine units, but just none, centimetre and inch are accepted; kMillimeter, for
// instance, gives eInvalidInput. The accepted values are 0, 2 and 5, so the cast to a byte loses
// nothing.
KaResult KaDbRasterImageDef::setResolutionUnits(int units)
{
  if (units != kNone && units != kCentimeter && units != kInch)
    return eInvalidInput;
  assertWriteEnabled();
  KaDbRasterImageDefImpl::getImpl(this)->m_units = static_cast<KaUInt8>(units);
  return eOk;
}

bool KaDbRasterImageDef::isLoaded() const
{
  assertReadEnabled();
  return KaDbRasterImageDefImpl::getImpl(this)->m_loaded != 0;
}

void KaDbRasterImageDef::setLoaded(bool loaded)
{
  assertWriteEnabled();
  KaDbRasterImageDefImpl::getImpl(this)->m_loaded = loaded ? 1 : 0;
}

KaResult KaDbRasterImageDef::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  const KaResult result = kadbDescribedDwgIn(this, pFiler);
  // The entry is made here for a successful read from a file. After a failed read the path may not
  // have been reached, and with other filers the update is left to subClose.
  if (result == eOk && pFiler->filerType() == KaDb::kFileFiler && !isErased())
    KaDbRasterImageDefImpl::getImpl(this)->updateFileDependency(database());
  return result;
}

void KaDbRasterImageDef::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbRasterImageDef::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbRasterImageDef::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}

// The dependency is brought up to date before the base class closes the object. dxfInFields makes
// no entry itself, so it depends on this step.
KaResult KaDbRasterImageDef::subClose()
{
  // A name read from DXF, copied in or put back by undo is entered when the definition closes.
  if (isModified() && !isErased())
    KaDbRasterImageDefImpl::getImpl(this)->updateFileDependency(database());
  return KaDbObject::subClose();
}

// The base class goes first, and if it refuses, the dependency entry stays as it was and the
// result is passed on.
KaResult KaDbRasterImageDef::subErase(bool erasing)
{
  const KaResult result = KaDbObject::subErase(erasing);
  if (result != eOk)
    return result;
  KaDbRasterImageDefImpl* pImpl = KaDbRasterImageDefImpl::getImpl(this);
  // Erasing takes the file's entry along with the definition. Unerasing uses the common update,
  // which also picks up a path that was changed while the definition was erased.
  if (erasing)
    pImpl->m_fileDependency.subErase(true, database());
  else
    pImpl->updateFileDependency(database());
  return eOk;
}
