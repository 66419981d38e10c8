#ifndef KA_RES_BUF_H
#define KA_RES_BUF_H

#include "KaBinaryData.h"
#include "KaDbObjectId.h"
#include "KaGePoint2d.h"
#include "KaGePoint3d.h"
#include "KaGeVector2d.h"
#include "KaGeVector3d.h"
#include "KaRxMembers.h"

class KaCmColor;
class KaSelectionSet;
class KaResBuf;

using KaResBufPtr = KaSmartPtr<KaResBuf>;

// One node of a chain of typed values keyed by a group code. The code's DXF value type decides how the
// value is held; the codes -1, -2, 5006 (object id), 5007 (selection set), 5011 (colour) and 5023
// (nested chain) hold their own kinds. A node owns one reference to its successor.
class KaResBuf : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaResBuf);

  // The one 64-bit value slot: a plain value, or the object or pointer that owns the value.
  union Data
  {
    KaInt64 int64;
    double real;
    void* pointer;
    alignas(8) unsigned char bytes[8];
  };

  KaResBuf();
  KaResBuf(const KaResBuf&) = delete;
  KaResBuf& operator=(const KaResBuf&) = delete;
  // Frees the chain behind the node in a loop, so any length takes constant stack.
  ~KaResBuf() override;

  // A counted node with the storage of the code; 255 before the class is registered.
  static KaResBufPtr newRb(int restype = 5000);
  static KaResBufPtr newRb(int restype, bool value);
  static KaResBufPtr newRb(int restype, KaInt8 value);
  static KaResBufPtr newRb(int restype, KaUInt8 value);
  static KaResBufPtr newRb(int restype, KaInt16 value);
  static KaResBufPtr newRb(int restype, KaUInt16 value);
  static KaResBufPtr newRb(int restype, KaInt32 value);
  static KaResBufPtr newRb(int restype, KaUInt32 value);
  static KaResBufPtr newRb(int restype, KaInt64 value);
  static KaResBufPtr newRb(int restype, KaUInt64 value);
  static KaResBufPtr newRb(int restype, double value);
  static KaResBufPtr newRb(int restype, const wchar_t* value);
  static KaResBufPtr newRb(int restype, const KaString& value);
  static KaResBufPtr newRb(int restype, const KaGePoint2d& value);
  static KaResBufPtr newRb(int restype, const KaGePoint3d& value);
  static KaResBufPtr newRb(int restype, const KaGeVector2d& value);
  static KaResBufPtr newRb(int restype, const KaGeVector3d& value);
  static KaResBufPtr newRb(int restype, const KaDbObjectId& value);
  static void setAssertIndexByNewRb(int) {}

  int restype() const { return m_restype; }
  // Rebuilds the value slot only when the new code is held in another way.
  void setRestype(int restype);

  KaResBufPtr next() const { return m_pNext; }
  KaResBufPtr setNext(KaResBuf* pNext);
  KaResBufPtr last() const;
  // Splices the chain starting at pChain in after this node; 20 for a null chain.
  KaResBufPtr insert(KaResBuf* pChain);

  const KaString& getString() const;
  void setString(const KaString& value);
  bool getBool() const;
  void setBool(bool value);
  KaInt8 getInt8() const;
  void setInt8(KaInt8 value);
  KaInt16 getInt16() const;
  void setInt16(KaInt16 value);
  KaInt32 getInt32() const;
  void setInt32(KaInt32 value);
  KaInt64 getInt64() const;
  void setInt64(KaInt64 value);
  double getDouble() const;
  void setDouble(double value);
  const KaGePoint3d& getPoint3d() const;
  KaGePoint2d getPoint2d() const;
  KaGeVector3d getVector3d() const;
  KaGeVector2d getVector2d() const;
  void setPoint3d(const KaGePoint3d& value);
  void setVector3d(const KaGeVector3d& value);
  void setPoint2d(const KaGePoint2d& value);
  void setVector2d(const KaGeVector2d& value);
  const KaBinaryData& getBinaryChunk() const;
  void setBinaryChunk(const KaBinaryData& value);
  KaDbHandle getHandle() const;
  void setHandle(const KaDbHandle& value);
  const KaDbObjectId& getEntName() const;
  // Codes -1, -2, 5006 give the id they hold; other codes look their handle up in the database
  // (122 without one). A null handle is the null id and needs no database.
  KaDbObjectId getObjectId(KaDbDatabase* pDb) const;
  void setObjectId(const KaDbObjectId& id);
  const KaCmColor& getColor() const;
  void setColor(const KaCmColor& color);
  KaSmartPtr<KaSelectionSet> getPickSet() const;
  void setPickSet(const KaSelectionSet* pSelectionSet);
  KaResBufPtr getResBuf() const;
  void setResBuf(const KaResBuf* pChain);

  // Node equality: code and value; successors are not compared. 67 for a value-less code.
  bool operator==(const KaResBuf& other) const;
  bool operator!=(const KaResBuf& other) const { return !(*this == other); }
  bool operator==(const KaResBuf* pOther) const { return pOther && *this == *pOther; }

  // Code and value of one node; the successor is not copied.
  void copyFrom(const KaRxObject* pSource) override;

private:
  int valueType() const;

  int m_restype = 5000;
  Data m_data{};
  KaResBufPtr m_pNext;
};

// Walks both chains together: equal when they end together or meet in a shared tail.
bool kadbCompareRbChains(const KaResBuf* pFirst, const KaResBuf* pSecond);

#endif
