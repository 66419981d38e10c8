#include "KaDbDictionaryVar.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryVarImpl.h"
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"

#include <cmath>
#include <cwchar>

KA_RX_DEFINE_TABLE_MEMBERS(KaDbDictionaryVar, KaDbObject,
                           return KaRxObjectPtr(static_cast<KaRxObject*>(new KaDbDictionaryVar), kKaRxObjAttach););

namespace
{
KaString formatDouble(double value)
{
  KaString s;
  s.format(L"%.6f", value);
  return s;
}

// Reads one number from the front of the text; on success drops it and the separator after it.
bool readNumber(const wchar_t*& p, double& value)
{
  wchar_t* pEnd = nullptr;
  value = std::wcstod(p, &pEnd);
  if (pEnd == p)
    return false;
  p = *pEnd ? pEnd + 1 : pEnd;
  return true;
}
} // namespace

KaDbDictionaryVarImpl* KaDbDictionaryVarImpl::getImpl(const KaDbDictionaryVar* pVar)
{
  return static_cast<KaDbDictionaryVarImpl*>(KaDbObjectImpl::getImpl(pVar));
}

int KaDbDictionaryVarImpl::dxfReadData(void* pFilerData, int groupCode, void* pData)
{
  auto* pFiler = static_cast<KaDbDxfFiler*>(pFilerData);
  if (groupCode == 100)
  {
    if (pFiler->rdString() == L"DictionaryVariables")
      m_dxfInSection = true;
    return 0;
  }
  if (!m_dxfInSection)
    return KaDbObjectImpl::dxfReadData(pFilerData, groupCode, pData);
  if (groupCode == 1)
    m_value = pFiler->rdString();
  else if (groupCode == 280)
    m_schema = pFiler->rdUInt8();
  return 0;
}

KaDbDictionaryVar::KaDbDictionaryVar() : KaDbObject(new KaDbDictionaryVarImpl) {}

KaInt16 KaDbDictionaryVar::getSchema() const
{
  assertReadEnabled();
  return KaDbDictionaryVarImpl::getImpl(this)->m_schema;
}

void KaDbDictionaryVar::setSchema(KaInt16 schema)
{
  assertWriteEnabled();
  KaDbDictionaryVarImpl::getImpl(this)->m_schema = schema;
}

KaString KaDbDictionaryVar::value() const
{
  assertReadEnabled();
  return KaDbDictionaryVarImpl::getImpl(this)->m_value;
}

void KaDbDictionaryVar::setValue(const KaString& value)
{
  assertWriteEnabled();
  KaDbDictionaryVarImpl::getImpl(this)->m_value = value;
}

void KaDbDictionaryVar::setValue(int value)
{
  KaString s;
  s.format(L"%d", value);
  setValue(s);
}

void KaDbDictionaryVar::setValue(bool value)
{
  setValue(KaString(value ? L"1" : L"0"));
}

void KaDbDictionaryVar::setValue(double value)
{
  checkValue(value);
  setValue(formatDouble(value));
}

void KaDbDictionaryVar::setValue(const KaGePoint2d& value)
{
  checkValue(value.x);
  checkValue(value.y);
  setValue(formatDouble(value.x) + L";" + formatDouble(value.y));
}

void KaDbDictionaryVar::setValue(const KaGePoint3d& value)
{
  checkValue(value.x);
  checkValue(value.y);
  checkValue(value.z);
  setValue(formatDouble(value.x) + L";" + formatDouble(value.y) + L";" + formatDouble(value.z));
}

bool KaDbDictionaryVar::valueAs(int& value) const
{
  const KaString text = this->value();
  if (text.isEmpty())
    return false;
  value = static_cast<int>(std::wcstol(text.c_str(), nullptr, 10));
  return true;
}

bool KaDbDictionaryVar::valueAs(bool& value) const
{
  int n = 0;
  const bool ok = valueAs(n);
  value = ok && n != 0;
  return ok;
}

bool KaDbDictionaryVar::valueAs(double& value) const
{
  const KaString text = this->value();
  if (text.isEmpty())
    return false;
  value = std::wcstod(text.c_str(), nullptr);
  return true;
}

bool KaDbDictionaryVar::valueAs(KaGePoint2d& value) const
{
  const KaString text = this->value();
  const wchar_t* p = text.c_str();
  return readNumber(p, value.x) && readNumber(p, value.y);
}

bool KaDbDictionaryVar::valueAs(KaGePoint3d& value) const
{
  const KaString text = this->value();
  const wchar_t* p = text.c_str();
  return readNumber(p, value.x) && readNumber(p, value.y) && readNumber(p, value.z);
}

KaString KaDbDictionaryVar::variableName() const
{
  const KaDbObjectImpl* pImpl = m_pImpl;
  KaDbDatabase* pDb = pImpl->m_pDatabase;
  if (!pDb || pImpl->m_id.isNull())
    return KaString();
  KaDbDictionaryPtr pRoot = KaDbDictionary::cast(
      KaDbDatabaseImpl::getImpl(pDb)->m_namedObjectsDictId.openObject(KaDb::kForRead).get());
  if (pRoot.isNull())
    return KaString();
  KaDbDictionaryPtr pVars = KaDbDictionary::cast(pRoot->getAt(L"AcDbVariableDictionary", KaDb::kForRead).get());
  return pVars.isNull() ? KaString() : pVars->nameAt(pImpl->m_id);
}

void KaDbDictionaryVar::checkValue(double value) const
{
  if (!(std::fabs(value) >= 1e100))
    return;
  if (!m_pImpl->m_pDatabase)
    throw KaError(eInvalidInput);
  // The invalid-system-variable-value error: result 5, described with the variable's name.
  KaString text;
  text.format(L"Cannot set %ls to that value.", variableName().c_str());
  throw KaError(eInvalidInput, text);
}

KaResult KaDbDictionaryVar::dwgInFields(KaDbDwgFiler* pFiler)
{
  const KaResult res = KaDbObject::dwgInFields(pFiler);
  if (res != eOk)
    return res;
  KaDbDictionaryVarImpl* pImpl = KaDbDictionaryVarImpl::getImpl(this);
  pImpl->m_schema = pFiler->rdUInt8();
  pImpl->m_value = pFiler->rdString();
  return eOk;
}

void KaDbDictionaryVar::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  KaDbObject::dwgOutFields(pFiler);
  const KaDbDictionaryVarImpl* pImpl = KaDbDictionaryVarImpl::getImpl(this);
  pFiler->wrUInt8(static_cast<KaUInt8>(pImpl->m_schema & 0xFF));
  pFiler->wrString(pImpl->m_value);
}

KaResult KaDbDictionaryVar::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  KaDbDictionaryVarImpl* pImpl = KaDbDictionaryVarImpl::getImpl(this);
  pImpl->m_dxfInSection = false;
  const KaResult res = KaDbObject::dxfInFields(pFiler);
  pImpl->m_dxfInSection = false;
  return res;
}

void KaDbDictionaryVar::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  KaDbObject::dxfOutFields(pFiler);
  const KaDbDictionaryVarImpl* pImpl = KaDbDictionaryVarImpl::getImpl(this);
  pFiler->wrSubclassMarker(L"DictionaryVariables");
  pFiler->wrInt8(280, static_cast<KaInt8>(pImpl->m_schema));
  pFiler->wrString(1, pImpl->m_value);
}
