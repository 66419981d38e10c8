/*
 * Checks the texts that name objects in messages: handles in parentheses, class name plus handle,
 * and generated names made of a prefix and a number or handle. A small host answers the prefix
 * request and collects audit lines, so the tests can compare both the built-in prefix and the
 * host's. The plain test needs no fixture because it uses null objects and ids.
 */
#include "KaCoreFixture.h"
#include "KaDbAuditInfo.h"
#include "KaDbHostAppServices.h"
#include "KaDbObjectNames.h"
#include "KaResultOf.h"
#include "KaStaticRxObject.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class PrefixHost : public KaDbHostAppServices
{
public:
  KaHatchPatternManager* patternManager() override { return nullptr; }
  KaDbKey* key() override { return nullptr; }
  KaString formatMessage(unsigned int code, va_list*) override
  {
    // Any other message code gives "?", so a request for the wrong message would be visible in the
    // generated name.
    return code == 549 ? KaString(L"$GEN") : KaString(L"?");
  }
  void auditPrintReport(KaAuditInfo*, const KaString& line, int) override { lines.push_back(line); }
  std::vector<KaString> lines;
};

class ObjectNames : public KaCoreTest
{
};
} // namespace

TEST(KaDbObjectNamesPlain, HandlesIdsAndGeneratedNames)
{
  const struct
  {
    // Upper-case hexadecimal without leading zeros; zero still gives one digit, and all 64 bits
    // are shown.
    KaUInt64 handle;
    const wchar_t* name;
  } handles[] = {{0x1F, L"(1F)"}, {0, L"(0)"}, {0xFFFFFFFFFFFFFFFFull, L"(FFFFFFFFFFFFFFFF)"}};
  for (const auto& c : handles)
    EXPECT_EQ(kaDbGetHandleName(KaDbHandle(c.handle)), KaString(c.name));

  EXPECT_EQ(kaDbGetObjectIdName(KaDbObjectId()), KaString(L"(0)"));
  EXPECT_EQ(kaDbGetObjectName(nullptr), KaString(L"Null"));
  EXPECT_EQ(kaDbGetPrefix(nullptr), KaString(L"$XV_AUDIT_GENERATED"));
  EXPECT_EQ(kaDbGenerateName(7u, nullptr), KaString(L"$XV_AUDIT_GENERATED_7"));
  // The largest 32-bit number must print as unsigned, not as -1.
  EXPECT_EQ(kaDbGenerateName(0xFFFFFFFFu, nullptr), KaString(L"$XV_AUDIT_GENERATED_4294967295"));
  EXPECT_EQ(kaDbGenerateName(KaDbObjectId(), nullptr), KaString(L"$XV_AUDIT_GENERATED_(0)"));
}

TEST_F(ObjectNames, ObjectsShowClassAndHandle)
{
  KaStaticRxObject<PrefixHost> host;
  EXPECT_EQ(kaDbGetPrefix(&host), KaString(L"$GEN"));
  EXPECT_EQ(kaDbGenerateName(12u, &host), KaString(L"$GEN_12"));

  KaSmartPtr<KaTestObject> pObject = newObject();
  // Outside a database the object has no handle yet, so it shows as 0; after addKaDbObject the
  // same call shows the real one.
  EXPECT_EQ(kaDbGetObjectName(pObject), KaString(L"KaTestObject(0)"));

  KaDbDatabasePtr pDb = newDatabase();
  const KaDbObjectId id = pDb->addKaDbObject(pObject);
  ASSERT_FALSE(id.isNull());
  const KaString idName = kaDbGetHandleName(id.getHandle());
  EXPECT_EQ(kaDbGetObjectIdName(id), idName);
  EXPECT_EQ(kaDbGetObjectName(pObject), KaString(L"KaTestObject") + idName);
  EXPECT_EQ(kaDbGenerateName(id, &host), KaString(L"$GEN_") + idName);
  EXPECT_EQ(host.fixName(pObject), KaString(L"$GEN_") + idName);
  // A null object is an error here, while kaDbGetObjectName(nullptr) answers "Null".
  EXPECT_EQ(kaResultOf([&] { host.fixName(nullptr); }), eNullObjectPointer);

  // Audit lines name a drawing object the same way.
  KaDbAuditInfo info;
  info.setHostAppServices(&host);
  info.printError(pObject.get(), L"v", L"e", L"f");
  ASSERT_EQ(host.lines.size(), 1u);
  EXPECT_EQ(host.lines[0], KaString(L"KaTestObject") + idName + L"  v  e  f");
}
