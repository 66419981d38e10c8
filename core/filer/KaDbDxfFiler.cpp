/*
 * Supplies the shared behaviour of text filers: class registration, operations that throw until a
 * concrete filer overrides them, and helpers built on the virtual readers and writers. A group is
 * moved by its code: nextItem or a result buffer gives the code, the code selects a value kind,
 * and the kind calls the reader or writer that fits. Optional writers test the value against its
 * default and then pass it to the plain writer. Markers are compared as the filer's bytes while
 * these are plain ASCII, and as text from the moment they prove not to be. rxInit has to run
 * before createObject.
 */
#include "KaDbDxfFiler.h"
#include "KaDxfValueKind.h"
#include "KaResBuf.h"

#include <cstdint>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The read frames of the described classes' DXF reading (KaDbDescribedFiling.h).
struct KaDbDxfReadFrame;
// Each thread has its own pointer, so reads on different threads do not see each other's frames.
// constinit guarantees that it is null from the start without any code run at first use.
KA_EXPORT constinit thread_local KaDbDxfReadFrame* t_kadbDxfReadFrames = nullptr;

// The text filer interface is registered by whoever first needs its class (the core module's class
// table has no row for it), so its class-level members are spelled out here.
KaRxClass* KaDbDxfFiler::g_pDesc = nullptr;

KaRxClass* KaDbDxfFiler::desc()
{
  // Null before rxInit and again after rxUninit.
  return g_pDesc;
}

KaRxClass* KaDbDxfFiler::isA() const
{
  return g_pDesc;
}

KaRxObject* KaDbDxfFiler::queryX(const KaRxClass* pClass) const
{
  return kaQueryXImpl<KaDbDxfFiler, KaDbFiler>(this, pClass);
}

void KaDbDxfFiler::rxInit()
{
  rxInit(nullptr);
}

void KaDbDxfFiler::rxInit(AppNameChangeFuncPtr pAppNameChangeCallback)
{
  // A second registration throws instead of overwriting the live descriptor, which could then no
  // longer be deleted.
  if (g_pDesc)
    throw KaError(eExtendedError, KaString(L"KaDbDxfFiler"));
  // The base descriptor is passed on as the parent below, so the base class has to be registered
  // first.
  if (!KaDbFiler::desc())
    throw KaError(eNotInitializedYet, KaString(L"KaDbFiler"));
  g_pDesc = newKaRxClass(L"KaDbDxfFiler", KaDbFiler::desc(), &pseudoConstructor, 0, 0, 0, KaString::kEmpty,
                         KaString::kEmpty, pAppNameChangeCallback);
}

void KaDbDxfFiler::rxUninit()
{
  if (!g_pDesc)
    throw KaError(eNotInitializedYet, KaString(L"KaDbDxfFiler"));
  deleteKaRxClass(g_pDesc);
  // Cleared so that a later rxInit passes its check and createObject throws instead of using a
  // deleted class.
  g_pDesc = nullptr;
}

// The class has pure virtual operations and cannot be instantiated, so its constructor function
// gives a null pointer.
KaRxObjectPtr KaDbDxfFiler::pseudoConstructor()
{
  return KaRxObjectPtr();
}

KaSmartPtr<KaDbDxfFiler> KaDbDxfFiler::cast(const KaRxObject* pObject)
{
  if (!pObject)
    return KaSmartPtr<KaDbDxfFiler>();
  return KaSmartPtr<KaDbDxfFiler>(static_cast<KaDbDxfFiler*>(pObject->queryX(g_pDesc)), kKaRxObjAttach);
}

KaSmartPtr<KaDbDxfFiler> KaDbDxfFiler::createObject()
{
  if (!g_pDesc)
    throw KaError(eNotInitializedYet, KaString(L"KaDbDxfFiler"));
  return KaSmartPtr<KaDbDxfFiler>(g_pDesc->create());
}

namespace
{
// Being noreturn, it lets the value-returning defaults below end without a return statement.
[[noreturn]] void notApplicable()
{
  throw KaError(eNotApplicable);
}
} // namespace

void KaDbDxfFiler::seek(KaInt64, KaDb::FilerSeekType)
{
  notApplicable();
}

KaUInt64 KaDbDxfFiler::tell() const
{
  notApplicable();
}

int KaDbDxfFiler::precision() const
{
  notApplicable();
}

void KaDbDxfFiler::setPrecision(int)
{
  notApplicable();
}

void KaDbDxfFiler::writeXDataStart() {}

bool KaDbDxfFiler::includesDefaultValues() const
{
  return false;
}

bool KaDbDxfFiler::leavesOut(const KaDbObjectId&) const
{
  return false;
}

bool KaDbDxfFiler::atEOF()
{
  notApplicable();
}

bool KaDbDxfFiler::atEndOfObject()
{
  notApplicable();
}

