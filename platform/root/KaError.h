#ifndef KA_ERROR_H
#define KA_ERROR_H

#include "KaResult.h"
#include "KaRootExport.h"
#include "KaString.h"

#include <exception>

class KaRxClass;

// The exception every failure is thrown as; it carries a result code.
class KA_EXPORT KaError : public std::exception
{
public:
  explicit KaError(KaResult code);
  KaError(KaResult code, const KaString& detail);
  ~KaError() override;

  KaResult code() const { return m_code; }
  // The catalogue text of the code, followed by the detail when there is one.
  virtual KaString description() const;
  const KaString& detail() const { return m_detail; }
  const char* what() const noexcept override;

private:
  KaResult m_code;
  KaString m_detail;
  mutable std::string m_what;
};

// Text of a result code: through the system services when they are installed.
KA_EXPORT KaString kaErrorText(KaResult code);

class KA_EXPORT KaError_FileNotFound : public KaError
{
public:
  explicit KaError_FileNotFound(const KaString& fileName) : KaError(eFileNotFound, fileName) {}
  const KaString& fileName() const { return detail(); }
};

class KA_EXPORT KaError_InvalidIndex : public KaError
{
public:
  KaError_InvalidIndex() : KaError(eInvalidIndex) {}
};

class KA_EXPORT KaError_NotThatKindOfClass : public KaError
{
public:
  KaError_NotThatKindOfClass(const KaRxClass* pObjectClass, const KaRxClass* pWantedClass);
  const KaRxClass* objectClass() const { return m_pObjectClass; }
  const KaRxClass* wantedClass() const { return m_pWantedClass; }

private:
  const KaRxClass* m_pObjectClass;
  const KaRxClass* m_pWantedClass;
};

#endif
