/*
 * Runs each test on a started core with a new database, and turns message codes into text from a
 * table built at compile time. The services object is handed to the core at start-up and, being a
 * fixture member, is destroyed only after tear-down has shut the core down.
 */
#ifndef KA_SYS_VAR_FIXTURE_H
#define KA_SYS_VAR_FIXTURE_H

// The core started with system services that know the message texts, as a host's do, and one new database
// made by host services.

#include "KaDbDatabase.h"
#include "KaRoundTripHost.h"
#include "KaStaticRxObject.h"
#include "KaRxSystemServices.h"
#include "KaViVezaModule.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <iterator>
#include <memory>

class KaSysVarCatalogueServices : public KaRxSystemServices
{
public:
  KaString formatMessage(unsigned int code, va_list* pArgs = nullptr) override
  {
    // Indexed by code, so the included list must run in code order from 0 without gaps.
    static const wchar_t* const kTexts[] = {
#define KA_MESSAGE(number, name, text) text,
#define KA_MESSAGE_TEXT(number, text) text,
#include "KaMessageTable.inc"
#undef KA_MESSAGE
#undef KA_MESSAGE_TEXT
    };
    if (code >= std::size(kTexts))
      return KaRxSystemServices::formatMessage(code, pArgs);
    if (!pArgs)
      return KaString(kTexts[code]);
    // Formatting uses up a va_list, so it works on a copy and the caller's list is left unread.
    va_list args;
    va_copy(args, *pArgs);
    KaString text;
    text.formatV(kTexts[code], args);
    va_end(args);
    return text;
  }
};

class KaSysVarTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kaInitializeViVeza(&m_services);
    m_pHost = std::make_unique<KaStaticRxObject<KaRoundTripHost>>();
    m_pDb = m_pHost->createDatabase(false);
  }
  void TearDown() override
  {
    m_pDb.release();
    m_pHost.reset();
    kaUninitializeViVeza();
  }

  KaSysVarCatalogueServices m_services;
  std::unique_ptr<KaStaticRxObject<KaRoundTripHost>> m_pHost;
  KaDbDatabasePtr m_pDb;
};

#endif
