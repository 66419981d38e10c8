#ifndef KA_DB_DWG_FILER_H
#define KA_DB_DWG_FILER_H

#include "KaDbFiler.h"
#include "KaGePoint3d.h"

class KaDbHandle;
class KaDbObjectId;

namespace KaDb
{
enum FilerSeekType : int; // 0 from the start, 1 from the current position, 2 from the end
enum ReferenceType : int; // 0 soft pointer, 1 hard pointer, 2 soft ownership, 3 hard ownership
} // namespace KaDb

// Reads or appends one item of its kind per call, in the binary form of the filer.
// Ids always go through the id operations so that clone, translation and owner-update filers see
// every reference. The id and handle readers join this interface with KaDbObjectId and KaDbHandle:
// returned by value they need the complete classes, and without them no filer could be implemented.
class KaDbDwgFiler : public KaDbFiler
{
public:
  KA_DECLARE_MEMBERS(KaDbDwgFiler);

  virtual bool rdBool() = 0;
  virtual KaUInt8 rdUInt8() = 0;
  virtual KaInt16 rdInt16() = 0;
  virtual KaInt32 rdInt32() = 0;
  virtual KaInt64 rdInt64() = 0;
  virtual double rdDouble() = 0;
  virtual KaString rdString() = 0;
  virtual KaGePoint3d rdPoint3d() = 0;
  virtual void rdBytes(void* pBuffer, KaUInt32 nBytes) = 0;

  virtual void wrBool(bool value) = 0;
  virtual void wrUInt8(KaUInt8 value) = 0;
  virtual void wrInt16(KaInt16 value) = 0;
  virtual void wrInt32(KaInt32 value) = 0;
  virtual void wrInt64(KaInt64 value) = 0;
  virtual void wrDouble(double value) = 0;
  virtual void wrString(const KaString& value) = 0;
  virtual void wrPoint3d(const KaGePoint3d& value) = 0;
  virtual void wrBytes(const void* pBuffer, KaUInt32 nBytes) = 0;

  virtual void wrDbHandle(const KaDbHandle& handle) = 0;
  virtual void wrSoftPointerId(const KaDbObjectId& id) = 0;
  virtual void wrHardPointerId(const KaDbObjectId& id) = 0;
  virtual void wrSoftOwnershipId(const KaDbObjectId& id) = 0;
  virtual void wrHardOwnershipId(const KaDbObjectId& id) = 0;

  // Positions of the file filers count bits; one before the start or after the end throws 145.
  virtual void seek(KaInt64 offset, KaDb::FilerSeekType seekType) = 0;
  virtual KaUInt64 tell() const = 0;

  // True for filers that collect the references of what they write (the wblock-clone filer).
  virtual bool usesReferences() const;
  // Passed to the controller when there is one, otherwise ignored.
  virtual void addReference(const KaDbObjectId& id, KaDb::ReferenceType refType);
};

#endif
