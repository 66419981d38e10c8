/*
 * Composes an exception's text only when asked: description() joins the code's text and the
 * detail, and what() stores the UTF-8 form in the object.
 */
#include "KaError.h"
#include "KaRxClass.h"
#include "KaRxInit.h"

KaError::KaError(KaResult code) : m_code(code) {}
KaError::KaError(KaResult code, const KaString& detail) : m_code(code), m_detail(detail) {}
KaError::~KaError() = default;

KaString kaErrorText(KaResult code)
{
  if (KaRxSystemServices* pServices = karxSystemServices())
  {
    KaString text = pServices->formatMessage(static_cast<unsigned>(code));
    if (!text.isEmpty())
      return text;
  }
  // Reached without system services or when they have no text for the code.
  return KaString().format(L"Error %d", static_cast<int>(code));
}

KaString KaError::description() const
{
  KaString text = kaErrorText(m_code);
  if (!m_detail.isEmpty())
    text += KaString(L": ") + m_detail;
  return text;
}

const char* KaError::what() const noexcept
{
  // An exception leaving a noexcept function would end the program, so a fixed text stands in.
  try
  {
    m_what = description().toUtf8();
  }
  catch (...)
  {
    return "KaError";
  }
  // The pointer holds until the next what() call or the object's end.
  return m_what.c_str();
}

namespace
{
KaString className(const KaRxClass* p)
{
  return p ? p->name() : KaString(L"<unregistered>");
}
} // namespace

KaError_NotThatKindOfClass::KaError_NotThatKindOfClass(const KaRxClass* pObjectClass, const KaRxClass* pWantedClass)
    : KaError(eNotThatKindOfClass, className(pObjectClass) + L" is not a " + className(pWantedClass)),
      m_pObjectClass(pObjectClass), m_pWantedClass(pWantedClass)
{
}
