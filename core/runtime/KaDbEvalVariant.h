#ifndef KA_DB_EVAL_VARIANT_H
#define KA_DB_EVAL_VARIANT_H

#include "KaResBuf.h"
#include "KaStaticRxObject.h"

class KaDbDwgFiler;
class KaDbDxfFiler;

// The value of a parameter or expression: a result buffer that also records its data type. Made on the
// stack it is not counted; made through the class or init it is.
class KA_EXPORT KaDbEvalVariant : public KaStaticRxObject<KaResBuf>
{
public:
  KA_DECLARE_MEMBERS(KaDbEvalVariant);

  enum DataType
  {
    kNull = 0,
    kReal = 1,
    kLong = 2,
    kShort = 3,
    kString = 5,
    kHardOwnership = 8,
    kSoftOwnership = 9,
    kHardPointer = 10,
    kSoftPointer = 11,
    kPoint3d = 12,
    kInt64 = 13,
    kPoint2d = 14
  };
  static constexpr int kNullCode = -9999;

  KaDbEvalVariant() = default;
  KaDbEvalVariant(const KaDbEvalVariant& other);
  explicit KaDbEvalVariant(const KaDbEvalVariant* pOther);
  KaDbEvalVariant(KaDbEvalVariant&& other) noexcept;
  explicit KaDbEvalVariant(double value);
  explicit KaDbEvalVariant(KaInt16 value);
  explicit KaDbEvalVariant(KaInt32 value);
  explicit KaDbEvalVariant(KaInt64 value);
  explicit KaDbEvalVariant(const KaDbObjectId& id);
  explicit KaDbEvalVariant(const KaGePoint2d& value);
  explicit KaDbEvalVariant(const KaGePoint3d& value);
  explicit KaDbEvalVariant(const KaString& value);
  explicit KaDbEvalVariant(const KaResBuf* pChain);

  // A counted variant holding the value; 255 before the class is registered.
  template <class T>
  static KaSmartPtr<KaDbEvalVariant> init(const T& value)
  {
    KaSmartPtr<KaDbEvalVariant> p = createObject();
    *p = value;
    return p;
  }

  KaDbEvalVariant& operator=(const KaDbEvalVariant& other);
  KaDbEvalVariant& operator=(const KaDbEvalVariant* pOther) { return *this = *pOther; }
  KaDbEvalVariant& operator=(KaDbEvalVariant&& other) noexcept;
  KaDbEvalVariant& operator=(const KaResBuf* pChain);
  KaDbEvalVariant& operator=(double value);
  KaDbEvalVariant& operator=(KaInt16 value);
  KaDbEvalVariant& operator=(KaInt32 value);
  KaDbEvalVariant& operator=(KaInt64 value);
  KaDbEvalVariant& operator=(const KaDbObjectId& id);
  KaDbEvalVariant& operator=(const KaGePoint2d& value);
  KaDbEvalVariant& operator=(const KaGePoint3d& value);
  KaDbEvalVariant& operator=(const KaString& value);
  void copyFrom(const KaRxObject* pSource) override;

  void clear();
  int getType() const { return m_dataType; }

  KaResult setValue(int code, double value);
  KaResult setValue(int code, KaInt16 value);
  KaResult setValue(int code, KaInt32 value);
  KaResult setValue(int code, KaInt64 value);
  KaResult setValue(int code, const KaString& value);
  KaResult setValue(int code, const KaGePoint3d& value);
  KaResult setValue(int code, const KaGePoint2d& value);
  // Only the reference codes 330, 340, 350 and 360 set a data type; others give 4.
  KaResult setValue(int code, const KaDbObjectId& id);

  KaResult getValue(double& value) const;
  KaResult getValue(KaInt16& value) const;
  KaResult getValue(KaInt32& value) const;
  KaResult getValue(KaInt64& value) const;
  KaResult getValue(KaString& value) const;
  KaResult getValue(KaGePoint3d& value) const;
  KaResult getValue(KaGePoint2d& value) const;
  KaResult getValue(KaDbObjectId& id, KaDbDatabase* pDb = nullptr) const;

  // Reals are rounded half up; 68 beyond the 32-bit range.
  KaInt32 getAsInt() const;
  double getAsDouble() const;
  KaString toString() const;

  // Values compare within their data type; a higher data type is the greater.
  bool operator==(const KaDbEvalVariant& other) const;
  bool operator!=(const KaDbEvalVariant& other) const { return !(*this == other); }
  bool operator>(const KaDbEvalVariant& other) const;
  bool operator<(const KaDbEvalVariant& other) const { return !(*this > other) && !(*this == other); }
  bool operator<=(const KaDbEvalVariant& other) const { return !(*this > other) || *this == other; }
  bool operator>=(const KaDbEvalVariant& other) const { return *this > other || *this == other; }

  // Every data type is written in a form its reader takes back whole.
  void dwgOutFields(KaDbDwgFiler* pFiler) const;
  KaResult dwgInFields(KaDbDwgFiler* pFiler);
  void dxfOutFields(KaDbDxfFiler* pFiler) const;
  KaResult dxfInFields(KaDbDxfFiler* pFiler);

private:
  // The code first: the value setter checks the value against the code's type.
  template <class SetValue>
  KaResult store(int code, int dataType, const SetValue& setValue)
  {
    setRestype(code);
    setValue();
    m_dataType = dataType;
    return eOk;
  }
  void assignNode(const KaResBuf* pSource);
  void assignSuccessors(const KaResBuf* pSource);

  KaInt32 m_dataType = kNull;
};

#endif
