#ifndef KA_DXF_VALUE_KIND_H
#define KA_DXF_VALUE_KIND_H

#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaDxfCode.h"
#include "KaDxfValueType.h"
#include "KaResBuf.h"

#include <variant>

// One value type of DXF group codes (KaDxfCode::Type) as a type of its own: the C++ type of its values
// and how a result buffer and the two filers move one. Code that treats every value type alike takes
// one of these from kaVisitDxfValueKind and keeps only its exceptions.
//
//   kind                      Value          result buffer    text filer           binary filer
//   kName kString kLayerName  KaString       get/setString    rd/wrString          rd/wrString
//     kHandle (its text)
//   kBool                     bool           get/setBool      rd/wrBool            rd/wrBool
//   kInt8 kInt16 kInt32 kInt64  KaIntN       get/setIntN      rd/wrIntN            rd/wrIntN
//   kReal                     double         get/setDouble    rd/wrDouble          rd/wrDouble
//   kAngle                    double         get/setDouble    rd/wrAngle           rd/wrDouble
//   kPoint                    KaGePoint3d    get/setPoint3d   rd/wrPoint3d         rd/wrPoint3d
//   kBinaryChunk              KaBinaryData   get/setBinaryChunk rd/wrBinaryChunk   (the caller frames it)
//   kObjectId                 KaDbObjectId   get/setObjectId  rdObjectId/wrObjectId (the caller chooses)
//   k{Soft,Hard}{Pointer,Ownership}Id  "     get/setObjectId  rdObjectId/wrObjectId rd/wr<kind>Id
//   kNone                     monostate       nothing          nothing              nothing
//
// Ids of result buffers resolve their handle in the database given (see KaResBuf::getObjectId).

template <int Type>
class KaDxfValueKind
{
public:
  static constexpr int kType = Type;
  static constexpr bool kHasValue = Type != KaDxfCode::kNone;
  static constexpr bool kIsText = KaDxfCode::isText(Type);
  static constexpr bool kIsId = KaDxfCode::isId(Type);
  static constexpr bool kIsReal = Type == KaDxfCode::kReal || Type == KaDxfCode::kAngle;
  // How a reference of the kind holds its object; plain references (and values) as soft pointers.
  static constexpr KaDb::ReferenceType kReference = Type == KaDxfCode::kHardPointerId     ? KaDb::kHardPointerRef
                                                   : Type == KaDxfCode::kSoftOwnershipId ? KaDb::kSoftOwnershipRef
                                                   : Type == KaDxfCode::kHardOwnershipId ? KaDb::kHardOwnershipRef
                                                                                         : KaDb::kSoftPointerRef;

  using Value = typename decltype(kadbDxfValueTag<Type>())::type;

  // A reference to the node's own value where the node has one.
  static decltype(auto) get(const KaResBuf& rb, KaDbDatabase* pDb = nullptr)
  {
    if constexpr (kIsText)
      return rb.getString();
    else if constexpr (kIsId)
      return rb.getObjectId(pDb);
    else if constexpr (kIsReal)
      return rb.getDouble();
    else if constexpr (Type == KaDxfCode::kBool)
      return rb.getBool();
    else if constexpr (Type == KaDxfCode::kInt8)
      return rb.getInt8();
    else if constexpr (Type == KaDxfCode::kInt16)
      return rb.getInt16();
    else if constexpr (Type == KaDxfCode::kInt32)
      return rb.getInt32();
    else if constexpr (Type == KaDxfCode::kInt64)
      return rb.getInt64();
    else if constexpr (Type == KaDxfCode::kPoint)
      return rb.getPoint3d();
    else if constexpr (Type == KaDxfCode::kBinaryChunk)
      return rb.getBinaryChunk();
    else
      return std::monostate();
  }