bool KaDbDxfFiler::atExtendedData()
{
  notApplicable();
}

bool KaDbDxfFiler::atSubclassData(const KaString&)
{
  notApplicable();
}

bool KaDbDxfFiler::atEmbeddedObjectStart()
{
  notApplicable();
}

int KaDbDxfFiler::nextItem()
{
  notApplicable();
}

void KaDbDxfFiler::pushBackItem()
{
  notApplicable();
}

KaSmartPtr<KaResBuf> KaDbDxfFiler::nextRb()
{
  // nextItem comes first: it makes the group current, and K::read below takes the value of the
  // current group.
  const int code = nextItem();
  KaSmartPtr<KaResBuf> pRb = KaResBuf::newRb(code);
  // The lambda is compiled once per value kind, so if constexpr drops the read for kinds that have
  // no value to give.
  kaVisitDxfValueKind(KaDxfCode::_getType(code), [&](auto kind) {
    using K = decltype(kind);
    if constexpr (K::kHasValue)
      K::set(*pRb, K::read(this));
  });
  return pRb; // a code without a value gives a buffer holding only its code
}

void KaDbDxfFiler::writeRb(const KaResBuf* pRb)
{
  if (!pRb)
    throw KaError(eNullObjectPointer);
  const int code = pRb->restype();
  kaVisitDxfValueKind(KaDxfCode::_getType(code), [&](auto kind) {
    using K = decltype(kind);
    // An id is taken from the buffer with the help of this filer's database; the other kinds need
    // only the buffer.
    if constexpr (K::kIsId)
      K::write(this, code, K::get(*pRb, database()));
    else if constexpr (K::kHasValue)
      K::write(this, code, K::get(*pRb));
  });
}

void KaDbDxfFiler::copyItem(KaDbDxfFiler* pSource)
{
  if (!pSource)
    throw KaError(eNullObjectPointer);
  const int code = pSource->nextItem();
  // A code without a value is taken from the source and not written.
  kaVisitDxfValueKind(KaDxfCode::_getType(code), [&](auto kind) {
    using K = decltype(kind);
    // One kind does both the reading and the writing, so the value keeps its type on the way. The
    // source has already moved to this group, so a write that throws does not put it back.
    if constexpr (K::kHasValue)
      K::write(this, code, K::read(pSource));
  });
}

bool KaDbDxfFiler::currentText(std::string_view&) const
{
  // This answer makes Marker's constructor read the group as text at once.
  return false;
}

void KaDbDxfFiler::Marker::settleBytes() const
{
  // Class names are ASCII, and such bytes compare as their characters. Without a zero among them, a byte that
  // differs from a name's character also stops at the name's end.
  m_settled = true;
  // For plain bytes m_pText stays null, which tells the comparisons to go on using the bytes.
  if (!kadbIsPlainAscii(m_bytes))
    readText();
}

void KaDbDxfFiler::Marker::readText() const
{
  m_settled = true;
  // m_read is a union member, so its lifetime starts only with this placement new.
  new (&m_read) KaString();
  try
  {
    m_pFiler->rdString(m_read);
  }
  catch (...)
  {
    // m_pText does not point to m_read yet, so the destructor would not destroy it; that has to
    // happen here.
    m_read.~KaString();
    throw;
  }
  // Set last, because this address is the sign that m_read is alive and owned by the marker,
  // unlike a text handed down.
  m_pText = &m_read;
}

bool KaDbDxfFiler::Marker::isText(std::string_view asciiName) const
{
  // Callers make sure that m_pText is set before they come here.
  const std::wstring& text = m_pText->str();
  if (text.size() != asciiName.size())
    return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] != static_cast<wchar_t>(static_cast<unsigned char>(asciiName[i])))
      return false;
  return true;
}

bool KaDbDxfFiler::Marker::is(const wchar_t* name) const
{
  return is(name ? std::wstring_view(name) : std::wstring_view()); // no name: the empty one, as for a string
}

bool KaDbDxfFiler::Marker::is(std::wstring_view name) const
{
  // After this, either m_pText is set or the bytes are plain ASCII, so that their count equals the
  // number of characters.
  settle();
  if (m_pText)
    return m_pText->str() == name;
  const std::size_t n = name.size();
  if (n != m_bytes.size())
    return false;
  const char* bytes = m_bytes.data();
  const wchar_t* chars = name.data();
  // The final step below starts at n - 4, which would wrap around for a shorter name.
  if (n < 4)
  {
    for (std::size_t i = 0; i < n; ++i)
      if (static_cast<wchar_t>(bytes[i]) != chars[i])
        return false;
    return true;
  }
  // Four characters a step (the last four overlapping those before): the bytes, ASCII, widened in place.
  static_assert(sizeof(wchar_t) == 4);
  const auto same4 = [&](std::size_t i) {
#if defined(__SSE2__)
    std::int32_t four;
    std::memcpy(&four, bytes + i, 4);
    const __m128i zero = _mm_setzero_si128();
    // Interleaving with zeros twice widens four bytes to four 32-bit lanes: 0x41 becomes
    // 0x00000041, the value a wchar_t holds for 'A'.
    const __m128i wide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero), zero);
    const __m128i want = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + i));
    // The mask has one bit for each of the 16 bytes, so 0xFFFF means that all four characters
    // match.
    return _mm_movemask_epi8(_mm_cmpeq_epi32(wide, want)) == 0xFFFF;
