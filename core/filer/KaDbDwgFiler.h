#ifndef KA_DB_DWG_FILER_H
#define KA_DB_DWG_FILER_H

#include "KaDbFiler.h"
#include "KaDbHandle.h"
#include "KaDbObjectId.h"
#include "KaGePoint2d.h"
#include "KaGePoint3d.h"
#include "KaGeScale3d.h"
#include "KaGeVector2d.h"
#include "KaGeVector3d.h"

#include <string>
#include <string_view>

class KaDwgStream;

// The binary filer: reads or appends one item of its kind per call. A value written by a writer is
// read back by the reader of the same kind on the same filer, so objects read in the order they wrote.
// Ids always pass through the four id operations, so that clone, translation and id-collecting filers
// see every reference with its kind; file filers turn them into handles, in-memory filers keep them.
// The virtual operations keep this order: derived filers and outside modules rely on it.
class KaDbDwgFiler : public KaDbFiler
{
public:
  KA_DECLARE_MEMBERS(KaDbDwgFiler);

  // The DWG file filers count positions in bits; one before the start or past the end throws 145.
  virtual void seek(KaInt64 offset, KaDb::FilerSeekType seekType) = 0;
  virtual KaUInt64 tell() const = 0;

  virtual bool rdBool() = 0;
  virtual KaString rdString() = 0;
  virtual void rdBytes(void* pBuffer, KaUInt32 nBytes) = 0;
  virtual KaInt8 rdInt8() = 0;
  virtual KaUInt8 rdUInt8() = 0;
  virtual KaInt16 rdInt16() = 0;
  virtual KaInt32 rdInt32() = 0;
  virtual KaInt64 rdInt64() = 0;
  // Eight bytes through rdBytes: valid only inside the process that wrote them.
  virtual void* rdAddress();
  virtual double rdDouble() = 0;
  // For values that may legitimately be out of the checked range; by default the same as rdDouble.
  virtual double rdDoubleNoCheck();
  virtual KaDbHandle rdDbHandle() = 0;
  virtual KaDbObjectId rdSoftOwnershipId() = 0;
  virtual KaDbObjectId rdHardOwnershipId() = 0;
  virtual KaDbObjectId rdHardPointerId() = 0;
  virtual KaDbObjectId rdSoftPointerId() = 0;
  virtual KaGePoint2d rdPoint2d() = 0;
  virtual KaGePoint3d rdPoint3d() = 0;
  virtual KaGeVector2d rdVector2d() = 0;
  virtual KaGeVector3d rdVector3d() = 0;
  virtual KaGeScale3d rdScale3d() = 0;
  virtual double rdThickness();
  virtual KaGeVector3d rdExtrusion();

  virtual void wrBool(bool value) = 0;
  virtual void wrString(const KaString& value) = 0;
  virtual void wrBytes(const void* pBuffer, KaUInt32 nBytes) = 0;
  virtual void wrInt8(KaInt8 value) = 0;
  virtual void wrUInt8(KaUInt8 value) = 0;
  virtual void wrInt16(KaInt16 value) = 0;
  virtual void wrInt32(KaInt32 value) = 0;
  virtual void wrInt64(KaInt64 value) = 0;
  virtual void wrAddress(const void* pAddress);
  virtual void wrDouble(double value) = 0;
  virtual void wrDbHandle(const KaDbHandle& handle) = 0;
  virtual void wrSoftOwnershipId(const KaDbObjectId& id) = 0;
  virtual void wrHardOwnershipId(const KaDbObjectId& id) = 0;
  virtual void wrSoftPointerId(const KaDbObjectId& id) = 0;
  virtual void wrHardPointerId(const KaDbObjectId& id) = 0;
  virtual void wrPoint2d(const KaGePoint2d& value) = 0;
  virtual void wrPoint3d(const KaGePoint3d& value) = 0;
  virtual void wrVector2d(const KaGeVector2d& value) = 0;
  virtual void wrVector3d(const KaGeVector3d& value) = 0;
  virtual void wrScale3d(const KaGeScale3d& value) = 0;
  virtual void wrThickness(double value);
  virtual void wrExtrusion(const KaGeVector3d& value);

  // Whether the filer collects the references of what it writes.
  virtual bool usesReferences() const;
  // Handed to the controller's reference collection when there is a controller, otherwise ignored.
  virtual void addReference(const KaDbObjectId& id, KaDb::ReferenceType refType);
  virtual bool isPersistentMode() const;
  // The bit stream this filer is, null for any other filer. A stream's value reads (all but text and
  // ids) are its own, never replaced: hot readers call them on it directly, not one virtual call a value.
  virtual KaDwgStream* bitStream();
  // Narrow text of extended data and xrecords between the form objects keep (UTF-8) and the file's (the
  // drawing's code page before 2007, other characters as \U+XXXX); this filer keeps it as it is.
  virtual std::string narrowTextOut(std::string_view utf8);
  virtual std::string narrowTextIn(std::string_view fileText);
  // The code-page number narrow text goes to the file with; -1 when the filer keeps text as it is.
  virtual int narrowTextCodePage() const;
};

#endif