  static void set(KaResBuf& rb, const Value& value)
  {
    if constexpr (kIsText)
      rb.setString(value);
    else if constexpr (kIsId)
      rb.setObjectId(value);
    else if constexpr (kIsReal)
      rb.setDouble(value);
    else if constexpr (Type == KaDxfCode::kBool)
      rb.setBool(value);
    else if constexpr (Type == KaDxfCode::kInt8)
      rb.setInt8(value);
    else if constexpr (Type == KaDxfCode::kInt16)
      rb.setInt16(value);
    else if constexpr (Type == KaDxfCode::kInt32)
      rb.setInt32(value);
    else if constexpr (Type == KaDxfCode::kInt64)
      rb.setInt64(value);
    else if constexpr (Type == KaDxfCode::kPoint)
      rb.setPoint3d(value);
    else if constexpr (Type == KaDxfCode::kBinaryChunk)
      rb.setBinaryChunk(value);
  }

  // The current group's value (after nextItem).
  static Value read(KaDbDxfFiler* pFiler)
  {
    if constexpr (kIsText)
      return pFiler->rdString();
    else if constexpr (kIsId)
      return pFiler->rdObjectId();
    else if constexpr (Type == KaDxfCode::kReal)
      return pFiler->rdDouble();
    else if constexpr (Type == KaDxfCode::kAngle)
      return pFiler->rdAngle();
    else if constexpr (Type == KaDxfCode::kBool)
      return pFiler->rdBool();
    else if constexpr (Type == KaDxfCode::kInt8)
      return pFiler->rdInt8();
    else if constexpr (Type == KaDxfCode::kInt16)
      return pFiler->rdInt16();
    else if constexpr (Type == KaDxfCode::kInt32)
      return pFiler->rdInt32();
    else if constexpr (Type == KaDxfCode::kInt64)
      return pFiler->rdInt64();
    else
    {
      Value value{};
      if constexpr (Type == KaDxfCode::kPoint)
        pFiler->rdPoint3d(value);
      else if constexpr (Type == KaDxfCode::kBinaryChunk)
        pFiler->rdBinaryChunk(value);
      return value;
    }
  }

  static void write(KaDbDxfFiler* pFiler, int code, const Value& value)
  {
    if constexpr (kIsText)
      pFiler->wrString(code, value);
    else if constexpr (kIsId)
      pFiler->wrObjectId(code, value);
    else if constexpr (Type == KaDxfCode::kReal)
      pFiler->wrDouble(code, value, -1);
    else if constexpr (Type == KaDxfCode::kAngle)
      pFiler->wrAngle(code, value, -1);
    else if constexpr (Type == KaDxfCode::kBool)
      pFiler->wrBool(code, value);
    else if constexpr (Type == KaDxfCode::kInt8)
      pFiler->wrInt8(code, value);
    else if constexpr (Type == KaDxfCode::kInt16)
      pFiler->wrInt16(code, value);
    else if constexpr (Type == KaDxfCode::kInt32)
      pFiler->wrInt32(code, value);
    else if constexpr (Type == KaDxfCode::kInt64)
      pFiler->wrInt64(code, value);
    else if constexpr (Type == KaDxfCode::kPoint)
      pFiler->wrPoint3d(code, value, -1);
    else if constexpr (Type == KaDxfCode::kBinaryChunk)
      pFiler->wrBinaryChunk(code, value);
  }

  // Binary chunks and plain references (kObjectId) have no form of their own on a binary filer.
  static Value read(KaDbDwgFiler* pFiler)
  {
    static_assert(Type != KaDxfCode::kBinaryChunk && Type != KaDxfCode::kObjectId, "framed by the caller");
    if constexpr (kIsText)
      return pFiler->rdString();
    else if constexpr (kIsReal)
      return pFiler->rdDouble();
    else if constexpr (Type == KaDxfCode::kBool)
      return pFiler->rdBool();
    else if constexpr (Type == KaDxfCode::kInt8)
      return pFiler->rdInt8();
    else if constexpr (Type == KaDxfCode::kInt16)
      return pFiler->rdInt16();
    else if constexpr (Type == KaDxfCode::kInt32)
      return pFiler->rdInt32();
    else if constexpr (Type == KaDxfCode::kInt64)
      return pFiler->rdInt64();
    else if constexpr (Type == KaDxfCode::kPoint)
      return pFiler->rdPoint3d();
    else if constexpr (Type == KaDxfCode::kSoftPointerId)
      return pFiler->rdSoftPointerId();
    else if constexpr (Type == KaDxfCode::kHardPointerId)
      return pFiler->rdHardPointerId();
    else if constexpr (Type == KaDxfCode::kSoftOwnershipId)
      return pFiler->rdSoftOwnershipId();
    else if constexpr (Type == KaDxfCode::kHardOwnershipId)
      return pFiler->rdHardOwnershipId();
    else
      return Value();
  }