#else
    for (std::size_t k = i; k < i + 4; ++k)
      if (static_cast<wchar_t>(static_cast<unsigned char>(bytes[k])) != chars[k])
        return false;
    return true;
#endif
  };
  // With n = 10 the loop compares from 0 and 4, and the last step from 6, looking at 6 and 7
  // twice. With n = 4 the loop is skipped and the last step starts at 0.
  for (std::size_t i = 0; i + 4 < n; i += 4)
    if (!same4(i))
      return false;
  return same4(n - 4);
}

// Built on the virtual out-parameter form, so a concrete filer supplies only that one.
KaString KaDbDxfFiler::rdString()
{
  KaString value;
  rdString(value);
  return value;
}

void KaDbDxfFiler::wrBinaryChunk(int code, const KaBinaryData& value)
{
  wrBinaryChunk(code, value.data(), value.length());
}

// The value is tested first, so includesDefaultValues is asked only when the value equals its
// default. For example, wrInt16Opt(70, 1, 0) writes 1, while wrInt16Opt(70, 0, 0) writes nothing
// unless defaults are included.
#define KA_DXF_OPT_EXACT(Name, Type, Writer)                                  \
  void KaDbDxfFiler::Name(int code, Type value, Type defaultValue)            \
  {                                                                           \
    if (value != defaultValue || includesDefaultValues())                     \
      Writer(code, value);                                                    \
  }
KA_DXF_OPT_EXACT(wrBoolOpt, bool, wrBool)
KA_DXF_OPT_EXACT(wrInt8Opt, KaInt8, wrInt8)
KA_DXF_OPT_EXACT(wrUInt8Opt, KaUInt8, wrUInt8)
KA_DXF_OPT_EXACT(wrInt16Opt, KaInt16, wrInt16)
KA_DXF_OPT_EXACT(wrUInt16Opt, KaUInt16, wrUInt16)
KA_DXF_OPT_EXACT(wrInt32Opt, KaInt32, wrInt32)
KA_DXF_OPT_EXACT(wrUInt32Opt, KaUInt32, wrUInt32)
KA_DXF_OPT_EXACT(wrInt64Opt, KaInt64, wrInt64)
KA_DXF_OPT_EXACT(wrUInt64Opt, KaUInt64, wrUInt64)
#undef KA_DXF_OPT_EXACT

// Reals compare exactly (a not-a-number never equals); points and vectors within the global tolerance.
#define KA_DXF_OPT_PRECISE(Name, Type, Writer)                                            \
  void KaDbDxfFiler::Name(int code, Type value, Type defaultValue, int precision)         \
  {                                                                                       \
    if (!(value == defaultValue) || includesDefaultValues())                              \
      Writer(code, value, precision);                                                     \
  }
KA_DXF_OPT_PRECISE(wrAngleOpt, double, wrAngle)
KA_DXF_OPT_PRECISE(wrDoubleOpt, double, wrDouble)
KA_DXF_OPT_PRECISE(wrPoint2dOpt, const KaGePoint2d&, wrPoint2d)
KA_DXF_OPT_PRECISE(wrPoint3dOpt, const KaGePoint3d&, wrPoint3d)
KA_DXF_OPT_PRECISE(wrVector2dOpt, const KaGeVector2d&, wrVector2d)
KA_DXF_OPT_PRECISE(wrVector3dOpt, const KaGeVector3d&, wrVector3d)
#undef KA_DXF_OPT_PRECISE

void KaDbDxfFiler::wrStringOpt(int code, const KaString& value)
{
  if (includesDefaultValues() || !value.isEmpty())
    wrString(code, value);
}

void KaDbDxfFiler::wrObjectIdOpt(int code, const KaDbObjectId& value)
{
  if (!value.isNull() || includesDefaultValues())
    wrObjectId(code, value);
}

void KaDbDxfFiler::wrSubclassMarker(const KaString& className)
{
  // Goes through the virtual wrString, so a filer that refuses to write refuses markers too.
  wrString(100, className);
}

void KaDbDxfFiler::wrEmbeddedObjectStart()
{
  wrString(101, KaString(L"Embedded Object"));
}

