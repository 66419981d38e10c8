#ifndef KA_TABLES_FIXTURE_H
#define KA_TABLES_FIXTURE_H

#include "KaCoreFixture.h"
#include "KaRoundTripHost.h"
#include "KaStaticRxObject.h"

#include <cstdarg>
#include <functional>
#include <unordered_map>

// System services that give the catalogue's texts, so that reports read as the program prints them.
class KaCatalogueServices : public KaRxSystemServices
{
public:
  KaString formatMessage(unsigned int code, va_list* pArgs) override
  {
    static const std::unordered_map<unsigned, const wchar_t*> texts = {
#define KA_MESSAGE(number, name, text) {number, text},
#define KA_MESSAGE_TEXT(number, text) {number, text},
#include "KaMessageTable.inc"
#undef KA_MESSAGE
#undef KA_MESSAGE_TEXT
    };
    const auto it = texts.find(code);
    if (it == texts.end())
      return KaString().format(L"Message %u", code);
    KaString text;
    if (!pArgs)
      return KaString(it->second);
    va_list copy;
    va_copy(copy, *pArgs);
    text.formatV(it->second, copy);
    va_end(copy);
    return text;
  }
};

// The core started with the catalogue, one database made by a host that records warnings, with undo on
// so that erased records stay as in an editing session.
class KaTablesTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kaInitializeViVeza(&m_services);
    m_pDb = m_host.createDatabase(false, KaDb::kEnglish);
    m_pDb->disableUndoRecording(false);
    m_pDb->startUndoRecord();
  }
  void TearDown() override
  {
    m_pDb.release();
    kaUninitializeViVeza();
  }
  static KaResult codeOf(const std::function<void()>& f)
  {
    try
    {
      f();
    }
    catch (const KaError& e)
    {
      return e.code();
    }
    return eOk;
  }

  KaCatalogueServices m_services;
  KaStaticRxObject<KaRoundTripHost> m_host;
  KaDbDatabasePtr m_pDb;
};

#endif
