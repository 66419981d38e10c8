/*
 * Answers questions about one stored text in two ways. Product queries scan the raw wide text for
 * a key and the quoted value after it, so they need no XML parser. Property queries go through
 * evaluate, which turns the text into UTF-8, parses it into m_pDocument and runs an XPath
 * expression on that tree. The two macro lists at the end produce the public getters, each a
 * one-line call into one of these two paths.
 */
#include "KaDbAppInfoRecordImpl.h"
#include "KaDbXmlLibrary.h"

#include <climits>
#include <string>

namespace
{
// The fixed 8-bit encoding handed to the parser: UTF-8, with surrogate pairs that a stored string
// carries as two units joined into one character.
std::string toParserText(const KaString& text)
{
  std::wstring joined;
  const std::wstring& s = text.str();
  joined.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i)
  {
    const unsigned hi = static_cast<unsigned>(s[i]);
    if (hi >= 0xD800 && hi <= 0xDBFF && i + 1 < s.size())
    {
      const unsigned lo = static_cast<unsigned>(s[i + 1]);
      if (lo >= 0xDC00 && lo <= 0xDFFF)
      {
        // For example, D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        joined += static_cast<wchar_t>(0x10000 + ((hi - 0xD800) << 10) + (lo - 0xDC00));
        ++i;
        continue;
      }
    }
    // A surrogate without its partner also arrives here and is passed on as it stands.
    joined += s[i];
  }
  return kaWideToUtf8(joined);
}
} // namespace

KaDbAppInfoRecordImpl::KaDbAppInfoRecordImpl(const KaGUID& guid, const KaString& text) : m_guid(guid), m_text(text)
{
}

KaDbAppInfoRecordImpl::~KaDbAppInfoRecordImpl()
{
  // Only a property query sets this pointer, so a record asked nothing but product questions frees
  // nothing here.
  if (m_pDocument)
    KaDbXmlLibrary::get()->freeDoc(m_pDocument);
}

int KaDbAppInfoRecordImpl::recordType() const
{
  // The order decides: a text that holds both words counts as product information.
  if (m_text.find(L"ProductInformation") >= 0)
    return kProductInformation;
  if (m_text.find(L"prop_set") >= 0)
    return kPropertySet;
  return kUnknown;
}

KaGUID KaDbAppInfoRecordImpl::getRecordGUID() const
{
  return m_guid;
}

KaString KaDbAppInfoRecordImpl::getRawRecordData() const
{
  return m_text;
}

bool KaDbAppInfoRecordImpl::findProductValue(const wchar_t* key, KaString& value) const
{
  const std::wstring& text = m_text.str();
  const std::size_t keyAt = text.find(key);
  if (keyAt == std::wstring::npos)
    return false;
  const std::size_t equalsAt = text.find(L'=', keyAt);
  if (equalsAt == std::wstring::npos)
    return false;
  const std::size_t openAt = text.find(L'"', equalsAt);
  if (openAt == std::wstring::npos)
    return false;
  const std::size_t start = openAt + 1;
  const std::size_t closeAt = text.find(L'"', start);
  if (closeAt == std::wstring::npos)
  {
    // Without a closing quote the rest of the text is the value, trailing backslashes included.
    value = KaString(text.substr(start));
    return true;
  }
  std::wstring found = text.substr(start, closeAt - start);
  while (!found.empty() && found.back() == L'\\')
    found.pop_back();
  value = KaString(std::move(found));
  return true;
}

bool KaDbAppInfoRecordImpl::evaluate(const char* xpath, KaString& value)
{
  const KaDbXmlLibrary* pXml = KaDbXmlLibrary::get();
  if (!pXml)
    return false;
  if (!m_pDocument)
  {
    const std::string bytes = toParserText(m_text);
    // The parser takes the length as an int, so a longer text is refused before the cast below.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
      return false;
    // Text from a file: no network, no DTD loading, no entity substitution, no error printing.
    m_pDocument = pXml->readMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                   XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // A failed parse leaves the pointer null, so the next property query parses again.
    if (!m_pDocument)
      return false;
  }
  // The context serves this one query and is freed below; the document stays for later ones.
  xmlXPathContextPtr pContext = pXml->newContext(m_pDocument);
  if (!pContext)
    return false;
  bool found = false;
  xmlXPathObjectPtr pResult = pXml->evalExpression(reinterpret_cast<const xmlChar*>(xpath), pContext);
  if (pResult && pResult->nodesetval && pResult->nodesetval->nodeNr > 0)
  {
    xmlNodePtr pNode = pResult->nodesetval->nodeTab[0];
    // An element without content has no child, so the query answers false and value keeps what it
    // had.
    xmlNodePtr pChild = pNode ? pNode->children : nullptr;
    // Only character data counts: an entity reference stays unexpanded and gives no value.
    if (pChild && (pChild->type == XML_TEXT_NODE || pChild->type == XML_CDATA_SECTION_NODE) && pChild->content)
    {
      // The text is taken while the node is still at hand; the node belongs to m_pDocument, not to
      // the result freed below.
      value = KaString(reinterpret_cast<const char*>(pChild->content));
      found = true;
    }
  }
  if (pResult)
    pXml->freeObject(pResult);
  pXml->freeContext(pContext);
  return found;
}

// L##Key makes a wide literal by pasting, so each key in the list must be a plain string literal;
// the paths below stay narrow for the parser.
#define KA_DEFINE_PRODUCT_QUERY(Suffix, Key)                                               \
  bool KaDbAppInfoRecordImpl::getProductInformation_##Suffix(KaString& value) const        \
  {                                                                                        \
    return findProductValue(L##Key, value);                                                \
  }
#define KA_DEFINE_PROPERTY_QUERY(Suffix, Path)                                             \
  bool KaDbAppInfoRecordImpl::getProperty_##Suffix(KaString& value)                        \
  {                                                                                        \
    return evaluate(Path, value);                                                          \
  }
// The same lists declare these getters in the class with override, so a new entry also needs its
// pure virtual in KaDbAppInfoRecord.
KA_APPINFO_PRODUCT_KEYS(KA_DEFINE_PRODUCT_QUERY)
KA_APPINFO_PROPERTY_PATHS(KA_DEFINE_PROPERTY_QUERY)
#undef KA_DEFINE_PRODUCT_QUERY
#undef KA_DEFINE_PROPERTY_QUERY
