/*
 * Checks the table that ties each value type code to a C++ type and a reference kind. The static
 * asserts read it directly, so a wrong type stops the build. The tests go through the visitor,
 * which turns a run-time code into a kind object for a generic lambda.
 */
#include "KaDxfValueKind.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace
{
template <int Type, class T>
constexpr bool kValueIs = std::is_same_v<typename KaDxfValueKind<Type>::Value, T>;

static_assert(kValueIs<KaDxfCode::kName, KaString> && kValueIs<KaDxfCode::kHandle, KaString>);
static_assert(kValueIs<KaDxfCode::kBool, bool> && kValueIs<KaDxfCode::kInt8, KaInt8>);
static_assert(kValueIs<KaDxfCode::kInt64, KaInt64> && kValueIs<KaDxfCode::kAngle, double>);
static_assert(kValueIs<KaDxfCode::kPoint, KaGePoint3d> && kValueIs<KaDxfCode::kBinaryChunk, KaBinaryData>);
static_assert(kValueIs<KaDxfCode::kObjectId, KaDbObjectId> && kValueIs<KaDxfCode::kHardOwnershipId, KaDbObjectId>);
static_assert(!KaDxfValueKind<KaDxfCode::kNone>::kHasValue);
} // namespace

TEST(KaDxfValueKind, TheVisitorHandsEveryTypeItsOwnKindAndStrangersNone)
{
  for (int type = -2; type <= 20; ++type)
  {
    const int seen = kaVisitDxfValueKind(type, [](auto kind) { return decltype(kind)::kType; });
    // The kinds must cover kName to kInt64 without a hole; a code outside that range lands on
    // kNone.
    EXPECT_EQ(seen, type >= KaDxfCode::kName && type <= KaDxfCode::kInt64 ? type : KaDxfCode::kNone) << type;
  }
}

TEST(KaDxfValueKind, ReferencesKeepTheirKindAndEverythingElseIsASoftPointer)
{
  const auto reference = [](int type) {
    return kaVisitDxfValueKind(type, [](auto kind) { return decltype(kind)::kReference; });
  };
  EXPECT_EQ(reference(KaDxfCode::kHardPointerId), KaDb::kHardPointerRef);
  EXPECT_EQ(reference(KaDxfCode::kSoftOwnershipId), KaDb::kSoftOwnershipRef);
  EXPECT_EQ(reference(KaDxfCode::kHardOwnershipId), KaDb::kHardOwnershipRef);
  EXPECT_EQ(reference(KaDxfCode::kSoftPointerId), KaDb::kSoftPointerRef);
  EXPECT_EQ(reference(KaDxfCode::kObjectId), KaDb::kSoftPointerRef);
  // An integer refers to nothing, but its kind still answers, so callers can read kReference
  // without testing for an id first.
  EXPECT_EQ(reference(KaDxfCode::kInt16), KaDb::kSoftPointerRef);
}