  static void write(KaDbDwgFiler* pFiler, const Value& value)
  {
    static_assert(Type != KaDxfCode::kBinaryChunk && Type != KaDxfCode::kObjectId, "framed by the caller");
    if constexpr (kIsText)
      pFiler->wrString(value);
    else if constexpr (kIsReal)
      pFiler->wrDouble(value);
    else if constexpr (Type == KaDxfCode::kBool)
      pFiler->wrBool(value);
    else if constexpr (Type == KaDxfCode::kInt8)
      pFiler->wrInt8(value);
    else if constexpr (Type == KaDxfCode::kInt16)
      pFiler->wrInt16(value);
    else if constexpr (Type == KaDxfCode::kInt32)
      pFiler->wrInt32(value);
    else if constexpr (Type == KaDxfCode::kInt64)
      pFiler->wrInt64(value);
    else if constexpr (Type == KaDxfCode::kPoint)
      pFiler->wrPoint3d(value);
    else if constexpr (Type == KaDxfCode::kSoftPointerId)
      pFiler->wrSoftPointerId(value);
    else if constexpr (Type == KaDxfCode::kHardPointerId)
      pFiler->wrHardPointerId(value);
    else if constexpr (Type == KaDxfCode::kSoftOwnershipId)
      pFiler->wrSoftOwnershipId(value);
    else if constexpr (Type == KaDxfCode::kHardOwnershipId)
      pFiler->wrHardOwnershipId(value);
  }
};

// Calls f with the KaDxfValueKind of a value type; types outside the enumeration go as kNone.
// Every call of f must return the same type.
template <class F>
decltype(auto) kaVisitDxfValueKind(int type, F&& f)
{
  switch (type)
  {
#define KA_DXF_VALUE_KIND_CASE(Kind) \
  case KaDxfCode::Kind:             \
    return f(KaDxfValueKind<KaDxfCode::Kind>());
    KA_DXF_VALUE_KIND_CASE(kName)
    KA_DXF_VALUE_KIND_CASE(kString)
    KA_DXF_VALUE_KIND_CASE(kBool)
    KA_DXF_VALUE_KIND_CASE(kInt8)
    KA_DXF_VALUE_KIND_CASE(kInt16)
    KA_DXF_VALUE_KIND_CASE(kInt32)
    KA_DXF_VALUE_KIND_CASE(kReal)
    KA_DXF_VALUE_KIND_CASE(kAngle)
    KA_DXF_VALUE_KIND_CASE(kPoint)
    KA_DXF_VALUE_KIND_CASE(kBinaryChunk)
    KA_DXF_VALUE_KIND_CASE(kLayerName)
    KA_DXF_VALUE_KIND_CASE(kHandle)
    KA_DXF_VALUE_KIND_CASE(kObjectId)
    KA_DXF_VALUE_KIND_CASE(kSoftPointerId)
    KA_DXF_VALUE_KIND_CASE(kHardPointerId)
    KA_DXF_VALUE_KIND_CASE(kSoftOwnershipId)
    KA_DXF_VALUE_KIND_CASE(kHardOwnershipId)
    KA_DXF_VALUE_KIND_CASE(kInt64)
#undef KA_DXF_VALUE_KIND_CASE
  default:
    return f(KaDxfValueKind<KaDxfCode::kNone>());
  }
}

#endif
