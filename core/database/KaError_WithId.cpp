/*
 * Builds the detail text of an error about one object, leaving out the class name or extra text
 * when empty, as in "ClassName (handle 2F) text". The id and class name are also kept for callers.
 */
#include "KaError_WithId.h"

namespace
{
KaString detailOf(const KaDbObjectId& id, const KaString& className, const KaString& text)
{
  KaString detail;
  if (!className.isEmpty())
    detail += className + L" ";
  detail += KaString().format(L"(handle %ls)", id.getHandle().ascii().c_str());
  if (!text.isEmpty())
    detail += KaString(L" ") + text;
  return detail;
}
} // namespace

KaError_WithId::KaError_WithId(KaResult code, const KaDbObjectId& id, const KaString& className, const KaString& text)
    : KaError(code, detailOf(id, className, text)), m_id(id), m_className(className)
{
}
